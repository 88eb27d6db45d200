/*
 * Reads the paragraphs of an OpenDocument text in two passes. A StylesHandler fills one Styles
 * from styles.xml and then from content.xml's automatic styles: list levels with their format,
 * start and pattern, and paragraph styles with their parent and outline level. A ContentHandler
 * then walks content.xml again. It tracks the open lists, the nested paragraphs and the skipped
 * subtrees, and it numbers each item's first paragraph with ListCounters keyed by list style. The
 * character data it keeps is counted so that an oversized document can be refused through
 * status().
 */
#include "formats/document/OdtReader.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

#include "formats/document/ListNumbering.h"

namespace bramel {
namespace {

// The limit is 256 MiB of character data; shifted right by 20, it gives the figure shown in the
// error text.
constexpr std::size_t kMaxText = std::size_t{256} << 20;

long numberOr(const std::string& text, long otherwise) {
    long n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Only a number that fills the whole text counts; an empty, partly numeric or overflowing
    // value gives `otherwise`.
    return ec == std::errc() && p == text.data() + text.size() ? n : otherwise;
}

NumberFormat formatOf(const std::string& numFormat) {
    if (numFormat.empty()) return NumberFormat::None;
    if (numFormat == "1") return NumberFormat::Decimal;
    if (numFormat == "a") return NumberFormat::LowerLetter;
    if (numFormat == "A") return NumberFormat::UpperLetter;
    if (numFormat == "i") return NumberFormat::LowerRoman;
    if (numFormat == "I") return NumberFormat::UpperRoman;
    // The others are named by their first numbers: "一, 二, 三, ...".
    static const std::vector<std::pair<std::string, NumberFormat>> byStart = {
        {"一", NumberFormat::ChineseCounting}, {"壹", NumberFormat::ChineseLegal}, {"甲", NumberFormat::HeavenlyStems},
        {"①", NumberFormat::Circled},          {"１", NumberFormat::FullWidth}};
    for (const auto& [start, format] : byStart)
        if (numFormat.compare(0, start.size(), start) == 0) return format;
    // A format that none of the above matches is still numbered, in decimal.
    return NumberFormat::Decimal;
}

struct ParagraphStyle {
    std::string parent;
    int outlineLevel = 0;
};

struct Styles {
    std::map<std::string, ListCounters::Levels> lists;
    std::map<std::string, ParagraphStyle> paragraphs;

    // A paragraph style's heading level, through the styles it is based on.
    int outlineLevelOf(std::string name) const {
        // The depth limit ends a chain of parent styles that loops. An undefined name or an empty
        // parent means body text.
        for (int depth = 0; depth < 32 && !name.empty(); ++depth) {
            const auto found = paragraphs.find(name);
            if (found == paragraphs.end()) return 0;
            if (found->second.outlineLevel > 0) return found->second.outlineLevel;
            name = found->second.parent;
        }
        return 0;
    }
};

// "Heading_20_1" is how a style named "Heading 1" is stored.
std::string decodedStyleName(std::string name) {
    // Each "_20_" in a stored name becomes a space, so "Heading_20_1" reads as "Heading 1".
    for (size_t at; (at = name.find("_20_")) != std::string::npos;) name.replace(at, 4, " ");
    return name;
}

// List styles and paragraph styles, from styles.xml and the automatic styles of content.xml.
class StylesHandler : public XmlHandler {
public:
    explicit StylesHandler(Styles& into) : styles_(into) {}

    void start(const XmlElement& e) override {
        if (e.is("style") && e.attribute("family") == "paragraph") {
            const std::string name = e.attribute("name");
            ParagraphStyle& style = styles_.paragraphs[name];
            style.parent = e.attribute("parent-style-name");
            const long level = numberOr(e.attribute("default-outline-level"), 0);
            // An explicit default outline level from 1 to 9 wins; otherwise the higher of the
            // levels judged from the decoded name and from the display name is used.
            style.outlineLevel = level >= 1 && level <= 9 ? static_cast<int>(level)
                                 : std::max(headingLevelOfStyleName(decodedStyleName(name)),
                                            headingLevelOfStyleName(e.attribute("display-name")));
            return;
        }
        if (e.is("list-style")) {
            // std::map keeps element addresses across insertions, so this pointer stays valid
            // until the list style's end tag clears it.
            current_ = &styles_.lists[e.attribute("name")];
            return;
        }
        if (!current_ || !(e.is("list-level-style-number") || e.is("list-level-style-bullet"))) return;
        const long level = numberOr(e.attribute("level"), 0);
        // Levels are numbered from 1 in the file and stored from 0; a level outside 1..9 is
        // ignored.
        if (level < 1 || level > ListCounters::kLevels) return;
        ListLevel& lvl = (*current_)[static_cast<size_t>(level - 1)];
        if (e.is("list-level-style-bullet")) {
            lvl.format = NumberFormat::Bullet;
            return;
        }
        lvl.format = formatOf(e.attribute("num-format"));
        lvl.start = numberOr(e.attribute("start-value"), 1);
        // display-levels is how many levels, ending with this one, the number shows. It is held
        // between 1 and the level. Level 3 with display-levels 2 and suffix "." gives "%2.%3.".
        const long shown = std::clamp(numberOr(e.attribute("display-levels"), 1), 1L, level);
        std::string pattern = e.attribute("num-prefix");
        for (long l = level - shown + 1; l <= level; ++l) pattern += (l > level - shown + 1 ? "." : "") + ("%" + std::to_string(l));
        lvl.pattern = pattern + e.attribute("num-suffix");
    }
    void end(std::string_view name) override {
        if (name == "list-style") current_ = nullptr;
    }
    void text(std::string_view) override {}

private:
    Styles& styles_;
    ListCounters::Levels* current_ = nullptr;
};

class ContentHandler : public XmlHandler {
public:
    explicit ContentHandler(const Styles& styles) : styles_(styles) {}
    DocumentParagraphs paragraphs;

    void start(const XmlElement& e) override {
        // Inside a skipped element every start tag raises the count and every end tag lowers it,
        // so the whole subtree, paragraphs and text included, is passed over. A saved number
        // element is skipped because counters_ produces the number.
        if (skipped_ > 0 || e.is("note") || e.is("annotation") || e.is("tracked-changes") || e.is("number")) {
            ++skipped_;
            return;
        }
        if (e.is("list")) {
            std::string style = e.attribute("style-name");
            // A nested list with no style of its own takes the enclosing list's style.
            if (style.empty() && !lists_.empty()) style = lists_.back().style;
            // Only an outermost list can restart the counting, and only when it neither continues
            // numbering nor names a list to continue. Nested lists go on counting under their
            // style.
            if (lists_.empty() && e.attribute("continue-numbering") != "true" && e.attribute("continue-list").empty())
                counters_.restart(style);
            lists_.push_back({style, false});
        } else if (e.is("list-item")) {
            // Only the first paragraph of an item is numbered; a list header gets no number.
            if (!lists_.empty()) lists_.back().numberPending = true;
        } else if (e.is("list-header")) {
            if (!lists_.empty()) lists_.back().numberPending = false;
        } else if (e.is("p") || e.is("h")) {
            if (depth_++ > 0) return;  // a paragraph inside a paragraph's frame: read with it
            paragraph_ = {};
            // A text:h heading is level 1 to 9, defaulting to 1; any other paragraph takes the
            // outline level found through its style chain.
            if (e.is("h")) paragraph_.outlineLevel = static_cast<int>(std::clamp(numberOr(e.attribute("outline-level"), 1), 1L, 9L));
            else paragraph_.outlineLevel = styles_.outlineLevelOf(e.attribute("style-name"));
            if (!lists_.empty() && lists_.back().numberPending) {
                lists_.back().numberPending = false;
                const auto style = styles_.lists.find(lists_.back().style);
                if (style != styles_.lists.end())
                    paragraph_.text = counters_.next(lists_.back().style, style->second, static_cast<int>(lists_.size()) - 1);
            }
        } else if (depth_ > 0) {
            // text:s stands for c spaces, one when c is absent, with at most 1000.
            if (e.is("s")) paragraph_.text.append(static_cast<size_t>(std::clamp(numberOr(e.attribute("c"), 1), 1L, 1000L)), ' ');
            else if (e.is("tab")) paragraph_.text += '\t';
            else if (e.is("line-break")) paragraph_.text += '\n';
        }
    }

    void end(std::string_view name) override {
        if (skipped_ > 0) {
            --skipped_;
            return;
        }
        if (name == "list") {
            if (!lists_.empty()) lists_.pop_back();
        } else if ((name == "p" || name == "h") && depth_ > 0 && --depth_ == 0) {
            paragraphs.push_back(std::move(paragraph_));
        }
    }

    void text(std::string_view chars) override {
        // Text outside any paragraph, such as whitespace between table cells, is dropped.
        if (skipped_ > 0 || depth_ == 0) return;
        paragraph_.text.append(chars);
        total_ += chars.size();
    }

    Status status() const override {
        return total_ > kMaxText ? Status::Error("文档的文字超过 " + std::to_string(kMaxText >> 20) + " MB，不像是题库")
                                 : Status::Ok();
    }

private:
    struct OpenList {
        std::string style;
        bool numberPending;
    };
    const Styles& styles_;
    ListCounters counters_;
    std::vector<OpenList> lists_;
    DocumentParagraph paragraph_;
    int depth_ = 0;
    int skipped_ = 0;
    std::size_t total_ = 0;
};

}  // namespace

Result<DocumentParagraphs> readOdt(const ZipPackage& package) {
    const auto content = package.find("content.xml");
    if (!content) return Status::Error("这是 OpenDocument 文件，但没有 content.xml");
    Styles styles;
    StylesHandler stylesHandler(styles);
    // styles.xml is optional. content.xml goes through the same styles handler so that its
    // automatic styles are known before the second pass numbers anything.
    if (const auto part = package.find("styles.xml")) {
        if (Status s = package.parseXml(*part, stylesHandler, ZipPackage::kMaxOtherPart); !s) return s;
    }
    if (Status s = package.parseXml(*content, stylesHandler, ZipPackage::kMaxCellsPart); !s) return s;
    ContentHandler body(styles);
    if (Status s = package.parseXml(*content, body, ZipPackage::kMaxCellsPart); !s) return s;
    return std::move(body.paragraphs);
}

}  // namespace bramel
