// SPDX-License-Identifier: MIT
// libFuzzer entry over the placemark table. An input is a document; its table is written with the
// comma as delimiter in UTF-8. When the document converts, the table must read back as RFC 4180
// has it, every row with as many fields as the header.
#include "csv_reader.h"
#include "failing_byte_sink.h"
#include "table_conversion.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

using namespace plexaroute;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MemorySource input({reinterpret_cast<const char*>(data), size});
    testing::FailingByteSink output(std::numeric_limits<std::size_t>::max());
    if (!WriteTable(input, output, {",", OutputEncoding::Utf8, OutputFormat::Table})) {
        return 0;
    }
    const testing::CsvTable table = testing::ReadCsv(output.written(), ",");
    if (!table.fault.empty() || table.rows.empty()) {
        std::abort(); // not a well-formed table
    }
    for (const auto& row : table.rows) {
        if (row.size() != table.rows.front().size()) {
            std::abort(); // a row that does not fit the header
        }
    }
    return 0;
}
