// SPDX-License-Identifier: MIT
#include "output_sink_factory.h"

#include "atomic_file_sink.h"
#include "encoding_line_sink.h"

namespace plexaroute {
namespace {

// Asks the factory for the real sink at the first write or commit.
class DeferredByteSink : public ByteSink
{
public:
    // Holds only references, so the factory and the path must outlive it; ConvertFileThrough keeps
    // it on its own stack for one conversion.
    DeferredByteSink(const OutputSinkFactory& makeSink, const std::string& outputPath)
        : m_makeSink(makeSink), m_outputPath(outputPath)
    {
    }

    void write(std::string_view bytes) override { sink().write(bytes); }
    void commit() override { sink().commit(); }

private:
    ByteSink& sink()
    {
        // The sink is made once. An input that fails before its first write or commit never calls
        // the factory, and a WriteFailure thrown here reaches ConvertFileThrough's catch.
        if (!m_sink) {
            m_sink = m_makeSink(m_outputPath);
        }
        return *m_sink;
    }

    const OutputSinkFactory& m_makeSink;
    const std::string& m_outputPath;
    std::unique_ptr<ByteSink> m_sink;
};

ConversionResult FlattenAndCommit(const std::string& inputPath, DeferredByteSink& output,
                                  const ConversionOptions& options, ProgressObserver* progress)
{
    EncodingLineSink encoder(output, options.encoding);
    ConversionResult result = FlattenFile(inputPath, encoder, options.delimiter, progress);
    // A failed flattening neither flushes nor commits, so any sink made so far is dropped
    // uncommitted.
    if (result) {
        encoder.flush();
        output.commit();
    }
    return result;
}

} // namespace

std::unique_ptr<ByteSink> MakeAtomicFileSink(const std::string& outputPath)
{
    return std::make_unique<AtomicFileSink>(outputPath);
}

ConversionResult ConvertFileThrough(const std::string& inputPath, const std::string& outputPath,
                                    const OutputSinkFactory& makeSink, const ConversionOptions& options,
                                    ProgressObserver* progress)
{
    DeferredByteSink output(makeSink, outputPath);
    ConversionResult result;
    try {
        result = FlattenAndCommit(inputPath, output, options, progress);
    } catch (const WriteFailure& e) {
        result = {ConversionStatus::WriteError, e.what()};
    }
    // Prefixes both a caught WriteFailure and a WriteError that FlattenFile returns: "disk full"
    // becomes "Cannot write out.csv: disk full".
    if (result.status == ConversionStatus::WriteError) {
        result.description = "Cannot write " + outputPath + ": " + result.description;
    }
    return result;
}

} // namespace plexaroute
