// SPDX-License-Identifier: MIT
#include "paths.h"

#include <sys/stat.h>

namespace plexaroute {
namespace {

// Replaces every pair of separators by one, scanning once from left to right without overlap.
std::string halveSeparatorPairs(std::string_view text, char separator)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        result += text[i];
        // Skipping the second separator of each pair means a run of r keeps ceil(r / 2): a run of
        // three gives two, and a run of four also gives two.
        if (text[i] == separator && i + 1 < text.size() && text[i + 1] == separator)
            ++i;
    }
    return result;
}

// Checks each separator against the last character already kept, so every run of any length
// becomes one: "a//b///c" gives "a/b/c".
std::string collapseSeparatorRuns(std::string_view text, char separator)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c == separator && !result.empty() && result.back() == separator)
            continue;
        result += c;
    }
    return result;
}

} // namespace

std::string GetFileName(std::string_view path, char separator)
{
    const size_t last = path.rfind(separator);
    // A trailing separator leaves an empty name, so "dir/" gives "".
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string GetFolderPath(std::string_view path, char separator)
{
    const size_t last = path.rfind(separator);
    // The separator is kept, so "a/b.kml" gives "a/", ready for a name to be appended.
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::string RemoveExtension(std::string_view name)
{
    const size_t dot = name.rfind('.');
    // Only the last dot counts, so "a.tar.gz" gives "a.tar", while ".profile" stays whole.
    if (dot == std::string_view::npos || dot == 0)
        return std::string(name);
    return std::string(name.substr(0, dot));
}

std::string FixBackslashes(std::string_view path, char separator)
{
    // With '/', a leading "//" is collapsed too.
    if (separator != '\\')
        return collapseSeparatorRuns(path, separator);
    if (path.empty() || path.front() != '\\')
        return halveSeparatorPairs(path, separator);
    // A leading run of any length becomes exactly two backslashes; a path made only of backslashes
    // leaves rest empty and gives just the two.
    const size_t firstOther = path.find_first_not_of('\\', 1);
    const std::string_view rest = firstOther == std::string_view::npos ? std::string_view() : path.substr(firstOther);
    return "\\\\" + halveSeparatorPairs(rest, separator);
}

std::string CsvPathIn(std::string_view folder, std::string_view input, char separator)
{
    std::string path(folder);
    // The separator is always added, so a folder that already ends in one produces a doubled
    // separator, which FixBackslashes below reduces back to one.
    path += separator;
    path += RemoveExtension(GetFileName(input, separator));
    path += ".csv";
    return FixBackslashes(path, separator);
}

bool FolderExists(const std::string& path)
{
    struct stat info
    {
    };
    // stat follows links, so a link to a folder counts as a folder; an empty path returns false
    // before stat is called.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileExists(const std::string& path)
{
    struct stat info
    {
    };
    // Any kind of entry counts, folders included.
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

} // namespace plexaroute
