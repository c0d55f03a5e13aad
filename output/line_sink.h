// SPDX-License-Identifier: MIT
#pragma once

#include "conversion_result.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace plexaroute {

// One line as the pieces it is made of, in order, the last ending with CR LF: the line is never
// assembled in memory on its way to the output.
using LinePieces = std::initializer_list<std::string_view>;

// Receives flattened lines.
class LineSink
{
public:
    virtual ~LineSink() = default;
    // Takes one line; throws WriteFailure when the output cannot take it.
    virtual void line(LinePieces pieces, LineKind kind) = 0;
};

// Appends every line to a text in memory: for tests, fuzzing and small documents.
class StringLineSink : public LineSink
{
public:
    explicit StringLineSink(std::string& output) : m_output(output) {}
    void line(LinePieces pieces, LineKind) override
    {
        for (const std::string_view piece : pieces) {
            m_output.append(piece);
        }
    }

private:
    std::string& m_output;
};

} // namespace plexaroute
