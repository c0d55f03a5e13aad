// SPDX-License-Identifier: MIT
#pragma once

#include "byte_sink.h"
#include "copy_bytes.h"
#include "line_sink.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace plexaroute {
namespace encoding_detail {

inline constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

inline std::uint64_t Word(const char* at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// True when no byte of `text` has its high bit set: the bytes are OR-ed together, eight at a
// time, the last eight overlapping, with no branch per word.
inline bool IsAscii(std::string_view text)
{
    std::uint64_t bits = 0;
    if (text.size() < sizeof bits) {
        for (const char c : text) {
            bits |= static_cast<unsigned char>(c);
        }
        return (bits & 0x80) == 0;
    }
    for (std::size_t at = 0; at + sizeof bits <= text.size(); at += sizeof bits) {
        bits |= Word(text.data() + at);
    }
    bits |= Word(text.data() + text.size() - sizeof bits);
    return (bits & kHighBits) == 0;
}

} // namespace encoding_detail

enum class OutputEncoding
{
    Windows1252, // single byte, no byte-order mark; other characters fail the file
    Utf8,        // no byte-order mark
    Utf8Bom      // a byte-order mark first, for spreadsheet programs that read other files in the system's code page
};

// Encodes UTF-8 lines into the output encoding and passes them on through a large buffer.
class EncodingLineSink final : public LineSink
{
public:
    // `buffer` is taken as the buffer to fill first, so that one made before is used again.
    EncodingLineSink(ByteSink& output, OutputEncoding encoding, std::string buffer = {});

    // Throws WriteFailure naming the character and the line when the encoding cannot hold it.
    // Every other failure is thrown as one of a line of `kind` (see RethrowForLine) already, so a
    // caller needs no exception frame per line.
    void line(LinePieces pieces, LineKind kind) override;
    // The bytes of a line that may be other than ASCII: those before `before` and from `from` on
    // are known to be ASCII, and are not looked at again. Offsets in the line as written.
    struct AsciiParts
    {
        std::size_t before = 0;
        std::size_t from = std::string_view::npos;
    };
    // The same for a line whose pieces are known where it is built: their sizes summed and each
    // copied without a loop over a list. A piece is a std::string_view, or a TextKeepingCrLf copied
    // without its CRs. Returns true when the line needed no encoding (ASCII, or UTF-8 out).
    template <class... Pieces>
    [[gnu::always_inline]] inline bool writeLine(LineKind kind, AsciiParts ascii, Pieces... pieces);
    static constexpr bool kFailsAsLines = true;
    // Hands the buffered bytes on; call before committing the byte sink.
    void flush();
    // Hands on, after the buffered bytes, `encoded`: `lines` lines another sink of this encoding
    // made. The content left in `encoded` is unspecified (see ByteSink::writeBuffer).
    void handOver(std::string& encoded, unsigned long long lines);
    OutputEncoding encoding() const { return m_encoding; }
    // Gives up the buffer, with any lines in it not handed on, for another sink to use; the sink
    // takes no more lines.
    std::string releaseBuffer();

private:
    // Room for `size` more bytes at the end of the buffer, flushing or growing it as needed.
    char* reserve(std::size_t size);
    [[gnu::noinline]] char* reserveForLine(std::size_t size, LineKind kind);
    // Encodes the `size` bytes at `line`, the UTF-8 copy of `pieces`, in place; returns their
    // encoded length. The first `asciiBytes` are known to be ASCII and left as they are. Throws
    // WriteFailure at a character windows-1252 lacks.
    std::size_t encodeWindows1252(LinePieces pieces, char* line, std::size_t size, LineKind kind,
                                  std::size_t asciiBytes = 0) const;
    // The same for a line copied from pieces other than views (a value without its CRs): the line is
    // its one piece, copied aside for the message of a failure.
    [[gnu::noinline]] std::size_t encodeWindows1252Copied(char* line, std::size_t size, LineKind kind,
                                                          std::size_t asciiBytes) const;
    // `at` is where the line, the pieces joined, holds the character.
    [[noreturn]] void failUnrepresentable(LinePieces pieces, std::size_t at) const;

    ByteSink& m_output;
    OutputEncoding m_encoding;
    std::string m_buffer; // its size is m_capacity; the first m_used bytes are taken
    std::size_t m_capacity;
    std::size_t m_used = 0;
    unsigned long long m_lineNumber = 0;
};

// Inline, so that the flattened lines go into the buffer without a call per line.
inline void EncodingLineSink::line(LinePieces pieces, LineKind kind)
{
    ++m_lineNumber;
    std::size_t size = 0;
    for (const std::string_view piece : pieces) {
        size += piece.size();
    }
    // Encoded, a line never takes more bytes than its UTF-8 form: it is copied whole, then
    // encoded in place unless it is ASCII, the usual case.
    char* const start = m_used + size <= m_capacity ? m_buffer.data() + m_used : reserveForLine(size, kind);
    char* out = start;
    for (const std::string_view piece : pieces) {
        out = CopyBytes(out, piece); // an empty piece may have no data at all
    }
    if (m_encoding == OutputEncoding::Windows1252 && !encoding_detail::IsAscii({start, size})) {
        out = start + encodeWindows1252(pieces, start, size, kind);
    }
    m_used = static_cast<std::size_t>(out - m_buffer.data());
}

// As line(), each piece copied on its own; the list of pieces is made only for a line that is not
// ASCII.
template <class... Pieces> bool EncodingLineSink::writeLine(LineKind kind, AsciiParts ascii, Pieces... pieces)
{
    ++m_lineNumber;
    const std::size_t most = (pieces.size() + ...);
    char* const start = m_used + most <= m_capacity ? m_buffer.data() + m_used : reserveForLine(most, kind);
    char* out = start;
    ((out = CopyBytes(out, pieces)), ...);
    const auto size = static_cast<std::size_t>(out - start);
    const bool plain = m_encoding != OutputEncoding::Windows1252 ||
                       encoding_detail::IsAscii({start + ascii.before, std::min(ascii.from, size) - ascii.before});
    if (!plain) {
        if constexpr ((std::is_same_v<Pieces, std::string_view> && ...)) {
            out = start + encodeWindows1252({pieces...}, start, size, kind, ascii.before);
        } else {
            out = start + encodeWindows1252Copied(start, size, kind, ascii.before);
        }
    }
    m_used = static_cast<std::size_t>(out - m_buffer.data());
    return plain;
}

} // namespace plexaroute
