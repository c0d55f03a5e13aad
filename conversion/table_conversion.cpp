// SPDX-License-Identifier: MIT
#include "table_conversion.h"

#include "encoding_line_sink.h"
#include "placemark_table.h"
#include "row_spool.h"

#include <new>

namespace plexaroute {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

ConversionResult Failed(ConversionStatus status, std::string description)
{
    ConversionResult result;
    result.status = status;
    result.description = std::move(description);
    return result;
}

} // namespace

ConversionResult WriteTable(ByteSink& output, const ConversionOptions& options, const DocumentParse& parse)
{
    try {
        RowSpool rows;
        PlacemarkTable table(rows, options.delimiter);
        ConversionResult result = parse(table);
        if (!result) {
            return result;
        }
        EncodingLineSink encoder(output, options.encoding);
        encoder.line({table.headerRow(), kLineEnd}, LineKind::None);
        // Columns are in the order fields first appear, so a row lacks only columns at the end.
        std::string padding;
        for (std::size_t i = 0; i < table.columnCount(); ++i) {
            padding.append(options.delimiter);
        }
        rows.replay([&](std::string_view fields, std::size_t columns) {
            const std::size_t missing = table.columnCount() - columns;
            encoder.line({fields, std::string_view(padding).substr(0, missing * options.delimiter.size()), kLineEnd},
                         LineKind::None);
        });
        encoder.flush();
        output.commit();
        result.notice = table.notice();
        return result;
    } catch (const WriteFailure& e) {
        return Failed(ConversionStatus::WriteError, e.what());
    } catch (const std::bad_alloc&) {
        return Failed(ConversionStatus::FlattenError, "Out of memory");
    }
}

} // namespace plexaroute
