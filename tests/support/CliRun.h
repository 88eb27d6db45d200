#pragma once
// Runs the built bramel-cli in a test's working folder, as a user would from a shell.
#include <string>

#include "support/TempDir.h"

namespace bramel::test {

struct CliRun {
    int exitCode;
    std::string out, err;
};

// `args` and `prefix` are shell words; `prefix` goes before the command, e.g. to run it
// as another user.
CliRun runCli(const TempDir& dir, const std::string& args, const std::string& prefix = "");

}  // namespace bramel::test
