// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plexaroute {

// The extensions a folder scan adds, as a person writes them: a comma-separated list whose
// entries may start with "*." or "." ("kml, *.kmz, .xml"), in any letter case; "*" alone stands
// for every file, with or without an extension. Blanks around an entry and empty entries count
// for nothing.
class ExtensionList
{
public:
    explicit ExtensionList(std::string_view answer);

    // Every file: what a dropped folder adds.
    static ExtensionList EveryFile() { return ExtensionList("*"); }

    bool matches(std::string_view fileName) const;
    // The extensions as a message names them: "kml, kmz".
    std::string text() const;

private:
    std::vector<std::string> m_extensions;
    std::vector<std::string> m_patterns; // "*.kml", one for each extension; "*.*" for "*"
};

// "No files with the extension(s) kml, kmz were found in FOLDER."
std::string NothingFoundMessage(const ExtensionList& extensions, std::string_view folder);

} // namespace plexaroute
