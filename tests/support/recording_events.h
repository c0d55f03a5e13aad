// SPDX-License-Identifier: MIT
#pragma once

#include "xml_events.h"

#include <string>
#include <string_view>

namespace plexaroute {

// Writes down the events of one document as text, one event a line, each name and value with its
// length in front: two parsers that report the same document give the same record. Consecutive text
// pieces are one text node, and the pieces of one CDATA section one section, however a parser cut
// them; attributes are kept in the order of the tag. The record is written into a text the caller
// owns; started over, the recording begins again.
class RecordingEvents : public XmlConsumer
{
public:
    // Starts the record in `record`, emptying it.
    explicit RecordingEvents(std::string& record) : m_record(record) { m_record.clear(); }
    ~RecordingEvents() override { close(); }

    void startElement(std::string_view prefix, std::string_view localName,
                      std::span<const XmlAttribute> attributes) override;
    void endElement() override;
    void text(std::string_view piece) override;
    void cdata(std::string_view piece, bool opensSection) override;
    void comment(std::string_view value) override;
    void processingInstruction(std::string_view target, std::string_view data) override;
    void restart() override;

    // The record so far, with any open text or CDATA section written out.
    const std::string& record();

private:
    enum class Open
    {
        None,
        Text,
        Cdata
    };
    void close();
    void field(std::string_view value);

    std::string& m_record;
    Open m_open = Open::None;
    std::string m_value;
};

// The record of what libxml2's reader reports of `document`; `taken` tells whether it took the
// document.
std::string RecordLibxml2Events(std::string_view document, bool& taken);

} // namespace plexaroute
