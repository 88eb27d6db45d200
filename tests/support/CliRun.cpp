#include "support/CliRun.h"

#include "base/AtomicFile.h"

namespace bramel::test {

CliRun runCli(const TempDir& dir, const std::string& args, const std::string& prefix) {
    // The sanitizer build's leak report would land in the captured error text.
    const std::string command = "cd '" + dir.path() + "' && ASAN_OPTIONS=detect_leaks=0 " + prefix + " '" BRAMEL_BINARY_DIR
                                "/bramel-cli' " + args + " >out.txt 2>err.txt";
    const int rc = runCommand(command);
    return {rc, readWholeFile(dir.file("out.txt")).value_or(""), readWholeFile(dir.file("err.txt")).value_or("")};
}

}  // namespace bramel::test
