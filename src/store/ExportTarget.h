#pragma once
// The files no export may replace: the bank, the files SQLite keeps beside it while
// it is open (-wal, -shm, -journal) and the settings file. Replacing any of them
// destroys the bank or the settings while the program goes on using them.
#include <string>

#include "base/Status.h"

namespace bramel {

inline constexpr const char* kProtectedTarget = "不能导出到题库或设置文件：";
inline constexpr const char* kBankAsSource = "不能从题库自己的文件导入：";

// Fails with kProtectedTarget and `target` when `target` is the bank at `bankPath`, one
// of its -wal, -shm and -journal, or the file `settingsFileName` in the bank's folder:
// the same file (device and inode, so links and other spellings of the path count),
// or, for one that does not exist yet, the same name in the same folder.
Status checkExportTarget(const std::string& target, const std::string& bankPath, const std::string& settingsFileName);

// Fails with kBankAsSource and `source` when `source` is the bank at `bankPath` or one of
// its -wal, -shm and -journal: reading one and closing it would drop every lock SQLite
// holds on the open bank, and it holds no questions to import anyway.
Status checkImportSource(const std::string& source, const std::string& bankPath);

}  // namespace bramel
