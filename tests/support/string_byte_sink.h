// SPDX-License-Identifier: MIT
#pragma once

#include "byte_sink.h"

#include <string>
#include <string_view>

namespace plexaroute::testing {

// Keeps every byte written, for a test to compare.
class StringByteSink final : public ByteSink
{
public:
    void write(std::string_view bytes) override { m_bytes.append(bytes); }
    void commit() override {}
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

} // namespace plexaroute::testing
