// SPDX-License-Identifier: MIT
#include "convert_file.h"

#include "atomic_file_sink.h"
#include "flattener.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plexaroute {
namespace {

constexpr std::size_t kChunkSize = 256 * 1024;

ConversionResult ReadFailure(const std::string& reason)
{
    return {ConversionStatus::ParseError, reason, 0, 0};
}

// An input file opened for reading; only regular files are accepted, so nothing ever blocks.
class InputFile
{
public:
    explicit InputFile(const std::string& path)
    {
        m_descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_descriptor < 0) {
            m_failure = ReadFailure(std::strerror(errno));
            return;
        }
        struct stat status
        {
        };
        if (::fstat(m_descriptor, &status) != 0) {
            m_failure = ReadFailure(std::strerror(errno));
        } else if (!S_ISREG(status.st_mode)) {
            m_failure = ReadFailure(S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "Not a regular file");
        }
        m_size = static_cast<std::uint64_t>(status.st_size);
        posix_fadvise(m_descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    ~InputFile()
    {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const ConversionResult& failure() const { return m_failure; }
    int descriptor() const { return m_descriptor; }
    std::uint64_t size() const { return m_size; }

private:
    int m_descriptor = -1;
    std::uint64_t m_size = 0;
    ConversionResult m_failure;
};

// Feeds what `descriptor` holds into the flattener, chunk by chunk, and finishes it. A file is read
// only up to the size it had when it was opened: one that another program keeps writing would
// otherwise never end. A pipe (no size) is read to its end.
ConversionResult FeedDescriptor(int descriptor, std::optional<std::uint64_t> size, Flattener& flattener,
                                ProgressObserver* progress)
{
    std::vector<char> chunk(kChunkSize);
    std::uint64_t bytesRead = 0;
    for (;;) {
        if (progress && !progress->update(bytesRead, size.value_or(0))) {
            return {ConversionStatus::Cancelled, "Cancelled"};
        }
        const std::size_t wanted = size ? std::min<std::uint64_t>(chunk.size(), *size - bytesRead) : chunk.size();
        const ssize_t count = wanted == 0 ? 0 : ::read(descriptor, chunk.data(), wanted);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return ReadFailure(std::strerror(errno));
        }
        if (count == 0 || !flattener.feed({chunk.data(), static_cast<std::size_t>(count)})) {
            break;
        }
        bytesRead += static_cast<std::uint64_t>(count);
    }
    return flattener.finish();
}

// Flattens a descriptor's content; a second parse (for a node over libxml2's size limit) needs to
// read the input again, which only a seekable descriptor allows.
ConversionResult FlattenDescriptor(int descriptor, std::optional<std::uint64_t> size, LineSink& sink,
                                   std::string_view delimiter, ProgressObserver* progress)
{
    ConversionResult firstResult;
    bool firstPass = true;
    return FlattenWithRetry(sink, delimiter, [&](Flattener& flattener) {
        if (!firstPass && ::lseek(descriptor, 0, SEEK_SET) != 0) {
            return firstResult;
        }
        firstPass = false;
        firstResult = FeedDescriptor(descriptor, size, flattener, progress);
        return firstResult;
    });
}

// Flattens into an encoder over `output` and commits it only when everything succeeded.
template <typename Flatten>
ConversionResult FlattenAndCommit(ByteSink& output, OutputEncoding encoding, Flatten&& flatten)
{
    EncodingLineSink encoder(output, encoding);
    ConversionResult result = flatten(static_cast<LineSink&>(encoder));
    if (!result) {
        return result;
    }
    try {
        encoder.flush();
        output.commit();
    } catch (const WriteFailure& e) {
        return {ConversionStatus::WriteError, e.what()};
    }
    return result;
}

// Names the output in the description of a write failure.
ConversionResult NamingOutput(ConversionResult result, const std::string& outputPath)
{
    if (result.status == ConversionStatus::WriteError) {
        result.description = "Cannot write " + outputPath + ": " + result.description;
    }
    return result;
}

} // namespace

ConversionResult FlattenFile(const std::string& inputPath, LineSink& sink, std::string_view delimiter,
                             ProgressObserver* progress)
{
    InputFile input(inputPath);
    if (!input.failure()) {
        return input.failure();
    }
    return FlattenDescriptor(input.descriptor(), input.size(), sink, delimiter, progress);
}

ConversionResult ConvertFile(const std::string& inputPath, const std::string& outputPath,
                             const ConversionOptions& options, ProgressObserver* progress)
{
    return ConvertFile(inputPath, outputPath, options, progress, OpenAtomicOutput);
}

std::unique_ptr<ByteSink> OpenAtomicOutput(const std::string& outputPath)
{
    return std::make_unique<AtomicFileSink>(outputPath);
}

ConversionResult ConvertFile(const std::string& inputPath, const std::string& outputPath,
                             const ConversionOptions& options, ProgressObserver* progress,
                             const OutputOpener& openOutput)
{
    InputFile input(inputPath);
    if (!input.failure()) {
        return input.failure();
    }
    try {
        const std::unique_ptr<ByteSink> output = openOutput(outputPath);
        return NamingOutput(FlattenAndCommit(*output, options.encoding,
                                             [&](LineSink& sink) {
                                                 return FlattenDescriptor(input.descriptor(), input.size(), sink,
                                                                          options.delimiter, progress);
                                             }),
                            outputPath);
    } catch (const WriteFailure& e) {
        return NamingOutput({ConversionStatus::WriteError, e.what()}, outputPath);
    }
}

ConversionResult ConvertStream(int inputDescriptor, ByteSink& output, const ConversionOptions& options,
                               ProgressObserver* progress)
{
    return FlattenAndCommit(output, options.encoding, [&](LineSink& sink) {
        return FlattenDescriptor(inputDescriptor, std::nullopt, sink, options.delimiter, progress);
    });
}

ConversionResult WriteTextFile(std::string_view text, const std::string& path, OutputEncoding encoding)
{
    try {
        AtomicFileSink output(path);
        return NamingOutput(FlattenAndCommit(output, encoding,
                                             [&](LineSink& sink) {
                                                 // Line by line, so that a character the encoding cannot hold is
                                                 // reported with its line.
                                                 for (std::string_view rest = text; !rest.empty();) {
                                                     const std::size_t end = rest.find("\r\n");
                                                     const std::size_t length =
                                                         end == std::string_view::npos ? rest.size() : end + 2;
                                                     sink.line({rest.substr(0, length)}, LineKind::None);
                                                     rest.remove_prefix(length);
                                                 }
                                                 return ConversionResult{};
                                             }),
                            path);
    } catch (const WriteFailure& e) {
        return NamingOutput({ConversionStatus::WriteError, e.what()}, path);
    }
}

} // namespace plexaroute
