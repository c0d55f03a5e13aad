// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace plexaroute {

// What stopped a conversion; Ok when nothing did.
enum class ConversionStatus
{
    Ok,
    ParseError,   // the input is missing, unreadable, not a regular file or not well-formed XML
    WriteError,   // the output could not be written (folder, permission, disk, encoding)
    FlattenError, // any other failure while the lines were built
    Cancelled     // the caller asked to stop; nothing was written
};

// Which kind of line was being appended when a FlattenError happened.
enum class LineKind
{
    None, // outside of any line (reading, bookkeeping)
    Text, // the line of a text node
    Other // the line of a childless element, CDATA section, comment or processing instruction
};

struct ConversionResult
{
    ConversionStatus status = ConversionStatus::Ok; // what stopped the conversion
    std::string description;                        // readable reason: the parser's, the system's or ours
    long line = 0;                                  // ParseError: line of the fault, 0 when the file was not read
    long column = 0;                                // ParseError: position within that line, 0 likewise
    LineKind lineKind = LineKind::None;             // FlattenError: the line being appended
    std::vector<std::string> notices = {};          // Ok: what the user should still be told, one fact each

    explicit operator bool() const { return status == ConversionStatus::Ok; }
};

// Thrown by sinks when the output cannot take more; the flattener turns it into a WriteError result.
class WriteFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Thrown by a consumer of parser events when building a line fails for a reason other than the
// output; the parser turns it into a FlattenError result naming the kind of line.
class FlattenFailure : public std::runtime_error
{
public:
    FlattenFailure(const std::string& reason, LineKind kind) : std::runtime_error(reason), m_kind(kind) {}
    LineKind kind() const { return m_kind; }

private:
    LineKind m_kind;
};

// The result of the exception being handled, thrown by a parser's consumer or its output: a
// WriteError for WriteFailure, a FlattenError for anything else. Call only inside a catch block.
ConversionResult ResultOfConsumerFailure();

// Throws the exception being handled on as the failure of a line of `kind`: a WriteFailure or a
// FlattenFailure as it is, anything else as a FlattenFailure that says what it was. Call only inside
// a catch block.
[[noreturn]] void RethrowForLine(LineKind kind);

// The text shown for an input that does not load: the file, the reason, the line and the position.
std::string ParseErrorMessage(const std::string& inputPath, const ConversionResult& result);

} // namespace plexaroute
