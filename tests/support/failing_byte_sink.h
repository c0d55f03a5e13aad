// SPDX-License-Identifier: MIT
#pragma once

#include "byte_sink.h"
#include "conversion_result.h"

#include <string>

namespace plexaroute::testing {

// Takes bytes until `limit` have been written, then fails as a full disk would.
class FailingByteSink : public ByteSink
{
public:
    explicit FailingByteSink(std::size_t limit) : m_limit(limit) {}

    void write(std::string_view bytes) override
    {
        if (m_written.size() + bytes.size() > m_limit) {
            m_written.append(bytes.substr(0, m_limit - m_written.size()));
            throw WriteFailure("No space left on device");
        }
        m_written.append(bytes);
    }
    void commit() override { m_committed = true; }

    const std::string& written() const { return m_written; }
    bool committed() const { return m_committed; }

private:
    std::size_t m_limit;
    std::string m_written;
    bool m_committed = false;
};

} // namespace plexaroute::testing
