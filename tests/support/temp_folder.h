// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace plexaroute::testing {

// A fresh folder under the system's temporary folder, removed with all it holds when destroyed.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    // The path of `name` inside the folder.
    std::string file(std::string_view name) const;
    // Writes `content` to `name` inside the folder and returns its path.
    std::string write(std::string_view name, std::string_view content) const;
    // The names of the entries in the folder, sorted.
    std::string listing() const;

private:
    std::string m_path;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

} // namespace plexaroute::testing
