// SPDX-License-Identifier: MIT
#include "extension_list.h"

#include "wildcard.h"

#include <algorithm>

namespace plexaroute {
namespace {

// Gives an empty view when the text is all blanks. Otherwise the last non-blank exists, so for "
// kml " first is 2, last is 4, and the result is the 3 characters "kml".
std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "*.kml" and ".kml" are how a file manager and a shell write the extension "kml"; "*.*" is "*".
std::string_view BareExtension(std::string_view entry)
{
    // Only one prefix is removed, so "*.kml" gives "kml" and "*.*" gives "*". A lone "." gives an
    // empty entry, which the constructor drops.
    if (entry.starts_with("*."))
        entry.remove_prefix(2);
    else if (entry.starts_with('.'))
        entry.remove_prefix(1);
    return entry;
}

} // namespace

ExtensionList::ExtensionList(std::string_view answer)
{
    // The loop runs while start <= size, so an empty entry after a final comma is still visited.
    // For "kml,,kmz" the entries are "kml", then "", then "kmz", and start ends at 9, past the
    // size of 8.
    for (std::size_t start = 0; start <= answer.size();) {
        // A missing comma becomes size, so the last entry runs to the end of the answer.
        const std::size_t comma = std::min(answer.find(',', start), answer.size());
        const std::string_view extension = BareExtension(Trimmed(answer.substr(start, comma - start)));
        if (!extension.empty()) {
            m_extensions.emplace_back(extension);
            // "*" becomes "*.*", which MatchesWildcard takes for every name. Letter case is kept,
            // because matching ignores ASCII case.
            m_patterns.push_back("*." + std::string(extension));
        }
        start = comma + 1;
    }
}

bool ExtensionList::matches(std::string_view fileName) const
{
    // An empty list, from an answer of only blanks and commas, matches no name.
    return std::any_of(m_patterns.begin(), m_patterns.end(),
                       [&](const std::string& pattern) { return MatchesWildcard(fileName, pattern); });
}

std::string ExtensionList::text() const
{
    std::string joined;
    for (const std::string& extension : m_extensions)
        joined += (joined.empty() ? "" : ", ") + extension;
    return joined;
}

std::string NothingFoundMessage(const ExtensionList& extensions, std::string_view folder)
{
    return "No files with the extension(s) " + extensions.text() + " were found in " + std::string(folder) + ".";
}

} // namespace plexaroute
