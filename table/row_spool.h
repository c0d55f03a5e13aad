// SPDX-License-Identifier: MIT
#pragma once

#include "placemark_table.h"

#include <functional>
#include <string>

namespace plexaroute {

// Appends `bytes` to `file`, an unnamed temporary file (in $TMPDIR, else /tmp) made when it is
// -1, and empties them. Throws WriteFailure when the file cannot be made or written.
void SpillToTemporaryFile(int& file, std::string& bytes);
// Throws WriteFailure telling that `what` ("read", "empty") failed on a temporary file, by errno.
[[noreturn]] void FailTemporaryFile(const std::string& what);

// Keeps rows until the header that must precede them is known: in memory up to a fixed size, the
// rest in a temporary file (in $TMPDIR, else /tmp) that no name refers to, so it vanishes with the
// spool or the process. Memory stays bounded by that size and the longest row.
class RowSpool : public TableRowSink
{
public:
    RowSpool() = default;
    ~RowSpool() override;
    RowSpool(const RowSpool&) = delete;
    RowSpool& operator=(const RowSpool&) = delete;

    void row(std::string_view fields, std::size_t columns, std::string_view late) override;
    void clear() override;
    using EachRow = std::function<void(std::string_view fields, std::size_t columns, std::string_view late)>;
    // Hands every row back, in the order they came. Throws WriteFailure when the file fails.
    void replay(const EachRow& each);

private:
    void spill();
    void replayFile(const EachRow& each);

    std::string m_buffer; // rows not in the file, each a RowHeader and its fields
    int m_file = -1;
};

} // namespace plexaroute
