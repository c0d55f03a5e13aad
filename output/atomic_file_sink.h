// SPDX-License-Identifier: MIT
#pragma once

#include "background_writer.h"
#include "byte_sink.h"
#include "signal_removed_file.h"

#include <memory>
#include <string>

namespace plexaroute {

// Where an output's buffers are written to its file.
enum class OutputWriting
{
    // On a thread of its own, so that the conversion goes on while the system copies them: the
    // faster way when a core is free for it.
    OnAnotherThread,
    // By the conversion itself: the cheaper way when every core has a conversion of its own, as the
    // buffers are written from the cache of the core that filled them, and no thread waits for another.
    OnCallingThread
};

// Writes a temporary file in the target's folder and renames it over the target on commit(), so a
// failed conversion leaves no partial output and an earlier output stays intact. An existing target
// that may not be written fails at once with the system's reason; the new file takes the target's
// permissions; a symbolic link is written through and stays a link.
class AtomicFileSink : public ByteSink
{
public:
    // Throws WriteFailure with the system's reason when the target cannot be replaced or the
    // temporary file not created.
    explicit AtomicFileSink(const std::string& targetPath, OutputWriting writing = OutputWriting::OnAnotherThread);
    ~AtomicFileSink() override;
    AtomicFileSink(const AtomicFileSink&) = delete;
    AtomicFileSink& operator=(const AtomicFileSink&) = delete;

    void write(std::string_view bytes) override;
    void writeBuffer(std::string& buffer) override;
    void commit() override;

private:
    [[noreturn]] void fail(const std::string& reason) const;
    void discard();

    std::string m_resolvedPath; // the file that is finally replaced: symbolic links followed
    std::string m_temporaryPath;
    SignalRemovedFile m_removedOnSignal; // the temporary file, until it is renamed or removed
    int m_descriptor = -1;
    OutputWriting m_writing;
    std::unique_ptr<BackgroundWriter> m_writer;
};

} // namespace plexaroute
