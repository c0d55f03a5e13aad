// SPDX-License-Identifier: MIT
#pragma once

#include "xml_events.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plexaroute {

// Our own well-formedness-checking scanner for the common case: a UTF-8 (or ASCII) document, with
// or without a byte-order mark, whose XML declaration (if any) says version 1.0 and names no other
// encoding, and which has no document type declaration. It reports the document through the same
// events as libxml2's parser, and checks everything XML 1.0 requires of such a document at least as
// strictly as libxml2 does, so that whatever it takes, libxml2 takes too, with the same events.
//
// It never reports an error of its own: on anything it does not take (another encoding, a DTD,
// an unusual use of colons or of the reserved name "xml", a value near libxml2's size limits) and
// on any fault it gives the document back, and libxml2 reads it again from the start, so that
// every message, position and refusal stays libxml2's. Events it has reported before giving back
// are those libxml2 reports first for the same document.
//
// Streams: memory is bounded by the nesting depth and the longest markup or value, never by the
// document. Not copyable; one instance scans one document.
class FastScanner
{
public:
    explicit FastScanner(XmlEvents& events);
    FastScanner(const FastScanner&) = delete;
    FastScanner& operator=(const FastScanner&) = delete;

    // Scans the next piece of the document; false once the scanner has given it back.
    bool feed(std::string_view chunk);
    // Ends the document: true when the scanner took all of it and reported every event.
    bool finish();

private:
    enum class Step
    {
        Done,    // a token was taken; go on
        More,    // the input ends inside a token; it is kept for the next piece
        GiveBack // the document goes to libxml2
    };
    enum class State
    {
        Start,   // before the byte-order mark and the XML declaration
        Prolog,  // before the root element
        Content, // inside the root element, between markup
        Cdata,   // inside a CDATA section of the root element
        Epilog   // after the root element
    };
    struct PendingAttribute
    {
        std::string_view prefix;
        std::string_view localName;
        std::string_view rawValue;   // when the value is the document's bytes unchanged
        std::size_t normalisedStart; // else the value's place in m_normalised
        std::size_t normalisedLength;
        bool normalised;
    };

    std::size_t scan(std::string_view input);
    Step scanStart();
    Step scanXmlDeclaration(const unsigned char* p);
    Step skipBlanksOutsideRoot();
    Step scanText();
    Step scanMarkup();
    Step scanStartTag();
    Step scanAttributeValue(const unsigned char*& p, PendingAttribute& attribute);
    Step reportStartTag(std::string_view qualifiedName, std::size_t colon, bool empty);
    bool hasRepeatedLocalName();
    Step scanEndTag();
    Step scanComment();
    Step scanProcessingInstruction();
    Step scanCdata();
    Step takeRun(const unsigned char* p, Step step);
    Step takeNonAscii(const unsigned char*& p) const;
    Step endToken(const unsigned char* next);
    Step moreOrTooLong(const unsigned char* tokenStart);
    void reportText(const unsigned char* from, const unsigned char* to);
    void reportCdata(const unsigned char* from, const unsigned char* to);
    bool normalisedValue(const unsigned char* from, const unsigned char* to, std::string_view& value);

    XmlEvents& m_events;
    State m_state = State::Start;
    bool m_gaveBack = false;
    bool m_cdataReported = false; // a piece of the open CDATA section has been reported
    std::size_t m_runLength = 0;  // bytes of the current text run or CDATA section so far
    std::string m_carry;          // the unfinished token at the end of the last piece
    std::string m_openNames;      // the qualified names of the open elements, one after another
    std::vector<std::size_t> m_nameStarts;
    std::vector<PendingAttribute> m_pending;
    std::vector<XmlAttribute> m_attributes;
    std::vector<std::string_view> m_localNames; // for finding two attributes of one name
    std::string m_normalised;                   // attribute values, comments and PIs changed by references or line ends
    const unsigned char* m_p = nullptr;
    const unsigned char* m_end = nullptr;
};

} // namespace plexaroute
