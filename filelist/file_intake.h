// SPDX-License-Identifier: MIT
#pragma once

#include "folder_scan_job.h"

#include <QObject>
#include <QStringList>
#include <deque>
#include <memory>
#include <variant>

namespace plexaroute {

class Dialogs;
class FileListView;
class WindowPointer;

// Adds paths to the file list in the order the user asked for them. Folders are scanned on a
// worker thread, one at a time; whatever is asked for after a folder waits until the folder's
// files are in, so rows keep the order of the user's actions. Rows are appended in slices, so
// the window answers its events while a large scan comes in.
class FileIntake : public QObject
{
    Q_OBJECT

public:
    FileIntake(FileListView& list, WindowPointer& pointer, Dialogs& dialogs, QObject* parent = nullptr);
    // Stops a running scan; queued work is dropped.
    ~FileIntake() override;

    // Appends the paths unchanged.
    void addFiles(const QStringList& paths);
    // Appends each path that no row holds yet (letter case counts) when its turn comes, so rows
    // that earlier requests bring in count too.
    void addUnlistedFiles(const QStringList& paths);
    // Appends the files of folder and all its subfolders with one of extensions (ScanFolderTree).
    // With busy the window shows its busy mark from now until they are all in. A scan that finds
    // no file shows nothingFound, unless that is empty.
    void addFolder(const QString& folder, const ExtensionList& extensions, bool busy, const QString& nothingFound = {});
    // Dropped paths in their order: a folder gives all its files (every extension), anything else
    // is appended unchanged. Sets no busy mark.
    void addDropped(const QStringList& paths);

    // Everything asked for is in the list: nothing is queued, being scanned or waiting to go in.
    bool isIdle() const;

    // How folder trees are read from now on; tests stand in for the file system with it.
    void setFolderTreeScan(FolderTreeScan scan) { m_folderTreeScan = std::move(scan); }

private:
    struct FolderRequest
    {
        QString folder;
        ExtensionList extensions;
        bool busy = false;
        QString nothingFound;
    };
    struct UnlistedFiles
    {
        QStringList paths;
    };
    using Request = std::variant<QStringList, UnlistedFiles, FolderRequest>;

    struct Failure
    {
        QString description;
        int statement = 0;
    };
    struct ScanEnd
    {
    };
    // What the running scan sent, waiting to reach the list.
    using Arrival = std::variant<QStringList, Failure, ScanEnd>;

    void startNext();
    void appendUnlisted(const QStringList& paths);
    void startScan(const FolderRequest& request);
    void arrive(Arrival arrival);
    void scheduleDelivery();
    void deliver();
    void deliverRows(QStringList& rows, int& room);
    void endScan();

    FileListView& m_list;
    WindowPointer& m_pointer;
    Dialogs& m_dialogs;
    std::deque<Request> m_requests;
    std::deque<Arrival> m_arrivals;
    FolderTreeScan m_folderTreeScan = ScanFolderTree;
    std::unique_ptr<FolderScanJob> m_scan;
    bool m_scanShowsBusy = false;
    QString m_scanNothingFound; // the running scan's notice, shown if it ends without a file
    bool m_scanFoundFiles = false;
    int m_busyRequests = 0;
    bool m_deliveryScheduled = false;
    bool m_delivering = false;
};

} // namespace plexaroute
