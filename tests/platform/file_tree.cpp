// SPDX-License-Identifier: MIT
#include "file_tree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace plexaroute::testing {

namespace fs = std::filesystem;

namespace {

void Create(const std::string& root, std::string_view entry)
{
    // An entry holding "@ -> " is a link: the part before it is the link's name and the part after
    // it is the target.
    const auto link = entry.find("@ -> ");
    // std::min keeps the whole entry when find returns npos.
    const std::string path = root + '/' + std::string(entry.substr(0, std::min(link, entry.size())));
    // For a folder entry such as "a/" the path ends in '/', so its parent_path is the folder
    // itself, and this line creates it.
    fs::create_directories(fs::path(path).parent_path());
    if (link != std::string_view::npos) {
        // 5 is the length of "@ -> ". The target is stored as written, so relative targets resolve
        // from the link's own folder.
        fs::create_symlink(std::string(entry.substr(link + 5)), path);
    } else if (entry.ends_with('|')) {
        // The trailing '|' is dropped from the name before the FIFO is made.
        if (::mkfifo(path.substr(0, path.size() - 1).c_str(), 0644) != 0)
            throw std::runtime_error("cannot make a FIFO");
    } else if (!entry.ends_with('/')) {
        // Every other entry not ending in '/' becomes a file holding "<kml/>".
        std::ofstream(path) << "<kml/>";
    }
}

// Lets the removal reach into folders whose mode shut it out.
void OpenUp(const std::string& root)
{
    // The iterator yields each folder before descending into it, so its mode is opened just before
    // it is read. Links are skipped so that nothing outside the tree has its mode changed.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_directory() && !entry.is_symlink())
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
}

void Build(const std::string& root, const std::vector<std::string>& lines)
{
    // Every entry is created before any mode is set, so a read-only folder cannot block creating
    // what goes inside it. Lines without " 0" are taken whole, since substr with npos reads to the
    // end.
    for (const auto& line : lines)
        Create(root, std::string_view(line).substr(0, line.rfind(" 0")));
    for (const auto& line : lines) {
        const auto mode = line.rfind(" 0");
        if (mode != std::string::npos)
            ::chmod((root + '/' + line.substr(0, mode)).c_str(), std::stoi(line.substr(mode + 1), nullptr, 8));
    }
}

void Remove(const std::string& root)
{
    try {
        OpenUp(root);
        fs::remove_all(root);
    } catch (const fs::filesystem_error&) {
        // A tree left behind in the temporary folder must not end the test run.
    }
}

} // namespace

FileTree::FileTree(const std::vector<std::string>& lines)
{
    std::string pattern = (fs::temp_directory_path() / "plexaroute-tree-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place within the string's buffer, so pattern then holds the
    // real folder name.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_root = pattern;
    try {
        Build(m_root, lines);
    } catch (...) {
        // A constructor that throws runs no destructor, so the partial tree is removed here before
        // the exception goes on.
        Remove(m_root);
        throw;
    }
}

FileTree::~FileTree()
{
    Remove(m_root);
}

bool RunningAsRoot()
{
    // Tests the effective user id, the one that decides access.
    return ::geteuid() == 0;
}

} // namespace plexaroute::testing
