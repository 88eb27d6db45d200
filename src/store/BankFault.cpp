/*
 * Classifies the last SQLite failure on a connection as a BankFault, then takes both the user's
 * text and the Status kind from that one fault; sqliteFailure runs bankFault, faultText and kindOf
 * in turn.
 */
#include "store/BankFault.h"

#include <sqlite3.h>

#include <cerrno>

namespace bramel {

BankFault bankFault(int extendedCode, int systemErrno) {
    const auto fromErrno = [systemErrno] {
        switch (systemErrno) {
        case ENOSPC:
        case EDQUOT: return BankFault::DiskFull;
        case EROFS:
        case EACCES:
        case EPERM: return BankFault::ReadOnly;
        default: return BankFault::Other;
        }
    };
    // The low byte of an extended code is its primary code, so subcodes such as SQLITE_IOERR_WRITE
    // land on the primary cases below.
    switch (extendedCode & 0xff) {
    case SQLITE_FULL: return BankFault::DiskFull;
    case SQLITE_READONLY: return BankFault::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return BankFault::Busy;
    case SQLITE_NOTADB: return BankFault::NotABank;
    case SQLITE_CORRUPT: return BankFault::Corrupt;
    case SQLITE_IOERR:
    // I/O and open errors name no cause of their own, so the saved errno decides; an errno not
    // listed stays Other.
    case SQLITE_CANTOPEN: return fromErrno();
    default: return BankFault::Other;
    }
}

std::string faultText(BankFault fault, sqlite3* db) {
    switch (fault) {
    case BankFault::DiskFull: return kDiskFullText;
    case BankFault::ReadOnly: return kReadOnlyText;
    case BankFault::Busy: return kBusyText;
    case BankFault::NotABank: return kNotADatabaseText;
    case BankFault::Corrupt: return kCorruptText;
    case BankFault::Other: break;
    }
    return db ? sqlite3_errmsg(db) : "out of memory";
}

Status::Kind kindOf(BankFault fault) {
    switch (fault) {
    case BankFault::DiskFull: return Status::Kind::DiskFull;
    case BankFault::ReadOnly: return Status::Kind::ReadOnly;
    case BankFault::Busy: return Status::Kind::Busy;
    // NotABank, Corrupt and Other all become Failed.
    default: return Status::Kind::Failed;
    }
}

Status sqliteFailure(sqlite3* db) {
    // A null handle skips classification and gets faultText's fixed fallback text.
    const BankFault fault = db ? bankFault(sqlite3_extended_errcode(db), sqlite3_system_errno(db)) : BankFault::Other;
    return Status::Error(faultText(fault, db), kindOf(fault));
}

}  // namespace bramel
