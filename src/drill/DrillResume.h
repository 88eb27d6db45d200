#pragma once
// Where the last drill stood, kept in the settings file (key `ResumeDrill`) so that the
// next "开始刷题" continues there: which drill it was, as a fingerprint of its type
// filter, scope, chapters and order, the questions of its set in their order, as
// another, the question it was on, and the id of the set's first question, which
// tells most changed sets without reading the whole set.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Status.h"
#include "formats/ini/IniFile.h"
#include "settings/DisplaySettings.h"

namespace bramel {

inline constexpr const char* kResumeKey = "ResumeDrill";

struct ResumePoint {
    std::uint64_t drill = 0;  // 0: no drill to continue
    std::uint64_t set = 0;
    int at = 0;  // 1-based
    std::int64_t first = 0;  // 0: not known (a point kept before it was)
    bool operator==(const ResumePoint&) const = default;
};

// The same for two settings exactly when they select the same kind of drill: type
// filter, scope, chapters and order. Never 0.
std::uint64_t drillFingerprint(const DisplaySettings& settings);
// The same for the same ids in the same order.
std::uint64_t setFingerprint(const std::vector<std::int64_t>& ids);

// "<drill>-<set>-<at>-<first>", the fingerprints in hexadecimal; no point is the empty
// text.
std::string ResumePointToText(const ResumePoint& point);
// "<drill>-<set>-<at>", as points were kept before, reads with the first id not known.
// A text in any other form is no point.
ResumePoint TextToResumePoint(const std::string& text);

ResumePoint readResumePoint(const IniFile& ini);
Status writeResumePoint(IniFile& ini, const ResumePoint& point);

}  // namespace bramel
