#include "exam/ExamSettings.h"

#include <algorithm>
#include <map>

#include "formats/ini/ChaptersText.h"

namespace bramel {
namespace {

constexpr std::array<const char*, 4> kCountKeys = {"Single", "Multi", "Judge", "Essay"};
constexpr std::array<const char*, 4> kPointsKeys = {"SinglePoints", "MultiPoints", "JudgePoints", "EssayPoints"};

// The settings from `readInteger(key, fallback)`, each kept within what an exam can be.
template <typename ReadInteger>
ExamSettings examSettingsFrom(const ReadInteger& readInteger) {
    ExamSettings s;
    // A paper of a million questions or points is a typing slip, not an exam.
    constexpr int kMost = 100000;
    for (size_t t = 0; t < 4; ++t) {
        s.counts[t] = std::clamp(readInteger(kCountKeys[t], s.counts[t]), 0, kMost);
        s.points[t] = std::clamp(readInteger(kPointsKeys[t], s.points[t]), 0, kMost);
    }
    s.halfCredit = readInteger("HalfCredit", s.halfCredit ? 1 : 0) != 0;
    s.minutes = std::clamp(readInteger("Minutes", s.minutes), 0, kMost);
    s.passMark = std::max(0, readInteger("PassMark", s.passMark));
    s.scope = readInteger("Scope", s.scope);
    if (s.scope < kExamAll || s.scope > kExamUnanswered) s.scope = kExamAll;
    return s;
}

}  // namespace

int ExamSettings::questionCount() const {
    int n = 0;
    for (const int c : counts) n += c;
    return n;
}

int ExamSettings::fullMarks() const {
    int total = 0;
    for (size_t t = 0; t < counts.size(); ++t) total += counts[t] * points[t];
    return total;
}

ExamSettings readExamSettings(const std::string& path) {
    const IniFile ini(path, kExamSectionName);
    ExamSettings s = examSettingsFrom([&](const char* key, int fallback) { return ini.readInteger(key, fallback); });
    s.chapters = readChapters(ini);
    return s;
}

std::string examSettingsText(const ExamSettings& settings) {
    std::string out;
    for (const auto& [key, value] : examSettingsEntries(settings)) out += key + "=" + value + "\n";
    return out;
}

ExamSettings examSettingsFromText(std::string_view text) {
    std::map<std::string, std::string, std::less<>> values;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos) values[std::string(line.substr(0, equals))] = line.substr(equals + 1);
        start = end + 1;
    }
    ExamSettings s = examSettingsFrom([&](const char* key, int fallback) {
        const auto found = values.find(key);
        int value = fallback;
        return found != values.end() && IniFile::parseInteger(found->second, value) ? value : fallback;
    });
    if (const auto found = values.find(kChaptersKey); found != values.end()) s.chapters = TextToChapters(found->second);
    return s;
}

std::vector<std::pair<std::string, std::string>> examSettingsEntries(const ExamSettings& s) {
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t t = 0; t < 4; ++t) out.emplace_back(kCountKeys[t], std::to_string(s.counts[t]));
    for (size_t t = 0; t < 4; ++t) out.emplace_back(kPointsKeys[t], std::to_string(s.points[t]));
    out.emplace_back("HalfCredit", s.halfCredit ? "1" : "0");
    out.emplace_back("Minutes", std::to_string(s.minutes));
    out.emplace_back("PassMark", std::to_string(s.passMark));
    out.emplace_back("Scope", std::to_string(s.scope));
    out.emplace_back(kChaptersKey, ChaptersToText(s.chapters));
    return out;
}

Status writeExamSettings(const std::string& path, const ExamSettings& settings) {
    IniFile ini(path, kExamSectionName);
    return ini.writeAll(examSettingsEntries(settings));
}

}  // namespace bramel
