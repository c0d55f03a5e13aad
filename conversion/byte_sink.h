// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace plexaroute {

// Where encoded output bytes go: a file replaced atomically, standard output, or a test double.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    // Appends bytes; throws WriteFailure when they cannot be written.
    virtual void write(std::string_view bytes) = 0;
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
