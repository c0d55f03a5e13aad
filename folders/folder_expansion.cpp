// SPDX-License-Identifier: MIT
#include "folder_expansion.h"

#include "directory_listing.h"
#include "file_listing.h"
#include "paths.h"

#include <algorithm>
#include <set>

namespace plexaroute {

namespace {

// Refusals that mean the folder cannot be searched at all, so it is dropped from the list.
bool RefusesFolder(const std::error_code& error)
{
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
           error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

class Expansion
{
public:
    Expansion(const EnumerationFailureHandler& onFailure, std::stop_token stop)
        : m_onFailure(onFailure), m_stop(std::move(stop))
    {
    }

    // Returns how many of folders' own entries were removed.
    std::size_t Expand(FolderList& folders, bool recurse, bool callersOwn)
    {
        const std::size_t before = folders.size();
        FolderList subfolders = ListOneLevel(folders, callersOwn);
        const std::size_t removed = before - folders.size();
        std::size_t thisLevel = subfolders.size();
        if (recurse && !subfolders.empty() && !m_stop.stop_requested())
            thisLevel -= Expand(subfolders, true, false);
        AppendExisting(folders, subfolders, thisLevel);
        return removed;
    }

private:
    // Lists the subfolders of every entry of folders, removing the entries whose listing is refused.
    FolderList ListOneLevel(FolderList& folders, bool callersOwn)
    {
        FolderList subfolders;
        bool reportFailures = true;
        for (std::size_t i = 0; i < folders.size() && !m_stop.stop_requested();) {
            const std::string folder = folders[i];
            std::error_code error;
            if (Enters(folder, callersOwn, reportFailures, error)) {
                reportFailures = false;
                ListSubfolders(folder, subfolders, error);
            }
            if (error && RefusesFolder(error))
                folders.erase(std::find(folders.begin(), folders.end(), folder)); // the first equal one
            else
                ++i;
        }
        return subfolders;
    }

    // Whether folder is to be listed now. A failure to read it is reported while reportFailures
    // holds, and otherwise left in error for the caller to handle as a refused listing.
    bool Enters(const std::string& folder, bool callersOwn, bool reportFailures, std::error_code& error)
    {
        if (!FolderExists(folder))
            return false;
        const auto identity = ReadFolderIdentity(folder, error);
        if (error && reportFailures) {
            if (m_onFailure)
                m_onFailure({error.message(), kStatementReadFolder, folder});
            error.clear();
        }
        // A subfolder was registered when it was found; only the caller's entries are new here.
        return identity && (!callersOwn || m_known.insert(*identity).second);
    }

    void ListSubfolders(const std::string& folder, FolderList& subfolders, std::error_code& error)
    {
        for (const auto& entry : ListDirectory(folder, error)) {
            if (entry.folder && !HasUnusualCharacters(entry.name) && m_known.insert(*entry.folder).second)
                subfolders.push_back(folder + entry.name + '/');
        }
    }

    // The first thisLevel entries were found by this level and are checked once more; the deeper
    // ones were checked at their own level.
    static void AppendExisting(FolderList& folders, FolderList& subfolders, std::size_t thisLevel)
    {
        for (std::size_t i = 0; i < subfolders.size(); ++i) {
            if (i >= thisLevel || FolderExists(subfolders[i]))
                folders.push_back(std::move(subfolders[i]));
        }
    }

    const EnumerationFailureHandler& m_onFailure;
    std::stop_token m_stop;
    std::set<FolderIdentity> m_known; // folders entered or waiting to be
};

} // namespace

void GetSubDirectories2016(FolderList& folders, bool recurse, const EnumerationFailureHandler& onFailure,
                           std::stop_token stop)
{
    Expansion(onFailure, std::move(stop)).Expand(folders, recurse, true);
}

} // namespace plexaroute
