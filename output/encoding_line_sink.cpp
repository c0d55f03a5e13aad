// SPDX-License-Identifier: MIT
#include "encoding_line_sink.h"

#include "utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace plexaroute {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::size_t kShownLineLimit = 200; // of a failing line, in a message

// Windows-1252 bytes 0x80-0x9F; zero marks the five bytes the code page leaves undefined.
constexpr std::array<char32_t, 32> kWindows1252High = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The windows-1252 byte of a code point, or -1 when the code page has none.
int Windows1252Byte(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<int>(codePoint);
    }
    const auto found = std::find(kWindows1252High.begin(), kWindows1252High.end(), codePoint);
    if (codePoint == 0 || found == kWindows1252High.end()) {
        return -1;
    }
    return 0x80 + static_cast<int>(found - kWindows1252High.begin());
}

// The end of the run of ASCII bytes that starts at `from`, eight bytes at a time where it can.
std::size_t AsciiRunEnd(std::string_view text, std::size_t from)
{
    std::size_t at = from;
    while (at + sizeof(std::uint64_t) <= text.size() &&
           (encoding_detail::Word(text.data() + at) & encoding_detail::kHighBits) == 0) {
        at += sizeof(std::uint64_t);
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) {
        ++at;
    }
    return at;
}

} // namespace

EncodingLineSink::EncodingLineSink(ByteSink& output, OutputEncoding encoding, std::string buffer)
    : m_output(output), m_encoding(encoding), m_buffer(std::move(buffer)), m_capacity(kBufferSize)
{
    m_buffer.resize(m_capacity);
    if (encoding == OutputEncoding::Utf8Bom) {
        constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
        std::memcpy(reserve(kByteOrderMark.size()), kByteOrderMark.data(), kByteOrderMark.size());
        m_used = kByteOrderMark.size();
    }
}

void EncodingLineSink::flush()
{
    if (m_used > 0) {
        m_buffer.resize(m_used);
        m_output.writeBuffer(m_buffer);
        m_used = 0;
    }
    // The buffer handed back may be another, of any size.
    m_buffer.resize(m_capacity);
}

std::string EncodingLineSink::releaseBuffer()
{
    m_used = 0;
    return std::move(m_buffer);
}

void EncodingLineSink::handOver(std::string& encoded, unsigned long long lines)
{
    flush();
    if (!encoded.empty()) {
        m_output.writeBuffer(encoded);
    }
    m_lineNumber += lines;
}

char* EncodingLineSink::reserve(std::size_t size)
{
    if (m_used + size > m_capacity) {
        m_capacity = std::max(m_capacity, size); // a single line longer than the usual buffer
        flush();
    }
    return m_buffer.data() + m_used;
}

char* EncodingLineSink::reserveForLine(std::size_t size, LineKind kind)
{
    try {
        return reserve(size);
    } catch (...) {
        RethrowForLine(kind);
    }
}

std::size_t EncodingLineSink::encodeWindows1252(LinePieces pieces, char* line, std::size_t size, LineKind kind,
                                                std::size_t asciiBytes) const
try {
    const std::string_view utf8(line, size);
    std::size_t written = asciiBytes;
    for (std::size_t at = asciiBytes; at < size;) {
        const std::size_t asciiEnd = AsciiRunEnd(utf8, at);
        if (written != at) {
            std::memmove(line + written, line + at, asciiEnd - at);
        }
        written += asciiEnd - at;
        at = asciiEnd;
        if (at == size) {
            break;
        }
        const DecodedChar decoded = DecodeUtf8(utf8.substr(at));
        const int encoded = decoded.status == DecodedChar::Ok ? Windows1252Byte(decoded.code) : -1;
        if (encoded < 0) {
            failUnrepresentable(pieces, at);
        }
        line[written++] = static_cast<char>(encoded);
        at += decoded.length;
    }
    return written;
} catch (...) {
    RethrowForLine(kind);
}

std::size_t EncodingLineSink::encodeWindows1252Copied(char* line, std::size_t size, LineKind kind,
                                                      std::size_t asciiBytes) const
{
    std::string copied;
    try {
        copied.assign(line, size);
    } catch (...) {
        RethrowForLine(kind);
    }
    return encodeWindows1252({copied}, line, size, kind, asciiBytes);
}

void EncodingLineSink::failUnrepresentable(LinePieces pieces, std::size_t at) const
{
    // The line in the buffer is partly encoded already; its pieces still hold it whole.
    std::string shown;
    for (const std::string_view piece : pieces) {
        shown.append(piece);
    }
    // Lines hold UTF-8 only, but for a delimiter given on the command line in another encoding:
    // its first byte is named instead.
    const DecodedChar decoded = DecodeUtf8(std::string_view(shown).substr(at));
    const bool utf8 = decoded.status == DecodedChar::Ok;
    char codePoint[32];
    if (utf8) {
        std::snprintf(codePoint, sizeof codePoint, "U+%04X", static_cast<unsigned>(decoded.code));
    } else {
        std::snprintf(codePoint, sizeof codePoint, "byte 0x%02X, not UTF-8", static_cast<unsigned char>(shown[at]));
    }
    const std::string character = shown.substr(at, utf8 ? decoded.length : 1);
    shown.resize(shown.find("\r\n") == std::string::npos ? shown.size() : shown.find("\r\n"));
    if (shown.size() > kShownLineLimit) {
        shown.resize(Utf8CutLength(shown, kShownLineLimit));
    }
    throw WriteFailure("The character \"" + character + "\" (" + codePoint +
                       ") cannot be written in windows-1252; choose UTF-8 to write it. It comes from output line " +
                       std::to_string(m_lineNumber) + ": " + shown);
}

} // namespace plexaroute
