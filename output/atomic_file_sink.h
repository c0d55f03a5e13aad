// SPDX-License-Identifier: MIT
#pragma once

#include "background_writer.h"
#include "byte_sink.h"
#include "signal_removed_file.h"

#include <memory>
#include <string>

namespace plexaroute {

// Writes a temporary file in the target's folder and renames it over the target on commit(), so a
// failed conversion leaves no partial output and an earlier output stays intact. An existing target
// that may not be written fails at once with the system's reason; the new file takes the target's
// permissions; a symbolic link is written through and stays a link.
class AtomicFileSink : public ByteSink
{
public:
    // Throws WriteFailure with the system's reason when the target cannot be replaced or the
    // temporary file not created.
    explicit AtomicFileSink(const std::string& targetPath);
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
    std::unique_ptr<BackgroundWriter> m_writer;
};

} // namespace plexaroute
