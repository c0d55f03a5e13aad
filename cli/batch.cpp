// SPDX-License-Identifier: MIT
#include "batch.h"

#include "paths.h"
#include "run_results.h"
#include "xml_library.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <thread>

namespace plexaroute {
namespace {

// Groups item indexes by the file they write, groups ordered by their first item.
std::vector<std::vector<std::size_t>> GroupBySameOutput(const std::vector<BatchItem>& items)
{
    std::vector<std::vector<std::size_t>> groups;
    std::map<std::filesystem::path, std::size_t> groupOfFile;
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::error_code error;
        // The absolute path is resolved through symbolic links and "..", as far as those exist.
        // When that fails, the path as given is the key.
        std::filesystem::path key =
            std::filesystem::weakly_canonical(std::filesystem::absolute(items[i].output), error);
        if (error) {
            key = items[i].output;
        }
        // The first time a key is seen it gets the next group index. For outputs a.csv, b.csv and
        // a link to a.csv, the groups are {0, 2} and {1}.
        const auto [found, isNew] = groupOfFile.try_emplace(key, groups.size());
        if (isNew) {
            groups.emplace_back();
        }
        groups[found->second].push_back(i);
    }
    return groups;
}

// Names every item's result in input order, before any converts.
std::vector<NamedResult> NameResults(RunResults& results, std::vector<BatchItem>& items)
{
    std::vector<NamedResult> named;
    named.reserve(items.size());
    for (BatchItem& item : items) {
        // Each item takes its name here, in input order and before any thread starts, so the
        // numbering never depends on scheduling. The output is rewritten, and the grouping below
        // sees the final names.
        named.push_back(results.take({item.input, item.output}));
        item.output = named.back().output;
    }
    return named;
}

// Converts one item; any failure, an exhausted memory included, fails that item alone.
ConversionResult ConvertItem(const RunResults& results, const BatchItem& item, const NamedResult& named,
                             const ConversionOptions& options, const OutputOpener& openOutput)
{
    try {
        return results.write(named, [&](const std::string& output) {
            return openOutput ? ConvertFile(item.input, output, options, nullptr, openOutput)
                              : ConvertFile(item.input, output, options);
        });
    } catch (const std::bad_alloc&) {
        return {ConversionStatus::FlattenError, "Out of memory"};
    } catch (const std::exception& e) {
        return {ConversionStatus::FlattenError, e.what()};
    }
}

} // namespace

std::string OutputPathFor(const std::string& input, const std::string& outputFolder)
{
    const std::string folder = outputFolder.empty() ? GetFolderPath(input) : outputFolder;
    // A bare file name given on the command line has no folder: its output goes beside it.
    return folder.empty() ? RemoveExtension(GetFileName(input)) + ".csv" : CsvPathIn(folder, input);
}

void RunBatch(std::vector<BatchItem>& items, const ConversionOptions& options, unsigned jobs,
              const std::function<void(std::size_t index)>& starting,
              const std::function<void(const BatchItem&)>& report, const OutputOpener& openOutput)
{
    EnsureXmlLibraryReady();
    std::vector<RunResults::File> files;
    files.reserve(items.size());
    for (const BatchItem& item : items) {
        files.push_back({item.input, item.output});
    }
    RunResults results(files);
    // This must come before GroupBySameOutput, which reads the outputs that NameResults rewrites.
    const std::vector<NamedResult> named = NameResults(results, items);
    const std::vector<std::vector<std::size_t>> groups = GroupBySameOutput(items);
    std::vector<char> done(items.size(), 0);
    std::mutex mutex;
    std::condition_variable finished;
    // Groups are handed out through this counter. One thread converts all of a group in order, so
    // outputs that share a file are never written at once.
    std::atomic<std::size_t> nextGroup{0};

    // At least one thread, and no more than jobs or the number of groups. A jobs of 0 gives 1.
    const std::size_t threads = std::max<std::size_t>(1, std::min<std::size_t>(jobs, groups.size()));
    // The cores no other conversion takes are a large file's to flatten on.
    ConversionOptions perFile = options;
    // With 8 cores and 3 threads, each file gets 2. With 2 cores and 4 threads the division gives
    // 0, which is raised to 1.
    perFile.threads = std::max(1u, std::thread::hardware_concurrency() / static_cast<unsigned>(threads));
    const auto work = [&] {
        for (std::size_t g = nextGroup++; g < groups.size(); g = nextGroup++) {
            for (const std::size_t i : groups[g]) {
                ConversionResult result = ConvertItem(results, items[i], named[i], perFile, openOutput);
                // The lock is taken only after the conversion, so conversions run in parallel.
                const std::lock_guard lock(mutex);
                items[i].result = std::move(result);
                done[i] = 1;
                finished.notify_all();
            }
        }
    };
    // jthread joins on destruction. By then the loop below has waited for every item.
    std::vector<std::jthread> workers;
    for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back(work);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        starting(i);
        std::unique_lock lock(mutex);
        // Items are waited for in input order. report runs with the lock released, so workers can
        // record results meanwhile.
        finished.wait(lock, [&] { return done[i] != 0; });
        lock.unlock();
        report(items[i]);
    }
}

} // namespace plexaroute
