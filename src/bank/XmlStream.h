#pragma once
// Streams an XML document through SAX callbacks in chunks, so a sheet of any size is
// parsed without holding its text or a tree in memory. Elements and attributes are
// matched by local name; the readers do not care which namespace version wrote them.
#include <functional>
#include <string>
#include <string_view>

#include "store/Status.h"

namespace bramel {

class XmlElement {
public:
    XmlElement(const unsigned char* localName, int attributeCount, const unsigned char** attributes)
        : name_(reinterpret_cast<const char*>(localName)), count_(attributeCount), attributes_(attributes) {}
    std::string_view name() const { return name_; }
    bool is(const char* localName) const { return name_ == localName; }
    // The value of the attribute with this local name; nullopt-like empty + false.
    bool attribute(std::string_view localName, std::string& value) const;
    std::string attribute(std::string_view localName) const {
        std::string v;
        attribute(localName, v);
        return v;
    }

private:
    std::string_view name_;
    int count_;
    const unsigned char** attributes_;
};

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(const XmlElement& element) = 0;
    virtual void end(std::string_view localName) = 0;
    virtual void text(std::string_view chars) = 0;
    // A handler stops the parse by returning a failure here (checked after each chunk).
    virtual Status status() const { return Status::Ok(); }
};

// Feeds the document to `handler`; `read` fills a buffer and returns the bytes read,
// 0 at the end and -1 on a read error. `what` names the document in messages.
Status parseXml(const std::function<long(char* buffer, std::size_t size)>& read, XmlHandler& handler,
                const std::string& what);

}  // namespace bramel
