#pragma once
// A small streaming XML reader for the parts of .xlsx and .ods packages. The parts
// can be large (a 100,000-row sheet is some 30 MB of mostly Chinese text), so the
// document is read in chunks and handed on as start tags, end tags and text; text is
// passed without copying where it holds no entity. Elements and attributes are matched
// by local name: the readers do not care which namespace version wrote them.
//
// It checks what the readers rely on: tags nest and match, attribute values are quoted,
// entities and character references are known, the text is UTF-8. Documents with a DTD
// are refused (no workbook part has one; they only bring entity expansion risks).
#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"

namespace bramel {

class XmlElement {
public:
    struct Attribute {
        std::string_view name;   // local name
        std::string_view value;  // entities replaced
    };
    XmlElement(std::string_view localName, const std::vector<Attribute>& attributes)
        : name_(localName), attributes_(attributes) {}

    std::string_view name() const { return name_; }
    bool is(std::string_view localName) const { return name_ == localName; }
    // Copies the value of the attribute with this local name; false when it has none.
    bool attribute(std::string_view localName, std::string& value) const;
    // The attribute's value, or "" when there is none.
    std::string attribute(std::string_view localName) const;
    // The attribute's value without a copy, valid until the handler's start() returns;
    // nullopt when there is none.
    std::optional<std::string_view> valueOf(std::string_view localName) const {
        // Compared inline: names are a few bytes, and a sheet asks three per cell.
        for (const auto& a : attributes_)
            if (a.name.size() == localName.size() && std::equal(a.name.begin(), a.name.end(), localName.begin()))
                return a.value;
        return std::nullopt;
    }

private:
    std::string_view name_;
    const std::vector<Attribute>& attributes_;
};

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(const XmlElement& element) = 0;
    virtual void end(std::string_view localName) = 0;
    // Character data, possibly in several pieces.
    virtual void text(std::string_view chars) = 0;
    // A handler stops the parse by returning a failure here (checked after each tag).
    virtual Status status() const { return Status::Ok(); }
};

// Feeds the document to `handler`; `read` fills a buffer and returns the bytes read,
// 0 at the end and -1 on a read error. `what` names the document in messages.
Status parseXml(const std::function<long(char* buffer, std::size_t size)>& read, XmlHandler& handler,
                const std::string& what);

}  // namespace bramel
