// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The record of the sample files kept in the setting "Snapshot": their full paths joined at '|',
// scrambled with kSampleListKey, kept as one character per scrambled byte.
//
// Paths are UTF-8 and are scrambled byte by byte, so every byte of the record lies in 1..255 and any
// path comes back exactly. The settings store holds text, so each byte is stored as the character
// of the same code, U+0001 to U+00FF (the record is a Latin-1 text). These helpers hand that text
// over as UTF-8: a Qt caller stores QString::fromUtf8(RecordSampleText(paths)) and reads with
// ReadSampleText(value.toUtf8().toStdString()). QString::fromLatin1 over the scrambled bytes gives
// the same QString.
namespace plexaroute {

inline constexpr char kSampleListSeparator = '|';

// The folder of the sample files beside the program, with a trailing '/'. The program folder is
// written without a trailing '/', except the root folder, which may be "/".
std::string SampleFolderPath(std::string_view programFolder);

// The paths joined at '|', none after the last. A path that holds '|' is left out: it could not be
// told apart from two paths when the list is split again.
std::string JoinSampleList(const std::vector<std::string>& paths);

// The list split at every '|', empty pieces kept; the empty text holds no path.
std::vector<std::string> SplitSampleList(std::string_view list);

// Each byte as the character of the same code, in UTF-8.
std::string StoredTextFromBytes(std::string_view bytes);

// The bytes back from such a text; none when the text is not UTF-8 or holds a character above U+00FF.
std::optional<std::string> BytesFromStoredText(std::string_view storedText);

// The value to store for these paths: joined, scrambled, as stored text.
std::string RecordSampleText(const std::vector<std::string>& paths);

// The paths of a stored value; a value that is no stored text (edited by hand) names no path.
std::vector<std::string> ReadSampleText(std::string_view storedText);

} // namespace plexaroute
