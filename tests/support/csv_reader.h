// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plexaroute::testing {

// The rows of a table as RFC 4180 reads them, with any text as the delimiter.
struct CsvTable
{
    std::vector<std::vector<std::string>> rows;
    std::string fault; // empty when the text is well-formed: every row ends in CR LF, quotes pair up
};

// Reads `text` as RFC 4180 does: fields are separated by `delimiter` (not empty), rows end in CR LF;
// a field that starts with a double quote runs to the next lone double quote and may hold
// anything, "" standing for one quote; an unquoted field holds no quote, CR or LF.
CsvTable ReadCsv(std::string_view text, std::string_view delimiter);

} // namespace plexaroute::testing
