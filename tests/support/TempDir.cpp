/*
 * Makes a unique /tmp folder per object and removes it recursively on destruction, with helpers
 * that write files and run shell commands.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace bramel::test {

TempDir::TempDir() {
    std::string templ = "/tmp/bramel-test-XXXXXX";
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

int runCommand(const std::string& command) {
    const int rc = std::system(command.c_str());
    // A command the shell did not end with a normal exit gives -1.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace bramel::test
