/*
 * Gives tests a real directory to work in and undoes their changes to disk and environment when
 * the objects go out of scope. TempFolder's constructor makes the directory and fixes the path
 * that write and make_folder resolve against; its destructor deletes the tree. ScopedEnv pairs
 * setenv with a restoring destructor in the same way.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace quillora::testing {

TempFolder::TempFolder() : TempFolder(fs::temp_directory_path().string()) { }

TempFolder::TempFolder(std::string const& base)
{
    std::string pattern = (fs::path(base) / "quillora-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    // mkdtemp has replaced the six X characters in place, so pattern now holds the real name.
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // Tests may leave read-only folders behind; give them back their write bit first.
    for (auto it = fs::recursive_directory_iterator(m_path, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // This happens before the increment opens the entry, so the walk can go into a folder
        // whose bits were cleared. Links are left out because permissions() would change their
        // target.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(m_path, ignored);
}

std::string TempFolder::write(std::string const& relative, std::string const& bytes) const
{
    fs::path path = fs::path(m_path) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return path.string();
}

std::string TempFolder::make_folder(std::string const& relative) const
{
    fs::path path = fs::path(m_path) / relative;
    fs::create_directories(path);
    return path.string();
}

std::string read_bytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool exists(std::string const& path)
{
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling link exists too.
    return fs::symlink_status(path, ignored).type() != fs::file_type::not_found;
}

ScopedEnv::ScopedEnv(char const* name, std::string const& value) : m_name(name)
{
    char const* old = std::getenv(name);
    m_had_old = old != nullptr;
    if (old)
        m_old = old;
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (m_had_old)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

}
