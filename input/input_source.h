// SPDX-License-Identifier: MIT
#pragma once

#include "conversion_result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>

namespace plexaroute {

// Thrown when an input cannot be opened, read or rewound; the message is the reason shown to the user.
class InputFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The result for an input that failed to open, read or rewind: a ParseError at no position.
ConversionResult ResultOfInputFailure(const InputFailure& failure);

// The bytes of one input document, read from the start to the end, as often as a parser needs.
// Every parser reads through this, so that a second pass (libxml2's retry with its limits lifted,
// or libxml2 after our own scanner gave a document up) sees the same bytes as the first.
class InputSource
{
public:
    virtual ~InputSource() = default;

    // Fills `buffer` with the next bytes: all of it, fewer only at the end of the input (0 there).
    // Throws InputFailure when the input cannot be read.
    std::size_t read(std::span<char> buffer);
    // The next bytes, at most as many as `buffer` holds and none only at the end of the input: where
    // the source holds them already (read ahead), a view of them instead of a copy in `buffer`, valid
    // until the next read, view or rewind of the source. Throws InputFailure as read does.
    std::span<const char> readView(std::span<char> buffer);
    // Goes back to the first byte; throws InputFailure when the input cannot be read again.
    void rewind();
    // The bytes read since the start (or the last rewind), for progress.
    std::uint64_t bytesRead() const { return m_bytesRead; }
    // The input's size in bytes, 0 when unknown (a pipe).
    virtual std::uint64_t total() const = 0;
    // The name of the archive entry the document is, empty when it is not one.
    virtual std::string entryName() const { return {}; }
    // For an archive entry: another entry of the same archive, by its exact name. Throws
    // InputFailure when there is none of that name or it cannot be read.
    virtual std::unique_ptr<InputSource> openEntry(const std::string& name) const;

protected:
    // Reads at least one byte into `buffer` unless the input has ended (then 0); throws InputFailure.
    virtual std::size_t readSome(std::span<char> buffer) = 0;
    // readView for a source that holds its bytes already; by default they are read into `buffer`.
    virtual std::span<const char> viewSome(std::span<char> buffer);
    virtual void rewindToStart() = 0;

private:
    std::size_t fill(std::span<char> buffer);

    std::uint64_t m_bytesRead = 0;
};

// Reads the bytes of a file from `offset` into `buffer`: all of it, fewer only at the file's end.
// Throws InputFailure when the file cannot be read.
std::size_t ReadFileAt(int descriptor, std::span<char> buffer, std::uint64_t offset);

// A document held in memory.
class MemorySource : public InputSource
{
public:
    explicit MemorySource(std::string_view document) : m_document(document) {}
    std::uint64_t total() const override { return m_document.size(); }

protected:
    std::size_t readSome(std::span<char> buffer) override;
    void rewindToStart() override { m_position = 0; }

private:
    std::string_view m_document;
    std::size_t m_position = 0;
};

// An open descriptor that can seek (a file, or standard input redirected from one), not owned,
// read from where it stood when the source was made. With a size, it is read up to that size only:
// a file that another program keeps writing would otherwise never end.
class DescriptorSource : public InputSource
{
public:
    DescriptorSource(int descriptor, std::optional<std::uint64_t> size);
    std::uint64_t total() const override { return m_size.value_or(0); }
    int descriptor() const { return m_descriptor; }

protected:
    std::size_t readSome(std::span<char> buffer) override;
    void rewindToStart() override;

private:
    int m_descriptor;
    std::optional<std::uint64_t> m_size;
    off_t m_start;
    std::uint64_t m_position = 0;
};

// A descriptor that cannot seek (a pipe), not owned, read to its end. What has been read is kept in
// an unnamed temporary file, so that the input can be read again from the start.
class SpooledSource : public InputSource
{
public:
    explicit SpooledSource(int descriptor);
    ~SpooledSource() override;
    SpooledSource(const SpooledSource&) = delete;
    SpooledSource& operator=(const SpooledSource&) = delete;
    std::uint64_t total() const override { return 0; }

    // Reads the rest of the input into the temporary file and returns that file's descriptor, still
    // owned by the source.
    int spoolToTheEnd();

protected:
    std::size_t readSome(std::span<char> buffer) override;
    void rewindToStart() override { m_position = 0; }

private:
    int m_descriptor;
    int m_spool;
    std::uint64_t m_spooled = 0; // bytes of the input held in the temporary file
    std::uint64_t m_position = 0;
};

// A regular file, read up to the size it had when it was opened. Opening anything else (a folder,
// a device, a pipe) throws InputFailure, so nothing ever blocks.
class FileSource : public DescriptorSource
{
public:
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

private:
    explicit FileSource(std::pair<int, std::uint64_t> opened);
    int m_ownedDescriptor;
};

} // namespace plexaroute
