// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace plexaroute {

// Where encoded output bytes go: a file replaced atomically, standard output, or a test double.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    // Appends bytes; throws WriteFailure when they cannot be written.
    virtual void write(std::string_view bytes) = 0;
    // Writes all of `buffer` as write() does; a sink that keeps the buffer swaps another into it
    // for the caller to fill next, which saves copying it (the content left in it is unspecified).
    virtual void writeBuffer(std::string& buffer) { write(buffer); }
    // Makes everything written final; throws WriteFailure. A sink destroyed without a commit keeps
    // nothing that it can take back.
    virtual void commit() = 0;
};

// Writes to an open descriptor, such as standard output; it cannot take anything back.
class DescriptorByteSink : public ByteSink
{
public:
    explicit DescriptorByteSink(int descriptor) : m_descriptor(descriptor) {}
    void write(std::string_view bytes) override;
    void commit() override {}

private:
    int m_descriptor;
};

} // namespace plexaroute
