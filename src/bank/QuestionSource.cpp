#include "bank/QuestionSource.h"

namespace bramel {

Result<std::unique_ptr<QuestionSource>> openQuestionSource(const std::string& path, const std::string& rightWord,
                                                           const std::string& wrongWord) {
    auto workbook = openWorkbook(path);
    if (!workbook) return workbook.status();
    return std::unique_ptr<QuestionSource>(new SheetQuestions(std::move(*workbook), rightWord, wrongWord));
}

}  // namespace bramel
