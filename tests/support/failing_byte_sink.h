// SPDX-License-Identifier: MIT
#pragma once

#include "byte_sink.h"
#include "conversion_result.h"

#include <memory>
#include <new>
#include <string>

namespace plexaroute::testing {

// Takes bytes until `limit` have been written, then fails as a full disk would, or as a buffer
// that cannot grow. With a `next` sink (such as a real output file) the bytes it takes are passed
// on, and so is the commit.
class FailingByteSink : public ByteSink
{
public:
    enum class Fault
    {
        FullDisk,   // WriteFailure
        OutOfMemory // std::bad_alloc
    };

    explicit FailingByteSink(std::size_t limit, std::unique_ptr<ByteSink> next = nullptr, Fault fault = Fault::FullDisk)
        : m_limit(limit), m_next(std::move(next)), m_fault(fault)
    {
    }

    void write(std::string_view bytes) override
    {
        const std::string_view taken = bytes.substr(0, m_limit - m_written.size());
        m_written.append(taken);
        if (m_next) {
            m_next->write(taken);
        }
        if (taken.size() < bytes.size()) {
            if (m_fault == Fault::OutOfMemory) {
                throw std::bad_alloc();
            }
            throw WriteFailure("No space left on device");
        }
    }
    void commit() override
    {
        m_committed = true;
        if (m_next) {
            m_next->commit();
        }
    }

    const std::string& written() const { return m_written; }
    bool committed() const { return m_committed; }

private:
    std::size_t m_limit;
    std::unique_ptr<ByteSink> m_next;
    Fault m_fault;
    std::string m_written;
    bool m_committed = false;
};

} // namespace plexaroute::testing
