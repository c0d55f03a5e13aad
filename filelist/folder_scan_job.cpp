// SPDX-License-Identifier: MIT
#include "folder_scan_job.h"

#include <QFile>
#include <mutex>

namespace plexaroute {

// The job a worker reports to; none once the job is gone. The lock keeps the job from going away
// while a report is being sent.
struct FolderScanJob::Link
{
    explicit Link(FolderScanJob* job) : job(job) {}

    std::mutex mutex;
    FolderScanJob* job;
};

FolderScanJob::FolderScanJob(const QString& folder, ExtensionList extensions, FolderTreeScan scan, QObject* parent)
    : QObject(parent), m_folder(QFile::encodeName(folder).toStdString()), m_extensions(std::move(extensions)),
      m_scan(std::move(scan)), m_link(std::make_shared<Link>(this))
{
}

FolderScanJob::~FolderScanJob()
{
    {
        const std::lock_guard lock(m_link->mutex);
        m_link->job = nullptr;
    }
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.detach();
    }
}

void FolderScanJob::start()
{
    m_worker = std::jthread([link = m_link, folder = m_folder, extensions = m_extensions, scan = m_scan](
                                std::stop_token stop) { run(link, folder, extensions, scan, std::move(stop)); });
}

// Runs on the worker with copies of everything it reads, since the job may go away first; once it
// has, the scan's findings are not even converted, as the program may be ending.
void FolderScanJob::run(const std::shared_ptr<Link>& link, const std::string& folder, const ExtensionList& extensions,
                        const FolderTreeScan& scan, std::stop_token stop)
{
    const auto report = [&link](auto&& send) {
        const std::lock_guard lock(link->mutex);
        if (link->job)
            send(*link->job);
    };
    const auto onFailure = [&](const EnumerationFailure& failure) {
        report([&](FolderScanJob& job) {
            emit job.failed(QString::fromStdString(failure.description), failure.statement);
        });
    };
    const auto onFolder = [&](const FolderFiles& found) {
        if (found.paths.empty())
            return;
        report([&](FolderScanJob& job) {
            QStringList paths;
            paths.reserve(static_cast<qsizetype>(found.paths.size()));
            for (const auto& path : found.paths)
                paths.append(QFile::decodeName(QByteArray::fromStdString(path)));
            emit job.filesFound(paths);
        });
    };
    scan(folder, extensions, onFailure, onFolder, stop);
    report([](FolderScanJob& job) { emit job.finished(); });
}

} // namespace plexaroute
