// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plexaroute {

// The most attributes one element may have in a document that libxml2 reads. libxml2 2.9 compares
// each attribute of an element with every one before it, so an element with a million attributes
// takes hours; no real file comes near this many.
inline constexpr std::size_t kMaxAttributes = 50000;

// The most attributes with a default value the document type may give one element. libxml2 adds
// them to every element of that name and compares each with every one before it, so their square is
// the time each such element takes, however short its tag: 50,000 of them took a minute and a half
// for a 0.8 MB document. A real document type gives an element a handful.
inline constexpr std::size_t kMaxDefaultAttributes = 1000;

// Why a document with an element of more than kMaxAttributes attributes is refused, as one line.
std::string TooManyAttributesRefusal();

// Counts the attributes of each start tag in a document's text, given in pieces, so that an element
// with too many is found before libxml2 has read all of them; or in the text of an internal entity,
// which is content, with every start tag in it whole. It knows enough of XML to skip
// comments, processing instructions, CDATA sections, end tags, quoted values and the document type
// declaration. The text is ASCII or UTF-8, or any encoding whose bytes below 0x80 are always ASCII
// characters of their own: a byte of a character outside ASCII is never taken for markup.
class AttributeCounter
{
public:
    // False once a start tag in the text seen so far has more than kMaxAttributes attributes; then
    // it must not be called again.
    bool scan(std::string_view text);

private:
    enum class State
    {
        Content,
        Open, // after "<"
        Bang, // after "<!"
        StartTag,
        Value, // a quoted value in a start tag
        EndTag,
        Comment,
        ProcessingInstruction,
        Cdata,
        DocumentType,
        DocumentTypeValue
    };

    // The states most bytes are in, taken a run at a time; the others a byte at a time by step().
    const char* skipContent(const char* at, const char* end);
    const char* skipPastClosing(const char* at, const char* end);
    const char* skipStartTag(const char* at, const char* end);
    const char* skipToClosingBracket(const char* at, const char* end);
    void step(char c);
    // Where a comment or processing instruction ends: the document type declaration or content.
    State outside() const { return m_inDocumentType ? State::DocumentType : State::Content; }

    State m_state = State::Content;
    char m_quote = 0;
    bool m_inDocumentType = false;
    int m_subsetDepth = 0;
    std::uint32_t m_lastBytes = 0; // the last bytes read one at a time, the latest lowest
    std::size_t m_attributes = 0;
    bool m_tooMany = false;
};

} // namespace plexaroute
