#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora::testing {

// A path and the message a command must fail with there.
struct Refusal {
    std::string path;
    std::string message;
};

// `command(path)` answers a Result that fails with each refusal's message.
template<typename Command>
void expect_refusals(std::vector<Refusal> const& refusals, Command command)
{
    for (auto const& refusal : refusals) {
        auto result = command(refusal.path);
        ASSERT_FALSE(result.ok()) << refusal.path;
        EXPECT_EQ(result.error().message, refusal.message) << refusal.path;
    }
}

}
