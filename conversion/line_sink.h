// SPDX-License-Identifier: MIT
#pragma once

#include "conversion_result.h"

#include <string>
#include <string_view>

namespace plexaroute {

// Receives flattened lines, each one complete with its CR LF.
class LineSink
{
public:
    virtual ~LineSink() = default;
    // Takes one line; throws WriteFailure when the output cannot take it.
    virtual void line(std::string_view text, LineKind kind) = 0;
};

// Appends every line to a text in memory: for tests, fuzzing and small documents.
class StringLineSink : public LineSink
{
public:
    explicit StringLineSink(std::string& output) : m_output(output) {}
    void line(std::string_view text, LineKind) override { m_output.append(text); }

private:
    std::string& m_output;
};

// Passes lines on after dropping the first `skip` of them (a second parse repeats lines already written).
class SkippingLineSink : public LineSink
{
public:
    SkippingLineSink(LineSink& next, unsigned long long skip) : m_next(next), m_skip(skip) {}
    void line(std::string_view text, LineKind kind) override
    {
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        m_next.line(text, kind);
    }

private:
    LineSink& m_next;
    unsigned long long m_skip;
};

} // namespace plexaroute
