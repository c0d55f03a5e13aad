// SPDX-License-Identifier: MIT
#include "convert_file.h"

#include "atomic_file_sink.h"
#include "block_flattener.h"
#include "document_source.h"
#include "flattener.h"
#include "table_conversion.h"

#include <optional>

namespace plexaroute {
namespace {

// Flattens into an encoder over `output` and commits it only when everything succeeded.
template <typename Flatten>
ConversionResult FlattenAndCommit(ByteSink& output, OutputEncoding encoding, Flatten&& flatten)
{
    // The encoder writes into `output`, and only this function commits it.
    EncodingLineSink encoder(output, encoding);
    ConversionResult result = flatten(encoder);
    // A failed flatten returns before the commit. Per ByteSink, a sink destroyed without a commit
    // keeps nothing it can take back.
    if (!result) {
        return result;
    }
    try {
        // The flush has to come before the commit, or the bytes still held by the encoder would be
        // missing from the committed output.
        encoder.flush();
        output.commit();
    } catch (const WriteFailure& e) {
        return {ConversionStatus::WriteError, e.what()};
    }
    return result;
}

// Converts `input` into `output` in the chosen format and commits it when everything succeeded.
ConversionResult Convert(InputSource& input, ByteSink& output, const ConversionOptions& options,
                         ProgressObserver* progress)
{
    // Table and Points output go to WriteTable and bypass the encoder set up here.
    if (options.format != OutputFormat::Flattened) {
        return WriteTable(input, output, options, progress);
    }
    return FlattenAndCommit(output, options.encoding, [&](EncodingLineSink& sink) {
        return FlattenFile(input, sink, options.delimiter, options.threads, progress);
    });
}

// Names the output in the description of a write failure.
ConversionResult NamingOutput(ConversionResult result, const std::string& outputPath)
{
    // Only write failures get the path prefixed, as in "Cannot write out.csv: " followed by the
    // sink's message.
    if (result.status == ConversionStatus::WriteError) {
        result.description = "Cannot write " + outputPath + ": " + result.description;
    }
    return result;
}

} // namespace

ConversionResult ConvertFile(const std::string& inputPath, const std::string& outputPath,
                             const ConversionOptions& options, ProgressObserver* progress)
{
    // With more than one thread, output is written on its own thread; a single-threaded conversion
    // writes on its calling thread instead.
    if (options.threads > 1) {
        return ConvertFile(inputPath, outputPath, options, progress, OpenAtomicOutput);
    }
    return ConvertFile(inputPath, outputPath, options, progress, [](const std::string& path) {
        return std::make_unique<AtomicFileSink>(path, OutputWriting::OnCallingThread);
    });
}

std::unique_ptr<ByteSink> OpenAtomicOutput(const std::string& outputPath)
{
    return std::make_unique<AtomicFileSink>(outputPath);
}

ConversionResult ConvertFile(const std::string& inputPath, const std::string& outputPath,
                             const ConversionOptions& options, ProgressObserver* progress,
                             const OutputOpener& openOutput)
{
    // The input is opened before the output, so an unreadable input leaves any existing output
    // file untouched.
    std::unique_ptr<InputSource> input;
    try {
        input = OpenDocumentFile(inputPath);
    } catch (const InputFailure& e) {
        return ResultOfInputFailure(e);
    }
    try {
        // The sink lives until the return, after Convert has committed or abandoned it.
        const std::unique_ptr<ByteSink> output = openOutput(outputPath);
        return NamingOutput(Convert(*input, *output, options, progress), outputPath);
    } catch (const WriteFailure& e) {
        // Catches an opener that cannot open the output, and any WriteFailure that Convert lets
        // escape.
        return NamingOutput({ConversionStatus::WriteError, e.what()}, outputPath);
    }
}

ConversionResult ConvertStream(int inputDescriptor, ByteSink& output, const ConversionOptions& options,
                               ProgressObserver* progress)
{
    std::unique_ptr<InputSource> input;
    try {
        input = OpenDocumentStream(inputDescriptor);
    } catch (const InputFailure& e) {
        return ResultOfInputFailure(e);
    }
    // The output belongs to the caller, so no path is added to a write failure here.
    return Convert(*input, output, options, progress);
}

ConversionResult WriteTextFile(std::string_view text, const std::string& path, OutputEncoding encoding)
{
    try {
        AtomicFileSink output(path);
        return NamingOutput(FlattenAndCommit(output, encoding,
                                             [&](EncodingLineSink& sink) {
                                                 // Line by line, so that a character the encoding cannot hold is
                                                 // reported with its line.
                                                 for (std::string_view rest = text; !rest.empty();) {
                                                     // Each line keeps its CRLF: "a\r\nb" is written as
                                                     // "a\r\n" and then "b". An empty text writes no
                                                     // lines.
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
