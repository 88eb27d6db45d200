/*
 * Reads a .docx package into paragraphs with three event handlers, one per XML part. StylesHandler
 * collects paragraph styles, NumberingHandler collects list definitions and per-list start
 * overrides, and BodyHandler walks word/document.xml using both, so those two parts must be parsed
 * before the body. For each paragraph, the body handler gathers text from t elements plus tabs and
 * breaks. It then resolves the outline level and list reference through the style's basedOn chain
 * and puts the list number, rendered by its ListCounters, in front. Finished paragraphs go to the
 * caller's callback in batches.
 */
#include "formats/document/DocxReader.h"

#include <charconv>
#include <map>
#include <optional>
#include <set>

#include "formats/document/ListNumbering.h"

namespace bramel {
namespace {

// All paragraph text together; past this a document is no question bank.
constexpr std::size_t kMaxText = std::size_t{256} << 20;

// Parses the whole string as a decimal int; empty text, trailing characters as in "3a", or
// overflow give nullopt.
std::optional<int> number(const std::string& text) {
    int n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return n;
}

// outlineLvl 0..8 lists the paragraph in the outline at levels 1..9; 9 is body text.
int outlineFrom(const std::string& value) {
    // "0" gives 1 and "8" gives 9, while "9" and anything unreadable give 0, meaning no heading.
    const auto n = number(value);
    return n && *n >= 0 && *n <= 8 ? *n + 1 : 0;
}

// Several numFmt names share one format, and an unknown name falls back to Decimal; the static
// table is built on first call.
NumberFormat formatNamed(const std::string& name) {
    static const std::map<std::string, NumberFormat> formats = {
        {"none", NumberFormat::None},
        {"bullet", NumberFormat::Bullet},
        {"decimal", NumberFormat::Decimal},
        {"decimalZero", NumberFormat::DecimalZero},
        {"decimalFullWidth", NumberFormat::FullWidth},
        {"decimalFullWidth2", NumberFormat::FullWidth},
        {"decimalEnclosedCircle", NumberFormat::Circled},
        {"decimalEnclosedCircleChinese", NumberFormat::Circled},
        {"upperLetter", NumberFormat::UpperLetter},
        {"lowerLetter", NumberFormat::LowerLetter},
        {"upperRoman", NumberFormat::UpperRoman},
        {"lowerRoman", NumberFormat::LowerRoman},
        {"chineseCounting", NumberFormat::ChineseCounting},
        {"chineseCountingThousand", NumberFormat::ChineseCounting},
        {"japaneseCounting", NumberFormat::ChineseCounting},
        {"taiwaneseCounting", NumberFormat::ChineseCounting},
        {"taiwaneseCountingThousand", NumberFormat::ChineseCounting},
        {"ideographLegalTraditional", NumberFormat::ChineseLegal},
        {"chineseLegalSimplified", NumberFormat::ChineseLegal},
        {"ideographTraditional", NumberFormat::HeavenlyStems},
    };
    const auto found = formats.find(name);
    return found == formats.end() ? NumberFormat::Decimal : found->second;
}

// An empty numId and an unset level both mean "not given here", so a value can still come from a
// base style.
struct NumberingRef {
    std::string numId;
    std::optional<int> level;
};

// basedOn is the parent style's id, empty at the root of a chain.
struct Style {
    std::string basedOn;
    int outlineLevel = 0;  // from outlineLvl or the heading name
    NumberingRef numbering;
};

// Records each paragraph style of styles.xml by id; other style types set current_ to null so
// their children are ignored.
class StylesHandler : public XmlHandler {
public:
    std::map<std::string, Style> byId;

    void start(const XmlElement& e) override {
        if (e.is("style")) {
            // byId[] creates the entry, so a repeated styleId writes into the same one.
            current_ = e.attribute("type") == "paragraph" ? &byId[e.attribute("styleId")] : nullptr;
        } else if (!current_) {
        } else if (e.is("name")) {
            // A name sets a level only when headingLevelOfStyleName returns one above 0; a later
            // outlineLvl replaces it, and its value 9 resets it to 0.
            if (int level = headingLevelOfStyleName(e.attribute("val")); level > 0) current_->outlineLevel = level;
        } else if (e.is("basedOn")) {
            current_->basedOn = e.attribute("val");
        } else if (e.is("outlineLvl")) {
            current_->outlineLevel = outlineFrom(e.attribute("val"));
        } else if (e.is("numId")) {
            current_->numbering.numId = e.attribute("val");
        } else if (e.is("ilvl")) {
            // An unreadable ilvl leaves level unset rather than 0, so a base style's level can
            // still apply.
            current_->numbering.level = number(e.attribute("val"));
        }
    }
    void end(std::string_view name) override {
        if (name == "style") current_ = nullptr;
    }
    void text(std::string_view) override {}

private:
    // Points into byId while inside a paragraph style; std::map keeps element addresses stable as
    // later entries are inserted.
    Style* current_ = nullptr;
};

// A concrete list: the abstract definition it uses and the start values it overrides, keyed by
// level.
struct Num {
    std::string abstractId;
    std::map<int, long> startOverrides;
};

// Collects numbering.xml; abstract_ and num_ are never both set, so each nested element is
// credited to the definition being read.
class NumberingHandler : public XmlHandler {
public:
    std::map<std::string, ListCounters::Levels> abstracts;
    std::map<std::string, Num> nums;

    void start(const XmlElement& e) override {
        if (e.is("abstractNum")) {
            abstract_ = &abstracts[e.attribute("abstractNumId")];
            num_ = nullptr;
        } else if (e.is("num")) {
            num_ = &nums[e.attribute("numId")];
            abstract_ = nullptr;
        } else if (e.is("lvl") || e.is("lvlOverride")) {
            const auto n = number(e.attribute("ilvl"));
            // Levels outside 0..kLevels-1, or unreadable ones, set level_ to -1 and every element
            // up to the matching end is ignored, which keeps lvl() and the override index in
            // range.
            level_ = n && *n >= 0 && *n < ListCounters::kLevels ? *n : -1;
            // A level starts with "%N." for its own number, e.g. ilvl 0 gives "%1.", until an
            // lvlText replaces it.
            if (abstract_ && level_ >= 0) lvl().pattern = "%" + std::to_string(level_ + 1) + ".";
        } else if (level_ < 0) {
        } else if (num_) {
            if (e.is("startOverride")) {
                // Inside a num only startOverride is read, as the new first value of that level.
                if (auto n = number(e.attribute("val"))) num_->startOverrides[level_] = *n;
            }
        } else if (abstract_) {
            if (e.is("start")) {
                if (auto n = number(e.attribute("val"))) lvl().start = *n;
            } else if (e.is("numFmt")) {
                lvl().format = formatNamed(e.attribute("val"));
            } else if (e.is("lvlText")) {
                lvl().pattern = e.attribute("val");
            } else if (e.is("suff")) {
                const std::string suffix = e.attribute("val");
                // "nothing" gives no separator, "space" one space, and any other value, "tab"
                // included, a tab.
                lvl().follow = suffix == "nothing" ? "" : suffix == "space" ? " " : "\t";
            }
        }
        // This test is outside the chain above, so abstractNumId is read whatever level_ holds.
        if (num_ && e.is("abstractNumId")) num_->abstractId = e.attribute("val");
    }
    void end(std::string_view name) override {
        if (name == "abstractNum") abstract_ = nullptr;
        else if (name == "num") num_ = nullptr;
        else if (name == "lvl" || name == "lvlOverride") level_ = -1;
    }
    void text(std::string_view) override {}

private:
    // Needs abstract_ set and level_ within 0..kLevels-1, which every caller checks first.
    ListLevel& lvl() { return (*abstract_)[static_cast<size_t>(level_)]; }
    ListCounters::Levels* abstract_ = nullptr;
    Num* num_ = nullptr;
    int level_ = -1;
};

// Builds one DocumentParagraph per p element of word/document.xml; its flags track whether the
// parser is inside a paragraph, its properties, or a t element.
class BodyHandler : public XmlHandler {
public:
    // Paragraphs handed on together: enough to keep a reader of them busy between two
    // batches, few enough that it starts early.
    static constexpr std::size_t kBatch = 1024;

    // All three arguments are held by reference and must outlive the handler; readDocx keeps them
    // on its own stack.
    BodyHandler(const StylesHandler& styles, const NumberingHandler& numbering, const ParagraphBatch& take)
        : styles_(styles), numbering_(numbering), take_(take) {}

    // Hands on the paragraphs not yet handed on.
    void flush() {
        if (paragraphs_.empty()) return;
        take_(std::move(paragraphs_));
        // A moved-from vector is valid but unspecified, so clear() makes it empty before the next
        // batch is collected.
        paragraphs_.clear();
    }

    void start(const XmlElement& e) override {
        // skipped_ counts open txbxContent elements, so nested text boxes work. While it is above
        // zero nothing is read: their paragraphs lie inside a run of an outer paragraph and would
        // otherwise reset its state.
        if (e.is("txbxContent")) ++skipped_;
        if (skipped_ > 0) return;
        if (e.is("p")) {
            // A new paragraph clears everything the previous one set: text, direct style,
            // numbering and outline level.
            paragraph_ = {};
            inParagraph_ = true;
            styleId_.clear();
            numbering_ref_ = {};
            outline_.reset();
        } else if (!inParagraph_) {
        } else if (e.is("pPr")) {
            inProperties_ = true;
        } else if (inProperties_) {
            // Elements inside rPr, tabs and pPrChange are counted past so that they are not taken
            // as the paragraph's own style, numbering or outline; the count allows nesting.
            if (e.is("rPr") || e.is("tabs") || e.is("pPrChange")) ++ignoredProperties_;
            if (ignoredProperties_ > 0) return;
            if (e.is("pStyle")) styleId_ = e.attribute("val");
            else if (e.is("numId")) numbering_ref_.numId = e.attribute("val");
            else if (e.is("ilvl")) numbering_ref_.level = number(e.attribute("val"));
            else if (e.is("outlineLvl")) outline_ = outlineFrom(e.attribute("val"));
        } else if (e.is("t")) {
            // Only characters inside t elements are collected; text() drops the text of other
            // elements.
            inText_ = true;
        } else if (e.is("tab")) {
            // This is a run's tab; tab stops inside pPr were caught by the branch above, so they
            // never add one.
            paragraph_.text += '\t';
        } else if (e.is("cr")) {
            // cr, like a plain or textWrapping br, becomes a newline within the same paragraph.
            paragraph_.text += '\n';
        } else if (e.is("br")) {
            // Page and column breaks move the text on without breaking its line.
            if (const std::string type = e.attribute("type"); type.empty() || type == "textWrapping") paragraph_.text += '\n';
        } else if (e.is("noBreakHyphen")) {
            // A non-breaking hyphen becomes an ordinary hyphen-minus.
            paragraph_.text += '-';
        }
    }

    void end(std::string_view name) override {
        if (name == "txbxContent") {
            // The closing txbxContent is counted before the skip test so the counter returns to
            // zero once the outermost text box ends.
            --skipped_;
            return;
        }
        if (skipped_ > 0) return;
        if (name == "t") inText_ = false;
        else if (name == "pPr") inProperties_ = false;
        else if (inProperties_ && (name == "rPr" || name == "tabs" || name == "pPrChange")) --ignoredProperties_;
        else if (name == "p" && inParagraph_) finishParagraph();
    }

    void text(std::string_view chars) override {
        if (skipped_ == 0 && inText_) {
            paragraph_.text.append(chars);
            // total_ counts only collected bytes; status() compares it with kMaxText, 256 MiB.
            total_ += chars.size();
        }
    }

    Status status() const override {
        return total_ > kMaxText ? Status::Error("文档的文字超过 " + std::to_string(kMaxText >> 20) + " MB，不像是题库")
                                 : Status::Ok();
    }

private:
    void finishParagraph() {
        inParagraph_ = false;
        NumberingRef ref = numbering_ref_;
        // -1 marks "no outlineLvl on the paragraph", apart from 0, which an explicit body-text
        // value gives; a paragraph with outlineLvl 9 in a heading style therefore stays at level
        // 0.
        int outline = outline_.value_or(-1);
        // The paragraph's own settings first, then its style's, then the styles it is based on.
        std::set<std::string> seen;
        // Each field is taken from the nearest style in the chain that sets it. seen stops a
        // basedOn cycle such as A on B on A, and an unknown id or empty basedOn ends the walk.
        for (std::string id = styleId_; !id.empty() && seen.insert(id).second;) {
            const auto found = styles_.byId.find(id);
            if (found == styles_.byId.end()) break;
            const Style& style = found->second;
            if (outline < 0 && style.outlineLevel > 0) outline = style.outlineLevel;
            if (ref.numId.empty()) ref.numId = style.numbering.numId;
            if (!ref.level) ref.level = style.numbering.level;
            id = style.basedOn;
        }
        paragraph_.outlineLevel = outline < 0 ? 0 : outline;
        // numId "0" is not empty, so it stops the lookup and then adds no number: a paragraph with
        // numId 0 in a numbered style is not numbered. A missing ilvl counts as level 0.
        if (!ref.numId.empty() && ref.numId != "0") paragraph_.text.insert(0, listNumber(ref.numId, ref.level.value_or(0)));
        // Reserving at the start of each batch lets it grow to kBatch without reallocating.
        if (paragraphs_.empty()) paragraphs_.reserve(kBatch);
        paragraphs_.push_back(std::move(paragraph_));
        // A full batch of 1024 goes to take_ at once, and parsing continues after it returns.
        if (paragraphs_.size() == kBatch) flush();
    }

    std::string listNumber(const std::string& numId, int level) {
        const auto num = numbering_.nums.find(numId);
        // An unknown num or abstract definition gives no prefix.
        if (num == numbering_.nums.end()) return "";
        const auto abstract = numbering_.abstracts.find(num->second.abstractId);
        if (abstract == numbering_.abstracts.end()) return "";
        // Lists sharing a definition count on together; a list that overrides its start
        // begins afresh where it is first used.
        ListCounters::Levels levels = abstract->second;
        // Nums 1 and 2 on abstract 5 with no overrides both use key "a5" and continue each other's
        // count; num 3 with an override uses "n3" and counts alone.
        const std::string key = num->second.startOverrides.empty() ? "a" + num->second.abstractId : "n" + numId;
        // Overrides go into a copy, so the shared abstract definition is untouched; their level
        // indexes were range-checked when read.
        for (const auto& [overridden, start] : num->second.startOverrides) levels[static_cast<size_t>(overridden)].start = start;
        return counters_.next(key, levels, level);
    }

    const StylesHandler& styles_;
    const NumberingHandler& numbering_;
    const ParagraphBatch& take_;
    DocumentParagraphs paragraphs_;
    ListCounters counters_;
    DocumentParagraph paragraph_;
    std::string styleId_;
    NumberingRef numbering_ref_;
    std::optional<int> outline_;
    bool inParagraph_ = false, inProperties_ = false, inText_ = false;
    int ignoredProperties_ = 0;
    int skipped_ = 0;
    std::size_t total_ = 0;
};

}  // namespace

Status readDocx(const ZipPackage& package, const ParagraphBatch& take) {
    const auto document = package.find("word/document.xml");
    if (!document) return Status::Error("这是一个压缩包，但不是 Word 文档（没有 word/document.xml）");
    // styles.xml and numbering.xml are optional and parsed before the body, which looks both up as
    // it reads; a damaged part stops the read with its status.
    StylesHandler styles;
    if (const auto part = package.find("word/styles.xml")) {
        if (Status s = package.parseXml(*part, styles, ZipPackage::kMaxOtherPart); !s) return s;
    }
    NumberingHandler numbering;
    if (const auto part = package.find("word/numbering.xml")) {
        if (Status s = package.parseXml(*part, numbering, ZipPackage::kMaxOtherPart); !s) return s;
    }
    BodyHandler body(styles, numbering, take);
    // A failed body parse returns before the flush, so its last partial batch is not handed on.
    if (Status s = package.parseXml(*document, body, ZipPackage::kMaxCellsPart); !s) return s;
    // Hands on the paragraphs of the last, partial batch.
    body.flush();
    return Status::Ok();
}

Result<DocumentParagraphs> readDocx(const ZipPackage& package) {
    DocumentParagraphs all;
    const Status s = readDocx(package, [&all](DocumentParagraphs&& batch) {
        // The first batch is moved in whole; later ones are appended with move iterators so their
        // strings are moved, not copied.
        if (all.empty()) all = std::move(batch);
        else all.insert(all.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    });
    if (!s) return s;
    return all;
}

}  // namespace bramel
