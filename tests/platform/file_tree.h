// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace plexaroute::testing {

// A folder tree in a fresh temporary folder, removed again at the end. Each line makes one entry,
// written as `ls -F` shows it:
//   "a/"             a folder        "a/x.kml"      an empty file
//   "a/up@ -> .."    a symbolic link "a/pipe|"      a FIFO
// and " 0444" at the end of a line sets that entry's mode once every entry exists (so no name may
// hold " 0").
class FileTree
{
public:
    explicit FileTree(const std::vector<std::string>& lines = {});
    ~FileTree();
    FileTree(const FileTree&) = delete;
    FileTree& operator=(const FileTree&) = delete;

    // The temporary folder, without a trailing '/'.
    const std::string& Root() const { return m_root; }
    std::string operator/(const std::string& relative) const { return m_root + '/' + relative; }

private:
    std::string m_root;
};

// Whether the tests run with the powers of root, which read and write whatever the mode says.
bool RunningAsRoot();

} // namespace plexaroute::testing
