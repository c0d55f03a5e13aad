// SPDX-License-Identifier: MIT
#include "archive_links.h"

#include "document_reader.h"
#include "xml_chars.h"

#include <algorithm>
#include <cctype>

namespace plexaroute {
namespace {

// "scheme:" as a URI starts, which also takes a Windows drive ("C:").
bool HasScheme(std::string_view href)
{
    const std::size_t colon = href.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(href[0]))) {
        return false;
    }
    return href.substr(0, colon).find_first_not_of(
               "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") == std::string_view::npos;
}

// Gives -1 for a character that is not a hex digit, which PercentDecoded treats as "leave the '%'
// as it is".
int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Decodes only a '%' followed by two hex digits: "%41" gives "A", while "%zz" and a "%4"
        // at the end are copied unchanged.
        if (text[at] == '%' && at + 2 < text.size() && HexValue(text[at + 1]) >= 0 && HexValue(text[at + 2]) >= 0) {
            decoded.push_back(static_cast<char>(HexValue(text[at + 1]) * 16 + HexValue(text[at + 2])));
            at += 2;
        } else {
            decoded.push_back(text[at]);
        }
    }
    return decoded;
}

// Forwards a linked document's events, from its root element on. Should the reader have to read
// the document again from its start after events went on (our scanner giving it to libxml2 half
// way, a value over libxml2's limits), the rest is dropped: what went on cannot be taken back.
// Whatever stops it, the elements it opened are closed, so the linking document goes on in its own.
class LinkedEvents : public XmlConsumer
{
public:
    explicit LinkedEvents(XmlEvents& events) : m_events(events) {}

    void startElement(std::string_view prefix, std::string_view localName,
                      std::span<const XmlAttribute> attributes) override
    {
        if (pass()) {
            ++m_open;
            m_events.startElement(prefix, localName, attributes);
        }
    }
    void endElement() override
    {
        if (pass()) {
            --m_open;
            m_events.endElement();
        }
    }
    void text(std::string_view piece) override
    {
        if (pass()) {
            m_events.text(piece);
        }
    }
    void cdata(std::string_view piece, bool opensSection) override
    {
        if (pass()) {
            m_events.cdata(piece, opensSection);
        }
    }
    void comment(std::string_view) override {}
    void processingInstruction(std::string_view, std::string_view) override {}
    // If anything was forwarded before the reader starts over, everything after is dropped and the
    // opened elements are closed. A restart before any forwarding changes nothing.
    void restart() override
    {
        m_dropping = m_forwarded;
        closeOpen();
    }
    // Also called by ArchiveLinks::read once reading ends, so a document that stopped partway
    // still leaves its elements balanced.
    void closeOpen()
    {
        for (; m_open > 0; --m_open) {
            m_events.endElement();
        }
    }

    bool dropped() const { return m_dropping; }

private:
    bool pass()
    {
        // Set even while dropping, so only the first restart after any forwarding decides whether
        // to drop.
        m_forwarded = true;
        return !m_dropping;
    }

    XmlEvents& m_events;
    bool m_forwarded = false;
    bool m_dropping = false;
    std::size_t m_open = 0;
};

std::string Notice(const std::string& entry, const std::string& reason)
{
    return "The linked document \"" + entry + "\" could not be read: " + reason + ".";
}

} // namespace

std::string ResolveEntryReference(std::string_view from, std::string_view href)
{
    // The fragment is dropped: "b.kml#p1" names "b.kml", and "#p1" alone names nothing.
    href = href.substr(0, href.find('#'));
    if (href.empty() || HasScheme(href) || href.front() == '/' || href.front() == '\\') {
        return {};
    }
    std::vector<std::string> parts;
    const std::size_t folderEnd = from.find_last_of('/');
    // The href is decoded before being split at '/', so "%2F" also separates folders. From
    // "docs/a.kml", the href "../img/b%20c.kml" becomes "docs/../img/b c.kml" and resolves to
    // "img/b c.kml".
    std::string path =
        (folderEnd == std::string_view::npos ? std::string() : std::string(from.substr(0, folderEnd + 1))) +
        PercentDecoded(href);
    // The loop runs while start <= size, so the last part is handled too; then start passes the
    // end.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) {
                return {}; // above the archive's root
            }
            parts.pop_back();
        } else if (part != "." && !part.empty()) {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string entry;
    for (const std::string& part : parts) {
        entry.append(entry.empty() ? "" : "/").append(part);
    }
    return entry;
}

ArchiveLinks::ArchiveLinks(const InputSource& document) : m_document(document)
{
    restart();
}

void ArchiveLinks::restart()
{
    // The document's own entry counts as read, so a link back to it is skipped. The notices are
    // cleared so that a second reading does not report the same entries twice.
    m_reading = {m_document.entryName()};
    m_read = {m_document.entryName()};
    m_notices.clear();
}

void ArchiveLinks::follow(std::string_view href, XmlEvents& events)
{
    const std::string entry = ResolveEntryReference(m_reading.back(), href);
    // The entry is marked read before the depth check, so an entry that is too deep is reported
    // once and never tried again. A repeated link is skipped without a notice.
    if (entry.empty() || !m_read.insert(entry).second) {
        return;
    }
    // The stack holds the document and the entries being read. With the document and 16 linked
    // entries open, a further link is reported rather than read.
    if (m_reading.size() > kMaxLinkDepth) {
        m_notices.push_back(Notice(entry, "it lies more than " + std::to_string(kMaxLinkDepth) +
                                              " links away from the archive's document"));
        return;
    }
    m_reading.push_back(entry);
    read(entry, events);
    m_reading.pop_back();
}

void ArchiveLinks::read(const std::string& entry, XmlEvents& events)
{
    try {
        const std::unique_ptr<InputSource> input = m_document.openEntry(entry);
        LinkedEvents linked(events);
        // A fresh reader, without progress, reads the entry; its events pass through LinkedEvents
        // to the linking document's events.
        const ConversionResult result = ReadDocument(*input, linked, nullptr, ParserFromEnvironment());
        linked.closeOpen();
        // A parse error only adds a notice, with the trimmed reason and the line when one is
        // known, and the linking document goes on.
        if (result.status == ConversionStatus::ParseError) {
            m_notices.push_back(
                Notice(entry, std::string(TrimXmlBlanks(result.description)) +
                                  (result.line > 0 ? " (line " + std::to_string(result.line) + ")" : "")));
        } else if (result.status == ConversionStatus::WriteError) {
            throw WriteFailure(result.description); // the table's own output failed: so does the file
        } else if (!result) {
            throw FlattenFailure(result.description, LineKind::None);
        } else if (linked.dropped()) {
            m_notices.push_back(Notice(entry, "it had to be read a second time; its rows before that point are kept"));
        }
    } catch (const InputFailure& failure) {
        m_notices.push_back(Notice(entry, failure.what()));
    }
}

} // namespace plexaroute
