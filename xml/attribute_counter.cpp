// SPDX-License-Identifier: MIT
#include "attribute_counter.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace plexaroute {
namespace {

constexpr std::uint32_t Last(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (const char c : bytes) {
        value = value << 8 | static_cast<unsigned char>(c);
    }
    return value;
}

constexpr std::uint32_t kMask2 = 0xFFFF;
constexpr std::uint32_t kMask3 = 0xFFFFFF;

using Stops = std::array<bool, 256>;

constexpr Stops StopsAt(std::string_view bytes)
{
    Stops stops{};
    for (const char c : bytes) {
        stops[static_cast<unsigned char>(c)] = true;
    }
    return stops;
}

constexpr Stops kStartTagStops = StopsAt("\"'>");

// The first of `stops` from `at` on, or `end`.
const char* SkipTo(const char* at, const char* end, const Stops& stops)
{
    while (at < end && !stops[static_cast<unsigned char>(*at)]) {
        ++at;
    }
    return at;
}

const char* Find(const char* at, const char* end, char wanted)
{
    return static_cast<const char*>(std::memchr(at, wanted, static_cast<std::size_t>(end - at)));
}

} // namespace

std::string TooManyAttributesRefusal()
{
    return "An element has more than " + std::to_string(kMaxAttributes) + " attributes\n";
}

bool AttributeCounter::scan(std::string_view text)
{
    const char* const end = text.data() + text.size();
    for (const char* at = text.data(); at < end && !m_tooMany;) {
        switch (m_state) {
        case State::Content:
            at = skipContent(at, end);
            break;
        case State::Value:
        case State::DocumentTypeValue:
        case State::EndTag:
            at = skipPastClosing(at, end);
            break;
        case State::StartTag:
            at = skipStartTag(at, end);
            break;
        case State::Comment:
        case State::ProcessingInstruction:
        case State::Cdata:
            at = skipToClosingBracket(at, end);
            break;
        default:
            step(*at);
            ++at;
        }
    }
    return !m_tooMany;
}

// Each of these ends at its first closing byte: the quote of a value, the '>' of an end tag.
const char* AttributeCounter::skipPastClosing(const char* at, const char* end)
{
    const char closing = m_state == State::EndTag ? '>' : m_quote;
    const char* found = Find(at, end, closing);
    if (!found) {
        return end;
    }
    m_lastBytes = static_cast<unsigned char>(closing);
    m_state = m_state == State::Value    ? State::StartTag
              : m_state == State::EndTag ? State::Content
                                         : State::DocumentType;
    return found + 1;
}

// Most markup is a start or end tag: what follows the "<" tells them apart without step().
const char* AttributeCounter::skipContent(const char* at, const char* end)
{
    const char* found = Find(at, end, '<');
    if (!found) {
        return end;
    }
    m_lastBytes = static_cast<unsigned char>('<');
    const char* next = found + 1;
    if (next == end || *next == '!' || *next == '?') {
        m_state = State::Open;
    } else if (*next == '/') {
        m_state = State::EndTag;
        ++next;
    } else {
        m_state = State::StartTag;
        m_attributes = 0;
    }
    return next;
}

// Every attribute libxml2 keeps has a value in quotes: an equal sign without one stops it there.
const char* AttributeCounter::skipStartTag(const char* at, const char* end)
{
    at = SkipTo(at, end, kStartTagStops);
    if (at == end) {
        return end;
    }
    if (*at == '>') {
        m_state = State::Content;
    } else if (++m_attributes > kMaxAttributes) {
        m_tooMany = true;
        return end;
    } else {
        m_quote = *at;
        m_state = State::Value;
    }
    return at + 1;
}

// Each of these ends at a '>' after "--", "?" or "]]", which step() tells apart: it is given the
// bytes before a '>' that may end one, and the last bytes of a run that ends without a '>'.
const char* AttributeCounter::skipToClosingBracket(const char* at, const char* end)
{
    constexpr std::ptrdiff_t kTail = 3;
    const State inside = m_state;
    while (at < end && m_state == inside) {
        const char* found = Find(at, end, '>');
        if (found && found > at && std::strchr("-?]", found[-1]) == nullptr) {
            // Ends nothing; as far as step() can tell, the bytes before it were ordinary ones.
            m_lastBytes = static_cast<unsigned char>('>');
            at = found + 1;
            continue;
        }
        const char* stop = found ? found + 1 : end;
        for (const char* byte = std::max(at, stop - kTail); byte < stop; ++byte) {
            step(*byte);
        }
        at = stop;
    }
    return at;
}

void AttributeCounter::step(char c)
{
    m_lastBytes = m_lastBytes << 8 | static_cast<unsigned char>(c);
    switch (m_state) {
    case State::Open:
        m_state = c == '!'   ? State::Bang
                  : c == '?' ? State::ProcessingInstruction
                  : c == '/' ? State::EndTag
                             : State::StartTag;
        m_attributes = 0;
        break;
    case State::Bang:
        m_state = c == '-' ? State::Comment : c == '[' ? State::Cdata : State::DocumentType;
        m_inDocumentType = m_state == State::DocumentType;
        m_subsetDepth = 0;
        break;
    case State::Comment:
        m_state = (m_lastBytes & kMask3) == Last("-->") ? outside() : State::Comment;
        break;
    case State::ProcessingInstruction:
        m_state = (m_lastBytes & kMask2) == Last("?>") ? outside() : State::ProcessingInstruction;
        break;
    case State::Cdata:
        m_state = (m_lastBytes & kMask3) == Last("]]>") ? State::Content : State::Cdata;
        break;
    case State::DocumentType:
        if (c == '"' || c == '\'') {
            m_quote = c;
            m_state = State::DocumentTypeValue;
        } else if (m_lastBytes == Last("<!--")) {
            m_state = State::Comment;
        } else if ((m_lastBytes & kMask2) == Last("<?")) {
            m_state = State::ProcessingInstruction;
        } else if (c == '[' || c == ']') {
            m_subsetDepth += c == '[' ? 1 : -1;
        } else if (c == '>' && m_subsetDepth <= 0) {
            m_state = State::Content;
            m_inDocumentType = false;
        }
        break;
    default:
        break;
    }
}

} // namespace plexaroute
