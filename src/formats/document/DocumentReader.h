#pragma once
// Reads a word-processing document into paragraphs, whatever wrote it: Word (.docx),
// OpenDocument text (.odt), plain text (.txt in UTF-8 with or without BOM, UTF-16 with
// BOM, or GBK), and Word 97-2003 (.doc) through LibreOffice when it is installed.
#include <string>

#include "base/Status.h"
#include "formats/document/DocumentParagraph.h"

namespace bramel {

enum class DocumentKind {
    NotADocument,  // a workbook, or a file no reader here takes
    Docx,
    Odt,
    Doc,   // a compound file named .doc or .wps
    Text,  // any other file named .txt: it may as well be a sheet's CSV text
};

// Told by the file's content, and for compound files and plain text by its name.
DocumentKind documentKind(const std::string& path);

// The message a .doc gets when LibreOffice is not there to convert it.
inline constexpr const char* kSaveAsDocx = "请先用文字处理软件把它另存为 .docx";

// The document's paragraphs. A .doc is converted by running `soffice --headless
// --convert-to docx` (found on PATH, started without a shell, its own profile in a
// temporary folder that is removed afterwards); without soffice it is refused with
// kSaveAsDocx. A text file's lines are its paragraphs.
Result<DocumentParagraphs> readDocument(const std::string& path);
// The same paragraphs handed to `take` in order, some at a time: a Word document's a
// batch at a time while it is read, so they can be worked on before the rest is read;
// any other kind's all at once. On a failure, some may have been handed on already.
Status readDocument(const std::string& path, const ParagraphBatch& take);

// Plain text as UTF-8: a BOM says UTF-8 or UTF-16 (either byte order); without one, text
// that is valid UTF-8 is taken as it is, anything else must be GBK.
Result<std::string> decodeText(const std::string& bytes);

}  // namespace bramel
