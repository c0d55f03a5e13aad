// SPDX-License-Identifier: MIT
#include "table_conversion.h"

#include "encoding_line_sink.h"
#include "document_reader.h"
#include "placemark_table.h"
#include "row_spool.h"

#include <new>

namespace plexaroute {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Hands the events of one reading on to a table that outlives it.
class EventsTo : public XmlEvents
{
public:
    explicit EventsTo(XmlEvents& next) : m_next(next) {}
    void startElement(std::string_view prefix, std::string_view localName,
                      std::span<const XmlAttribute> attributes) override
    {
        m_next.startElement(prefix, localName, attributes);
    }
    void endElement() override { m_next.endElement(); }
    void text(std::string_view piece) override { m_next.text(piece); }
    void cdata(std::string_view piece, bool opensSection) override { m_next.cdata(piece, opensSection); }
    void comment(std::string_view value) override { m_next.comment(value); }
    void processingInstruction(std::string_view target, std::string_view data) override
    {
        m_next.processingInstruction(target, data);
    }

private:
    XmlEvents& m_next;
};

} // namespace

ConversionResult WriteTable(InputSource& input, ByteSink& output, const ConversionOptions& options,
                            ProgressObserver* progress)
{
    try {
        EncodingLineSink encoder(output, options.encoding);
        RowSpool rows;
        std::unique_ptr<PlacemarkTable> table;
        // A second reading (libxml2's after our own scanner, or with its limits lifted) starts the table afresh.
        ConversionResult result = ReadDocument(
            input, encoder,
            [&](LineSink&) {
                rows.clear();
                table = std::make_unique<PlacemarkTable>(rows, options.delimiter);
                return std::make_unique<EventsTo>(*table);
            },
            progress, ParserFromEnvironment());
        if (!result) {
            return result;
        }
        encoder.line({table->headerRow(), kLineEnd}, LineKind::None);
        // Columns are in the order fields first appear, so a row lacks only columns at the end.
        std::string padding;
        for (std::size_t i = 0; i < table->columnCount(); ++i) {
            padding.append(options.delimiter);
        }
        rows.replay([&](std::string_view fields, std::size_t columns) {
            const std::size_t missing = table->columnCount() - columns;
            encoder.line({fields, std::string_view(padding).substr(0, missing * options.delimiter.size()), kLineEnd},
                         LineKind::None);
        });
        encoder.flush();
        output.commit();
        result.notice = table->notice();
        return result;
    } catch (const WriteFailure& e) {
        return {ConversionStatus::WriteError, e.what()};
    } catch (const std::bad_alloc&) {
        return {ConversionStatus::FlattenError, "Out of memory"};
    }
}

} // namespace plexaroute
