// SPDX-License-Identifier: MIT
#include "entry_reader.h"

#include "input_source.h"
#ifdef PLEXAROUTE_HAVE_ISAL
#include "isal_entry_reader.h"
#endif

#include <algorithm>

namespace plexaroute {
namespace {

// libzip inflates, and checks the checksum where the entry's data ends (a read fails there).
class LibzipEntryReader : public EntryReader
{
public:
    // The entry is opened with no flags, so libzip hands back inflated bytes. The size from the
    // central directory becomes the base's count of bytes still expected. A failure to open throws
    // InputFailure through OpenEntryData.
    LibzipEntryReader(zip_t* archive, std::uint64_t index, std::uint64_t size)
        : EntryReader(size), m_file(OpenEntryData(archive, index, 0))
    {
    }
    ~LibzipEntryReader() override { zip_fclose(m_file); }
    LibzipEntryReader(const LibzipEntryReader&) = delete;
    LibzipEntryReader& operator=(const LibzipEntryReader&) = delete;

protected:
    std::size_t produce(std::span<char> buffer) override
    {
        // A negative count is a failed read, and a checksum mismatch shows up here. Zero is the
        // end of the data, which readSome then judges against the declared size.
        const zip_int64_t count = zip_fread(m_file, buffer.data(), buffer.size());
        if (count < 0) {
            ThrowReadFailure(m_file);
        }
        return static_cast<std::size_t>(count);
    }

private:
    zip_file_t* m_file;
};

} // namespace

// libzip checks no inflated size: the content is read up to its declared size, then once more, where
// it must end.
std::size_t EntryReader::readSome(std::span<char> buffer)
{
    // Once the declared size has been read, one more byte is asked for. For example, an entry
    // declared as 10 bytes gets an eleventh read here. Any byte means the entry runs long.
    // Otherwise the subclass's end checks decide.
    if (m_remaining == 0) {
        char extra = 0;
        if (produce({&extra, 1}) > 0) {
            ThrowEntryDamaged("it inflates to more bytes than the archive declares");
        }
        checkEnd();
        return 0;
    }
    // The request is capped at the bytes still expected, so produce never reads past the declared
    // size. When data ends early, checkEnd runs before the length error, so a failed end check is
    // what gets reported.
    const std::size_t count = produce(buffer.first(std::min<std::uint64_t>(buffer.size(), m_remaining)));
    if (count == 0) {
        checkEnd();
        ThrowEntryDamaged("it inflates to fewer bytes than the archive declares");
    }
    m_remaining -= count;
    return count;
}

void ThrowEntryDamaged(std::string_view reason)
{
    throw InputFailure("The archive's KML document is damaged: " + std::string(reason));
}

std::string ZipErrorText(int code, int systemCode)
{
    // A temporary zip_error_t is filled only to get libzip's text. The text is copied into a
    // string before zip_error_fini releases the error.
    zip_error_t error;
    zip_error_init(&error);
    zip_error_set(&error, code, systemCode);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

zip_file_t* OpenEntryData(zip_t* archive, std::uint64_t index, zip_flags_t flags)
{
    zip_file_t* file = zip_fopen_index(archive, index, flags);
    if (!file) {
        ThrowEntryDamaged(zip_strerror(archive));
    }
    return file;
}

void ThrowReadFailure(zip_file_t* file)
{
    const int code = zip_error_code_zip(zip_file_get_error(file));
    // A checksum failure gets the fixed kChecksumMismatch wording; any other failure gets libzip's
    // own text for the file.
    ThrowEntryDamaged(code == ZIP_ER_CRC ? kChecksumMismatch : std::string_view(zip_file_strerror(file)));
}

std::unique_ptr<EntryReader> OpenEntryReader(zip_t* archive, std::uint64_t index, const zip_stat_t& status)
{
#ifdef PLEXAROUTE_HAVE_ISAL
    // comp_method is trusted only when its valid bit is set. Only deflated entries go to the ISA-L
    // reader; stored entries and other methods stay with libzip.
    if ((status.valid & ZIP_STAT_COMP_METHOD) && status.comp_method == ZIP_CM_DEFLATE) {
        return std::make_unique<IsalEntryReader>(archive, index, status);
    }
#endif
    return std::make_unique<LibzipEntryReader>(archive, index, status.size);
}

} // namespace plexaroute
