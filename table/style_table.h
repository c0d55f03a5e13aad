// SPDX-License-Identifier: MIT
#pragma once

#include "csv_field.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    bool any() const { return present[0] || present[1] || present[2]; }
};

// The same, viewing values held elsewhere.
struct StylePartsView
{
    std::array<std::string_view, kStylePartCount> values;
    std::array<bool, kStylePartCount> present{};

    StylePartsView() = default;
    StylePartsView(const StyleParts& parts);
    bool any() const { return present[0] || present[1] || present[2]; }
};

// The shared styles of a document (a Style or StyleMap with an id), by their id, as the document
// defines them, in any order: when an id is defined twice, the first definition counts. A
// placemark's cells are written with its row when every style its styleUrl leads to is defined by
// then (a later definition cannot change them); otherwise the row keeps what they depend on (its
// own style and its styleUrl) as a pending text, which `appendPendingCells` resolves at the end.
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

    // Appends the cells of the parts, each after a delimiter, for a placemark's own style and its
    // styleUrl; false, with nothing appended, when the styleUrl leads to an id not defined yet and
    // the document is not read to its end.
    bool appendCells(std::string& row, const StylePartsView& own, std::string_view styleUrl,
                     const CsvFieldWriter& fields);
    // Appends to `pending` what such a placemark's cells depend on.
    void appendPending(std::string& pending, const StyleParts& own, std::string_view styleUrl);
    // Appends the cells for a `pending` text; the document is read to its end.
    void appendPendingCells(std::string& row, std::string_view pending, const CsvFieldWriter& fields);

private:
    struct Entry
    {
        bool isMap = false;
        StyleParts parts;
        std::string normal;
    };
    struct Found
    {
        const Entry* style = nullptr; // the shared Style, nullptr when there is none
        bool complete = true;         // false when an id on the way is not defined
    };
    void start(std::string_view id, bool isMap);
    // The shared Style that `styleUrl` names in this document, following StyleMaps to their normal style.
    Found styleNamed(std::string_view styleUrl) const;
    static void appendPartCells(std::string& row, const std::array<std::string_view, kStylePartCount>& cells,
                                const CsvFieldWriter& fields);

    std::unordered_map<std::string, Entry> m_entries;
    Entry m_discarded; // a definition without an id, or of an id defined before
    Entry* m_open = &m_discarded;
    // Placemarks mostly share a few styles, one after another: the cells of the last styleUrl asked
    // for by a placemark without a style of its own are kept.
    std::string m_lastStyleUrl, m_lastCells;
    bool m_hasLast = false;
    bool m_lastKnown = false; // the last styleUrl's cells are known: m_lastCells holds them
    bool m_documentRead = false;
    // The styleUrls that placemarks without a style of their own wait for, numbered, and once the
    // document is read, their cells by number.
    static constexpr std::uint32_t kNotWaiting = static_cast<std::uint32_t>(-1);
    std::unordered_map<std::string, std::uint32_t> m_waitingUrls;
    std::uint32_t m_lastWaiting = kNotWaiting; // the number of the last styleUrl, when it waits
    std::vector<std::string> m_waitingCells;
};

} // namespace plexaroute
