#include "formats/ini/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <optional>

#include "base/Gbk.h"

namespace bramel {
namespace {

constexpr size_t kMaxValueBytes = 2047;
// No settings file is anywhere near this; a larger one is taken for damage and not read,
// rather than held in memory whole.
constexpr off_t kMaxFileBytes = 64 << 20;
// A file changed this long before we began reading it cannot change again without a
// later change time; anything younger is compared byte for byte (see IniFile.h). File
// systems that keep nanoseconds stamp with the kernel's clock tick (a few ms); those that
// keep whole seconds (or two, as FAT does) need the longer wait.
constexpr std::int64_t kTickNs = 50'000'000;
constexpr std::int64_t kCoarseTickNs = 2'000'000'000;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Names are compared as GBK text without regard to ASCII letter case; the second byte of
// a double-byte character is never folded (it may look like a letter).
template <class Visit>
void forEachFoldedByte(std::string_view name, Visit visit) {
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= 0x81 && i + 1 < name.size()) {
            visit(c);
            visit(static_cast<unsigned char>(name[++i]));
        } else {
            visit(c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c);
        }
    }
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 0x81 && i + 1 < a.size()) {  // equal lead bytes keep both names in step
            if (x != y || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (fold(x) != fold(y)) {
            return false;
        }
    }
    return true;
}

// The folded bytes are packed eight to a word and each word mixed in: far fewer
// dependent multiplications than a byte at a time, for the hundreds of thousands of names
// a large file may hold.
std::uint64_t nameHash(std::string_view name) {
    const auto mix = [](std::uint64_t h, std::uint64_t word) {
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 32);
    };
    std::uint64_t h = name.size(), word = 0;
    unsigned filled = 0;
    forEachFoldedByte(name, [&](unsigned char c) {
        word |= std::uint64_t{c} << (8 * filled);
        if (++filled == 8) {
            h = mix(h, word);
            word = 0;
            filled = 0;
        }
    });
    return filled ? mix(h, word) : h;
}

// What one line of the file means. Names and values are views of the line's GBK bytes.
struct LineMeaning {
    enum Kind { Other, Section, Entry } kind = Other;
    std::string_view name;
    std::string_view value;  // an entry's, trimmed
};

LineMeaning classify(std::string_view raw) {
    LineMeaning line;
    const std::string_view text = trim(raw);
    if (text.empty() || text[0] == ';') return line;
    if (text[0] == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return line;
        line.name = trim(text.substr(1, close - 1));
        // A header that is not GBK text names no section and ends none.
        if (!gbk::toUtf8(std::string(line.name))) return line;
        line.kind = LineMeaning::Section;
        return line;
    }
    // Names are short: a plain loop finds the '=' sooner than a library search would start.
    size_t eq = 0;
    while (eq < text.size() && text[eq] != '=') ++eq;
    if (eq == text.size()) return line;
    line.kind = LineMeaning::Entry;
    line.name = trim(text.substr(0, eq));
    line.value = trim(text.substr(eq + 1));
    return line;
}

// Calls visit(line) for every line of `bytes`, without its line break.
template <class Visit>
void forEachLine(std::string_view bytes, Visit visit) {
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        std::string_view raw = bytes.substr(0, end);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        visit(raw);
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
}

std::int64_t nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

std::int64_t now() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return nanoseconds(t);
}

// A file's bytes, read without first filling the buffer with zeros.
struct FileBytes {
    std::unique_ptr<char[]> data;
    size_t size = 0;
    std::string_view view() const { return {data.get(), size}; }
};

}  // namespace

// The file as read once: its bytes, what identified it, and the entries of the section
// by name (the first of each name counts, as for a reader going down the file).
struct IniFile::Snapshot {
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t modified = 0;
        std::int64_t changed = 0;
        bool operator==(const Stamp&) const = default;
    };
    // Where a name and its value lie in the bytes (a file is never larger than 4 GiB here).
    struct Entry {
        std::uint32_t nameAt, nameSize, valueAt, valueSize;
    };

    Stamp stamp;
    bool settled = false;
    FileBytes bytes;
    // The section's entries in file order, and beside them the hash of each name. A
    // lookup runs down the hashes, which is cheaper than building a table for the few
    // dozen keys a program asks for, and the first equal name is the one that counts.
    std::vector<Entry> entries;
    std::vector<std::uint32_t> hashes;

    static Stamp stampOf(const struct stat& st) {
        return {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    }
    // Whether a read that began at `readAt` saw the file's last change for certain.
    bool settledBy(std::int64_t readAt) const {
        const bool coarse = stamp.changed % 1'000'000'000 == 0;
        return readAt - stamp.changed > (coarse ? kCoarseTickNs : kTickNs);
    }

    std::string_view nameOf(const Entry& e) const { return {bytes.data.get() + e.nameAt, e.nameSize}; }
    std::string_view valueOf(const Entry& e) const { return {bytes.data.get() + e.valueAt, e.valueSize}; }
    Entry entryOf(std::string_view name, std::string_view value) const {
        const char* base = bytes.data.get();
        return {static_cast<std::uint32_t>(name.data() - base), static_cast<std::uint32_t>(name.size()),
                static_cast<std::uint32_t>(value.data() - base), static_cast<std::uint32_t>(value.size())};
    }
    void index(std::string_view section) {
        bool inSection = false, sectionSeen = false;
        entries.reserve(bytes.size / 32);  // untouched capacity costs no memory
        hashes.reserve(bytes.size / 32);
        forEachLine(bytes.view(), [&](std::string_view raw) {
            if (!inSection) {
                // Outside the section only a header matters.
                if (sectionSeen) return;
                const auto first = std::find_if_not(raw.begin(), raw.end(), isBlank);
                if (first == raw.end() || *first != '[') return;
            }
            const LineMeaning line = classify(raw);
            if (line.kind == LineMeaning::Section) {
                inSection = !sectionSeen && sameName(line.name, section);
                sectionSeen = sectionSeen || inSection;
            } else if (line.kind == LineMeaning::Entry && inSection) {
                entries.push_back(entryOf(line.name, line.value));
                hashes.push_back(static_cast<std::uint32_t>(nameHash(line.name)));
            }
        });
    }

    // The value of the first entry named `name`, if there is one.
    std::optional<std::string_view> find(std::string_view name) const {
        const auto hash = static_cast<std::uint32_t>(nameHash(name));
        constexpr size_t kBlock = 32;  // a block without the hash is passed over in a few instructions
        for (size_t first = 0; first < hashes.size(); first += kBlock) {
            const size_t end = std::min(first + kBlock, hashes.size());
            if (end - first == kBlock) {
                bool any = false;
                for (size_t i = first; i < end; ++i) any |= hashes[i] == hash;
                if (!any) continue;
            }
            for (size_t i = first; i < end; ++i)
                if (hashes[i] == hash && sameName(nameOf(entries[i]), name)) return valueOf(entries[i]);
        }
        return std::nullopt;
    }
};

namespace {

// The whole file and its stamp, read through one descriptor so that both describe the
// same file even when it is replaced meanwhile.
bool readStamped(const std::string& path, FileBytes& bytes, struct stat& st) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    size_t capacity = ok ? static_cast<size_t>(st.st_size) : 0, filled = 0;
    bytes.data = std::make_unique_for_overwrite<char[]>(capacity);
    while (ok) {
        char probe;
        char* into = filled < capacity ? bytes.data.get() + filled : &probe;
        const ssize_t n = ::read(fd, into, filled < capacity ? capacity - filled : 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (into == &probe) {  // it grew while being read
            if (capacity > static_cast<size_t>(kMaxFileBytes)) {
                ok = false;
                break;
            }
            const size_t larger = capacity * 2 + 4096;
            auto grown = std::make_unique_for_overwrite<char[]>(larger);
            std::copy_n(bytes.data.get(), filled, grown.get());
            grown[filled] = probe;
            bytes.data = std::move(grown);
            capacity = larger;
        }
        filled += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.size = filled;
    return ok;
}

}  // namespace

IniFile::IniFile(std::string path, std::string section, FileWriter writer)
    : path_(std::move(path)), section_(std::move(section)), writer_(std::move(writer)) {}

const IniFile::Snapshot* IniFile::snapshot() const {
    struct stat st {};
    // A device or a pipe in the file's place would never end (or never start).
    if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) {
        cache_.reset();
        return nullptr;
    }
    const std::int64_t readAt = now();
    if (cache_ && cache_->stamp == Snapshot::stampOf(st)) {
        if (cache_->settled) return cache_.get();
        // Young enough to have changed within one tick of the clock: look at the bytes.
        FileBytes bytes;
        struct stat again {};
        if (readStamped(path_, bytes, again) && Snapshot::stampOf(again) == cache_->stamp &&
            bytes.view() == cache_->bytes.view()) {
            cache_->settled = cache_->settledBy(readAt);
            return cache_.get();
        }
    }
    auto fresh = std::make_shared<Snapshot>();
    if (!readStamped(path_, fresh->bytes, st)) {
        cache_.reset();
        return nullptr;
    }
    if (st.st_size > kMaxFileBytes) {
        cache_.reset();
        return nullptr;
    }
    fresh->stamp = Snapshot::stampOf(st);
    fresh->settled = fresh->settledBy(readAt);
    fresh->index(gbk::fromUtf8(section_).value_or(section_));
    cache_ = std::move(fresh);
    return cache_.get();
}

bool IniFile::lookup(const std::string& key, std::string& value, size_t maxBytes) const {
    const Snapshot* file = snapshot();
    if (!file) return false;
    const auto name = gbk::fromUtf8(key);
    if (!name) return false;
    const auto stored = file->find(*name);
    if (!stored) return false;
    std::string raw(stored->substr(0, maxBytes));
    // Do not leave half of a double-byte character at the cut.
    if (stored->size() > maxBytes) {
        size_t i = 0;
        while (i < raw.size()) i += static_cast<unsigned char>(raw[i]) >= 0x81 ? 2 : 1;
        if (i > raw.size()) raw.pop_back();
    }
    auto text = gbk::toUtf8(raw);
    if (!text) return false;
    value = *text;
    return true;
}

std::string IniFile::readString(const std::string& key, const std::string& fallback) const {
    std::string value;
    return lookup(key, value, kMaxValueBytes) ? value : fallback;
}

std::string IniFile::readWholeString(const std::string& key, const std::string& fallback) const {
    std::string value;
    return lookup(key, value, std::string::npos) ? value : fallback;
}

bool IniFile::parseInteger(const std::string& text, int& out) {
    if (text.empty()) return false;
    std::int64_t v = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        for (size_t i = 2; i < text.size(); ++i) {
            const char c = text[i];
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return false;
            v = v * 16 + d;
            if (v > 0xFFFFFFFFll) return false;
        }
        out = static_cast<int>(static_cast<std::uint32_t>(v));
        return true;
    }
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        if (v > 2147483648ll) return false;
    }
    if (negative) v = -v;
    if (v > 2147483647ll) return false;
    out = static_cast<int>(v);
    return true;
}

int IniFile::readInteger(const std::string& key, int fallback) const {
    std::string text;
    int value;
    return lookup(key, text, kMaxValueBytes) && parseInteger(text, value) ? value : fallback;
}

bool IniFile::readBool(const std::string& key, bool fallback) const { return readInteger(key, fallback ? 1 : 0) != 0; }

Status IniFile::writeString(const std::string& key, const std::string& value) { return writeAll({{key, value}}); }

Status IniFile::writeInteger(const std::string& key, int value) { return writeString(key, std::to_string(value)); }

Status IniFile::writeBool(const std::string& key, bool value) { return writeString(key, value ? "1" : "0"); }

namespace {

// The file as lines to edit: each line's bytes are kept as they are unless it is the
// line that changes.
struct Document {
    std::vector<std::string> lines;
    std::string eol = "\n";
    bool finalEol = true;
};

Document parse(const std::string& bytes) {
    Document doc;
    if (bytes.find("\r\n") != std::string::npos) doc.eol = "\r\n";
    forEachLine(bytes, [&](std::string_view raw) { doc.lines.emplace_back(raw); });
    doc.finalEol = bytes.empty() || bytes.back() == '\n';
    return doc;
}

std::string render(const Document& doc) {
    std::string out;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        out += doc.lines[i];
        if (i + 1 < doc.lines.size() || doc.finalEol) out += doc.eol;
    }
    return out;
}

// Index range [first, end) of the lines of `section`; first == npos when absent.
std::pair<size_t, size_t> sectionRange(const Document& doc, std::string_view section) {
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        const LineMeaning line = classify(doc.lines[i]);
        if (line.kind != LineMeaning::Section || !sameName(line.name, section)) continue;
        size_t end = i + 1;
        while (end < doc.lines.size() && classify(doc.lines[end]).kind != LineMeaning::Section) ++end;
        return {i + 1, end};
    }
    return {std::string::npos, 0};
}

Status put(Document& doc, const std::string& section, const std::string& key, const std::string& value) {
    auto gbkKey = gbk::fromUtf8(key);
    auto gbkValue = gbk::fromUtf8(value);
    auto gbkSection = gbk::fromUtf8(section);
    if (!gbkKey || !gbkValue || !gbkSection)
        return Status::Error("设置 " + key + " 的值含有 GBK 编码无法保存的字符。");
    auto [first, end] = sectionRange(doc, *gbkSection);
    if (first == std::string::npos) {
        doc.finalEol = true;
        doc.lines.push_back("[" + *gbkSection + "]");
        first = end = doc.lines.size();
    }
    for (size_t i = first; i < end; ++i) {
        std::string& line = doc.lines[i];
        const LineMeaning meaning = classify(line);
        if (meaning.kind == LineMeaning::Entry && sameName(meaning.name, *gbkKey)) {
            // Keep the name as the file spells it; only the value changes.
            line = std::string(trim(std::string_view(line).substr(0, line.find('=')))) + "=" + *gbkValue;
            return Status::Ok();
        }
    }
    // A new key goes after the section's last entry, before any blank lines.
    size_t at = end;
    while (at > first && trim(doc.lines[at - 1]).empty()) --at;
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at), *gbkKey + "=" + *gbkValue);
    return Status::Ok();
}

}  // namespace

Status IniFile::writeAll(const std::vector<std::pair<std::string, std::string>>& entries) {
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0 && st.st_size > kMaxFileBytes)
        return Status::Error("设置文件 " + path_ + " 大于 64 MB，不像设置文件，没有改动它。");
    Document doc = parse(readWholeFile(path_).value_or(std::string()));
    for (const auto& [key, value] : entries)
        if (Status s = put(doc, section_, key, value); !s) return s;
    // Whatever the writer did, the next read looks at the file again.
    cache_.reset();
    return writer_(path_, render(doc));
}

}  // namespace bramel
