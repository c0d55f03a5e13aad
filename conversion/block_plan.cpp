// SPDX-License-Identifier: MIT
#include "block_plan.h"

#include "basic_fast_scanner.h"
#include "input_source.h"
#include "xml_chars.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

namespace plexaroute {
namespace {

// How far past a block's planned start a start tag to cut at is looked for, a piece at a time.
constexpr std::size_t kSearchPiece = 4096;
constexpr std::size_t kSearchLimit = 64 * 1024;

// Where each element name stood in the first bytes: below which open elements, when that was the
// same every time.
class ElementPlaces
{
public:
    static constexpr bool kIgnoresAttributes = true;
    static constexpr bool kIgnoresBlankText = true;

    void startElement(std::string_view prefix, std::string_view localName, std::span<const XmlAttribute>)
    {
        std::string name = prefix.empty() ? std::string(localName) : std::string(prefix) + ':' + std::string(localName);
        if (const auto place = m_places.find(name); place == m_places.end()) {
            m_places.emplace(name, Place{m_open, true});
        } else if (place->second.alwaysThere && place->second.openNames != m_open) {
            place->second.alwaysThere = false;
        }
        m_open.push_back(std::move(name));
    }
    void endElement() { m_open.pop_back(); }
    void text(std::string_view) {}
    void cdata(std::string_view, bool) {}
    void comment(std::string_view) {}
    void processingInstruction(std::string_view, std::string_view) {}

    // The open elements an element of this name always had above it, when it had any.
    const std::vector<std::string>* openNamesAbove(std::string_view name) const
    {
        const auto place = m_places.find(std::string(name));
        if (place == m_places.end() || !place->second.alwaysThere || place->second.openNames.empty()) {
            return nullptr;
        }
        return &place->second.openNames;
    }

private:
    struct Place
    {
        std::vector<std::string> openNames;
        bool alwaysThere;
    };
    std::vector<std::string> m_open;
    std::unordered_map<std::string, Place> m_places;
};

// Learns the places of the elements from the document's first bytes; none when our own scanner
// does not take them.
std::optional<ElementPlaces> LearnPlaces(int descriptor, std::uint64_t size, std::size_t learnedFrom)
{
    std::vector<char> first(std::min<std::uint64_t>(size, learnedFrom));
    first.resize(ReadFileAt(descriptor, first, 0));
    ElementPlaces places;
    scanning::BasicFastScanner<ElementPlaces> scanner(places);
    if (first.empty() || !scanner.feed({first.data(), first.size()})) {
        return std::nullopt;
    }
    return places;
}

bool EndsName(char c)
{
    return IsXmlBlank(static_cast<unsigned char>(c)) || c == '/' || c == '>';
}

bool StartsName(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || (scanning::kByteClasses[byte] & scanning::kNameStart) != 0;
}

// The open elements above the first tag from `at` on in `text` whose element has a place of its
// own, `at` left at that tag; none, `at` left where the search goes on once more text is in sight.
const std::vector<std::string>* FindPlacedTag(std::string_view text, std::size_t& at, const ElementPlaces& places)
{
    for (at = text.find('<', at); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (at + 1 == text.size()) {
            return nullptr; // the name, if any, comes with the next piece
        }
        if (!StartsName(text[at + 1])) {
            continue;
        }
        const std::size_t nameEnd = std::find_if(text.begin() + at + 1, text.end(), EndsName) - text.begin();
        if (nameEnd == text.size()) {
            return nullptr;
        }
        if (const std::vector<std::string>* openNames = places.openNamesAbove(text.substr(at + 1, nameEnd - at - 1))) {
            return openNames;
        }
    }
    at = text.size();
    return nullptr;
}

// The first '<' at or after `from` that starts a tag whose element has a place of its own, read a
// piece at a time: there is mostly one within a few bytes.
std::optional<DocumentBlock> FindCut(int descriptor, std::uint64_t from, std::uint64_t size,
                                     const ElementPlaces& places)
{
    std::string window;
    std::size_t at = 0;
    while (window.size() < kSearchLimit && from + window.size() < size) {
        const std::size_t had = window.size();
        window.resize(had + kSearchPiece);
        window.resize(had + ReadFileAt(descriptor, std::span(window).subspan(had), from + had));
        if (const std::vector<std::string>* openNames = FindPlacedTag(window, at, places)) {
            return DocumentBlock{from + at, 0, *openNames};
        }
    }
    return std::nullopt;
}

} // namespace

std::vector<DocumentBlock> PlanBlocks(int descriptor, std::uint64_t size, std::uint64_t blockSize,
                                      std::size_t learnedFrom)
{
    std::vector<DocumentBlock> blocks{{0, size, {}}};
    const std::optional<ElementPlaces> places = LearnPlaces(descriptor, size, learnedFrom);
    if (!places) {
        return blocks;
    }
    for (std::uint64_t planned = blockSize; planned < size; planned += blockSize) {
        const std::uint64_t from = std::max(planned, blocks.back().begin + 1);
        if (std::optional<DocumentBlock> cut = FindCut(descriptor, from, size, *places)) {
            blocks.back().end = cut->begin + 1;
            cut->end = size;
            blocks.push_back(std::move(*cut));
        }
    }
    return blocks;
}

} // namespace plexaroute
