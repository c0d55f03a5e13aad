// SPDX-License-Identifier: MIT
#include "kmz_source.h"

#include "entry_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <zip.h>

namespace plexaroute {
namespace {

bool EndsInKml(std::string_view name)
{
    constexpr std::string_view kSuffix = ".kml";
    return name.size() >= kSuffix.size() &&
           std::equal(kSuffix.begin(), kSuffix.end(), name.end() - kSuffix.size(), [](char a, char b) {
               return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
           });
}

// The index of the archive's KML document, by the rule in the header.
std::optional<std::uint64_t> FindKmlEntry(zip_t* archive)
{
    std::optional<std::uint64_t> anywhere;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* rawName = zip_get_name(archive, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
        const std::string_view name = rawName ? rawName : "";
        if (name.empty() || name.back() == '/' || !EndsInKml(name)) {
            continue;
        }
        if (name.find_first_of("/\\") == std::string_view::npos) {
            return static_cast<std::uint64_t>(index);
        }
        if (!anywhere) {
            anywhere = static_cast<std::uint64_t>(index);
        }
    }
    return anywhere;
}

// A descriptor of the same file with an offset of its own (a duplicate would share it), or -1 with
// the reason in `failure`.
int ReopenDescriptor(int descriptor, std::string& failure)
{
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    const int reopened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const int error = errno; // before anything else can change it
    if (reopened < 0) {
        failure = std::string("the archive cannot be opened again: ") + std::strerror(error);
    }
    return reopened;
}

// Opens the archive on `descriptor`, which libzip owns from then on (on failure it is closed).
// Opened without libzip's consistency check (ZIP_CHECKCONS), which is stricter than every other ZIP
// reader: it refuses bytes after the end record, data descriptors as a program writing into a pipe
// leaves them, duplicate names, and any local header that differs from the central directory, even
// that of another entry. The document's own entry is still checked as it is read (its checksum,
// and its size against the declared one).
std::shared_ptr<zip_t> OpenArchive(int descriptor)
{
    int code = 0;
    zip_t* archive = zip_fdopen(descriptor, ZIP_RDONLY, &code);
    if (!archive) {
        ::close(descriptor);
        throw InputFailure("The archive is damaged or incomplete: " + ZipErrorText(code));
    }
    return {archive, zip_discard};
}

// What the central directory says of the entry at `index`.
zip_stat_t EntryStatus(zip_t* archive, std::uint64_t index)
{
    zip_stat_t status;
    zip_stat_init(&status);
    if (zip_stat_index(archive, index, 0, &status) != 0 || !(status.valid & ZIP_STAT_SIZE)) {
        throw InputFailure("The archive is damaged or incomplete: " + std::string(zip_strerror(archive)));
    }
    return status;
}

} // namespace

bool StartsLikeAnArchive(std::string_view start)
{
    return start.starts_with(std::string_view("PK\x03\x04", 4)) ||
           start.starts_with(std::string_view("PK\x05\x06", 4)) || start.starts_with(std::string_view("PK\x07\x08", 4));
}

KmzEntrySource::KmzEntrySource(int archiveDescriptor)
{
    m_reopenable = ReopenDescriptor(archiveDescriptor, m_reopenFailure);
    try {
        m_archive = OpenArchive(archiveDescriptor);
        openChosenEntry(FindKmlEntry(m_archive.get()), "The archive holds no KML document");
    } catch (...) {
        if (m_reopenable >= 0) {
            ::close(m_reopenable);
        }
        throw;
    }
}

KmzEntrySource::KmzEntrySource(std::shared_ptr<zip> archive, const std::string& name)
    : m_archive(std::move(archive)), m_linkedArchive(m_archive)
{
    const zip_int64_t index = zip_name_locate(m_archive.get(), name.c_str(), ZIP_FL_ENC_RAW);
    openChosenEntry(index < 0 ? std::nullopt : std::optional<std::uint64_t>(index), "the archive holds no such entry");
}

std::unique_ptr<InputSource> KmzEntrySource::openEntry(const std::string& name) const
{
    if (!m_linkedArchive) {
        if (m_reopenable < 0) {
            throw InputFailure(m_reopenFailure);
        }
        try {
            m_linkedArchive = OpenArchive(std::exchange(m_reopenable, -1));
        } catch (const InputFailure& failure) {
            m_reopenFailure = failure.what();
            throw;
        }
    }
    return std::unique_ptr<InputSource>(new KmzEntrySource(m_linkedArchive, name));
}

void KmzEntrySource::openChosenEntry(std::optional<std::uint64_t> index, const char* missing)
{
    if (!index) {
        throw InputFailure(missing);
    }
    m_index = *index;
    const char* name = zip_get_name(m_archive.get(), m_index, ZIP_FL_ENC_RAW);
    m_name = name ? name : "";
    const zip_stat_t status = EntryStatus(m_archive.get(), m_index);
    if ((status.valid & ZIP_STAT_ENCRYPTION_METHOD) && status.encryption_method != ZIP_EM_NONE) {
        throw InputFailure("The archive's KML document is encrypted");
    }
    if ((status.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(status.comp_method, 0)) {
        throw InputFailure("The archive's KML document is compressed with a method that cannot be read (method " +
                           std::to_string(status.comp_method) + ")");
    }
    m_size = status.size;
    m_reader = OpenEntryReader(m_archive.get(), m_index, status);
}

KmzEntrySource::~KmzEntrySource()
{
    m_reader.reset(); // before the archive it reads from
    if (m_reopenable >= 0) {
        ::close(m_reopenable);
    }
}

std::size_t KmzEntrySource::readSome(std::span<char> buffer)
{
    return m_reader->readSome(buffer);
}

void KmzEntrySource::rewindToStart()
{
    m_reader.reset();
    m_reader = OpenEntryReader(m_archive.get(), m_index, EntryStatus(m_archive.get(), m_index));
}

} // namespace plexaroute
