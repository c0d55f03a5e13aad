// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string_view>

namespace plexaroute {

// One attribute of a start tag, as the document gives it (namespace declarations are not attributes).
struct XmlAttribute
{
    std::string_view prefix;    // empty when the name has none
    std::string_view localName; // the name after the prefix
    std::string_view value;     // references resolved, normalised as XML requires of attribute values
};

// The value of the attribute `localName` without a prefix; empty when there is none.
inline std::string_view UnprefixedAttribute(std::span<const XmlAttribute> attributes, std::string_view localName)
{
    for (const XmlAttribute& attribute : attributes) {
        if (attribute.prefix.empty() && attribute.localName == localName) {
            return attribute.value;
        }
    }
    return {};
}

// What a parser reports of one well-formed document, in document order, for the root element and
// everything inside it; nothing outside the root is reported. Text is UTF-8, line ends already
// normalised to LF everywhere (text, CDATA, comments, processing instructions, attribute values),
// entity and character references resolved. The views are valid only during the call.
//
// A parser (libxml2's, or our own scanner) drives one consumer (the flattened lines, the placemark
// table), so every rule of an output holds whichever parser read the document. A consumer may throw
// WriteFailure or std::bad_alloc; the parser stops and reports it.
class XmlEvents
{
public:
    virtual ~XmlEvents() = default;

    virtual void startElement(std::string_view prefix, std::string_view localName,
                              std::span<const XmlAttribute> attributes) = 0;
    virtual void endElement() = 0;
    // Character data of a text node, in one or more pieces: consecutive calls with no other event
    // between them belong to the same text node. White space only text is reported too.
    virtual void text(std::string_view piece) = 0;
    // The content of a CDATA section, in one or more pieces; `opensSection` is true on the first
    // piece of each section, so two adjacent sections stay two nodes.
    virtual void cdata(std::string_view piece, bool opensSection) = 0;
    virtual void comment(std::string_view value) = 0;
    virtual void processingInstruction(std::string_view target, std::string_view data) = 0;
};

// What a reader reports one document to. A reader may give a document up partway (our own scanner
// one it does not take, libxml2 one over its size limits) and read it again from the start through
// the same consumer, after telling it to start over.
class XmlConsumer : public XmlEvents
{
public:
    // Forgets the events received so far: the next ones are the document's again, from its start.
    // Output already handed on stays, and the consumer does not hand it on a second time.
    virtual void restart() = 0;
};

// What our own scanner saw of a piece of character data that it hands on as a view of the input to a
// consumer that keeps such views (see the scanner).
struct InputPiece
{
    std::string_view bytes;
    bool isAscii = false; // no byte of 0x80 or more
    // Line ends CR LF are left in it as they stand, each to be read as its LF: a multi-line value
    // stays one piece. It holds no other CR.
    bool keepsCrLf = false;
};

} // namespace plexaroute
