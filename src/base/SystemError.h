#pragma once
// The one table that turns the system's error numbers into the Chinese words the
// program's messages use. Causes not in it keep the system's own (English) text, so a
// rare cause is still named rather than hidden.
#include <string>

namespace bramel {

// What the failed call was doing, for the causes whose words depend on it: a missing
// path is the file when reading it and its folder when making a file there.
enum class FileAccess { Reading, Writing };

// "磁盘已满", "没有权限", … for `err` (an errno value).
std::string systemErrorText(int err, FileAccess access = FileAccess::Writing);

}  // namespace bramel
