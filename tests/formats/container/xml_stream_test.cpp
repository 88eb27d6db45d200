// The streaming XML reader under the workbook readers: the same events however the
// document is cut into chunks, and a clear error for each kind of broken document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "formats/container/XmlStream.h"

using namespace bramel;

namespace {

// Records the handler's events as one string: a start with whichever of the attributes r, t, id
// and name are present, an end, and each text run opened by |.
class Trace : public XmlHandler {
public:
    std::string events;
    void start(const XmlElement& e) override {
        // Names arrive without their prefix: x:sst shows up as sst in the expected events.
        events += "<" + std::string(e.name());
        // Only these four attributes are looked up. The expectations have r:id found as id, and
        // the xmlns declarations never show.
        for (const char* a : {"r", "t", "id", "name"}) {
            std::string v;
            if (e.attribute(a, v)) events += " " + std::string(a) + "=" + v;
        }
        events += ">";
        // A tag between two texts ends the run, so the text after it opens a new one with |.
        textOpen_ = false;
    }
    void end(std::string_view name) override {
        events += "</" + std::string(name) + ">";
        textOpen_ = false;
    }
    void text(std::string_view chars) override {
        // Pieces of one text run are joined, so the trace does not depend on chunking.
        if (!textOpen_) events += "|";
        events.append(chars);
        textOpen_ = true;
    }

private:
    bool textOpen_ = false;
};

// Hands doc to parseXml at most chunk bytes per call. Once at reaches the end, nothing is copied
// and 0 is returned, which ends the input.
Status parse(const std::string& doc, std::size_t chunk, Trace& trace) {
    std::size_t at = 0;
    return parseXml(
        [&](char* buffer, std::size_t size) -> long {
            const std::size_t n = std::min({chunk, size, doc.size() - at});
            std::memcpy(buffer, doc.data() + at, n);
            at += n;
            return static_cast<long>(n);
        },
        trace, "test.xml");
}

}  // namespace

TEST(XmlStream, SameEventsWhateverTheChunks) {
    const std::string doc =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<!-- a comment with <tags> -->"
        "<x:sst xmlns:x=\"urn:main\" xmlns:r=\"urn:rel\">\n"
        " <x:si r=\"A1\" t='s' r:id=\"rId&amp;1\"><x:t>北京 &lt;首都&gt; &#x4E00;&#20108; &quot;&apos;</x:t></x:si>"
        "<empty name=\"a&#62;b\"/><![CDATA[<raw & text>]]><?pi ignored?>\n"
        "</x:sst>\n";
    // The byte order mark, declaration, comment and processing instruction give no events, and
    // whitespace outside the root is dropped. Entities and character references are decoded
    // (&#x4E00; and &#20108; to 一 and 二), and the self-closing empty gets an end event. The CDATA
    // section and the newline after it join into one text run.
    const std::string expected =
        "<sst>|\n <si r=A1 t=s id=rId&1><t>|北京 <首都> 一二 \"'</t></si><empty name=a>b></empty>|<raw & text>\n</sst>";
    // Chunks of 1, 2, 3 and 7 bytes split the three-byte Chinese characters, the entities and the
    // tags at every point; 65536 reads the whole document in one piece.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{65536}}) {
        SCOPED_TRACE(chunk);
        Trace trace;
        const Status s = parse(doc, chunk, trace);
        ASSERT_TRUE(s) << s.message();
        EXPECT_EQ(trace.events, expected);
    }
}

// Most tags are read in one pass and the others the general way; a chunk of one byte
// cuts every tag, which sends them all the general way. Both must read every shape of
// tag to the same events.
TEST(XmlStream, EveryShapeOfTagReadsTheSameEitherWay) {
    // Each doc is a single root, and its events show the attributes read the same whatever blanks,
    // quotes or prefixes surround them.
    const struct {
        const char* label;
        std::string doc;
        const char* events;
    } cases[] = {
        {"blanks around =", "<a r = \"1\" t\n=\n'2'/>", "<a r=1 t=2></a>"},
        {"blank before />", "<a r=\"1\" />", "<a r=1></a>"},
        {"blanks in end tags", "<a><b r=\"中\"></b \n></a >", "<a><b r=中></b></a>"},
        {"prefixes and namespaces", "<x:a xmlns:x=\"u\" xmlns=\"v\" x:r=\"1\"/>", "<a r=1></a>"},
        {"> and < in a value", "<a r=\"x>y<z\" t='\"'/>", "<a r=x>y<z t=\"></a>"},
        {"an entity in one value", "<a r=\"1&amp;2\" t=\"3\"/>", "<a r=1&2 t=3></a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // One byte splits every tag; 65536 holds each doc whole.
        for (std::size_t chunk : {std::size_t{1}, std::size_t{65536}}) {
            Trace trace;
            const Status s = parse(c.doc, chunk, trace);
            ASSERT_TRUE(s) << s.message();
            EXPECT_EQ(trace.events, c.events);
        }
    }
}

TEST(XmlStream, BrokenDocumentsAreRefused) {
    const struct {
        const char* label;
        std::string doc;
        const char* says;
    } cases[] = {
        {"empty", "", "没有元素"},
        {"mismatched end tag", "<a><b></a></b>", "不匹配"},
        {"unclosed element", "<a><b>text</b>", "没有结束"},
        {"ends inside a tag", "<a><b r=\"1", "标记中间结束"},
        {"two roots", "<a/><b/>", "多个根元素"},
        {"text outside the root", "<a/>tail", "元素之外有文字"},
        {"unknown entity", "<a>&nbsp;</a>", "实体"},
        {"character reference to nothing", "<a>&#0;</a>", "实体"},
        {"entity expansion through a DTD", "<!DOCTYPE a [<!ENTITY x \"xx\">]><a>&x;</a>", "DTD"},
        {"unquoted attribute", "<a r=1/>", "引号"},
        {"attribute without value", "<a r/>", "属性"},
        {"invalid UTF-8 text", "<a>\xC3\x28</a>", "UTF-8"},
        {"invalid UTF-8 attribute", "<a r=\"\xFF\"/>", "UTF-8"},
        {"UTF-16 declared", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", "UTF-8"},
        {"less-than inside a tag", "<a <b>", "<"},
        {"nested too deep", [] {
             // 257 nested opening tags must be refused for their depth, with 嵌套 in the message.
             std::string doc;
             for (int i = 0; i < 257; ++i) doc += "<a>";
             return doc;
         }(), "嵌套"},
        {"a slash inside a tag", "<a/ >", "属性"},
    };
    // Each broken doc must fail at both chunk sizes, with a message naming the file as passed to
    // parseXml and a word for the kind of fault.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (std::size_t chunk : {std::size_t{1}, std::size_t{65536}}) {
            Trace trace;
            const Status s = parse(c.doc, chunk, trace);
            // On failure, the events so far are printed to show where parsing stopped.
            ASSERT_FALSE(s) << trace.events;
            EXPECT_NE(s.message().find("test.xml 不是有效的 XML"), std::string::npos) << s.message();
            EXPECT_NE(s.message().find(c.says), std::string::npos) << s.message();
        }
    }
}

TEST(XmlStream, TextIsCheckedToBeUtf8AtEveryBoundary) {
    const struct {
        const char* label;
        std::string text;
        bool valid;
    } cases[] = {
        {"two bytes, lowest", "\xC2\x80", true},
        {"two bytes, overlong", "\xC1\xBF", false},
        {"three bytes, lowest", "\xE0\xA0\x80", true},
        {"three bytes, overlong", "\xE0\x9F\xBF", false},
        {"last before the surrogates", "\xED\x9F\xBF", true},
        {"a surrogate", "\xED\xA0\x80", false},
        {"first after the surrogates", "\xEE\x80\x80", true},
        {"four bytes, lowest", "\xF0\x90\x80\x80", true},
        {"four bytes, overlong", "\xF0\x8F\xBF\xBF", false},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"past the highest", "\xF4\x90\x80\x80", false},
        {"cut before its end", "中\xE4\xB8", false},
        {"a stray continuation", "中\x80文", false},
        {"ASCII after Chinese", "北京 Beijing 上海", true},
    };
    // The valid cases are the lowest two-, three- and four-byte forms (U+0080, U+0800, U+10000),
    // the code points on either side of the surrogates (U+D7FF, U+E000) and the highest, U+10FFFF.
    // The invalid ones are overlong forms, a surrogate, anything above U+10FFFF, a sequence cut
    // short and a lone continuation byte.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each sequence is tried both as element text and as an attribute value, since both must
        // be checked.
        for (const std::string& doc : {"<a>" + c.text + "</a>", "<a r=\"" + c.text + "\"/>"}) {
            Trace trace;
            // A single chunk, so these cases test the check itself rather than its handling at
            // chunk boundaries.
            const Status s = parse(doc, 65536, trace);
            EXPECT_EQ(bool(s), c.valid) << s.message();
        }
    }
}
