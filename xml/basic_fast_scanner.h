// SPDX-License-Identifier: MIT
#pragma once

#include "utf8.h"
#include "xml_chars.h"
#include "xml_events.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PLEXAROUTE_AVX2_AT_RUN_TIME 1
#endif

// The scanner as a template over what it reports to, so that a consumer known at compile time takes
// its events without a virtual call; fast_scanner.h names the one over XmlEvents.
namespace plexaroute::scanning {

// libxml2 refuses deeper nesting, longer names and longer values without its huge option; the
// libxml2 path decides on those by its own rules, so the scanner gives such documents back, with a
// margin for the ways libxml2 counts.
inline constexpr std::size_t kMaxDepth = 256;
inline constexpr std::size_t kMaxNameBytes = 40'000;
inline constexpr std::size_t kMaxTokenBytes = 9'000'000;
// The longest reference taken: "&#x" and the digits of any character with a few leading zeros.
inline constexpr std::size_t kMaxReferenceBytes = 32;
// Of the next piece, what is first put behind a token carried over to end it: tokens that cross a
// piece's end are mostly short. A longer one doubles it until it ends.
inline constexpr std::size_t kBridgeBytes = 4096;

inline constexpr std::string_view kCdataOpen = "<![CDATA[";
inline constexpr std::array<unsigned char, 3> kByteOrderMark = {0xEF, 0xBB, 0xBF};

// Bytes that need no look at all in a stretch of character data.
enum : unsigned char
{
    kPlainInText = 1,  // text between markup: not '<', '&', ']' or CR
    kPlainInCdata = 2, // CDATA sections: not ']' or CR
    kPlainInValue = 4, // attribute values: not '<', '&', a quote or a blank other than the space
    kNameStart = 8,    // ASCII that may start a name (the colon aside)
    kNamePart = 16     // ASCII that may continue one
};

constexpr std::array<unsigned char, 256> MakeByteClasses()
{
    std::array<unsigned char, 256> classes{};
    for (int c = 0x20; c < 0x80; ++c) {
        classes[c] = kPlainInText | kPlainInCdata | kPlainInValue;
    }
    classes['\t'] = classes['\n'] = kPlainInText | kPlainInCdata;
    classes['<'] = kPlainInCdata;
    classes['&'] = kPlainInCdata;
    classes[']'] = kPlainInValue;
    classes['"'] = classes['\''] = kPlainInText | kPlainInCdata;
    for (int c = 0; c < 0x80; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
            classes[c] |= kNameStart | kNamePart;
        } else if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            classes[c] |= kNamePart;
        }
    }
    return classes;
}
inline constexpr std::array<unsigned char, 256> kByteClasses = MakeByteClasses();

// Sixteen and thirty-two bytes as GCC vectors, so that one body serves both widths.
using Bytes16 = signed char __attribute__((vector_size(16)));
using Bytes32 = signed char __attribute__((vector_size(32)));

// Turns `bytes` into the marks of those that end a plain run (-1, else 0): below the space (signed,
// so bytes of 0x80 and above too) unless tab or line feed when `blanksPlain`, and the three
// `special` bytes. In place, as a vector passed by value would change the calling convention.
template <class Bytes>
[[gnu::always_inline]] inline void MarkStops(Bytes& bytes, signed char special1, signed char special2,
                                             signed char special3, bool blanksPlain)
{
    Bytes stops = bytes < ' ';
    if (blanksPlain) {
        stops &= ~((bytes == '\t') | (bytes == '\n'));
    }
    bytes = stops | (bytes == special1) | (bytes == special2) | (bytes == special3);
}

// At the byte `p` that ended a vector step of a plain run: when it is a CR that a LF follows, which a
// consumer of views keeps in its piece, moves past both, sets `*crLfSkipped` and returns true.
[[gnu::always_inline]] inline bool SkipCrLf(const unsigned char*& p, const unsigned char* end, bool* crLfSkipped)
{
    if (*p != '\r' || end - p < 2 || p[1] != '\n') {
        return false;
    }
    *crLfSkipped = true;
    p += 2;
    return true;
}

#if defined(PLEXAROUTE_AVX2_AT_RUN_TIME)
// True when the processor has AVX2; asked once, as the program starts.
inline const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// SkipPlain's vector loop, 32 bytes at a time, for the long runs (coordinates, CDATA) on processors
// with AVX2; stops at the first byte that needs a look, or with fewer than 32 bytes left.
template <bool kCrLfPlain>
[[gnu::target("avx2")]] inline const unsigned char* SkipPlainAvx2(const unsigned char* p, const unsigned char* end,
                                                                  char special1, char special2, char special3,
                                                                  bool blanksPlain, [[maybe_unused]] bool* crLfSkipped)
{
    while (end - p >= 32) {
        Bytes32 bytes;
        std::memcpy(&bytes, p, sizeof bytes);
        MarkStops(bytes, special1, special2, special3, blanksPlain);
        const auto mask = static_cast<unsigned>(_mm256_movemask_epi8(reinterpret_cast<__m256i>(bytes)));
        if (mask == 0) {
            p += 32;
            continue;
        }
        p += __builtin_ctz(mask);
        if constexpr (kCrLfPlain) {
            if (SkipCrLf(p, end, crLfSkipped)) {
                continue;
            }
        }
        return p;
    }
    return p;
}
#endif

// Skips the bytes that carry `plainClass`: printable ASCII other than the three `special` bytes,
// and tab and line feed when `blanksPlain`. Sixteen bytes at a time with SSE2, which every x86-64
// processor has: most runs of character data are short, and a few vector steps replace a dozen
// table lookups. With `kCrLfPlain` (text and CDATA for a consumer that keeps CR LF in its views) the
// vector steps go on past a CR that a LF follows, and set `*crLfSkipped`; the byte loop at the end
// stops at every CR.
template <bool kCrLfPlain = false>
[[gnu::always_inline]] inline const unsigned char*
SkipPlain(const unsigned char* p, const unsigned char* end, unsigned char plainClass, char special1, char special2,
          char special3, bool blanksPlain, [[maybe_unused]] bool* crLfSkipped = nullptr)
{
#if defined(__SSE2__)
    [[maybe_unused]] int blocks = 0;
    while (end - p >= 16) {
        Bytes16 bytes;
        std::memcpy(&bytes, p, sizeof bytes);
        MarkStops(bytes, special1, special2, special3, blanksPlain);
        const int mask = _mm_movemask_epi8(reinterpret_cast<__m128i>(bytes));
        if (mask != 0) {
            p += __builtin_ctz(static_cast<unsigned>(mask));
            if constexpr (kCrLfPlain) {
                if (SkipCrLf(p, end, crLfSkipped)) {
                    continue;
                }
            }
            return p;
        }
        p += 16;
#if defined(PLEXAROUTE_AVX2_AT_RUN_TIME)
        // A run that goes on past 64 bytes is likely long (coordinates, descriptions): the wider
        // loop pays for its call and its set-up only there.
        if (++blocks == 4 && end - p >= 128 && kHasAvx2) {
            p = SkipPlainAvx2<kCrLfPlain>(p, end, special1, special2, special3, blanksPlain, crLfSkipped);
        }
#endif
    }
#endif
    while (p < end && (kByteClasses[*p] & plainClass)) {
        ++p;
    }
    return p;
}

// Skips XML blanks, sixteen bytes at a time with SSE2: most text between tags is indentation.
inline const unsigned char* SkipBlankRun(const unsigned char* p, const unsigned char* end)
{
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i blanks =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, tab)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed), _mm_cmpeq_epi8(bytes, carriageReturn)));
        const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(blanks)) & 0xFFFFu;
        if (others != 0) {
            return p + __builtin_ctz(others);
        }
        p += 16;
    }
#endif
    while (p < end && IsXmlBlank(*p)) {
        ++p;
    }
    return p;
}

// True when the bytes at `p` are `name`; most names are compared in two overlapping loads, without
// a call.
inline bool SameBytes(const unsigned char* p, std::string_view name)
{
    const auto differ = [&](auto word, std::size_t at) {
        decltype(word) other = 0;
        std::memcpy(&word, p + at, sizeof word);
        std::memcpy(&other, name.data() + at, sizeof word);
        return word ^ other;
    };
    const std::size_t size = name.size();
    if (size >= 8 && size <= 16) {
        return (differ(std::uint64_t{}, 0) | differ(std::uint64_t{}, size - 8)) == 0;
    }
    if (size >= 4 && size < 8) {
        return (differ(std::uint32_t{}, 0) | differ(std::uint32_t{}, size - 4)) == 0;
    }
    return std::memcmp(p, name.data(), size) == 0;
}

inline std::string_view View(const unsigned char* from, const unsigned char* to)
{
    return {reinterpret_cast<const char*>(from), static_cast<std::size_t>(to - from)};
}

inline bool StartsWith(const unsigned char* p, const unsigned char* end, std::string_view prefix)
{
    return static_cast<std::size_t>(end - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

// True when the available bytes could still grow into `prefix`.
inline bool CouldStart(const unsigned char* p, const unsigned char* end, std::string_view prefix)
{
    const std::size_t available = static_cast<std::size_t>(end - p);
    return available < prefix.size() && std::memcmp(p, prefix.data(), available) == 0;
}

inline const unsigned char* SkipBlanks(const unsigned char* p, const unsigned char* end)
{
    while (p < end && IsXmlBlank(*p)) {
        ++p;
    }
    return p;
}

inline const unsigned char* Find(const unsigned char* from, const unsigned char* end, std::string_view what)
{
    const std::string_view haystack = View(from, end);
    const std::size_t at = haystack.find(what);
    return at == std::string_view::npos ? nullptr : from + at;
}

// Writes `c` as UTF-8 into `out` and returns the number of bytes.
inline std::size_t EncodeUtf8(char32_t c, char (&out)[4])
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// The character a reference's body (between '&' and ';') stands for; 0 when it is not one of the five
// predefined entities or a character reference to a legal character.
inline char32_t ResolveReference(std::string_view body)
{
    static constexpr std::pair<std::string_view, char32_t> kPredefined[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    for (const auto& [name, c] : kPredefined) {
        if (body == name) {
            return c;
        }
    }
    if (body.size() < 2 || body[0] != '#') {
        return 0;
    }
    const bool hexadecimal = body[1] == 'x';
    const std::string_view digits = body.substr(hexadecimal ? 2 : 1);
    if (digits.empty()) {
        return 0;
    }
    char32_t code = 0;
    for (const char d : digits) {
        int value = -1;
        if (d >= '0' && d <= '9') {
            value = d - '0';
        } else if (hexadecimal && d >= 'a' && d <= 'f') {
            value = d - 'a' + 10;
        } else if (hexadecimal && d >= 'A' && d <= 'F') {
            value = d - 'A' + 10;
        }
        if (value < 0) {
            return 0;
        }
        code = std::min<char32_t>(code * (hexadecimal ? 16 : 10) + static_cast<char32_t>(value), 0x110000);
    }
    return IsXmlChar(code) ? code : 0;
}

// What a reference at `p` (an '&') gives: More when its end is not in sight yet.
struct Reference
{
    enum
    {
        Ok,
        More,
        Bad
    } status;
    char32_t code;
    const unsigned char* next;
};

inline Reference ReadReference(const unsigned char* p, const unsigned char* end)
{
    const std::size_t available = static_cast<std::size_t>(end - p);
    const auto* semicolon =
        static_cast<const unsigned char*>(std::memchr(p, ';', std::min(available, kMaxReferenceBytes)));
    if (!semicolon) {
        return {available < kMaxReferenceBytes ? Reference::More : Reference::Bad, 0, nullptr};
    }
    const char32_t code = ResolveReference(View(p + 1, semicolon));
    return {code ? Reference::Ok : Reference::Bad, code, semicolon + 1};
}

// Checks the characters of a comment or PI value (its end already found); sets `hasCarriageReturn`.
inline bool AreXmlChars(const unsigned char* p, const unsigned char* end, bool& hasCarriageReturn)
{
    while (p < end) {
        const unsigned char c = *p;
        if (kByteClasses[c] & kPlainInCdata) {
            ++p;
        } else if (c == ']' || c == '\r') {
            hasCarriageReturn |= c == '\r';
            ++p;
        } else if (c < 0x80) {
            return false;
        } else {
            const DecodedChar decoded = DecodeUtf8(View(p, end));
            if (decoded.status != DecodedChar::Ok || !IsXmlChar(decoded.code)) {
                return false;
            }
            p += decoded.length;
        }
    }
    return true;
}

// Appends `value` with every CR LF and every lone CR turned into one LF.
inline void AppendNormalisingLineEnds(std::string& out, std::string_view value)
{
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\r') {
            out.push_back(value[i]);
        } else if (i + 1 == value.size() || value[i + 1] != '\n') {
            out.push_back('\n');
        }
    }
}

// A name by the XML rules, without a colon; `p` is left after it. More when the input ends inside
// it (or right after it: the byte that ends a name must be seen).
enum class NameStatus
{
    Ok,
    More,
    Bad
};

// Skips the ASCII bytes a name may continue with. By value, so that the pointer stays in a register.
inline const unsigned char* SkipAsciiNameBytes(const unsigned char* p, const unsigned char* end)
{
    // Four bytes a step while four are in sight, so that most bytes need no test of the end.
    while (end - p >= 4) {
        if (!(kByteClasses[p[0]] & kNamePart)) {
            return p;
        }
        if (!(kByteClasses[p[1]] & kNamePart)) {
            return p + 1;
        }
        if (!(kByteClasses[p[2]] & kNamePart)) {
            return p + 2;
        }
        if (!(kByteClasses[p[3]] & kNamePart)) {
            return p + 3;
        }
        p += 4;
    }
    while (p < end && (kByteClasses[*p] & kNamePart)) {
        ++p;
    }
    return p;
}

inline NameStatus ReadNcName(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char* start = p;
    // An ASCII first byte settles whether the name starts well before the rest is read.
    if (p != end && *p < 0x80 && !(kByteClasses[*p] & kNameStart)) {
        return NameStatus::Bad;
    }
    for (;;) {
        p = SkipAsciiNameBytes(p, end);
        if (p == end) {
            return NameStatus::More;
        }
        if (*p < 0x80) {
            break;
        }
        const DecodedChar decoded = DecodeUtf8(View(p, end));
        if (decoded.status == DecodedChar::Incomplete) {
            return NameStatus::More;
        }
        if (decoded.status == DecodedChar::Invalid ||
            !(p == start ? IsNameStartChar(decoded.code) : IsNameChar(decoded.code))) {
            return NameStatus::Bad;
        }
        p += decoded.length;
    }
    return NameStatus::Ok; // the first byte was taken above, or as a name's first character
}

// `name` or `prefix:name`; `colon` is the colon's offset in the name, or npos. Inline, its names
// read from a copy of `p`, so that a caller's own pointer need not leave its register.
inline NameStatus ReadQualifiedName(const unsigned char*& pointer, const unsigned char* end, std::size_t& colon)
{
    const unsigned char* const start = pointer;
    const unsigned char* p = pointer;
    colon = std::string_view::npos;
    NameStatus status = ReadNcName(p, end);
    if (status == NameStatus::Ok && *p == ':') {
        colon = static_cast<std::size_t>(p - start);
        ++p;
        status = ReadNcName(p, end);
        // Another colon, or none followed by a name, is a use libxml2 treats in its own way.
        if (status == NameStatus::Ok && *p == ':') {
            status = NameStatus::Bad;
        }
    }
    pointer = p;
    if (static_cast<std::size_t>(p - start) >= kMaxNameBytes) {
        return NameStatus::Bad;
    }
    return status;
}

// A consumer whose type says `static constexpr bool kIgnoresAttributes = true;` is handed no attributes.
template <class Events> inline constexpr bool kReportsAttributes = !requires
{
    requires Events::kIgnoresAttributes;
};

// A consumer whose type says `static constexpr bool kIgnoresBlankText = true;` is not handed text that
// is blanks only from one piece of markup to the next.
template <class Events> inline constexpr bool kReportsBlankText = !requires
{
    requires Events::kIgnoresBlankText;
};

// A consumer whose type says `static constexpr bool kKeepsInputViews = true;` is handed the text and
// CDATA pieces that are views of the input through inputText() and inputCdata() (an InputPiece):
// it may keep them as they are until inputMoves(), which the scanner calls before the input it
// scanned goes away. A piece comes with what the scan has seen on the way: whether it is ASCII,
// and whether it keeps CR LF line ends, which the consumer reads as LF.
template <class Events> inline constexpr bool kHandsInputViews = requires
{
    requires Events::kKeepsInputViews;
};

// A consumer whose type says `static constexpr bool kKeepsOpenNames = true;` keeps the qualified
// names of the open elements itself and lends them (`openDepth()`, `innermostOpenName()`), so that
// the scanner does not keep a second copy of them to check the end tags; a scan started inside a
// document starts it inside the same elements (`startInside()`).
template <class Events> inline constexpr bool kLendsOpenNames = requires
{
    requires Events::kKeepsOpenNames;
};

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
// `Events` is XmlEvents, or a consumer with the same members whose calls the compiler can inline.
//
// Streams: memory is bounded by the nesting depth and the longest markup or value, never by the
// document. Not copyable; one instance scans one document.
template <class Events> class BasicFastScanner
{
public:
    explicit BasicFastScanner(Events& events);
    BasicFastScanner(const BasicFastScanner&) = delete;
    BasicFastScanner& operator=(const BasicFastScanner&) = delete;

    // Scans the next piece of the document; false once the scanner has given it back.
    bool feed(std::string_view chunk);
    // Ends the document: true when the scanner took all of it and reported every event.
    bool finish();

    // For scanning a document from a place inside it: starts in the root element's content, right
    // before a piece of markup, with the elements named open (qualified names, the root first), in
    // the consumer, which keeps them. With none named, the scan starts at the document's start.
    // A member template, so that the scanner over a consumer that keeps no names has none.
    template <class Consumer = Events>
    requires kLendsOpenNames<Consumer>
    void startInside(std::span<const std::string_view> openNames)
    {
        if (!openNames.empty()) {
            m_state = State::Content;
            m_events.startInside(openNames);
        }
    }
    // True when what was fed ends with a '<' in the content of the root element, after every token
    // before it ended: a place where a scan started with startInside() may take over.
    bool endsAtMarkup() const { return !m_gaveBack && m_state == State::Content && m_carry == "<"; }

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
    [[gnu::noinline]] Step scanTextRun();
    // `kInContent`: the state is known to be Content, and is not looked at.
    template <bool kInContent = false> Step scanMarkup();
    [[gnu::noinline]] Step scanDeclaration();
    Step scanStartTag();
    Step scanAttributeValue(const unsigned char*& p, PendingAttribute& attribute);
    [[gnu::always_inline]] inline Step reportStartTag(std::string_view qualifiedName, std::size_t colon, bool empty);
    bool hasRepeatedLocalName();
    Step scanEndTag();
    Step scanComment();
    Step scanProcessingInstruction();
    Step scanCdata();
    Step takeRun(const unsigned char* p, Step step);
    Step takeNonAscii(const unsigned char*& p) const;
    Step endToken(const unsigned char* next);
    Step moreOrTooLong(const unsigned char* tokenStart);
    // What the scan of a run of character data has seen since its last piece was handed on.
    struct RunSeen
    {
        bool nonAscii = false;
        bool crLf = false;
    };
    void reportText(const unsigned char* from, const unsigned char* to, RunSeen seen);
    void reportCdata(const unsigned char* from, const unsigned char* to, RunSeen seen);
    // At a CR, not the last byte in sight, in a run of text or CDATA that starts at `run`: takes a
    // CR LF into the run (a consumer of views reads it as LF), or hands the run on and the line end
    // apart.
    template <bool kInCdata> void takeCarriageReturn(const unsigned char*& p, const unsigned char*& run, RunSeen& seen);
    bool normalisedValue(const unsigned char* from, const unsigned char* to, std::string_view& value);
    std::size_t openDepth() const;
    std::string_view innermostOpenName() const;

    Events& m_events;
    State m_state = State::Start;
    bool m_gaveBack = false;
    bool m_cdataReported = false; // a piece of the open CDATA section has been reported
    std::size_t m_runLength = 0;  // bytes of the current text run or CDATA section so far
    std::string m_carry;          // the unfinished token at the end of the last piece
    // The qualified names of the open elements, one after another, unless the consumer lends them.
    std::string m_openNames;
    std::vector<std::size_t> m_nameStarts;
    std::vector<PendingAttribute> m_pending;
    std::vector<XmlAttribute> m_attributes;
    std::vector<std::string_view> m_localNames; // for finding two attributes of one name
    std::string m_normalised;                   // attribute values, comments and PIs changed by references or line ends
    const unsigned char* m_p = nullptr;
    const unsigned char* m_end = nullptr;
};

template <class Events> BasicFastScanner<Events>::BasicFastScanner(Events& events) : m_events(events) {}

template <class Events> bool BasicFastScanner<Events>::feed(std::string_view chunk)
{
    if (m_gaveBack) {
        return false;
    }
    // The token carried over is completed from the start of the chunk, a bridge at a time, so that
    // the rest of the chunk is scanned where it lies instead of copied behind it.
    while (!m_carry.empty() && !chunk.empty() && !m_gaveBack) {
        const std::size_t carried = m_carry.size();
        const std::size_t bridge = std::min(chunk.size(), std::max(carried, kBridgeBytes));
        m_carry.append(chunk.substr(0, bridge));
        const std::size_t used = scan(m_carry);
        if (used >= carried) {
            chunk.remove_prefix(used - carried);
            m_carry.clear();
        } else {
            m_carry.erase(0, used);
            chunk.remove_prefix(bridge);
        }
    }
    if (m_carry.empty() && !m_gaveBack) {
        const std::size_t used = scan(chunk);
        if (!m_gaveBack) {
            m_carry.assign(chunk.substr(used));
        }
    }
    return !m_gaveBack;
}

template <class Events> bool BasicFastScanner<Events>::finish()
{
    if (!m_gaveBack) {
        const std::size_t used = scan(m_carry);
        m_gaveBack = m_gaveBack || m_state != State::Epilog || used != m_carry.size();
    }
    return !m_gaveBack;
}

template <class Events> std::size_t BasicFastScanner<Events>::scan(std::string_view input)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(input.data());
    m_p = begin;
    m_end = begin + input.size();
    Step step = Step::Done;
    while (step == Step::Done) {
        switch (m_state) {
        case State::Start:
            step = scanStart();
            break;
        case State::Prolog:
        case State::Epilog:
            step = skipBlanksOutsideRoot();
            if (step == Step::Done) {
                step = scanMarkup();
            }
            break;
        case State::Content:
            // Most documents are all content: a token after a token without the dispatch above.
            do {
                step = scanText();
                if (step == Step::Done) {
                    step = scanMarkup<true>();
                }
            } while (step == Step::Done && m_state == State::Content);
            break;
        case State::Cdata:
            step = scanCdata();
            break;
        }
    }
    if (step == Step::GiveBack) {
        m_gaveBack = true;
    }
    if constexpr (kHandsInputViews<Events>) {
        m_events.inputMoves();
    }
    return static_cast<std::size_t>(m_p - begin);
}

// The input ends inside the token that starts at `tokenStart`: wait for more unless it is too long.
template <class Events> auto BasicFastScanner<Events>::moreOrTooLong(const unsigned char* tokenStart) -> Step
{
    return static_cast<std::size_t>(m_end - tokenStart) > kMaxTokenBytes ? Step::GiveBack : Step::More;
}

// Takes the token from m_p to `next`.
template <class Events> auto BasicFastScanner<Events>::endToken(const unsigned char* next) -> Step
{
    if (static_cast<std::size_t>(next - m_p) > kMaxTokenBytes) {
        return Step::GiveBack;
    }
    m_p = next;
    return Step::Done;
}

template <class Events> auto BasicFastScanner<Events>::scanStart() -> Step
{
    const unsigned char* p = m_p;
    const std::string_view byteOrderMark(reinterpret_cast<const char*>(kByteOrderMark.data()), kByteOrderMark.size());
    if (CouldStart(p, m_end, byteOrderMark)) {
        return Step::More;
    }
    if (StartsWith(p, m_end, byteOrderMark)) {
        p += byteOrderMark.size();
    }
    if (CouldStart(p, m_end, "<?xml ")) {
        return Step::More;
    }
    if (StartsWith(p, m_end, "<?xml") && IsXmlBlank(p[5])) {
        return scanXmlDeclaration(p);
    }
    m_p = p;
    m_state = State::Prolog;
    return Step::Done;
}

// version="1.0", then optionally an encoding that is UTF-8 and a standalone of "yes" or "no".
template <class Events> auto BasicFastScanner<Events>::scanXmlDeclaration(const unsigned char* p) -> Step
{
    const unsigned char* close = Find(p, m_end, "?>");
    if (!close) {
        return moreOrTooLong(m_p);
    }
    const unsigned char* at = p + 5;
    // Reads ` name = "value"` (blanks before the name required) and returns the value.
    const auto pseudoAttribute = [&](std::string_view name, std::string_view& value) {
        const unsigned char* q = SkipBlanks(at, close);
        if (q == at || !StartsWith(q, close, name)) {
            return false;
        }
        q = SkipBlanks(q + name.size(), close);
        if (q == close || *q != '=') {
            return false;
        }
        q = SkipBlanks(q + 1, close);
        if (q == close || (*q != '"' && *q != '\'')) {
            return false;
        }
        const auto* end = static_cast<const unsigned char*>(std::memchr(q + 1, *q, close - q - 1));
        if (!end) {
            return false;
        }
        value = View(q + 1, end);
        at = end + 1;
        return true;
    };
    std::string_view value;
    if (!pseudoAttribute("version", value) || value != "1.0") {
        return Step::GiveBack;
    }
    if (pseudoAttribute("encoding", value)) {
        const bool utf8 = value.size() == 5 && (value[0] | 0x20) == 'u' && (value[1] | 0x20) == 't' &&
                          (value[2] | 0x20) == 'f' && value[3] == '-' && value[4] == '8';
        if (!utf8) {
            return Step::GiveBack;
        }
    }
    if (pseudoAttribute("standalone", value) && value != "yes" && value != "no") {
        return Step::GiveBack;
    }
    if (SkipBlanks(at, close) != close) {
        return Step::GiveBack;
    }
    m_state = State::Prolog;
    return endToken(close + 2);
}

template <class Events> auto BasicFastScanner<Events>::skipBlanksOutsideRoot() -> Step
{
    m_p = SkipBlanks(m_p, m_end);
    if (m_p == m_end) {
        return Step::More;
    }
    return *m_p == '<' ? Step::Done : Step::GiveBack;
}

template <class Events>
void BasicFastScanner<Events>::reportText(const unsigned char* from, const unsigned char* to,
                                          [[maybe_unused]] RunSeen seen)
{
    if (to == from) {
        return;
    }
    if constexpr (kHandsInputViews<Events>) {
        m_events.inputText({View(from, to), !seen.nonAscii, seen.crLf});
    } else {
        m_events.text(View(from, to));
    }
}

template <class Events>
void BasicFastScanner<Events>::reportCdata(const unsigned char* from, const unsigned char* to,
                                           [[maybe_unused]] RunSeen seen)
{
    if (to == from) {
        return;
    }
    if constexpr (kHandsInputViews<Events>) {
        m_events.inputCdata({View(from, to), !seen.nonAscii, seen.crLf}, !m_cdataReported);
    } else {
        m_events.cdata(View(from, to), !m_cdataReported);
    }
    m_cdataReported = true;
}

template <class Events>
template <bool kInCdata>
void BasicFastScanner<Events>::takeCarriageReturn(const unsigned char*& p, const unsigned char*& run, RunSeen& seen)
{
    if constexpr (kHandsInputViews<Events>) {
        if (SkipCrLf(p, m_end, &seen.crLf)) { // one the byte loop of SkipPlain stopped at
            return;
        }
    }
    if constexpr (kInCdata) {
        reportCdata(run, p, seen);
        if (p[1] != '\n') {
            m_events.cdata("\n", !m_cdataReported);
            m_cdataReported = true;
        }
    } else {
        reportText(run, p, seen);
        if (p[1] != '\n') {
            m_events.text("\n");
        }
    }
    run = ++p;
    seen = {};
}

// Counts the character data taken up to `p` and moves there; gives back a run that grew too long.
template <class Events> auto BasicFastScanner<Events>::takeRun(const unsigned char* p, Step step) -> Step
{
    m_runLength += static_cast<std::size_t>(p - m_p);
    m_p = p;
    return m_runLength > kMaxTokenBytes ? Step::GiveBack : step;
}

// At a byte of 0x80 or more in character data: on past its character, or why not.
template <class Events> auto BasicFastScanner<Events>::takeNonAscii(const unsigned char*& p) const -> Step
{
    const DecodedChar decoded = DecodeUtf8(View(p, m_end));
    if (decoded.status == DecodedChar::Incomplete) {
        return Step::More;
    }
    if (decoded.status == DecodedChar::Invalid || !IsXmlChar(decoded.code)) {
        return Step::GiveBack;
    }
    p += decoded.length;
    return Step::Done;
}

// Character data inside the root element, up to the next '<'.
template <class Events> auto BasicFastScanner<Events>::scanText() -> Step
{
    if (m_p != m_end && *m_p == '<') { // no text between two pieces of markup, the most common case
        m_runLength = 0;
        return Step::Done;
    }
    if constexpr (!kReportsBlankText<Events>) {
        if (m_runLength == 0) { // nothing of this run reported yet
            const unsigned char* const blanksEnd = SkipBlankRun(m_p, m_end);
            if (blanksEnd != m_end && *blanksEnd == '<') {
                // The whole run is in sight: its length is measured here, and nothing is counted.
                if (static_cast<std::size_t>(blanksEnd - m_p) > kMaxTokenBytes) {
                    return Step::GiveBack;
                }
                m_p = blanksEnd;
                return Step::Done;
            }
        }
    }
    return scanTextRun();
}

// Text that is more than blanks before markup, apart from scanText so that the common cases above
// do not pay for the registers this loop takes.
template <class Events> auto BasicFastScanner<Events>::scanTextRun() -> Step
{
    const unsigned char* p = m_p;
    const unsigned char* run = p;
    RunSeen seen; // the plain bytes skipped are ASCII: only those taken one by one may not be
    const auto stop = [&](Step step) {
        reportText(run, p, seen);
        step = takeRun(p, step);
        if (step == Step::Done) {
            m_runLength = 0;
        }
        return step;
    };
    for (;;) {
        p = SkipPlain<kHandsInputViews<Events>>(p, m_end, kPlainInText, '<', '&', ']', true, &seen.crLf);
        if (p == m_end) {
            return stop(Step::More);
        }
        const unsigned char c = *p;
        if (c == '<') {
            return stop(Step::Done);
        }
        if (c == '&') {
            const Reference reference = ReadReference(p, m_end);
            if (reference.status != Reference::Ok) {
                return stop(reference.status == Reference::More ? Step::More : Step::GiveBack);
            }
            reportText(run, p, seen);
            char piece[4];
            m_events.text({piece, EncodeUtf8(reference.code, piece)});
            p = run = reference.next;
            seen = {};
        } else if (c == ']') {
            if (m_end - p < 3 || (p[1] == ']' && p[2] == '>')) {
                return stop(m_end - p < 3 ? Step::More : Step::GiveBack);
            }
            ++p;
        } else if (c == '\r') {
            if (m_end - p < 2) {
                return stop(Step::More);
            }
            takeCarriageReturn<false>(p, run, seen);
        } else if (const Step step = c < 0x80 ? Step::GiveBack : takeNonAscii(p); step != Step::Done) {
            return stop(step);
        } else {
            seen.nonAscii = true;
        }
    }
}

// At a '<': the token it opens.
template <class Events> template <bool kInContent> auto BasicFastScanner<Events>::scanMarkup() -> Step
{
    const unsigned char* p = m_p;
    if (m_end - p < 2) {
        return Step::More;
    }
    switch (p[1]) {
    case '/':
        return kInContent || m_state == State::Content ? scanEndTag() : Step::GiveBack;
    case '?':
        return scanProcessingInstruction();
    case '!':
        return scanDeclaration();
    default:
        return !kInContent && m_state == State::Epilog ? Step::GiveBack : scanStartTag();
    }
}

// At "<!": a comment or a CDATA section; apart from scanMarkup, which the tags pass through, so that
// they do not pay for the registers these take.
template <class Events> auto BasicFastScanner<Events>::scanDeclaration() -> Step
{
    const unsigned char* p = m_p;
    if (CouldStart(p, m_end, "<!--") || (m_state == State::Content && CouldStart(p, m_end, kCdataOpen))) {
        return Step::More;
    }
    if (StartsWith(p, m_end, "<!--")) {
        return scanComment();
    }
    if (m_state == State::Content && StartsWith(p, m_end, kCdataOpen)) {
        m_p += kCdataOpen.size();
        m_state = State::Cdata;
        m_cdataReported = false;
        m_runLength = 0;
        return Step::Done;
    }
    return Step::GiveBack; // a document type declaration, or a fault
}

template <class Events> auto BasicFastScanner<Events>::scanStartTag() -> Step
{
    const unsigned char* p = m_p + 1;
    std::size_t colon = 0;
    NameStatus name = ReadQualifiedName(p, m_end, colon);
    if (name != NameStatus::Ok) {
        return name == NameStatus::More ? moreOrTooLong(m_p) : Step::GiveBack;
    }
    const std::string_view qualifiedName = View(m_p + 1, p);
    const unsigned char* const afterName = p;
    m_pending.clear();
    m_normalised.clear();
    for (;;) {
        const unsigned char* afterItem = p;
        p = SkipBlanks(p, m_end);
        if (m_end - p < 2) {
            return moreOrTooLong(m_p);
        }
        if (*p == '>' || (p[0] == '/' && p[1] == '>')) {
            const bool empty = *p == '/';
            const unsigned char* const next = p + (empty ? 2 : 1);
            if (p == afterName) { // no longer than a name, which is never too long
                m_p = next;
                return reportStartTag(qualifiedName, colon, empty);
            }
            const Step step = endToken(next);
            return step == Step::Done ? reportStartTag(qualifiedName, colon, empty) : step;
        }
        if (p == afterItem) {
            return Step::GiveBack; // attributes are separated by blanks
        }
        const unsigned char* attributeName = p;
        std::size_t attributeColon = 0;
        name = ReadQualifiedName(p, m_end, attributeColon);
        if (name != NameStatus::Ok) {
            return name == NameStatus::More ? moreOrTooLong(m_p) : Step::GiveBack;
        }
        const std::string_view qualified = View(attributeName, p);
        PendingAttribute attribute{};
        if (attributeColon != std::string_view::npos) {
            attribute.prefix = qualified.substr(0, attributeColon);
            attribute.localName = qualified.substr(attributeColon + 1);
        } else {
            attribute.localName = qualified;
        }
        p = SkipBlanks(p, m_end);
        if (p == m_end) {
            return moreOrTooLong(m_p);
        }
        if (*p != '=') {
            return Step::GiveBack;
        }
        const unsigned char* valueEnd = SkipBlanks(p + 1, m_end);
        const Step value = scanAttributeValue(valueEnd, attribute);
        if (value != Step::Done) {
            return value;
        }
        p = valueEnd;
        m_pending.push_back(attribute);
    }
}

// A quoted attribute value at `p`; `p` is left after the closing quote.
template <class Events>
auto BasicFastScanner<Events>::scanAttributeValue(const unsigned char*& p, PendingAttribute& attribute) -> Step
{
    if (p == m_end) {
        return moreOrTooLong(m_p);
    }
    const unsigned char quote = *p;
    if (quote != '"' && quote != '\'') {
        return Step::GiveBack;
    }
    const unsigned char* start = ++p;
    const unsigned char* copied = start; // what is not yet in m_normalised, once the value differs
    const std::size_t normalisedStart = m_normalised.size();
    attribute.normalised = false;
    for (;;) {
        p = SkipPlain(p, m_end, kPlainInValue, '<', '&', static_cast<char>(quote), false);
        if (p == m_end) {
            return moreOrTooLong(m_p);
        }
        const unsigned char c = *p;
        if (c == quote) {
            break;
        }
        if (c == '"' || c == '\'') {
            ++p;
        } else if (c >= 0x80) {
            if (const Step step = takeNonAscii(p); step != Step::Done) {
                return step == Step::More ? moreOrTooLong(m_p) : step;
            }
        } else if (c == '&' || IsXmlBlank(c)) {
            // A reference is replaced by its character; a blank, a CR LF included, by one space.
            const unsigned char* next = p + 1;
            char32_t replacement = ' ';
            if (c == '&') {
                const Reference reference = ReadReference(p, m_end);
                if (reference.status != Reference::Ok) {
                    return reference.status == Reference::More ? moreOrTooLong(m_p) : Step::GiveBack;
                }
                replacement = reference.code;
                next = reference.next;
            } else if (c == '\r') {
                if (next == m_end) {
                    return moreOrTooLong(m_p);
                }
                next += *next == '\n' ? 1 : 0;
            }
            char encoded[4];
            m_normalised.append(View(copied, p)).append(encoded, EncodeUtf8(replacement, encoded));
            attribute.normalised = true;
            p = copied = next;
        } else {
            return Step::GiveBack; // '<' or a control character
        }
    }
    if (attribute.normalised) {
        m_normalised.append(View(copied, p));
        attribute.normalisedStart = normalisedStart;
        attribute.normalisedLength = m_normalised.size() - normalisedStart;
    } else {
        attribute.rawValue = View(start, p);
    }
    ++p;
    return Step::Done;
}

template <class Events>
auto BasicFastScanner<Events>::reportStartTag(std::string_view qualifiedName, std::size_t colon, bool empty) -> Step
{
    const std::string_view prefix =
        colon == std::string_view::npos ? std::string_view() : qualifiedName.substr(0, colon);
    const std::string_view localName =
        colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
    if (openDepth() >= kMaxDepth || prefix == "xmlns") {
        return Step::GiveBack;
    }
    if (m_pending.size() > 1 && hasRepeatedLocalName()) {
        return Step::GiveBack;
    }
    // Read and checked all the same, the attributes are collected only for a consumer that takes them.
    if constexpr (kReportsAttributes<Events>) {
        m_attributes.clear();
        for (const PendingAttribute& attribute : m_pending) {
            // Namespace declarations are not attributes.
            if (attribute.prefix == "xmlns" || (attribute.prefix.empty() && attribute.localName == "xmlns")) {
                continue;
            }
            const std::string_view value =
                attribute.normalised
                    ? std::string_view(m_normalised).substr(attribute.normalisedStart, attribute.normalisedLength)
                    : attribute.rawValue;
            m_attributes.push_back({attribute.prefix, attribute.localName, value});
        }
    }
    if (m_state == State::Prolog) {
        m_state = State::Content;
    }
    if constexpr (kReportsAttributes<Events>) {
        m_events.startElement(prefix, localName, m_attributes);
    } else {
        m_events.startElement(prefix, localName, {});
    }
    if (empty) {
        m_events.endElement();
        if (openDepth() == 0) {
            m_state = State::Epilog;
        }
        return Step::Done;
    }
    if constexpr (!kLendsOpenNames<Events>) {
        m_nameStarts.push_back(m_openNames.size());
        m_openNames.append(qualifiedName);
    }
    return Step::Done;
}

// Two attributes of one local name are a fault, or (with two prefixes for one namespace) a case
// that libxml2 settles in its own way.
template <class Events> bool BasicFastScanner<Events>::hasRepeatedLocalName()
{
    m_localNames.clear();
    for (const PendingAttribute& attribute : m_pending) {
        m_localNames.push_back(attribute.localName);
    }
    std::sort(m_localNames.begin(), m_localNames.end());
    return std::adjacent_find(m_localNames.begin(), m_localNames.end()) != m_localNames.end();
}

template <class Events> auto BasicFastScanner<Events>::scanEndTag() -> Step
{
    const std::string_view open = innermostOpenName();
    const unsigned char* p = m_p + 2;
    if (static_cast<std::size_t>(m_end - p) <= open.size()) {
        return moreOrTooLong(m_p);
    }
    if (!SameBytes(p, open)) {
        return Step::GiveBack;
    }
    p += open.size(); // a byte follows the name: see above
    if (*p == '>') {
        m_p = p + 1; // no longer than a name, which is never too long
    } else {         // blanks before the '>' are rare
        p = SkipBlanks(p, m_end);
        if (p == m_end) {
            return moreOrTooLong(m_p);
        }
        if (*p != '>') {
            return Step::GiveBack;
        }
        if (const Step step = endToken(p + 1); step != Step::Done) {
            return step;
        }
    }
    if constexpr (!kLendsOpenNames<Events>) {
        m_openNames.resize(m_nameStarts.back());
        m_nameStarts.pop_back();
    }
    m_events.endElement();
    if (openDepth() == 0) {
        m_state = State::Epilog;
    }
    return Step::Done;
}

template <class Events> std::size_t BasicFastScanner<Events>::openDepth() const
{
    if constexpr (kLendsOpenNames<Events>) {
        return m_events.openDepth();
    } else {
        return m_nameStarts.size();
    }
}

template <class Events> std::string_view BasicFastScanner<Events>::innermostOpenName() const
{
    if constexpr (kLendsOpenNames<Events>) {
        return m_events.innermostOpenName();
    } else {
        return std::string_view(m_openNames).substr(m_nameStarts.back());
    }
}

// The value of a comment or PI from `from` to `to`, with line ends normalised when it has any CR.
template <class Events>
bool BasicFastScanner<Events>::normalisedValue(const unsigned char* from, const unsigned char* to,
                                               std::string_view& value)
{
    bool hasCarriageReturn = false;
    if (!AreXmlChars(from, to, hasCarriageReturn)) {
        return false;
    }
    value = View(from, to);
    if (hasCarriageReturn) {
        m_normalised.clear();
        AppendNormalisingLineEnds(m_normalised, value);
        value = m_normalised;
    }
    return true;
}

template <class Events> auto BasicFastScanner<Events>::scanComment() -> Step
{
    const unsigned char* body = m_p + 4;
    const unsigned char* dashes = Find(body, m_end, "--");
    if (!dashes || m_end - dashes < 3) {
        return moreOrTooLong(m_p);
    }
    std::string_view value;
    if (dashes[2] != '>' || !normalisedValue(body, dashes, value)) {
        return Step::GiveBack; // "--" inside a comment, or a character XML does not allow
    }
    const Step step = endToken(dashes + 3);
    if (step == Step::Done && m_state == State::Content) {
        m_events.comment(value);
    }
    return step;
}

template <class Events> auto BasicFastScanner<Events>::scanProcessingInstruction() -> Step
{
    const unsigned char* target = m_p + 2;
    const unsigned char* p = target;
    const NameStatus name = ReadNcName(p, m_end);
    if (name != NameStatus::Ok) {
        return name == NameStatus::More ? moreOrTooLong(m_p) : Step::GiveBack;
    }
    const std::string_view targetName = View(target, p);
    // Targets starting with "xml" in any case are reserved, and libxml2 sorts them by its own list.
    const bool reserved = targetName.size() >= 3 && (targetName[0] | 0x20) == 'x' && (targetName[1] | 0x20) == 'm' &&
                          (targetName[2] | 0x20) == 'l';
    if (reserved || targetName.size() >= kMaxNameBytes) {
        return Step::GiveBack;
    }
    if (m_end - p < 2) {
        return moreOrTooLong(m_p);
    }
    const unsigned char* data = p;
    const unsigned char* close = p;
    if (p[0] != '?' || p[1] != '>') {
        if (!IsXmlBlank(*p)) {
            return Step::GiveBack; // a colon, or no blank after the target
        }
        data = SkipBlanks(p, m_end);
        close = Find(data, m_end, "?>");
        if (!close) {
            return moreOrTooLong(m_p);
        }
    }
    std::string_view value;
    if (!normalisedValue(data, close, value)) {
        return Step::GiveBack;
    }
    const Step step = endToken(close + 2);
    if (step == Step::Done && m_state == State::Content) {
        m_events.processingInstruction(targetName, value);
    }
    return step;
}

// The content of an open CDATA section, up to and including its "]]>".
template <class Events> auto BasicFastScanner<Events>::scanCdata() -> Step
{
    const unsigned char* p = m_p;
    const unsigned char* run = p;
    RunSeen seen;
    for (;;) {
        p = SkipPlain<kHandsInputViews<Events>>(p, m_end, kPlainInCdata, ']', ']', ']', true, &seen.crLf);
        Step step = Step::Done;
        if (p == m_end || (*p == ']' && m_end - p < 3)) {
            step = Step::More;
        } else if (*p == ']') {
            if (p[1] == ']' && p[2] == '>') {
                break;
            }
            ++p;
        } else if (*p == '\r') {
            if (m_end - p < 2) {
                step = Step::More;
            } else {
                takeCarriageReturn<true>(p, run, seen);
            }
        } else {
            step = *p < 0x80 ? Step::GiveBack : takeNonAscii(p);
            seen.nonAscii = true;
        }
        if (step != Step::Done) {
            reportCdata(run, p, seen);
            return takeRun(p, step);
        }
    }
    reportCdata(run, p, seen);
    const Step step = takeRun(p, Step::Done);
    if (step == Step::Done) {
        if (!m_cdataReported) {
            m_events.cdata({}, true); // an empty section is a node too
        }
        m_p += 3;
        m_state = State::Content;
        m_runLength = 0;
    }
    return step;
}

} // namespace plexaroute::scanning

namespace plexaroute {
using scanning::BasicFastScanner;
} // namespace plexaroute
