// SPDX-License-Identifier: MIT
#include "file_intake.h"

#include "dialogs.h"
#include "error_trap.h"
#include "file_attributes.h"
#include "file_list_view.h"
#include "folder_scan_job.h"
#include "window_pointer.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace plexaroute {
namespace {

// The enumeration reports its failures under its own name, whoever asked for the scan.
const QString kScanLocation = QStringLiteral("in OstrelTitle2021/08/31.AddFolder.GetSubDirectories2016 ");

// Rows appended in one turn of the event loop; small enough that the window stays responsive.
constexpr int kRowsPerTurn = 500;

// A path whose attributes cannot be read, such as one that does not exist, counts as a file.
bool IsFolder(const QString& path)
{
    const auto attributes = ReadFileAttributes(QFile::encodeName(path).toStdString());
    return attributes && (*attributes & kAttributeDirectory);
}

} // namespace

FileIntake::FileIntake(FileListView& list, WindowPointer& pointer, Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_list(list), m_pointer(pointer), m_dialogs(dialogs)
{
}

FileIntake::~FileIntake() = default;

void FileIntake::addFiles(const QStringList& paths)
{
    // Every request joins one queue, so files and folders reach the list in the order they were
    // asked for, even while a scan runs.
    m_requests.emplace_back(paths);
    startNext();
}

void FileIntake::addUnlistedFiles(const QStringList& paths)
{
    // Unlike addFiles, this skips paths the list already has, checked when the request's turn
    // comes.
    m_requests.emplace_back(UnlistedFiles{paths});
    startNext();
}

void FileIntake::addFolder(const QString& folder, const ExtensionList& extensions, bool busy,
                           const QString& nothingFound)
{
    if (busy) {
        // Busy requests are counted, so overlapping scans keep the busy pointer until the last one
        // ends. The pointer turns busy at once, even while the request still waits in the queue.
        ++m_busyRequests;
        m_pointer.setShape(WindowPointer::Shape::Busy);
    }
    m_requests.emplace_back(FolderRequest{folder, extensions, busy, nothingFound});
    startNext();
}

void FileIntake::addDropped(const QStringList& paths)
{
    QStringList files;
    for (const QString& path : paths) {
        // Files between folders go in as runs, so the dropped order holds: a, folder F, b gives
        // addFiles(a), addFolder(F), addFiles(b). Dropped folders add every file, without the busy
        // pointer.
        if (!IsFolder(path)) {
            files.append(path);
            continue;
        }
        if (!files.isEmpty())
            addFiles(std::exchange(files, {}));
        // A file manager may hand a folder over with a trailing separator.
        addFolder(QDir::cleanPath(path), ExtensionList::EveryFile(), false);
    }
    if (!files.isEmpty())
        addFiles(files);
}

bool FileIntake::isIdle() const
{
    return !m_scan && m_requests.empty();
}

void FileIntake::startNext()
{
    // Lists and unlisted files go in at once. The loop stops at the first folder request, and
    // endScan calls it again when that scan is done.
    while (!m_scan && !m_requests.empty()) {
        Request request = std::move(m_requests.front());
        m_requests.pop_front();
        if (const auto* files = std::get_if<QStringList>(&request))
            m_list.appendPaths(*files);
        else if (const auto* unlisted = std::get_if<UnlistedFiles>(&request))
            appendUnlisted(unlisted->paths);
        else
            startScan(std::get<FolderRequest>(request));
    }
}

void FileIntake::appendUnlisted(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (!IsInList(m_list, path))
            m_list.appendPath(path);
    }
}

void FileIntake::startScan(const FolderRequest& request)
{
    m_scanShowsBusy = request.busy;
    m_scanNothingFound = request.nothingFound;
    m_scanFoundFiles = false;
    m_scan = std::make_unique<FolderScanJob>(request.folder, request.extensions, m_folderTreeScan);
    // The job's signals only queue arrivals; the list itself changes later, in deliver.
    connect(m_scan.get(), &FolderScanJob::filesFound, this, [this](const QStringList& paths) {
        m_scanFoundFiles = true;
        arrive(paths);
    });
    connect(m_scan.get(), &FolderScanJob::failed, this, [this](const QString& description, int statement) {
        arrive(Failure{description, statement});
    });
    connect(m_scan.get(), &FolderScanJob::finished, this, [this] { arrive(ScanEnd{}); });
    m_scan->start();
}

void FileIntake::arrive(Arrival arrival)
{
    m_arrivals.push_back(std::move(arrival));
    scheduleDelivery();
}

void FileIntake::scheduleDelivery()
{
    if (m_deliveryScheduled)
        return;
    m_deliveryScheduled = true;
    // A zero timer delivers on the next turn of the event loop, and the flag keeps only one call
    // pending however many arrivals come.
    QTimer::singleShot(0, this, &FileIntake::deliver);
}

// Appends at most kRowsPerTurn rows, then lets the event loop run before the next slice. An error
// box waits for the user in a nested event loop; what arrives meanwhile waits behind it.
void FileIntake::deliver()
{
    // Cleared first, so an arrival during this delivery schedules another turn.
    m_deliveryScheduled = false;
    // This is a re-entry from the error box's nested event loop; the outer call carries on once
    // the box closes.
    if (m_delivering)
        return;
    m_delivering = true;
    int room = kRowsPerTurn;
    // Only rows use up room; failures and the scan end take none. For example, 1,200 rows go in as
    // 500, 500 and 200 over three turns.
    while (!m_arrivals.empty() && room > 0) {
        Arrival& next = m_arrivals.front();
        if (auto* rows = std::get_if<QStringList>(&next)) {
            deliverRows(*rows, room);
            // The rest of the rows stays at the front for the next turn.
            if (!rows->isEmpty())
                break;
            m_arrivals.pop_front();
        } else if (const auto* failure = std::get_if<Failure>(&next)) {
            const QString text = ErrorBoxText(failure->description, kScanLocation, failure->statement);
            // Popped before the box opens, so the failure is not shown twice once the box returns.
            m_arrivals.pop_front();
            m_dialogs.applicationError(text);
        } else {
            m_arrivals.pop_front();
            endScan();
        }
    }
    m_delivering = false;
    if (!m_arrivals.empty())
        scheduleDelivery();
}

void FileIntake::deliverRows(QStringList& rows, int& room)
{
    const qsizetype count = std::min<qsizetype>(room, rows.size());
    m_list.appendPaths(rows.first(count));
    rows.remove(0, count);
    room -= static_cast<int>(count);
}

void FileIntake::endScan()
{
    // This runs from the delivery timer, after the job's finished signal has returned, so the job
    // is not deleted inside its own signal.
    m_scan.reset();
    if (m_scanShowsBusy && --m_busyRequests == 0)
        m_pointer.setShape(WindowPointer::Shape::Default);
    if (!m_scanFoundFiles && !m_scanNothingFound.isEmpty())
        m_dialogs.notice(m_scanNothingFound);
    // Starts whatever waited in the queue behind this scan.
    startNext();
}

} // namespace plexaroute
