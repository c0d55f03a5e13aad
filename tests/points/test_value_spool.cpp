// SPDX-License-Identifier: MIT
#include "value_spool.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace plexaroute {
namespace {

// Values of every size the spool meets: empty ones, one longer than what it reads from its file at
// once, and enough of them to go to the file.
std::vector<std::string> SomeValues(std::size_t count)
{
    // n % 1000 == 7 gives a run of 100000 + n x's (100007 at n = 7). Other multiples of 3 give
    // empty strings, and the rest give their decimal digits. So 3000 values hold three long ones.
    std::vector<std::string> values;
    for (std::size_t n = 0; n < count; ++n) {
        values.push_back(n % 1000 == 7 ? std::string(100000 + n, 'x') : n % 3 == 0 ? "" : std::to_string(n));
    }
    return values;
}

std::vector<std::string> ReadBack(ValueSpool& spool)
{
    std::vector<std::string> values;
    // Rewinds first, so a second call reads from the first value again.
    spool.rewind();
    for (std::string_view value; spool.next(value);) {
        values.emplace_back(value);
    }
    return values;
}

TEST(ValueSpool, GivesBackItsValuesInOrderFromMemoryOrFile)
{
    // 0 checks an empty spool, and 3000 reaches the long values.
    for (const std::size_t count : {0, 1, 5, 3000}) {
        const std::vector<std::string> values = SomeValues(count);
        ValueSpool spool;
        for (const std::string& value : values) {
            spool.append(value);
        }
        EXPECT_EQ(spool.size(), count);
        EXPECT_EQ(ReadBack(spool), values) << count << " values";
        EXPECT_EQ(ReadBack(spool), values) << count << " values, read again";
        // After clear, the spool holds only what is appended next.
        spool.clear();
        spool.append("after");
        EXPECT_EQ(ReadBack(spool), std::vector<std::string>{"after"}) << count << " values before";
    }
}

TEST(ValueSpool, SpoolsAreReadSideBySide)
{
    const std::vector<std::string> values = SomeValues(3000);
    ValueSpool first, second;
    for (const std::string& value : values) {
        first.append(value);
        second.append(value + "!");
    }
    // The two spools are read in turn, one value each, showing that reading one does not move the
    // other's position.
    first.rewind();
    second.rewind();
    std::string_view a, b;
    for (const std::string& value : values) {
        ASSERT_TRUE(first.next(a) && second.next(b));
        ASSERT_EQ(a, value);
        ASSERT_EQ(b, value + "!");
    }
    EXPECT_FALSE(first.next(a) || second.next(b));
}

} // namespace
} // namespace plexaroute
