#pragma once
// Conversions between UTF-8 (inside the program) and GBK (code page 936, the settings
// file and the byte lengths the import rules count in), through iconv.
#include <optional>
#include <string>

namespace bramel::gbk {

// Strict: nullopt when `gbk` holds a byte sequence that is not GBK.
std::optional<std::string> toUtf8(const std::string& gbk);
// Strict: nullopt when `utf8` is invalid or holds a character GBK cannot hold.
std::optional<std::string> fromUtf8(const std::string& utf8);
// Length of `utf8` in GBK bytes; a character GBK cannot hold counts as one byte,
// the replacement character it would be stored as.
size_t byteLength(const std::string& utf8);

}  // namespace bramel::gbk
