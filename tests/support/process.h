#pragma once

#include <string>
#include <vector>

namespace quillora::testing {

struct ProcessOutput {
    int exit_code { -1 };
    std::string out;
    std::string err;
};

// Runs a program to its end with `input` on its standard input; extra_env entries are
// "NAME=value" added to the current environment.
ProcessOutput run_process(std::vector<std::string> const& argv, std::string const& input = {},
    std::vector<std::string> const& extra_env = {});

// `quillora call COMMAND JSON`, through the built executable.
ProcessOutput quillora_call(std::string const& command, std::string const& json = "{}",
    std::vector<std::string> const& extra_env = {});

// The same under a watchdog: a call that hangs is killed after `seconds` and answers exit code
// 137, so its test fails instead of holding the suite.
ProcessOutput quillora_call_within(int seconds, std::string const& command, std::string const& json);

}
