/*
 * Maps common errno values to the Chinese phrases used in messages. The wording for ENOENT depends
 * on whether the call was reading or writing, and any value not listed falls back to strerror's
 * text.
 */
#include "base/SystemError.h"

#include <cerrno>
#include <cstring>

namespace bramel {

std::string systemErrorText(int err, FileAccess access) {
    switch (err) {
    case ENOENT: return access == FileAccess::Reading ? "文件不存在" : "文件夹不存在";
    case ENOTDIR: return "路径中有一部分不是文件夹";
    case EACCES:
    // EACCES and EPERM read the same to the user.
    case EPERM: return "没有权限";
    case ENOSPC: return "磁盘已满";
    case EDQUOT: return "超出了磁盘配额";
    case EROFS: return "文件系统只读";
    case EISDIR: return "这是一个文件夹";
    case EFBIG: return "文件太大";
    case ENAMETOOLONG: return "文件名太长";
    case EEXIST: return "文件已存在";
    case EIO: return "磁盘读写出错";
    case EMFILE:
    case ENFILE: return "打开的文件太多";
    case ENOMEM: return "内存不足";
    case EBUSY:
    case ETXTBSY: return "文件正被使用";
    case ELOOP: return "符号链接太多";
    case EXDEV: return "不能跨文件系统移动文件";
    case EINTR: return "操作被中断";
    default: return std::strerror(err);
    }
}

}  // namespace bramel
