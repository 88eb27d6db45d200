#pragma once
// The Word export's own logic: which questions it writes (the export scope), and the
// document it types through the Word operations: a centred heading for every run of
// questions with the same outline, each question numbered from 1 under its heading,
// its options laid out by their lengths (choice questions only), "答案：" and the
// answer always, "解析：" and the explanation in a paragraph of its own when there is one.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Status.h"
#include "formats/ini/IniFile.h"
#include "store/Database.h"
#include "wordexport/OptionLayout.h"
#include "wordexport/WordOperations.h"

namespace bramel {

struct WordExportSettings {
    OptionLayoutSettings layout;
    bool idBold = true;  // TG_id_bold: the question number in bold
    int dtfw = 0;        // the export scope; outside 0..9 all questions, as 0
    std::vector<std::string> chapters;  // the outlines exported, none for all
    int headingFontSize = 12;
    std::string headingFontName = "黑体";
    int questionFontSize = 9;
    std::string questionFontName = "宋体";
};

// The export's settings with its own defaults (which differ from the dialog's). The
// thresholds are read only when EveryLine is false and are 0 otherwise.
WordExportSettings readWordExportSettings(const IniFile& ini);

// Called now and then with the questions written so far and the number in scope.
using WordExportProgress = std::function<void(int written, int total)>;

// Selects the questions of `settings.dtfw` and `settings.chapters` in id order (scopes 8 and 9 compare 答案
// with the judgement words given, which are bound, never part of the SQL) and types
// them into `word`. No question in scope types nothing. Returns the number of questions
// written; on a database failure its message, with what was typed so far left in `word`.
// The progress callback, when given, costs one count of the scope first.
Result<int> exportQuestions(Database& db, const WordExportSettings& settings, const std::string& rightWord,
                            const std::string& wrongWord, WordOperations& word,
                            const WordExportProgress& progress = {});

}  // namespace bramel
