// SPDX-License-Identifier: MIT
#include "document_source.h"

#include "kmz_source.h"
#include "read_ahead_source.h"

#include <array>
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
