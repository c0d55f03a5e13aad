// SPDX-License-Identifier: MIT
#include "folder_scan_job.h"

#include <QFile>

namespace plexaroute {

FolderScanJob::FolderScanJob(const QString& folder, const QString& pattern, FolderTreeScan scan, QObject* parent)
    : QObject(parent), m_folder(QFile::encodeName(folder)), m_pattern(pattern.toUtf8()), m_scan(std::move(scan))
{
}

void FolderScanJob::start()
{
    m_worker = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
}

void FolderScanJob::run(std::stop_token stop)
{
    const auto onFailure = [this](const EnumerationFailure& failure) {
        emit failed(QString::fromStdString(failure.description), failure.statement);
    };
    const auto onFolder = [this](FolderFiles found) {
        if (found.paths.empty())
            return;
        QStringList paths;
        paths.reserve(static_cast<qsizetype>(found.paths.size()));
        for (const auto& path : found.paths)
            paths.append(QFile::decodeName(QByteArray::fromStdString(path)));
        emit filesFound(paths);
    };
    m_scan(m_folder.toStdString(), m_pattern.toStdString(), onFailure, onFolder, stop);
    emit finished();
}

} // namespace plexaroute
