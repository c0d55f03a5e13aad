// SPDX-License-Identifier: MIT
#include "csv_reader.h"

namespace plexaroute::testing {
namespace {

// Reads one field at `at`; sets `fault` when it is not well-formed.
std::string ReadField(std::string_view text, std::string_view delimiter, std::size_t& at, std::string& fault)
{
    std::string field;
    // A quoted field starts at the opening quote and runs to a quote that is not doubled. Two
    // quotes in a row add one quote and are both skipped.
    if (at < text.size() && text[at] == '"') {
        for (++at;; ++at) {
            if (at == text.size()) {
                fault = "a quoted field is not closed";
                return field;
            }
            if (text[at] == '"') {
                if (at + 1 < text.size() && text[at + 1] == '"') {
                    field.push_back('"');
                    ++at;
                    continue;
                }
                // `at` is left just past the closing quote. ReadCsv then requires a delimiter or
                // CR LF there, so text such as "a"b is a fault.
                ++at;
                return field;
            }
            field.push_back(text[at]);
        }
    }
    // An unquoted field ends at the delimiter or at CR LF. It may be empty: in "a,\r\n" the second
    // field is "".
    while (at < text.size() && !text.substr(at).starts_with(delimiter) && !text.substr(at).starts_with("\r\n")) {
        // A lone CR or LF, or any quote, inside an unquoted field is a fault. The field read so
        // far is returned along with the fault.
        if (text[at] == '"' || text[at] == '\r' || text[at] == '\n') {
            fault = "an unquoted field holds a quote or a line break at byte " + std::to_string(at);
            return field;
        }
        field.push_back(text[at++]);
    }
    return field;
}

} // namespace

CsvTable ReadCsv(std::string_view text, std::string_view delimiter)
{
    CsvTable table;
    std::vector<std::string> row;
    // Empty text gives no rows and no fault. The first fault stops all further reading.
    for (std::size_t at = 0; at < text.size() && table.fault.empty();) {
        row.push_back(ReadField(text, delimiter, at, table.fault));
        if (!table.fault.empty()) {
            break;
        }
        if (text.substr(at).starts_with(delimiter)) {
            at += delimiter.size();
            // A delimiter that ends the text would leave a last empty field with no CR LF after
            // it, and that gets this message.
            if (at == text.size()) {
                table.fault = "the text ends after a delimiter";
            }
        } else if (text.substr(at).starts_with("\r\n")) {
            at += 2;
            // The moved-from row is cleared so it can hold the next row's fields.
            table.rows.push_back(std::move(row));
            row.clear();
        } else {
            table.fault = "a field is followed by neither a delimiter nor CR LF at byte " + std::to_string(at);
        }
    }
    // A non-empty row here means fields were read after the last CR LF.
    if (table.fault.empty() && !row.empty()) {
        table.fault = "the last row does not end in CR LF";
    }
    return table;
}

} // namespace plexaroute::testing
