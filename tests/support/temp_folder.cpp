// SPDX-License-Identifier: MIT
#include "temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace plexaroute::testing {

TempFolder::TempFolder()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer. It
    // also creates the folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "plexaroute-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing. A folder that cannot be removed
    // is left behind silently.
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::file(std::string_view name) const
{
    // The name is joined with a plain slash. It may name a subfolder, which is not created.
    return m_path + "/" + std::string(name);
}

std::string TempFolder::write(std::string_view name, std::string_view content) const
{
    const std::string path = file(name);
    // The unnamed stream closes at the end of the statement, so the content is flushed before the
    // path is returned. A file that cannot be opened is not reported.
    std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    return path;
}

std::string TempFolder::listing() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names) {
        // The sorted names are joined by single spaces. An empty folder gives empty text.
        joined += joined.empty() ? name : " " + name;
    }
    return joined;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // If the file could not be opened, nothing is inserted and the result is empty.
    content << in.rdbuf();
    return content.str();
}

} // namespace plexaroute::testing
