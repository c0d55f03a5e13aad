// SPDX-License-Identifier: MIT
#pragma once

#include "entry_reader.h"

#include <memory>
#include <optional>

struct inflate_state;

namespace plexaroute {

// A deflated entry inflated by ISA-L (2–3 times as fast as zlib) from the raw data libzip gives of
// it, with the checks libzip would make: the checksum (ZIP's CRC-32, which ISA-L computes over the
// output as it would for a gzip member) where the entry ends, the size against the declared one,
// and deflate data that cannot be read told as libzip tells it. Data that ends before the deflate
// stream does ends the content, as it does for libzip, and the checksum or the size tells.
class IsalEntryReader : public EntryReader
{
public:
    IsalEntryReader(zip_t* archive, std::uint64_t index, const zip_stat_t& status);
    ~IsalEntryReader() override;
    IsalEntryReader(const IsalEntryReader&) = delete;
    IsalEntryReader& operator=(const IsalEntryReader&) = delete;

protected:
    std::size_t produce(std::span<char> out) override;
    void checkEnd() const override;

private:
    void takeInput();

    std::unique_ptr<inflate_state> m_state;
    std::unique_ptr<unsigned char[]> m_input;
    zip_file_t* m_file;                      // opened last, so that nothing after it can fail
    std::optional<std::uint32_t> m_checksum; // as the central directory declares it
    bool m_inputEnded = false;
    bool m_ended = false;
};

} // namespace plexaroute
