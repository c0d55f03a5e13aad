// SPDX-License-Identifier: MIT
#pragma once

#include "folder_scan.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <thread>

namespace plexaroute {

// How a folder tree is read: ScanFolderTree, unless a test stands in for the file system.
using FolderTreeScan = std::function<void(const std::string& folder, const ExtensionList& extensions,
                                          const EnumerationFailureHandler& onFailure,
                                          const FolderFilesHandler& onFolder, std::stop_token stop)>;

// Scans one folder tree (ScanFolderTree) on a worker thread, so that a tree of tens of thousands
// of folders never freezes the window. The signals come from the worker; a receiver on the
// window's thread gets them queued, in the order the scan found things, finished() last.
class FolderScanJob : public QObject
{
    Q_OBJECT

public:
    FolderScanJob(const QString& folder, ExtensionList extensions, FolderTreeScan scan = ScanFolderTree,
                  QObject* parent = nullptr);
    // Asks the scan to stop before its next folder and returns at once, so that closing the
    // window ends the program at once: a listing in hand, which a hung network mount can hold
    // for minutes, ends on the worker's own thread, and the worker reports nothing more.
    ~FolderScanJob() override;

    void start();

signals:
    // A failure the user is told about; statement is the number the error box shows.
    void failed(const QString& description, int statement);
    // The files of one folder, in listing order; folders without files send nothing.
    void filesFound(const QStringList& paths);
    void finished();

private:
    struct Link;

    static void run(const std::shared_ptr<Link>& link, const std::string& folder, const ExtensionList& extensions,
                    const FolderTreeScan& scan, std::stop_token stop);

    const std::string m_folder; // in the file system's encoding
    const ExtensionList m_extensions;
    const FolderTreeScan m_scan;
    // Shared with the worker, which may outlive the job.
    std::shared_ptr<Link> m_link;
    std::jthread m_worker;
};

} // namespace plexaroute
