// SPDX-License-Identifier: MIT
#pragma once

#include "input_source.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct zip;

namespace plexaroute {

class EntryReader;

// True when `start`, the first bytes of an input, begins as a ZIP archive does (a local file header,
// an empty archive's end record, or a spanned archive's marker), whatever the file is called.
bool StartsLikeAnArchive(std::string_view start);

// The KML document inside a ZIP archive (a KMZ file), inflated as it is read; nothing is extracted
// to disk and no entry name is ever used as a path. The document is the first entry, in the central
// directory's order, whose name ends in ".kml" (any case) with no folder part; when the root has
// none, the first such entry anywhere ("/" and "\" both separate folders; a name ending in "/" is a
// folder). Every fault of the archive throws InputFailure with a message for the user: no KML
// document, a damaged or truncated archive, an encrypted entry, a compression method libzip cannot
// read, a checksum that does not match, or an entry that inflates to more or fewer bytes than the
// archive declares.
class KmzEntrySource : public InputSource
{
public:
    // Takes ownership of `archiveDescriptor`, a seekable descriptor of the whole archive.
    explicit KmzEntrySource(int archiveDescriptor);
    ~KmzEntrySource() override;
    KmzEntrySource(const KmzEntrySource&) = delete;
    KmzEntrySource& operator=(const KmzEntrySource&) = delete;

    // The size the archive declares for the document.
    std::uint64_t total() const override { return m_size; }
    std::string entryName() const override { return m_name; }
    // The entries of every call are read from one second opening of the archive, made at the first
    // call on a descriptor of its own, so that they are read independently of this entry (and of the
    // thread that may be reading it), and so that a document with many links reads the archive's
    // directory twice, not once per link. The entries it gives, and what they open in turn, share
    // that opening: they are to be read on the thread that opened them.
    std::unique_ptr<InputSource> openEntry(const std::string& name) const override;

protected:
    std::size_t readSome(std::span<char> buffer) override;
    void rewindToStart() override;

private:
    // The entry of that exact name in `archive`, which the caller has opened for linked entries.
    KmzEntrySource(std::shared_ptr<zip> archive, const std::string& name);

    // Opens the entry at `index`; throws InputFailure with `missing` when there is none.
    void openChosenEntry(std::optional<std::uint64_t> index, const char* missing);

    std::shared_ptr<zip> m_archive;
    // The second opening of the archive for openEntry, once made; the entries it gives hold it too.
    mutable std::shared_ptr<zip> m_linkedArchive;
    mutable int m_reopenable = -1;       // a descriptor of the same archive, to open it again (libzip closes its own)
    mutable std::string m_reopenFailure; // why the archive cannot be opened again, once that is known
    std::string m_name;
    std::unique_ptr<EntryReader> m_reader;
    std::uint64_t m_index = 0;
    std::uint64_t m_size = 0;
};

} // namespace plexaroute
