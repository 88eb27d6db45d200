/*
 * Decides whether a path given for an export or import is one of the bank's own files. sameFile
 * compares device and inode when both paths exist. When one does not exist yet, it compares the
 * file name and the folder resolved through realpath, so a new target counts as the bank's file if
 * it would be created in its place. checkExportTarget protects the bank's four files plus the
 * settings file; checkImportSource protects only the four.
 */
#include "store/ExportTarget.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace bramel {
namespace {

// "a/b" gives "a", "b" gives "." and "/b" gives "/", so the result can always be passed to
// realpath.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string resolvedFolder(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(folderOf(path).c_str(), resolved) ? std::string(resolved) : std::string();
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // One of them is not there yet: the same name in the same folder would become it.
    if (nameOf(a) != nameOf(b)) return false;
    const std::string folder = resolvedFolder(a);
    return !folder.empty() && folder == resolvedFolder(b);
}

std::vector<std::string> bankFiles(const std::string& bankPath) {
    return {bankPath, bankPath + "-wal", bankPath + "-shm", bankPath + "-journal"};
}

}  // namespace

Status checkExportTarget(const std::string& target, const std::string& bankPath, const std::string& settingsFileName) {
    // The settings file sits beside the bank: bankPath "data/qbk.db" with "s.ini" gives
    // "data/s.ini", and a bare bank name gives the bare settings name in the working folder.
    const std::string settingsPath =
        (bankPath.find('/') == std::string::npos ? std::string() : folderOf(bankPath) + "/") + settingsFileName;
    std::vector<std::string> untouchable = bankFiles(bankPath);
    untouchable.push_back(settingsPath);
    for (const std::string& file : untouchable)
        if (sameFile(target, file)) return Status::Error(kProtectedTarget + target);
    return Status::Ok();
}

Status checkImportSource(const std::string& source, const std::string& bankPath) {
    for (const std::string& file : bankFiles(bankPath))
        if (sameFile(source, file)) return Status::Error(kBankAsSource + source);
    return Status::Ok();
}

}  // namespace bramel
