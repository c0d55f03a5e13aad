// SPDX-License-Identifier: MIT
#include "table_conversion.h"

#include "archive_links.h"
#include "document_reader.h"
#include "encoding_line_sink.h"
#include "placemark_table.h"
#include "point_table.h"
#include "row_spool.h"

#include <new>
#include <type_traits>

namespace plexaroute {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The placemark table's scanner reports to it as its own type, without a virtual call per event;
// the table of points is read through the events' interface, by the scanner compiled elsewhere:
// a second scanner in this file would have the compiler inline less into the first.
template <typename Table> ConversionResult ReadInto(InputSource& input, Table& table, ProgressObserver* progress)
{
    if constexpr (std::is_same_v<Table, PlacemarkTable>) {
        return ReadDocumentAs<PlacemarkTable>(input, table, progress, ParserFromEnvironment());
    } else {
        return ReadDocument(input, table, progress, ParserFromEnvironment());
    }
}

// Reads the document into `table`, then writes its header and the rows `rows` kept meanwhile.
template <typename Table>
ConversionResult WriteRows(InputSource& input, ByteSink& output, const ConversionOptions& options,
                           ProgressObserver* progress, RowSpool& rows, Table& table)
{
    try {
        EncodingLineSink encoder(output, options.encoding);
        ArchiveLinks links(input);
        if (!input.entryName().empty()) {
            table.followLinks(&links);
        }
        ConversionResult result = ReadInto(input, table, progress);
        if (!result) {
            return result;
        }
        encoder.line({table.headerRow(), kLineEnd}, LineKind::None);
        // Columns are in the order fields first appear, so a row lacks only columns at the end.
        std::string padding;
        for (std::size_t i = 0; i < table.columnCount(); ++i) {
            padding.append(options.delimiter);
        }
        rows.replay([&](std::string_view fields, std::size_t columns, std::string_view late) {
            const std::size_t missing = table.columnCount() - columns;
            const CompletedRow row = table.completeRow(fields, late);
            encoder.line({row.before, row.cells, row.after,
                          std::string_view(padding).substr(0, missing * options.delimiter.size()), kLineEnd},
                         LineKind::None);
        });
        encoder.flush();
        output.commit();
        result.notices = table.notices();
        result.notices.insert(result.notices.end(), links.notices().begin(), links.notices().end());
        return result;
    } catch (const WriteFailure& e) {
        return {ConversionStatus::WriteError, e.what()};
    } catch (const std::bad_alloc&) {
        return {ConversionStatus::FlattenError, "Out of memory"};
    }
}

} // namespace

ConversionResult WriteTable(InputSource& input, ByteSink& output, const ConversionOptions& options,
                            ProgressObserver* progress)
{
    RowSpool rows;
    if (options.format == OutputFormat::Points) {
        PointTable table(rows, options.delimiter);
        table.readDescriptionFields(options.descriptionFields);
        return WriteRows(input, output, options, progress, rows, table);
    }
    PlacemarkTable table(rows, options.delimiter);
    table.readDescriptionFields(options.descriptionFields);
    return WriteRows(input, output, options, progress, rows, table);
}

} // namespace plexaroute
