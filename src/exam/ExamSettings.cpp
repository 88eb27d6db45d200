/*
 * Reads and writes the mock-exam settings as integer and boolean keys of one section of the
 * settings file, and derives the paper's question count and full marks from the per-type counts
 * and points. Reading starts from each field's default, lets a present key replace it, and then
 * bounds what it got. Writing turns every field into text in a fixed order and hands the whole
 * list to the ini file in one call.
 */
#include "exam/ExamSettings.h"

#include <algorithm>

namespace bramel {
namespace {

// Both arrays are indexed like counts and points, by question type, so reading and writing loop
// over the same index 0..3 of each.
constexpr std::array<const char*, 4> kCountKeys = {"Single", "Multi", "Judge", "Essay"};
constexpr std::array<const char*, 4> kPointsKeys = {"SinglePoints", "MultiPoints", "JudgePoints", "EssayPoints"};

}  // namespace

int ExamSettings::questionCount() const {
    int n = 0;
    for (const int c : counts) n += c;
    return n;
}

// Sums count times points over the four types; the defaults give 20*2 + 10*4 + 10*2 + 0*10 = 100.
int ExamSettings::fullMarks() const {
    int total = 0;
    for (size_t t = 0; t < counts.size(); ++t) total += counts[t] * points[t];
    return total;
}

ExamSettings readExamSettings(const std::string& path) {
    const IniFile ini(path, kExamSectionName);
    ExamSettings s;
    // A paper of a million questions or points is a typing slip, not an exam.
    constexpr int kMost = 100000;
    for (size_t t = 0; t < 4; ++t) {
        s.counts[t] = std::clamp(ini.readInteger(kCountKeys[t], s.counts[t]), 0, kMost);
        s.points[t] = std::clamp(ini.readInteger(kPointsKeys[t], s.points[t]), 0, kMost);
    }
    s.halfCredit = ini.readBool("HalfCredit", s.halfCredit);
    s.minutes = std::clamp(ini.readInteger("Minutes", s.minutes), 0, kMost);
    // The pass mark has a floor of 0 but no upper bound.
    s.passMark = std::max(0, ini.readInteger("PassMark", s.passMark));
    s.scope = ini.readInteger("Scope", s.scope);
    // A scope number outside the enum falls back to the whole bank, so Scope=7 reads as kExamAll.
    if (s.scope < kExamAll || s.scope > kExamUnanswered) s.scope = kExamAll;
    return s;
}

std::vector<std::pair<std::string, std::string>> examSettingsEntries(const ExamSettings& s) {
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t t = 0; t < 4; ++t) out.emplace_back(kCountKeys[t], std::to_string(s.counts[t]));
    for (size_t t = 0; t < 4; ++t) out.emplace_back(kPointsKeys[t], std::to_string(s.points[t]));
    // The boolean is written as the text 1 or 0.
    out.emplace_back("HalfCredit", s.halfCredit ? "1" : "0");
    out.emplace_back("Minutes", std::to_string(s.minutes));
    out.emplace_back("PassMark", std::to_string(s.passMark));
    out.emplace_back("Scope", std::to_string(s.scope));
    return out;
}

Status writeExamSettings(const std::string& path, const ExamSettings& settings) {
    IniFile ini(path, kExamSectionName);
    return ini.writeAll(examSettingsEntries(settings));
}

}  // namespace bramel
