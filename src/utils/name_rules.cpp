/*
 * Vets a requested entry name in two separate steps: one trims it and checks its form, the other
 * applies the ignore list.
 */
#include "utils/name_rules.h"

#include "utils/ignore_rules.h"
#include "utils/text.h"

namespace quillora {

Result<std::string_view> checked_new_name(std::string_view requested)
{
    std::string_view const name = trim_unicode_whitespace(requested);
    if (name.empty())
        return make_error("新名称不能为空");
    if (name == "." || name == "..")
        return make_error("新名称不能为 . 或 ..");
    if (name.find_first_of("/\\") != std::string_view::npos)
        return make_error("新名称不能包含路径分隔符");
    // A view into the caller's text, which must outlive it.
    return name;
}

Result<void> check_name_shown(std::string_view name)
{
    if (should_ignore(name))
        return make_error("目标名称不允许使用");
    return {};
}

}
