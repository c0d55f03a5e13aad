// SPDX-License-Identifier: MIT
#pragma once

#include "csv_field.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace plexaroute {

// The parts of a style that the table shows: an icon's href, a line's colour, a polygon's colour.
enum class StylePart : unsigned char
{
    Icon,
    LineColor,
    FillColor
};
inline constexpr std::size_t kStylePartCount = 3;

// What a style says of each part: present only when it has the sub-style (IconStyle, LineStyle,
// PolyStyle), which may give an empty value.
struct StyleParts
{
    std::array<std::string, kStylePartCount> values;
    std::array<bool, kStylePartCount> present{};

    void clear();
    void set(StylePart part, std::string_view value);
    void markPresent(StylePart part) { present[static_cast<std::size_t>(part)] = true; }
};

// The shared styles of a document (a Style or StyleMap with an id), by their id, as the document
// defines them, in any order: when an id is defined twice, the first definition counts. A
// placemark's parts are known only once the document is read, so a row keeps what it needs (its
// own style and the id its styleUrl names) as a pending text, which `appendCells` resolves at the end.
class StyleTable
{
public:
    void restart();

    // Starts the definition of a shared Style or StyleMap; its parts and normal style follow.
    void startStyle(std::string_view id);
    void startStyleMap(std::string_view id);
    StyleParts& definedParts() { return m_open->parts; }
    // A StyleMap's pair for the key "normal": the styleUrl it names.
    void setNormal(std::string_view styleUrl) { m_open->normal = styleUrl; }

    // Appends to `pending` what a placemark's cells depend on: its own style's parts, and the style
    // its styleUrl names in this document.
    static void appendPending(std::string& pending, const StyleParts& own, std::string_view styleUrl);
    // Appends the cells of the parts for the `pending` text of a row, each after a delimiter.
    void appendCells(std::string& row, std::string_view pending, const CsvFieldWriter& fields) const;

private:
    struct Entry
    {
        bool isMap = false;
        StyleParts parts;
        std::string normal;
    };
    void start(std::string_view id, bool isMap);
    // The shared Style that `styleUrl` names, following StyleMaps to their normal style; nullptr when none.
    const Entry* styleNamed(std::string_view styleUrl) const;

    std::unordered_map<std::string, Entry> m_entries;
    Entry m_discarded; // a definition without an id, or of an id defined before
    Entry* m_open = &m_discarded;
};

} // namespace plexaroute
