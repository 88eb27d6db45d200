#pragma once
// A drawn paper as a printable document: a title with the full marks, time and pass
// mark, a line for the name and score, then one section per question type present
// ("一、单选题（每题 2 分，共 40 分）"), the questions numbered through the paper with
// their options laid out by the Word export's rules and in the order the paper shows
// them, lines to write on under each question-and-answer question, and after a page
// break "答案与解析": every question's answer and explanation.
#include <string>

#include "base/Status.h"
#include "exam/ExamSettings.h"
#include "exam/Paper.h"
#include "formats/ini/IniFile.h"
#include "store/Database.h"
#include "wordexport/WordExport.h"
#include "wordexport/WordOperations.h"

namespace bramel {

// "一、单选题（每题 2 分，共 40 分）" for section `section` (0-based) of `count`
// questions of `type`.
std::string paperSectionTitle(int section, int type, int count, int points);

// Types the paper into `word` in the fonts and option layout of `look`.
void writePaper(WordOperations& word, const Paper& paper, const ExamSettings& exam, const WordExportSettings& look);

// writePaper into a .docx file at `path`, each paragraph written as it is made; on
// failure `path` is as it was and nothing is left beside it.
Status writePaperDocx(const Paper& paper, const ExamSettings& exam, const WordExportSettings& look,
                      const std::string& path);

// What "导出试卷" and `bramel-cli exam-paper` share: draws the paper of `exam` with
// `seed` (options shuffled when the settings file `options` says 选项乱序) and writes it
// to `path` in the Word export's fonts and layout of `options`. Returns the paper; on
// failure no document is written. A `path` that is the bank or the settings file
// (checkExportTarget) is refused before anything is drawn or written.
Result<Paper> exportPaper(Database& db, const ExamSettings& exam, const IniFile& options, std::uint64_t seed,
                          const std::string& path);

}  // namespace bramel
