// SPDX-License-Identifier: MIT
#include "style_table.h"

#include <cstdint>
#include <cstring>

namespace plexaroute {
namespace {

// A StyleMap may name another StyleMap; a few steps reach any real style, and a cycle ends here.
constexpr int kMaxStyleSteps = 8;

// The first byte of a pending text for a placemark without a style of its own; else the byte's bits
// mark the parts of its own style.
constexpr char kSharedOnly = '\x80';

void AppendText(std::string& out, std::string_view text)
{
    const auto size = static_cast<std::uint32_t>(text.size());
    // A 4-byte length in native order, then the bytes; TakeText reads them back in the same form.
    out.append(reinterpret_cast<const char*>(&size), sizeof size).append(text);
}

std::string_view TakeText(std::string_view& in)
{
    std::uint32_t size = 0;
    std::memcpy(&size, in.data(), sizeof size);
    const std::string_view text = in.substr(sizeof size, size);
    // Moves `in` past this text, so consecutive calls read texts in the order they were appended.
    in.remove_prefix(sizeof size + size);
    return text;
}

} // namespace

void StyleParts::clear()
{
    for (std::string& value : values) {
        value.clear();
    }
    present.fill(false);
}

void StyleParts::set(StylePart part, std::string_view value)
{
    values[static_cast<std::size_t>(part)] = value;
}

StylePartsView::StylePartsView(const StyleParts& parts) : present(parts.present)
{
    for (std::size_t part = 0; part < kStylePartCount; ++part) {
        values[part] = parts.values[part];
    }
}

void StyleTable::restart()
{
    m_entries.clear();
    m_open = &m_discarded;
    m_hasLast = false;
    m_documentRead = false;
    m_waitingUrls.clear();
    m_waitingCells.clear();
}

void StyleTable::startStyle(std::string_view id)
{
    start(id, false);
}

void StyleTable::startStyleMap(std::string_view id)
{
    start(id, true);
}

void StyleTable::start(std::string_view id, bool isMap)
{
    // A styleUrl remembered as undefined may be defined by this style, so the remembered result is
    // dropped.
    m_hasLast = false; // a style not defined before may be now
    // A definition without an id, or of an id already in the table, fills m_discarded, which is
    // emptied here; try_emplace keeps the first definition of an id.
    m_discarded = {};
    m_open = &m_discarded;
    if (!id.empty()) {
        const auto [entry, added] = m_entries.try_emplace(std::string(id));
        if (added) {
            m_open = &entry->second;
            m_open->isMap = isMap;
        }
    }
}

bool StyleTable::appendCells(std::string& row, const StylePartsView& own, std::string_view styleUrl,
                             const CsvFieldWriter& fields)
{
    const bool ownStyle = own.any();
    // The remembered result is used only by placemarks without a style of their own asking for the
    // same styleUrl; when it was unknown, nothing is appended and false returned again.
    if (!ownStyle && m_hasLast && styleUrl == m_lastStyleUrl) {
        row.append(m_lastKnown ? std::string_view(m_lastCells) : std::string_view());
        return m_lastKnown;
    }
    const Found found = styleNamed(styleUrl);
    // Once the document is read this is never taken: ids still undefined then simply give no
    // shared parts.
    if (!found.complete && !m_documentRead) {
        if (!ownStyle) {
            m_lastStyleUrl = styleUrl;
            m_hasLast = true;
            m_lastKnown = false;
            m_lastWaiting = kNotWaiting;
        }
        return false;
    }
    // Each part comes from the placemark's own style when it has it, else from the shared style:
    // own LineColor with a shared Icon gives Icon shared, LineColor own, FillColor empty.
    std::array<std::string_view, kStylePartCount> cells;
    for (std::size_t part = 0; part < kStylePartCount; ++part) {
        if (own.present[part]) {
            cells[part] = own.values[part];
        } else if (found.style && found.style->parts.present[part]) {
            cells[part] = found.style->parts.values[part];
        }
    }
    // Cells of a placemark's own style depend on its values, so they are not remembered.
    if (ownStyle) {
        appendPartCells(row, cells, fields);
        return true;
    }
    m_lastCells.clear();
    appendPartCells(m_lastCells, cells, fields);
    m_lastStyleUrl = styleUrl;
    m_hasLast = m_lastKnown = true;
    row.append(m_lastCells);
    return true;
}

// The pending text: kSharedOnly and the number of the styleUrl among those waiting, or a byte whose
// bits mark the parts of the placemark's own style, the values of those parts, and its styleUrl.
void StyleTable::appendPending(std::string& pending, const StyleParts& own, std::string_view styleUrl)
{
    if (!own.any()) {
        // A new styleUrl gets the next number, a repeated one its first: "#a" 0, "#b" 1, "#a"
        // again 0; consecutive placemarks with one styleUrl skip the lookup.
        if (!(m_hasLast && styleUrl == m_lastStyleUrl && m_lastWaiting != kNotWaiting)) {
            const auto [entry, added] =
                m_waitingUrls.try_emplace(std::string(styleUrl), static_cast<std::uint32_t>(m_waitingUrls.size()));
            m_lastWaiting = entry->second;
        }
        pending.push_back(kSharedOnly);
        pending.append(reinterpret_cast<const char*>(&m_lastWaiting), sizeof m_lastWaiting);
        return;
    }
    unsigned char ownParts = 0;
    for (std::size_t part = 0; part < kStylePartCount; ++part) {
        // Bit 0 is Icon, bit 1 LineColor, bit 2 FillColor, e.g. Icon and FillColor give 5; the
        // byte stays below kSharedOnly, so the first byte tells the two forms apart.
        ownParts |= own.present[part] ? 1U << part : 0U;
    }
    pending.push_back(static_cast<char>(ownParts));
    for (std::size_t part = 0; part < kStylePartCount; ++part) {
        if (own.present[part]) {
            AppendText(pending, own.values[part]);
        }
    }
    AppendText(pending, styleUrl);
}

void StyleTable::appendPendingCells(std::string& row, std::string_view pending, const CsvFieldWriter& fields)
{
    // At the first pending text, every waiting styleUrl is resolved once; m_documentRead is set
    // first so appendCells writes cells even for ids never defined, and the remembered result from
    // reading is dropped.
    if (!m_documentRead) {
        m_documentRead = true;
        m_hasLast = false;
        m_waitingCells.resize(m_waitingUrls.size());
        for (const auto& [styleUrl, number] : m_waitingUrls) {
            appendCells(m_waitingCells[number], {}, styleUrl, fields);
        }
    }
    if (pending[0] == kSharedOnly) {
        std::uint32_t number = 0;
        std::memcpy(&number, pending.data() + 1, sizeof number);
        row.append(m_waitingCells[number]);
        return;
    }
    const auto ownParts = static_cast<unsigned char>(pending[0]);
    pending.remove_prefix(1);
    StylePartsView own;
    for (std::size_t part = 0; part < kStylePartCount; ++part) {
        own.present[part] = (ownParts & (1U << part)) != 0;
        own.values[part] = own.present[part] ? TakeText(pending) : std::string_view();
    }
    // The parts are read back in the order appendPending wrote them, and the styleUrl after them.
    appendCells(row, own, TakeText(pending), fields);
}

void StyleTable::appendPartCells(std::string& row, const std::array<std::string_view, kStylePartCount>& cells,
                                 const CsvFieldWriter& fields)
{
    for (const std::string_view cell : cells) {
        fields.appendDelimiter(row);
        fields.appendField(row, cell);
    }
}

StyleTable::Found StyleTable::styleNamed(std::string_view styleUrl) const
{
    // Follows "#id" references through StyleMaps to their normal style, at most eight steps; a
    // styleUrl not starting with '#', a cycle or a longer chain gives no shared style, yet counts
    // as complete.
    for (int step = 0; step < kMaxStyleSteps && styleUrl.starts_with('#'); ++step) {
        const auto found = m_entries.find(std::string(styleUrl.substr(1)));
        if (found == m_entries.end()) {
            return {nullptr, false};
        }
        if (!found->second.isMap) {
            return {&found->second, true};
        }
        styleUrl = found->second.normal;
    }
    return {};
}

} // namespace plexaroute
