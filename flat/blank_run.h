// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plexaroute {

// The start of a text run that is white space only so far, kept in a temporary file (in $TMPDIR,
// else /tmp) that no name refers to. Such a run is dropped when its node ends, unless a character
// other than white space follows; until then it takes no memory, however long it is.
class BlankRun
{
public:
    BlankRun() = default;
    ~BlankRun();
    BlankRun(const BlankRun&) = delete;
    BlankRun& operator=(const BlankRun&) = delete;

    bool empty() const { return m_size == 0; }
    // Adds `blanks` at the end. Throws WriteFailure when the file fails.
    void append(std::string_view blanks);
    // Puts the run in front of `value`, which continues it, and forgets it.
    void moveInFrontOf(std::string& value);
    void clear() { m_size = 0; }

private:
    int m_file = -1;
    std::uint64_t m_size = 0;
};

} // namespace plexaroute
