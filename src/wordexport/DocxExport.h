#pragma once
// The Word export written as a .docx file: what "导出Word" and `bramel-cli export-word`
// share. The document is written into a file that takes its name only when complete,
// so a failure never leaves a half-written document.
#include <ctime>
#include <string>

#include "base/Status.h"
#include "store/Database.h"
#include "wordexport/WordExport.h"

namespace bramel {

// "题库-YYYYMMDD-HHMMSS.docx" for the local time `when`.
std::string exportFileName(std::time_t when);
// The path in `folder` for an export made at `when`: exportFileName(when), or, when a
// file of that name is there already, the first free of "题库-…-2.docx", "-3", ….
std::string newExportPath(const std::string& folder, std::time_t when);
// Whether a document can be written into `folder` at all: it exists, is a folder and
// takes a new file. The error names the folder.
Status checkExportFolder(const std::string& folder);

// Runs the export into a new document at `path`, each paragraph written as it is
// made, and returns the number of questions written. A `path` that is the bank or the
// settings file (checkExportTarget) is refused before anything is written; a database
// failure or a failing write leaves `path` as it was and nothing beside it.
Result<int> exportToDocx(Database& db, const WordExportSettings& settings, const std::string& rightWord,
                         const std::string& wrongWord, const std::string& path,
                         const WordExportProgress& progress = {});

}  // namespace bramel
