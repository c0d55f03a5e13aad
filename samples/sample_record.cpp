// SPDX-License-Identifier: MIT
#include "sample_record.h"

#include "scrambler.h"
#include "utf8.h"

namespace plexaroute {

// Appends '/' only when the folder lacks one, so "/opt/app" and "/opt/app/" both give
// "/opt/app/Samples/", and an empty folder gives "/Samples/".
std::string SampleFolderPath(std::string_view programFolder)
{
    std::string folder(programFolder);
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + "Samples/";
}

// Skips any path that holds the separator, since it could not be split back whole; separators
// stand only between kept paths.
std::string JoinSampleList(const std::vector<std::string>& paths)
{
    std::string list;
    for (const std::string& path : paths) {
        if (path.find(kSampleListSeparator) != std::string::npos)
            continue;
        if (!list.empty())
            list += kSampleListSeparator;
        list += path;
    }
    return list;
}

// An empty list gives no paths rather than one empty path; otherwise each separator ends a piece,
// so adjacent separators give an empty path.
std::vector<std::string> SplitSampleList(std::string_view list)
{
    std::vector<std::string> paths;
    if (list.empty())
        return paths;
    for (size_t start = 0;;) {
        const size_t end = list.find(kSampleListSeparator, start);
        paths.emplace_back(list.substr(start, end - start));
        if (end == std::string_view::npos)
            return paths;
        start = end + 1;
    }
}

// Writes each byte as the character of the same code, in UTF-8: a byte below 0x80 stays as it is,
// and 0xE9 becomes 0xC3 0xA9; hence the reserve of twice the size.
std::string StoredTextFromBytes(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
            text += byte;
        } else {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

std::optional<std::string> BytesFromStoredText(std::string_view storedText)
{
    std::string bytes;
    bytes.reserve(storedText.size());
    while (!storedText.empty()) {
        const DecodedChar decoded = DecodeUtf8(storedText);
        // Only U+0000..U+00FF can stand in a stored text, one for each byte.
        if (decoded.status != DecodedChar::Ok || decoded.code > 0xFF)
            return std::nullopt;
        bytes += static_cast<char>(decoded.code);
        storedText.remove_prefix(decoded.length);
    }
    return bytes;
}

std::string RecordSampleText(const std::vector<std::string>& paths)
{
    return StoredTextFromBytes(ScrambleText(JoinSampleList(paths), kSampleListKey));
}

// Stored text that does not decode gives an empty list, so no sample is added.
std::vector<std::string> ReadSampleText(std::string_view storedText)
{
    const std::optional<std::string> bytes = BytesFromStoredText(storedText);
    if (!bytes)
        return {};
    return SplitSampleList(UnscrambleText(*bytes, kSampleListKey));
}

} // namespace plexaroute
