#pragma once
// Python scripts run by the tests (BRAMEL_PYTHON): to make files through independent
// writers, and to read ours back through independent readers.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/AtomicFile.h"
#include "support/TempDir.h"

namespace bramel::test {

// Runs `script` with the test Python in `dir`; throws when it fails.
inline void runPython(const TempDir& dir, const std::string& script) {
    const std::string file = dir.file("make.py");
    writeFile(file, script);
    if (runCommand(std::string("cd '") + dir.path() + "' && " BRAMEL_PYTHON " make.py") != 0)
        throw std::runtime_error("python failed:\n" + script);
}

// What `script` prints when given `file`; a script that fails is a test failure, with
// what it printed.
inline std::string pythonReading(const TempDir& dir, const std::string& script, const std::string& file) {
    writeFile(dir.file("read.py"), script);
    const std::string out = dir.file("read.txt");
    const int rc = runCommand(BRAMEL_PYTHON " '" + dir.file("read.py") + "' '" + file + "' > '" + out + "' 2>&1");
    const std::string printed = readWholeFile(out).value_or("");
    if (rc != 0) ADD_FAILURE() << "the Python reader failed on " << file << ":\n" << printed;
    return printed;
}

}  // namespace bramel::test
