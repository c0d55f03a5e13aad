// SPDX-License-Identifier: MIT
#include "recording_events.h"

#include "input_source.h"
#include "libxml2_reader.h"

#include <memory>

namespace plexaroute {

// Each value is written as " length:value", for example "ab" as " 2:ab", so spaces or line breaks
// inside a value cannot shift the record.
void RecordingEvents::field(std::string_view value)
{
    m_record.append(" ").append(std::to_string(value.size())).append(":").append(value);
}

// Pending text or CDATA is written as a single line, such as "text 5:hello", and then forgotten.
void RecordingEvents::close()
{
    if (m_open != Open::None) {
        m_record.append(m_open == Open::Text ? "text" : "cdata");
        field(m_value);
        m_record.push_back('\n');
        m_value.clear();
        m_open = Open::None;
    }
}

// Any pending text is written before the tag line, so the record keeps the document's order.
void RecordingEvents::startElement(std::string_view prefix, std::string_view localName,
                                   std::span<const XmlAttribute> attributes)
{
    close();
    m_record.append("start");
    field(prefix);
    field(localName);
    for (const XmlAttribute& attribute : attributes) {
        m_record.append(" @");
        field(attribute.prefix);
        field(attribute.localName);
        field(attribute.value);
    }
    m_record.push_back('\n');
}

void RecordingEvents::endElement()
{
    close();
    m_record.append("end\n");
}

void RecordingEvents::text(std::string_view piece)
{
    // Consecutive text pieces gather into one value. Text arriving after CDATA closes the section
    // first.
    if (m_open != Open::Text) {
        close();
        m_open = Open::Text;
    }
    m_value.append(piece);
}

void RecordingEvents::cdata(std::string_view piece, bool opensSection)
{
    // opensSection starts a new line even right after another CDATA piece, so two adjacent
    // sections stay apart while the pieces of one section join.
    if (opensSection || m_open != Open::Cdata) {
        close();
        m_open = Open::Cdata;
    }
    m_value.append(piece);
}

void RecordingEvents::comment(std::string_view value)
{
    close();
    m_record.append("comment");
    field(value);
    m_record.push_back('\n');
}

void RecordingEvents::processingInstruction(std::string_view target, std::string_view data)
{
    close();
    m_record.append("pi");
    field(target);
    field(data);
    m_record.push_back('\n');
}

// Everything recorded so far is discarded, including a pending value, as the parser begins the
// document again.
void RecordingEvents::restart()
{
    m_record.clear();
    m_open = Open::None;
    m_value.clear();
}

// Pending text is flushed so the result is complete. A text node still being read is therefore
// ended here, and its later pieces start a new line.
const std::string& RecordingEvents::record()
{
    close();
    return m_record;
}

std::string RecordLibxml2Events(std::string_view document, bool& taken)
{
    MemorySource input(document);
    std::string record;
    RecordingEvents events(record);
    // The reader's result is converted to bool for `taken`. The returned record is copied out of
    // the local string.
    taken = static_cast<bool>(ReadXml(input, events));
    return events.record();
}

} // namespace plexaroute
