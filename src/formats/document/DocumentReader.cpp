/*
 * Reads a document file into paragraphs after working out its kind. documentKind looks at the
 * first eight bytes, opens a zip package to tell .docx from .odt, and uses the file name's
 * extension for compound files and plain text. readDocument dispatches on that kind. Zip packages
 * go to the .docx or .odt reader. A compound file is converted to .docx by a LibreOffice child
 * process in a temporary folder and then read as a zip package. A text file is size-checked,
 * decoded to UTF-8 and split into lines. The streaming overload passes .docx paragraphs on in
 * batches and every other kind in one call.
 */
#include "formats/document/DocumentReader.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/AtomicFile.h"
#include "base/Gbk.h"
#include "formats/container/ZipPackage.h"
#include "formats/document/DocxReader.h"
#include "formats/document/OdtReader.h"

extern char** environ;

namespace bramel {
namespace {

// 64 << 20 bytes is 64 MiB; the error message shifts it back by 20 to print 64.
constexpr std::uintmax_t kMaxTextBytes = std::uintmax_t{64} << 20;

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string lowerExtension(const std::string& path) {
    // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is taken as the
    // name.
    const std::string name = path.substr(path.rfind('/') + 1);
    const auto dot = name.rfind('.');
    // No dot, or a dot only at the start as in ".txt", means no extension; "/q/Exam.TXT" gives
    // "txt", with only ASCII capitals lowered.
    if (dot == std::string::npos || dot == 0) return "";
    std::string out;
    for (char c : name.substr(dot + 1)) out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

// Encodes one code point as 1 to 4 UTF-8 bytes chosen by its range; e.g. 0x4E2D falls in the
// three-byte range and gives E4 B8 AD.
void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes UTF-16 units after the BOM has been stripped; a trailing odd byte is dropped because
// each pass needs two bytes.
std::string fromUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    // Enough for the worst case: a BMP unit turns two bytes into at most three, and a surrogate
    // pair turns four into four.
    out.reserve(bytes.size() * 3 / 2);
    auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        unsigned cp = static_cast<unsigned>(unit(i));
        // A high surrogate with a following low one is combined: D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600, and i += 2 consumes the low unit.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size()) {
            const unsigned low = static_cast<unsigned>(unit(i + 2));
            if (low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                // A high surrogate not followed by a low one becomes U+FFFD, and the next unit is
                // then decoded on its own in the following pass.
                cp = 0xFFFD;
            }
        } else if (cp >= 0xD800 && cp < 0xE000) {
            // A lone low surrogate, or a high one in the last unit, also becomes U+FFFD.
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
    }
    return out;
}

// Checks structure: the lead byte fixes the length, every continuation byte must be 10xxxxxx, and
// no character may run past the end; a stray continuation byte or a lead of 0xF8 or above fails.
bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // Leads 0xC0 and 0xC1 could only encode values below 0x80, so they are refused.
        if (len == 0 || (len == 2 && c < 0xC2) || i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// Splits on LF, CR and CRLF, each line one paragraph at outline level 0; empty text gives no
// paragraphs.
DocumentParagraphs linesOf(const std::string& text) {
    DocumentParagraphs out;
    size_t start = 0;
    // The loop runs to i == size so that the last line is emitted even without a break after it;
    // "a\n\n" gives "a", "", "", and only the final empty one is dropped below.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
        out.push_back({text.substr(start, i - start), 0});
        // CR followed by LF is one break, so "a\r\nb" gives two lines, not three.
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (!out.empty() && out.back().text.empty()) out.pop_back();  // the last line's break
    return out;
}

// The presence of word/document.xml picks the Word reader; any other package is handed to the
// OpenDocument reader.
Result<DocumentParagraphs> readZipDocument(const std::string& path) {
    auto package = ZipPackage::open(path);
    if (!package) return package.status();
    if ((*package)->find("word/document.xml")) return readDocx(**package);
    return readOdt(**package);
}

// Returns the first PATH entry holding an executable regular file named program; an empty entry
// means the current directory, and with PATH unset nothing is found.
std::optional<std::string> onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        const std::string dir(dirs.substr(0, colon));
        // The last entry has no colon; dirs then becomes empty and the loop ends after this pass.
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// Runs `argv` without a shell, its output discarded; its exit status, or -1.
int run(const std::vector<std::string>& argv) {
    // posix_spawn wants a null-terminated char* array; the pointers stay valid because argv
    // outlives the spawn call.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // All three standard streams of the child are bound to /dev/null, so it can neither wait for
    // input nor write into this process's output.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn takes args[0] as a path without searching PATH, which is why readDoc passes the
    // full path found by onPath; the child gets this process's environment.
    const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    // waitpid is retried when a signal interrupts it; any other failure gives -1.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child ended by a signal has no exit status and also yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Result<DocumentParagraphs> readDoc(const std::string& path) {
    // A .doc or .wps is only read by converting it; without soffice on PATH it is refused before
    // any folder is made.
    const auto soffice = onPath("soffice");
    if (!soffice) return Status::Error(std::string("这是 Word 97-2003 文档（.doc），本机没有 LibreOffice 可以转换它，") + kSaveAsDocx);
    // mkdtemp replaces the trailing XXXXXX in place, so it needs this string's writable buffer; on
    // success the name ends in six new characters.
    std::string folder = (std::filesystem::temp_directory_path() / "bramel-doc-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return Status::Error("无法建立临时文件夹来转换 .doc 文档");
    // The guard's destructor removes the whole folder, profile and converted file included, on
    // every return below, after readZipDocument has finished with the file; removal errors are
    // ignored.
    struct RemoveAfterwards {
        std::string folder;
        ~RemoveAfterwards() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } removal{folder};
    const std::string absolute = std::filesystem::absolute(path).string();
    // -env:UserInstallation points LibreOffice at a profile inside the temporary folder, and the
    // input is passed as an absolute path.
    const int status = run({*soffice, "-env:UserInstallation=file://" + folder + "/profile", "--headless",
                            "--convert-to", "docx", "--outdir", folder + "/out", absolute});
    // The output is looked for under the input's base name with its last extension replaced:
    // "/home/u/Exam.wps" gives <folder>/out/Exam.docx.
    std::string name = absolute.substr(absolute.rfind('/') + 1);
    name = name.substr(0, name.rfind('.')) + ".docx";
    const std::string converted = folder + "/out/" + name;
    // A non-zero exit and a missing output both count as failure, with the same message.
    if (status != 0 || !std::filesystem::exists(converted))
        return Status::Error(std::string("LibreOffice 没能转换这份 .doc 文档，") + kSaveAsDocx);
    return readZipDocument(converted);
}

}  // namespace

// Order matters: BOMs are tested before the zero-byte check because UTF-16 text is full of zero
// bytes, and UTF-8 before GBK because plain ASCII passes both; empty input is valid UTF-8 and
// comes back empty.
Result<std::string> decodeText(const std::string& bytes) {
    if (startsWith(bytes, "\xEF\xBB\xBF")) {
        // After a UTF-8 BOM the rest must be valid UTF-8; it is never tried as GBK.
        if (!validUtf8(std::string_view(bytes).substr(3))) return Status::Error("文本以 UTF-8 的标记开头，却不是有效的 UTF-8");
        return bytes.substr(3);
    }
    if (startsWith(bytes, "\xFF\xFE")) return fromUtf16(std::string_view(bytes).substr(2), false);
    if (startsWith(bytes, "\xFE\xFF")) return fromUtf16(std::string_view(bytes).substr(2), true);
    // Without a BOM, a zero byte means UTF-16 or binary data, and both are refused.
    if (bytes.find('\0') != std::string::npos) return Status::Error("这不是文本文件（含有零字节；UTF-16 文本须带 BOM）");
    if (validUtf8(bytes)) return bytes;
    if (auto gbk = gbk::toUtf8(bytes)) return *gbk;
    return Status::Error("无法识别文本的编码（支持 UTF-8、带 BOM 的 UTF-16 和 GBK）");
}

DocumentKind documentKind(const std::string& path) {
    // Eight bytes cover both signatures tested here.
    const std::string start = readFileHead(path, 8);
    const std::string extension = lowerExtension(path);
    if (startsWith(start, "PK\x03\x04")) {
        auto package = ZipPackage::open(path);
        // A zip package that cannot be opened is not a document.
        if (!package) return DocumentKind::NotADocument;
        if ((*package)->find("word/document.xml")) return DocumentKind::Docx;
        if (const auto mimetype = (*package)->find("mimetype")) {
            // At most 1024 bytes of the mimetype entry are read, and only the OpenDocument text
            // type counts, so other OpenDocument packages are NotADocument.
            const auto type = (*package)->read(*mimetype, 1024);
            if (type && startsWith(*type, "application/vnd.oasis.opendocument.text")) return DocumentKind::Odt;
        }
        return DocumentKind::NotADocument;
    }
    // The compound-file signature alone cannot tell a Word file from a workbook, so the extension
    // decides.
    if (startsWith(start, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return extension == "doc" || extension == "wps" ? DocumentKind::Doc : DocumentKind::NotADocument;
    // Any other file is taken as text by its .txt name alone; its content is checked later by
    // decodeText.
    return extension == "txt" ? DocumentKind::Text : DocumentKind::NotADocument;
}

Status readDocument(const std::string& path, const ParagraphBatch& take) {
    // Only .docx is streamed, from a package opened here. Other kinds are read whole by the other
    // overload and handed on in one call, so take is never called when that read fails.
    if (documentKind(path) == DocumentKind::Docx) {
        auto package = ZipPackage::open(path);
        if (!package) return package.status();
        return readDocx(**package, take);
    }
    auto paragraphs = readDocument(path);
    if (!paragraphs) return paragraphs.status();
    take(std::move(*paragraphs));
    return Status::Ok();
}

Result<DocumentParagraphs> readDocument(const std::string& path) {
    switch (documentKind(path)) {
    case DocumentKind::Docx:
    case DocumentKind::Odt: return readZipDocument(path);
    case DocumentKind::Doc: return readDoc(path);
    case DocumentKind::Text: {
        std::error_code error;
        // The size is checked before reading so that an oversized file is refused without loading
        // it; if the size cannot be taken, the read is attempted anyway.
        if (const auto size = std::filesystem::file_size(path, error); !error && size > kMaxTextBytes)
            return Status::Error("文本文件超过 " + std::to_string(kMaxTextBytes >> 20) + " MB，不像是题库");
        auto bytes = readWholeFile(path);
        if (!bytes) return Status::Error("无法读取文件 " + path);
        auto text = decodeText(*bytes);
        if (!text) return text.status();
        return linesOf(*text);
    }
    // NotADocument leaves the switch and gets the message at the end.
    case DocumentKind::NotADocument: break;
    }
    return Status::Error("不是可识别的文档（支持 .docx、.odt、.doc 和 .txt）");
}

}  // namespace bramel
