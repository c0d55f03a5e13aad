// SPDX-License-Identifier: MIT
#include "csv_field.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plexaroute {
namespace {

// The length of the UTF-8 sequence that starts with `lead`.
std::size_t SequenceLength(unsigned char lead)
{
    // A continuation byte (0x80 to 0xBF) also counts as a two-byte lead; the constructor caps the
    // length at what is left of the delimiter, so a cut-off sequence ends the walk without reading
    // past it.
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

#if defined(__SSE2__)
// The bytes of a text of 4 to 15 bytes in one vector, some of them twice, read without passing its end.
__m128i LoadShort(const char* p, std::size_t size)
{
    // From 8 to 15 bytes, the first eight and the last eight overlap: for 10 bytes, bytes 0-7 and
    // 2-9. Repeated bytes are harmless because the caller only asks whether any byte matches.
    if (size >= 8) {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + size - 8)));
    }
    // Under 8 bytes, the first four and the last four bytes, each placed twice: for 5 bytes, bytes
    // 0-3 and 1-4.
    std::int32_t head = 0;
    std::int32_t tail = 0;
    std::memcpy(&head, p, sizeof head);
    std::memcpy(&tail, p + size - sizeof tail, sizeof tail);
    return _mm_set_epi32(head, tail, head, tail);
}
#endif

} // namespace

CsvFieldWriter::CsvFieldWriter(std::string_view delimiter) : m_delimiter(delimiter)
{
    // Quote, CR and LF need quotes whatever the delimiter is.
    m_specialAscii['"'] = m_specialAscii['\r'] = m_specialAscii['\n'] = true;
    // Walks the delimiter one UTF-8 character at a time. With "\t|", the tab and '|' are marked in
    // the table. A multi-byte character is kept whole in m_otherCharacters and found by substring
    // search.
    for (std::size_t at = 0; at < delimiter.size();) {
        const auto lead = static_cast<unsigned char>(delimiter[at]);
        const std::size_t length = std::min(SequenceLength(lead), delimiter.size() - at);
        if (lead < 0x80) {
            m_specialAscii[lead] = true;
        } else {
            m_otherCharacters.emplace_back(delimiter.substr(at, length));
        }
        at += length;
    }
    // Unused places repeat the double quote, so that comparing with them finds nothing new.
    for (std::array<char, 16>& vector : m_comparedBytes) {
        vector.fill('"');
    }
    // Fills the vectors in byte order but counts every special byte. With ',' there are four
    // ('\n', '\r', '"', ','), so the vector search runs. With ",;" there are five, and every value
    // falls back to the table lookup.
    std::size_t compared = 0;
    for (std::size_t byte = 0; byte < m_specialAscii.size(); ++byte) {
        if (m_specialAscii[byte] && compared < kMostComparedBytes) {
            m_comparedBytes[compared].fill(static_cast<char>(byte));
        }
        compared += m_specialAscii[byte] ? 1 : 0;
    }
    m_fewSpecialBytes = compared <= kMostComparedBytes;
}

bool CsvFieldWriter::holdsSpecialAscii(std::string_view value) const
{
    const char* p = value.data();
    const char* const end = p + value.size();
#if defined(__SSE2__)
    // LoadShort needs at least four bytes; shorter values take the table lookup below.
    if (m_fewSpecialBytes && value.size() >= 4) {
        // Aligned loads hold: the array is alignas(16) and each inner array is sixteen bytes.
        const __m128i first = _mm_load_si128(reinterpret_cast<const __m128i*>(m_comparedBytes[0].data()));
        const __m128i second = _mm_load_si128(reinterpret_cast<const __m128i*>(m_comparedBytes[1].data()));
        const __m128i third = _mm_load_si128(reinterpret_cast<const __m128i*>(m_comparedBytes[2].data()));
        const __m128i fourth = _mm_load_si128(reinterpret_cast<const __m128i*>(m_comparedBytes[3].data()));
        const auto holds = [&](__m128i bytes) {
            const __m128i found =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second)),
                             _mm_or_si128(_mm_cmpeq_epi8(bytes, third), _mm_cmpeq_epi8(bytes, fourth)));
            return _mm_movemask_epi8(found) != 0;
        };
        if (value.size() < 16) {
            return holds(LoadShort(p, value.size()));
        }
        for (; end - p >= 16; p += 16) {
            if (holds(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))) {
                return true;
            }
        }
        // The last sixteen bytes, which overlap those already searched, hold the rest.
        return p != end && holds(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16)));
    }
#endif
    // Used without SSE2, with more than four special bytes, or for values under four bytes.
    return std::any_of(p, end, [this](char c) { return m_specialAscii[static_cast<unsigned char>(c)]; });
}

bool CsvFieldWriter::needsQuotes(std::string_view value) const
{
    // front() and back() rely on the value not being empty, which appendField checks first.
    if (value.front() == ' ' || value.back() == ' ' || holdsSpecialAscii(value)) {
        return true;
    }
    // Whole characters are looked for: in UTF-8 a character's sequence never starts inside another's.
    return !m_otherCharacters.empty() &&
           std::any_of(m_otherCharacters.begin(), m_otherCharacters.end(),
                       [&](const std::string& character) { return value.find(character) != std::string_view::npos; });
}

void CsvFieldWriter::appendField(std::string& row, std::string_view value) const
{
    // An empty value writes nothing, so the row holds two delimiters side by side.
    if (value.empty()) {
        return;
    }
    if (!needsQuotes(value)) {
        row.append(value);
        return;
    }
    row.push_back('"');
    // Copies up to and including each quote, then pushes a second one: a"b becomes "a""b".
    for (std::size_t from = 0;;) {
        const std::size_t quote = value.find('"', from);
        row.append(value.substr(from, quote == std::string_view::npos ? std::string_view::npos : quote + 1 - from));
        if (quote == std::string_view::npos) {
            break;
        }
        row.push_back('"');
        from = quote + 1;
    }
    row.push_back('"');
}

} // namespace plexaroute
