// SPDX-License-Identifier: MIT
#include "style_table.h"

#include <cstdint>
#include <cstring>

namespace plexaroute {
namespace {

// A StyleMap may name another StyleMap; a few steps reach any real style, and a cycle ends here.
constexpr int kMaxStyleSteps = 8;

void AppendText(std::string& out, std::string_view text)
{
    const auto size = static_cast<std::uint32_t>(text.size());
    out.append(reinterpret_cast<const char*>(&size), sizeof size).append(text);
}

std::string_view TakeText(std::string_view& in)
{
    std::uint32_t size = 0;
    std::memcpy(&size, in.data(), sizeof size);
    const std::string_view text = in.substr(sizeof size, size);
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

void StyleTable::restart()
{
    m_entries.clear();
    m_open = &m_discarded;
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

void StyleTable::appendPending(std::string& pending, const StyleParts& own, std::string_view styleUrl)
{
    for (std::size_t part = 0; part < kStylePartCount; ++part) {
        pending.push_back(own.present[part] ? '1' : '0');
        AppendText(pending, own.present[part] ? std::string_view(own.values[part]) : std::string_view());
    }
    AppendText(pending, styleUrl);
}

void StyleTable::appendCells(std::string& row, std::string_view pending, const CsvFieldWriter& fields) const
{
    std::array<std::string_view, kStylePartCount> cells;
    std::array<bool, kStylePartCount> own{};
    for (std::size_t part = 0; part < kStylePartCount; ++part) {
        own[part] = pending[0] == '1';
        pending.remove_prefix(1);
        cells[part] = TakeText(pending);
    }
    const Entry* shared = styleNamed(TakeText(pending));
    for (std::size_t part = 0; part < kStylePartCount; ++part) {
        if (!own[part] && shared && shared->parts.present[part]) {
            cells[part] = shared->parts.values[part];
        }
        row.append(fields.delimiter());
        fields.appendField(row, cells[part]);
    }
}

const StyleTable::Entry* StyleTable::styleNamed(std::string_view styleUrl) const
{
    for (int step = 0; step < kMaxStyleSteps && styleUrl.starts_with('#'); ++step) {
        const auto found = m_entries.find(std::string(styleUrl.substr(1)));
        if (found == m_entries.end()) {
            return nullptr;
        }
        if (!found->second.isMap) {
            return &found->second;
        }
        styleUrl = found->second.normal;
    }
    return nullptr;
}

} // namespace plexaroute
