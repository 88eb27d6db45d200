/*
 * Names, places and writes a .docx export. exportFileName stamps the local time, and newExportPath
 * adds a counter until the name is free. checkExportFolder proves the folder takes a file.
 * exportToDocx feeds the question export through a DocxWord into a DocxWriter and saves only when
 * every question was typed.
 */
#include "wordexport/DocxExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/SystemError.h"
#include "formats/document/DocxWriter.h"
#include "formats/ini/IniFile.h"
#include "store/ExportTarget.h"
#include "wordexport/DocxWord.h"

namespace bramel {
namespace {

bool exists(const std::string& path) {
    struct stat st {};
    // lstat is used, so a dangling symbolic link still counts as a taken name.
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string exportFileName(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string("题库-") + stamp + ".docx";
}

std::string newExportPath(const std::string& folder, std::time_t when) {
    const std::string name = exportFileName(when);
    // Strips the five bytes of ".docx". With stem.docx and stem-2.docx present, the loop returns
    // stem-3.docx.
    const std::string stem = folder + "/" + name.substr(0, name.size() - 5);
    std::string path = stem + ".docx";
    for (int n = 2; exists(path); ++n) path = stem + "-" + std::to_string(n) + ".docx";
    return path;
}

Status checkExportFolder(const std::string& folder) {
    // A real trial, not the permission bits: they say nothing to root or on a
    // read-only file system.
    std::string trial = folder + "/.bramel-export-XXXXXX";
    // mkstemp replaces the XXXXXX and creates the file exclusively, so the trial never touches an
    // existing file.
    const int fd = ::mkstemp(trial.data());
    if (fd < 0) return Status::Error("无法在文件夹 " + folder + " 中写入文档：" + systemErrorText(errno));
    ::close(fd);
    ::unlink(trial.c_str());
    return Status::Ok();
}

Result<int> exportToDocx(Database& db, const WordExportSettings& settings, const std::string& rightWord,
                         const std::string& wrongWord, const std::string& path, const WordExportProgress& progress) {
    if (Status s = checkExportTarget(path, db.path(), kSettingsFileName); !s) return s;
    auto document = docx::DocxWriter::create(path);
    if (!document) return document.status();
    DocxWord word(**document);
    Result<int> written = exportQuestions(db, settings, rightWord, wrongWord, word, progress);
    // An export failure returns before save, so the document is never finished.
    if (!written) return written;
    if (Status s = word.save(); !s) return s;
    return written;
}

}  // namespace bramel
