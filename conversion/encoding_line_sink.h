// SPDX-License-Identifier: MIT
#pragma once

#include "byte_sink.h"
#include "line_sink.h"

#include <string>

namespace plexaroute {

enum class OutputEncoding
{
    Windows1252, // single byte, no byte-order mark; other characters fail the file
    Utf8         // no byte-order mark
};

// Encodes UTF-8 lines into the output encoding and passes them on through a large buffer.
class EncodingLineSink : public LineSink
{
public:
    EncodingLineSink(ByteSink& output, OutputEncoding encoding);

    // Throws WriteFailure naming the character and the line when the encoding cannot hold it.
    void line(std::string_view text, LineKind kind) override;
    // Hands the buffered bytes on; call before committing the byte sink.
    void flush();

private:
    void appendWindows1252(std::string_view text);
    [[noreturn]] void failUnrepresentable(std::string_view text, std::size_t at, std::size_t length) const;

    ByteSink& m_output;
    OutputEncoding m_encoding;
    std::string m_buffer;
    unsigned long long m_lineNumber = 0;
};

} // namespace plexaroute
