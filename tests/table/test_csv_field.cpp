// SPDX-License-Identifier: MIT
#include "csv_field.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

using namespace plexaroute;

namespace {

std::string Field(std::string_view delimiter, std::string_view value)
{
    std::string row;
    CsvFieldWriter(delimiter).appendField(row, value);
    return row;
}

} // namespace

// Cells are searched many bytes at a time: a character that calls for quotes is found wherever it
// stands in a cell of any length, the last bytes of a long one included, and nothing else is.
TEST(CsvFieldWriter, QuotesForACharacterAtAnyPlace)
{
    struct Case
    {
        std::string_view delimiter;
        std::vector<char> special; // ASCII characters that call for quotes with this delimiter
    };
    const std::vector<Case> cases = {
        {",", {',', '"', '\r', '\n'}},
        {"; ", {';', '"', '\n'}},
        {"\t", {'\t', '\r'}},
        {"ab;:", {'a', 'b', ';', ':', '"', '\n'}}, // more than a vector search compares
        {"§", {'"', '\r'}},
    };
    for (const Case& c : cases) {
        for (std::size_t length = 1; length <= 40; ++length) {
            const std::string plain(length, 'x');
            EXPECT_EQ(Field(c.delimiter, plain), plain);
            for (const char special : c.special) {
                for (std::size_t at = 0; at < length; ++at) {
                    std::string value = plain;
                    value[at] = special;
                    const std::string quoted = Field(c.delimiter, value);
                    EXPECT_TRUE(quoted.size() > length && quoted.front() == '"' && quoted.back() == '"')
                        << "delimiter \"" << c.delimiter << "\", length " << length << ", byte " << int(special)
                        << " at " << at;
                }
            }
        }
    }
    const std::string twenty(20, 'x');
    EXPECT_EQ(Field(",", twenty + "\"x"), std::string(1, '"').append(twenty).append("\"\"x\""));
    EXPECT_EQ(Field("§", twenty + "§"), std::string(1, '"').append(twenty).append("§\""));
    EXPECT_EQ(Field(",", twenty + " "), std::string(1, '"').append(twenty).append(" \""));
    EXPECT_EQ(Field(",", std::string(20, '\xC3')), std::string(20, '\xC3'));
}
