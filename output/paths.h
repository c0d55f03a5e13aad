// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace plexaroute {

// The helpers take the separator as a parameter: with '\\' they keep the Windows rules the
// program was first written for (stored paths and tests rely on them), with '/' they serve Linux.
inline constexpr char kNativeSeparator = '/';

// The part after the last separator; a path without one is returned whole.
std::string GetFileName(std::string_view path, char separator = kNativeSeparator);

// The part up to and including the last separator; empty when there is none.
std::string GetFolderPath(std::string_view path, char separator = kNativeSeparator);

// The name without its last extension; a name whose only dot is its first character keeps it.
std::string RemoveExtension(std::string_view name);

// Collapses doubled separators. With '\\' a run of r becomes ceil(r / 2) and a leading run becomes
// exactly two (a network path); with '/' every run becomes one, since "//" means nothing there.
std::string FixBackslashes(std::string_view path, char separator = kNativeSeparator);

// The output file for `input` in `folder`: the input's name with its last extension replaced by
// ".csv" (trip.kml gives trip.csv), joined to the folder and cleaned by FixBackslashes.
std::string CsvPathIn(std::string_view folder, std::string_view input, char separator = kNativeSeparator);

// An existing folder; a trailing separator does not change the answer. Never throws.
bool FolderExists(const std::string& path);

// Anything whose modification time can be read. Never throws.
bool FileExists(const std::string& path);

} // namespace plexaroute
