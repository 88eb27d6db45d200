#pragma once
// The chapters a drill, a paper or an export is limited to, as the settings file keeps
// them (key `Chapters`): the outlines joined by "|", each written so that any outline
// text comes back unchanged. Inside an outline "%" is "%25", "|" is "%7C", CR is "%0D"
// and LF is "%0A"; so are the other control characters, a blank at either end of the
// whole value (the file's reader trims those), and every character GBK cannot hold (as
// its UTF-8 bytes, since the file is GBK text). An empty list is the empty text and
// means every chapter.
#include <string>
#include <string_view>
#include <vector>

#include "formats/ini/IniFile.h"

namespace bramel {

inline constexpr const char* kChaptersKey = "Chapters";

// The list as one value. A list that is only the empty outline is written "|", which
// reads back as that outline (twice, once kept), not as the empty list.
std::string ChaptersToText(const std::vector<std::string>& chapters);
// The outlines of a value, each once, in the order written. "%" followed by two hex
// digits (either case) is that byte; any other "%" is itself.
std::vector<std::string> TextToChapters(std::string_view text);

// The chapters stored under `Chapters` in `ini`, however long the value; none when the
// key is missing.
std::vector<std::string> readChapters(const IniFile& ini);

}  // namespace bramel
