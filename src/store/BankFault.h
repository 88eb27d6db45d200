#pragma once
// What a failure of SQLite means to the user, decided in this one place: the causes a
// user can act on (a full disk, a read-only file or folder, another program holding the
// bank, a damaged file) get their own words; anything else keeps SQLite's text.
#include <string>

#include "base/Status.h"

struct sqlite3;

namespace bramel {

enum class BankFault { Other, DiskFull, ReadOnly, Busy, NotABank, Corrupt };

inline constexpr const char* kDiskFullText = "磁盘已满";
inline constexpr const char* kReadOnlyText = "题库文件或所在文件夹只读（只能查看、统计和导出）";
inline constexpr const char* kBusyText = "题库正被另一个程序使用";
inline constexpr const char* kNotADatabaseText = "它不是数据库文件。";
inline constexpr const char* kCorruptText = "题库文件已损坏。";

// The fault behind an extended result code; `systemErrno` (sqlite3_system_errno) tells
// the I/O errors apart, since SQLite reports a full disk met while growing its
// shared-memory index, or a folder it may not write, as I/O errors.
BankFault bankFault(int extendedCode, int systemErrno);

// The Status kind of a fault: DiskFull, ReadOnly and Busy stop writing; the rest Failed.
Status::Kind kindOf(BankFault fault);

// The last failure of a call on `db`, in the user's words: the faults above by their
// text and kind; any other with SQLite's message.
Status sqliteFailure(sqlite3* db);

// The words for `fault`; SQLite's message of `db` for Other.
std::string faultText(BankFault fault, sqlite3* db);

}  // namespace bramel
