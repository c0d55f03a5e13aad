// SPDX-License-Identifier: MIT
#pragma once

#include "folder_scan.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <thread>

namespace plexaroute {

// How a folder tree is read: ScanFolderTree, unless a test stands in for the file system.
using FolderTreeScan =
    std::function<void(const std::string& folder, std::string_view pattern, const EnumerationFailureHandler& onFailure,
                       const FolderFilesHandler& onFolder, std::stop_token stop)>;

// Scans one folder tree (ScanFolderTree) on a worker thread, so that a tree of tens of thousands
// of folders never freezes the window. The signals come from the worker; a receiver on the
// window's thread gets them queued, in the order the scan found things, finished() last.
class FolderScanJob : public QObject
{
    Q_OBJECT

public:
    // pattern as ListFilesInFolder takes it, e.g. "*.kml" or "*.*".
    FolderScanJob(const QString& folder, const QString& pattern, FolderTreeScan scan = ScanFolderTree,
                  QObject* parent = nullptr);
    // Stops the scan before its next folder and waits for the folder in hand only, so that
    // closing the window in the middle of a large scan ends the program at once.
    ~FolderScanJob() override = default;

    void start();

signals:
    // A failure the user is told about; statement is the number the error box shows.
    void failed(const QString& description, int statement);
    // The files of one folder, in listing order; folders without files send nothing.
    void filesFound(const QStringList& paths);
    void finished();

private:
    void run(std::stop_token stop);

    const QByteArray m_folder;
    const QByteArray m_pattern;
    const FolderTreeScan m_scan;
    // Last, so it is stopped and joined before anything it reads goes away.
    std::jthread m_worker;
};

} // namespace plexaroute
