/*
 * Tells a workbook's format from its first bytes and hands it to the matching reader. Zip packages
 * go to the .ods or .xlsx reader according to the entries they hold, and compound files go to the
 * .xls reader. Anything else is read whole and accepted as CSV only after it passes the text and
 * name checks in openWorkbook.
 */
#include "formats/sheet/WorkbookReader.h"

#include <cctype>
#include <filesystem>
#include <fstream>

#include "base/AtomicFile.h"
#include "formats/sheet/CsvReader.h"
#include "formats/sheet/OdsReader.h"
#include "formats/sheet/XlsReader.h"
#include "formats/sheet/XlsxReader.h"
#include "formats/container/ZipPackage.h"

namespace bramel {
namespace {

constexpr std::uintmax_t kMaxCsvBytes = std::uintmax_t{64} << 20;

bool startsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

Result<std::unique_ptr<WorkbookReader>> readZipWorkbook(const std::string& path) {
    auto package = ZipPackage::open(path);
    if (!package) return package.status();
    // A readable mimetype entry decides: the spreadsheet type opens as .ods and any other type is
    // refused. An unreadable entry falls through to the checks below.
    if (const auto mimetype = (*package)->find("mimetype")) {
        auto type = (*package)->read(*mimetype, 1024);
        if (type && startsWith(*type, "application/vnd.oasis.opendocument.spreadsheet")) return readOds(**package);
        if (type) return Status::Error(kNotAWorkbook);
    }
    // An .xlsx package is known by its content-types part or its workbook part. content.xml alone
    // marks an .ods that has no mimetype.
    if ((*package)->find("[Content_Types].xml") || (*package)->find("xl/workbook.xml")) return readXlsx(**package);
    if ((*package)->find("content.xml")) return readOds(**package);
    return Status::Error(kNotAWorkbook);
}

}  // namespace

Result<std::unique_ptr<WorkbookReader>> openWorkbook(const std::string& path) {
    std::ifstream probe(path, std::ios::binary);
    // Opened once only so that a file that cannot be opened gets its own message.
    if (!probe) return Status::Error("无法打开文件 " + path);
    probe.close();

    const std::string start = readFileHead(path, 8);
    // The zip signatures of a package with entries and of an empty one, then the compound-file
    // signature.
    if (startsWith(start, "PK\x03\x04") || startsWith(start, "PK\x05\x06")) return readZipWorkbook(path);
    if (startsWith(start, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return readXls(path);

    // CSV is read whole, and a question bank's text is never near this size.
    std::error_code error;
    // When the size cannot be read, this check is skipped and readWholeFile decides.
    if (const auto size = std::filesystem::file_size(path, error); !error && size > kMaxCsvBytes)
        return Status::Error("文本文件超过 " + std::to_string(kMaxCsvBytes >> 20) + " MB，不像是题库", Status::Kind::TooLarge);
    auto bytes = readWholeFile(path);
    if (!bytes) return Status::Error("无法读取文件 " + path);
    // Whatever is neither zip nor compound file must be CSV text to be read at all, and
    // only a text file's name says it is one: any other text read as a sheet would
    // import nothing and report success.
    if (bytes->empty()) return Status::Error(std::string("文件是空的，") + kNotAWorkbook);
    if (bytes->find('\0') != std::string::npos) return Status::Error(kNotAWorkbook);
    // Skips blanks, line ends and any of the byte-order-mark bytes, so a leading BOM does not hide
    // XML.
    const auto first = bytes->find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first != std::string::npos && (*bytes)[first] == '<')
        return Status::Error(std::string("这是 XML 或网页文件，") + kNotAWorkbook);
    // Without a '/', rfind gives npos and npos + 1 wraps to 0, so the whole path becomes the name.
    std::string name = path.substr(path.rfind('/') + 1);
    std::string extension;
    // A dot at position 0, as in ".csv", is no extension, so such a name is refused below. The
    // name without its extension becomes the sheet name.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
        for (const char c : name.substr(dot + 1))
            extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        name.resize(dot);
    }
    if (extension != "csv" && extension != "tsv" && extension != "txt")
        return Status::Error(std::string("这是文本文件，但名称不以 .csv、.tsv 或 .txt 结尾，") + kNotAWorkbook);
    int fields = 0;
    auto sheet = readCsv(*bytes, name, extension == "tsv" ? '\t' : ',', &fields);
    // Checked only when reading succeeded: a first row of a single field means the separator never
    // occurred there.
    if (sheet && fields < 2) return Status::Error(std::string("文本的第一行不到两列，") + kNotAWorkbook);
    return sheet;
}

}  // namespace bramel
