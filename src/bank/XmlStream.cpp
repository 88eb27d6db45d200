/*
 * Drives libxml2's push parser over chunks supplied by a read callback and forwards the SAX2
 * events to an XmlHandler. The parser context's _private field points at a Context holding the
 * handler and the first error message, and that is how the free callbacks below reach them. After
 * each chunk parseXml checks the recorded error, then the parser's own result, then the handler's
 * status, so the first failure among the three ends the parse.
 */
#include "bank/XmlStream.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <memory>
#include <vector>

namespace bramel {
namespace {

// Shared by every callback of one parse; it lives on parseXml's stack for the whole parse.
struct Context {
    XmlHandler* handler;
    std::string error;
};

void onStart(void* ctx, const xmlChar* localName, const xmlChar*, const xmlChar*, int, const xmlChar**,
             int attributeCount, int, const xmlChar** attributes) {
    // `ctx` is the parser context, whose _private was set to the Context before the first chunk
    // was fed.
    auto* c = static_cast<Context*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    c->handler->start(XmlElement(localName, attributeCount, attributes));
}

void onEnd(void* ctx, const xmlChar* localName, const xmlChar*, const xmlChar*) {
    auto* c = static_cast<Context*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    c->handler->end(reinterpret_cast<const char*>(localName));
}

void onText(void* ctx, const xmlChar* chars, int len) {
    auto* c = static_cast<Context*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    c->handler->text(std::string_view(reinterpret_cast<const char*>(chars), static_cast<size_t>(len)));
}

// Keeps only the first message of level error or worse; warnings and any later errors leave it
// unchanged.
void onError(void* ctx, xmlErrorPtr error) {
    auto* parser = static_cast<xmlParserCtxtPtr>(ctx);
    auto* c = parser ? static_cast<Context*>(parser->_private) : nullptr;
    if (c && c->error.empty() && error && error->level >= XML_ERR_ERROR) {
        // Trailing line breaks and spaces are trimmed so the appended line note follows the
        // message directly.
        c->error = error->message ? error->message : "XML error";
        while (!c->error.empty() && (c->error.back() == '\n' || c->error.back() == ' ')) c->error.pop_back();
        c->error += "（第 " + std::to_string(error->line) + " 行）";
    }
}

}  // namespace

bool XmlElement::attribute(std::string_view localName, std::string& value) const {
    // libxml2 passes five pointers per attribute: local name, prefix, URI, value start, value end.
    for (int i = 0; i < count_; ++i) {
        const unsigned char** a = attributes_ + i * 5;
        if (localName == reinterpret_cast<const char*>(a[0])) {
            value.assign(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]));
            // Attribute values keep entity references that libxml2 did not replace.
            if (value.find("&#38;") != std::string::npos) {
                std::string fixed;
                for (size_t p = 0; p < value.size(); ++p) {
                    if (value.compare(p, 5, "&#38;") == 0) {
                        fixed += '&';
                        p += 4;
                    } else {
                        fixed += value[p];
                    }
                }
                value = fixed;
            }
            return true;
        }
    }
    return false;
}

// A read of n bytes is fed with terminate false. A read of 0 feeds an empty last chunk with
// terminate true, so the end of the document is checked before the loop breaks. A negative read
// fails at once.
Status parseXml(const std::function<long(char*, std::size_t)>& read, XmlHandler& handler, const std::string& what) {
    xmlSAXHandler sax;
    // Zeroed so every callback not set below is null and ignored by the parser.
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = onStart;
    sax.endElementNs = onEnd;
    sax.characters = onText;
    sax.cdataBlock = onText;
    sax.serror = onError;

    Context context{&handler, {}};
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> parser(
        xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, what.c_str()), xmlFreeParserCtxt);
    if (!parser) return Status::Error(what + "：内存不足");
    parser->_private = &context;
    // No network, no DTD loading; a single text node may be long (a 40,000-character cell).
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOCDATA);

    std::vector<char> buffer(1 << 16);
    for (;;) {
        const long n = read(buffer.data(), buffer.size());
        if (n < 0) return Status::Error(what + " 无法读取（文件损坏？）");
        const int rc = xmlParseChunk(parser.get(), buffer.data(), static_cast<int>(n), n == 0);
        if (!context.error.empty()) return Status::Error(what + " 不是有效的 XML：" + context.error);
        if (rc != 0 || !parser->wellFormed) return Status::Error(what + " 不是有效的 XML");
        // The handler is asked only after a whole chunk, so one that fails partway still receives
        // the rest of that chunk's events.
        if (Status s = handler.status(); !s) return s;
        if (n == 0) break;
    }
    return Status::Ok();
}

}  // namespace bramel
