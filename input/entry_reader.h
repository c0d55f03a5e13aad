// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <zip.h>

namespace plexaroute {

// What an archive entry whose content fails its checks is told as.
inline constexpr std::string_view kChecksumMismatch = "its checksum does not match";

[[noreturn]] void ThrowEntryDamaged(std::string_view reason);
// libzip's text for one of its error codes, with the code of the library or system below it.
std::string ZipErrorText(int code, int systemCode = 0);

// The content of one archive entry, inflated as it is read and held to what the central directory
// declares: its size (the entry must end there, neither before nor after) and its checksum, checked
// where the content ends. Every fault throws InputFailure.
class EntryReader
{
public:
    explicit EntryReader(std::uint64_t size) : m_remaining(size) {}
    virtual ~EntryReader() = default;
    // Puts the next bytes into `buffer`, at least one unless the content has ended (then 0).
    std::size_t readSome(std::span<char> buffer);

protected:
    // Puts the next bytes of the content into `buffer`, at least one unless it has ended (then 0).
    virtual std::size_t produce(std::span<char> buffer) = 0;
    // Makes the checks that are made where the content ends; throws when one fails.
    virtual void checkEnd() const {}

private:
    std::uint64_t m_remaining;
};

// A reader of the entry at `index`, whose central directory entry is `status`, from its start.
std::unique_ptr<EntryReader> OpenEntryReader(zip_t* archive, std::uint64_t index, const zip_stat_t& status);

// The entry's data as libzip gives it with `flags`; throws InputFailure when it cannot be opened.
zip_file_t* OpenEntryData(zip_t* archive, std::uint64_t index, zip_flags_t flags);
// Throws the failure of the last read of `file`.
[[noreturn]] void ThrowReadFailure(zip_file_t* file);

} // namespace plexaroute
