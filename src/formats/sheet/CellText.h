#pragma once
// How a cell's value becomes text, the same for every workbook format: numbers as a
// spreadsheet's General format shows them, booleans as TRUE/FALSE, dates and times as
// ISO text ("2024-03-15", "2024-03-15 08:30:00", "08:30:00").
#include <string>
#include <string_view>

namespace bramel::celltext {

// Excel's own limit for a cell's text; a longer one is no cell Excel could have
// written, and the readers refuse it rather than import it.
constexpr std::size_t kMaxCellChars = 32767;
// The UTF-8 bytes that surely hold more than kMaxCellChars characters.
constexpr std::size_t kMaxCellBytes = 4 * kMaxCellChars;
// The characters (code points) of UTF-8 text.
std::size_t characterCount(std::string_view utf8);
// Whether UTF-8 text holds more than kMaxCellChars characters (counted only when it
// could).
inline bool tooLongForCell(std::string_view utf8) {
    return utf8.size() > kMaxCellChars && characterCount(utf8) > kMaxCellChars;
}
// "工作表第 R 行第 C 列的文字有 N 个字符，超过单元格的上限 32767 个字符" (1-based row and
// column); without the count when `chars` is past kMaxCellBytes.
std::string tooLongMessage(long row, long column, std::size_t chars);

// 1 → "1", 1.5 → "1.5", 12345678901234 → "12345678901234", 1e20 → "1E+20".
std::string generalNumber(double value);
// A number written as decimal text (an .xlsx or .ods value) in General format; the
// text unchanged when it is not a number.
std::string generalNumber(std::string_view decimal);
std::string boolean(bool value);
// A spreadsheet serial date (days since the epoch of the workbook's date system, the
// fraction being the time of day).
std::string serialDate(double serial, bool epoch1904);
// An ISO date or date-time as workbooks store them ("2024-03-15T08:30:00") in the
// same form as serialDate gives.
std::string isoDate(std::string_view iso);
// An ISO duration as .ods stores times ("PT08H30M00S") as "08:30:00".
std::string isoDuration(std::string_view duration);
// Undoes the _xHHHH_ escapes with which .xlsx writers store control characters.
std::string unescapeXlsx(std::string_view text);
// Appends the UTF-8 form of the code point `code`.
void appendUtf8(std::string& out, unsigned code);
// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view bytes);
// Whether a number format code shows dates or times.
bool isDateFormat(std::string_view formatCode);
// Whether a built-in .xlsx number format id is a date or time format.
bool isBuiltinDateFormat(int numFmtId);

}  // namespace bramel::celltext
