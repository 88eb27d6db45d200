#pragma once
// What a mock exam asks: per question type how many questions and the points of each,
// partial credit for multiple choice, the time limit and pass mark, and where the
// questions come from. Kept in the settings file's section "Exam", under keys that the
// command line and other tools read too.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "formats/ini/IniFile.h"

namespace bramel {

inline constexpr const char* kExamSectionName = "Exam";

// Where an exam draws from (key Scope); other values draw from the whole bank.
enum ExamScope { kExamAll = 0, kExamMistakes = 1, kExamFavourites = 2, kExamUnanswered = 3 };
inline constexpr std::array<const char*, 4> kExamScopeNames = {"全部", "错题本", "收藏", "未做"};

struct ExamSettings {
    // By question type: 单选, 多选, 判断, 问答.
    std::array<int, 4> counts = {20, 10, 10, 0};
    std::array<int, 4> points = {2, 4, 2, 10};
    bool halfCredit = true;  // 少选得一半分
    int minutes = 60;        // 0: no time limit
    int passMark = 60;
    int scope = kExamAll;
    std::vector<std::string> chapters;  // outlines drawn from; empty: all

    int questionCount() const;
    int fullMarks() const;
};

// Reads section "Exam" of the settings file at `path`; a missing or unreadable key
// gives its default, a negative count or number of points 0.
ExamSettings readExamSettings(const std::string& path);
// The keys and their texts, in the order they are written.
std::vector<std::pair<std::string, std::string>> examSettingsEntries(const ExamSettings& settings);
// Writes every key in one replacement of the file; the other sections stay as they are.
Status writeExamSettings(const std::string& path, const ExamSettings& settings);

}  // namespace bramel
