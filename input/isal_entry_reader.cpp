// SPDX-License-Identifier: MIT
#include "isal_entry_reader.h"

#include <algorithm>
#include <cstdint>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

namespace plexaroute {
namespace {

// The raw data taken from libzip at a time: a 1 MiB block of the bench file inflates from about 50 KiB.
constexpr std::size_t kInputSize = 64 * 1024;

} // namespace

IsalEntryReader::IsalEntryReader(zip_t* archive, std::uint64_t index, const zip_stat_t& status)
    : EntryReader(status.size), m_state(std::make_unique<inflate_state>()),
      m_input(std::make_unique_for_overwrite<unsigned char[]>(kInputSize)),
      m_file(OpenEntryData(archive, index, ZIP_FL_COMPRESSED))
{
    if (status.valid & ZIP_STAT_CRC) {
        m_checksum = status.crc;
    }
    isal_inflate_init(m_state.get());
    // A gzip member without its header and trailer is raw deflate data whose CRC-32 ISA-L keeps.
    m_state->crc_flag = ISAL_GZIP_NO_HDR;
}

IsalEntryReader::~IsalEntryReader()
{
    zip_fclose(m_file);
}

std::size_t IsalEntryReader::produce(std::span<char> out)
{
    out = out.first(std::min<std::size_t>(out.size(), UINT32_MAX));
    m_state->next_out = reinterpret_cast<std::uint8_t*>(out.data());
    m_state->avail_out = static_cast<std::uint32_t>(out.size());
    while (m_state->avail_out > 0 && !m_ended) {
        if (m_state->avail_in == 0 && !m_inputEnded) {
            takeInput();
        }
        const std::uint32_t room = m_state->avail_out;
        if (isal_inflate(m_state.get()) < 0) {
            ThrowEntryDamaged(ZipErrorText(ZIP_ER_ZLIB, Z_DATA_ERROR)); // as libzip tells it
        }
        // ISA-L may hold input it has taken but not yet inflated, so data that ends before the
        // deflate stream does ends the content only once nothing more comes of it.
        m_ended = m_state->block_state == ISAL_BLOCK_FINISH || (m_inputEnded && m_state->avail_out == room);
    }
    return out.size() - m_state->avail_out;
}

void IsalEntryReader::takeInput()
{
    const zip_int64_t count = zip_fread(m_file, m_input.get(), kInputSize);
    if (count < 0) {
        ThrowReadFailure(m_file);
    }
    m_state->next_in = m_input.get();
    m_state->avail_in = static_cast<std::uint32_t>(count);
    m_inputEnded = count == 0;
}

void IsalEntryReader::checkEnd() const
{
    if (m_checksum && *m_checksum != m_state->crc) {
        ThrowEntryDamaged(kChecksumMismatch);
    }
}

} // namespace plexaroute
