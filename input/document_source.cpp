// SPDX-License-Identifier: MIT
#include "document_source.h"

#include "kmz_source.h"
#include "read_ahead_source.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace plexaroute {
namespace {

bool HoldsAnArchive(InputSource& input)
{
    std::array<char, 4> start{};
    const std::size_t count = input.read(start);
    input.rewind();
    return StartsLikeAnArchive({start.data(), count});
}

bool NamedAsArchive(std::string_view path)
{
    constexpr std::string_view kExtension = ".kmz";
    return path.size() >= kExtension.size() &&
           std::equal(kExtension.begin(), kExtension.end(), path.end() - kExtension.size(),
                      [](char lower, char c) { return lower == std::tolower(static_cast<unsigned char>(c)); });
}

// Whether the first bytes can begin an XML document: markup after a UTF-8 byte-order mark and white
// space, or text in a wider encoding, which the parser tells apart.
bool CouldBeXml(InputSource& input)
{
    std::array<char, 512> start{};
    std::string_view text(start.data(), input.read(start));
    input.rewind();
    if (text.starts_with('\0') || text.starts_with("\xFE\xFF") || text.starts_with("\xFF\xFE"))
        return true;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first == std::string_view::npos || text[first] == '<';
}

// The archive's KML document, inflated on another core while it is parsed.
std::unique_ptr<InputSource> OpenArchiveDocument(int descriptor)
{
    const int own = ::dup(descriptor);
    if (own < 0) {
        throw InputFailure(std::strerror(errno));
    }
    return std::make_unique<ReadAheadSource>(std::make_unique<KmzEntrySource>(own));
}

} // namespace

std::unique_ptr<InputSource> OpenDocumentFile(const std::string& path)
{
    auto file = std::make_unique<FileSource>(path);
    if (HoldsAnArchive(*file)) {
        return OpenArchiveDocument(file->descriptor());
    }
    // Most often something else renamed (a picture); the parser would only complain of its first byte.
    if (NamedAsArchive(path) && !CouldBeXml(*file)) {
        throw InputFailure("not a KMZ archive (no ZIP signature) nor a KML document");
    }
    return file;
}

std::unique_ptr<InputSource> OpenDocumentStream(int descriptor)
{
    if (::lseek(descriptor, 0, SEEK_CUR) >= 0) {
        auto seekable = std::make_unique<DescriptorSource>(descriptor, std::nullopt);
        if (HoldsAnArchive(*seekable)) {
            return OpenArchiveDocument(descriptor);
        }
        return seekable;
    }
    auto spooled = std::make_unique<SpooledSource>(descriptor);
    if (HoldsAnArchive(*spooled)) {
        return OpenArchiveDocument(spooled->spoolToTheEnd());
    }
    return spooled;
}

} // namespace plexaroute
