// SPDX-License-Identifier: MIT
#pragma once

#include "byte_sink.h"
#include "line_sink.h"

#include <string>

namespace plexaroute {

enum class OutputEncoding
{
    Windows1252, // single byte, no byte-order mark; other characters fail the file
    Utf8,        // no byte-order mark
    Utf8Bom      // a byte-order mark first, for spreadsheet programs that read other files in the system's code page
};

// Encodes UTF-8 lines into the output encoding and passes them on through a large buffer.
class EncodingLineSink : public LineSink
{
public:
    EncodingLineSink(ByteSink& output, OutputEncoding encoding);

    // Throws WriteFailure naming the character and the line when the encoding cannot hold it.
    void line(LinePieces pieces, LineKind kind) override;
    // Hands the buffered bytes on; call before committing the byte sink.
    void flush();

private:
    // Room for `size` more bytes at the end of the buffer, flushing or growing it as needed.
    char* reserve(std::size_t size);
    // Encodes the `size` bytes at `line`, the UTF-8 copy of `pieces`, in place; returns their
    // encoded length. Throws WriteFailure at a character windows-1252 lacks.
    std::size_t encodeWindows1252(LinePieces pieces, char* line, std::size_t size) const;
    // `at` is where the line, the pieces joined, holds the character.
    [[noreturn]] void failUnrepresentable(LinePieces pieces, std::size_t at) const;

    ByteSink& m_output;
    OutputEncoding m_encoding;
    std::string m_buffer; // its size is m_capacity; the first m_used bytes are taken
    std::size_t m_capacity;
    std::size_t m_used = 0;
    unsigned long long m_lineNumber = 0;
};

} // namespace plexaroute
