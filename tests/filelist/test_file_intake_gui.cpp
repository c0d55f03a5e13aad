// SPDX-License-Identifier: MIT
#include "file_intake.h"
#include "file_list_view.h"
#include "file_tree.h"
#include "folder_scan_job.h"
#include "form1.h"
#include "sample_files.h"
#include "scripted_dialogs.h"
#include "settings_store.h"
#include "temporary_settings.h"

#include <QMimeData>
#include <QPushButton>
#include <QtTest>
#include <atomic>
#include <memory>
#include <semaphore>
#include <thread>

using namespace plexaroute;
using plexaroute::test::ScriptedDialogs;
using plexaroute::test::TemporarySettings;
using plexaroute::testing::FileTree;
using Shown = ScriptedDialogs::Shown;
using Writes = QList<TemporarySettings::Write>;

namespace {

// The exact text the window asks with. It is compared whole with what the scripted dialogs record,
// so the "\r\r" must stay as it is.
const QString kExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc files, etc.)");

// The folder tree the tests add from; "<tree>" in a table stands for its root.
const std::vector<std::string> kTree{
    "a.kml",     "B.KML",      "notes.txt",  "~lock.kml",  ".hidden.kml",    "sub/",
    "sub/c.Kml", "sub/d",      "sub/~e",     "sub/.f",     "sub/deeper/",    "sub/deeper/g.kml",
    "empty/",    "maps/r.KMZ", "maps/s.kml", "maps/t.txt", "maps/u.kmz.bak",
};

// The list's rows with the tree's root written "<tree>".
QStringList Rows(const Form1& form, const FileTree& tree)
{
    // Each row has the tree's temporary root replaced. This lets expected tables name paths
    // without knowing where the tree was made.
    QStringList rows;
    for (int i = 0; i < form.fileList()->rowCount(); ++i)
        rows << form.fileList()->rowText(i).replace(QString::fromStdString(tree.Root()), "<tree>");
    return rows;
}

// The reverse of `Rows`: fills a table's "<tree>" with the real root before it is given to a
// dialog or a setting.
QString InTree(QString text, const FileTree& tree)
{
    return text.replace("<tree>", QString::fromStdString(tree.Root()));
}

// The rows of a large tree: enough folders and files that the rows take several turns to go in.
std::vector<std::string> LargeTree(int folders, int filesEach)
{
    // Folders are padded to three digits, f000 to f039, so they list in number order. Files keep
    // bare numbers, so within a folder "9.kml" sorts after "49.kml" and comes last.
    std::vector<std::string> lines;
    for (int f = 0; f < folders; ++f) {
        for (int i = 0; i < filesEach; ++i)
            lines.push_back(QStringLiteral("f%1/%2.kml").arg(f, 3, 10, QChar('0')).arg(i).toStdString());
    }
    return lines;
}

// Stands in for the file system: reports what it is given for the folder scanned, once the test
// lets it go on.
class FakeTreeScan
{
public:
    // "<folder>" in a path stands for the folder scanned.
    FakeTreeScan(std::vector<EnumerationFailure> failures, QStringList files, bool held)
        : m_failures(std::move(failures)), m_files(std::move(files)), m_released(!held)
    {
    }

    // Called from the test thread while the scan thread spins in `scan`'s loop. This is why the
    // flag is atomic.
    void release() { m_released = true; }

    // The returned function captures `this`, so the fake must outlive any scan that runs it.
    FolderTreeScan scan()
    {
        return [this](const std::string& folder, const ExtensionList&, const EnumerationFailureHandler& onFailure,
                      const FolderFilesHandler& onFolder, std::stop_token stop) {
            // A held fake waits here until released. It also leaves the loop when its stop token
            // is asked to stop, so closing the window cannot leave it spinning forever.
            while (!m_released && !stop.stop_requested())
                std::this_thread::yield();
            // Failures go out before the files, and then all files go out in a single folder
            // report. This lets a test check that a failure does not keep the rows back.
            for (const EnumerationFailure& failure : m_failures)
                onFailure(failure);
            // Only the paths are filled. The folder reported is the one the intake asked for.
            FolderFiles found{folder, {}, {}};
            for (const QString& file : m_files)
                found.paths.push_back(QString(file).replace("<folder>", QString::fromStdString(folder)).toStdString());
            onFolder(found);
        };
    }

private:
    const std::vector<EnumerationFailure> m_failures;
    const QStringList m_files;
    // Starts true for a fake that is not held, so its scan reports at once.
    std::atomic<bool> m_released;
};

// A listing that hangs, as one on a dead network mount does, until the test lets it go; a hang
// guard lets it go after 30 s, so that a close that waits for it fails the test instead of
// hanging it. Then it reports a file, as a scan that was not told to stop goes on to do.
class HungListing
{
public:
    FolderTreeScan scan()
    {
        return [this](const std::string& folder, const ExtensionList&, const EnumerationFailureHandler&,
                      const FolderFilesHandler& onFolder, std::stop_token stop) {
            // Tells the test that the scan has entered its listing. The window may then be closed
            // while the scan is inside it.
            m_listing.release();
            // Whether the wait ended by a release or by the 30 s guard is ignored. Either way the
            // scan goes on to report.
            static_cast<void>(m_letGo.try_acquire_for(std::chrono::seconds(30)));
            // Read only after being let go. It records whether a stop was asked while the listing
            // hung, which the closing test checks.
            m_stopWasAsked = stop.stop_requested();
            // Reported even when a stop was asked. After the window has gone, this report must
            // reach nobody.
            onFolder({folder, {folder + "/a.kml"}, {}});
            // Set before the semaphore is released, so `waitUntilEnded` returning true implies
            // `hasEnded`.
            m_ended = true;
            m_end.release();
        };
    }

    bool waitUntilListing() { return m_listing.try_acquire_for(std::chrono::seconds(30)); }
    void release() { m_letGo.release(); }
    // Twice the hang guard, so a listing that was never released still ends within this wait.
    bool waitUntilEnded() { return m_end.try_acquire_for(std::chrono::seconds(60)); }
    bool hasEnded() const { return m_ended; }
    bool stopWasAsked() const { return m_stopWasAsked; }

private:
    std::binary_semaphore m_listing{0};
    std::binary_semaphore m_letGo{0};
    std::binary_semaphore m_end{0};
    std::atomic<bool> m_ended = false;
    std::atomic<bool> m_stopWasAsked = false;
};

} // namespace

// The window over a temporary store and the tree, answering from the dialogs' queues.
class IntakeWindow
{
public:
    // Shown at once, so that drag events and busy pointers behave as in a visible window.
    explicit IntakeWindow(const std::vector<std::string>& tree = kTree) : m_tree(tree) { m_form.show(); }

    Form1& form() { return m_form; }
    ScriptedDialogs& dialogs() { return m_dialogs; }
    TemporarySettings& settings() { return m_settings; }
    const FileTree& tree() const { return m_tree; }
    QStringList rows() const { return Rows(m_form, m_tree); }
    void addFiles() { m_form.addFilesButton()->click(); }
    void addFolder() { m_form.addFolderButton()->click(); }
    // Idle means the intake has no scan running and no rows still to add. Tests wait on this
    // before checking rows or dialogs.
    bool waitUntilIdle()
    {
        return QTest::qWaitFor([this] { return m_form.intake()->isIdle(); });
    }

private:
    // Declared first so the temporary store is in place before the form reads any setting. Members
    // are destroyed in reverse, so the store also outlives the form.
    TemporarySettings m_settings;
    ScriptedDialogs m_dialogs;
    // The form keeps a pointer to `m_dialogs`, which is declared above it and so is built before
    // it and destroyed after it.
    Form1 m_form{&m_dialogs};
    FileTree m_tree;
};

class FileIntakeTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the files the picker returns (empty means cancelled) and the rows expected
    // after the one already listed.
    void addingPickedFiles_data()
    {
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("cancelled") << QStringList{} << QStringList{};
        // A single pick is added as given, doubled separator included. Only picks of several files
        // have their separators reduced.
        QTest::newRow("one file, unchanged") << QStringList{"/data//x.kml"} << QStringList{"/data//x.kml"};
        QTest::newRow("several, single separators") << QStringList{"/data//b.kml", "/data/a.KML", "/data/b.kml"}
                                                    << QStringList{"/data/b.kml", "/data/a.KML", "/data/b.kml"};
    }
    void addingPickedFiles()
    {
        QFETCH(QStringList, picked);
        QFETCH(QStringList, expected);
        IntakeWindow window;
        // Listed before the pick, so every case checks that picked files are appended after
        // existing rows.
        window.form().fileList()->appendPath("/data/b.kml");
        window.dialogs().queueFiles(picked);

        window.addFiles();

        // The picker's title and filter are checked too, so a change to either fails here.
        const Shown dialog{"openFiles", "Add File(s) - Hold Ctrl to select multiple files",
                           "KML, KMZ and GPX Files (*.kml *.kmz *.gpx)"};
        QCOMPARE(window.dialogs().shown(), QList<Shown>{dialog});
        QCOMPARE(window.rows(), QStringList{"/data/b.kml"} + expected);
    }

    void addingAFolderByExtension_data()
    {
        QTest::addColumn<Writes>("stored");
        QTest::addColumn<QString>("extension"); // the prompt's answer; empty cancels
        QTest::addColumn<QString>("folder");    // the picker's answer; empty cancels
        QTest::addColumn<QList<Shown>>("shown");
        QTest::addColumn<Writes>("writes");
        QTest::addColumn<QStringList>("expected");
        const Shown promptKml{"prompt", kExtensionPrompt, "kml,kmz"};
        const Shown picker{"chooseFolder", "Please select folder:", ""};
        const Shown pickerAtTree{"chooseFolder", "Please select folder:", "<tree>"};
        // Cancelling the prompt writes nothing and never opens the picker.
        QTest::newRow("prompt cancelled") << Writes{} << ""
                                          << "<tree>" << QList<Shown>{promptKml} << Writes{} << QStringList{};
        // The extension is stored as soon as the prompt is answered, even when the picker is then
        // cancelled. The picker opens at the stored last folder.
        QTest::newRow("picker cancelled, extension kept")
            << Writes{{"LastFolder", "<tree>"}} << "txt"
            << "" << QList<Shown>{promptKml, pickerAtTree} << Writes{{"Extension", "txt"}} << QStringList{};
        // A stored extension is offered as the prompt's default. A stored folder that does not
        // exist opens the picker with no start folder. Matching ignores case (B.KML, c.Kml) but
        // skips names starting with "~" or "." in every case.
        QTest::newRow("stored capitals offered, any case matches")
            << Writes{{"Extension", "KML"}, {"LastFolder", "/no/such/folder"}} << "KML"
            << "<tree>" << QList<Shown>{{"prompt", kExtensionPrompt, "KML"}, picker}
            << Writes{{"Extension", "KML"}, {"LastFolder", "<tree>"}}
            << QStringList{"<tree>/a.kml", "<tree>/B.KML", "<tree>/maps/s.kml", "<tree>/sub/c.Kml",
                           "<tree>/sub/deeper/g.kml"};
        // "*" takes every file below sub, including d, which has no extension. It still skips ~e
        // and .f.
        QTest::newRow("asterisk, every file")
            << Writes{} << "*"
            << "<tree>/sub" << QList<Shown>{promptKml, picker}
            << Writes{{"Extension", "*"}, {"LastFolder", "<tree>/sub"}}
            << QStringList{"<tree>/sub/c.Kml", "<tree>/sub/d", "<tree>/sub/deeper/g.kml"};
        // The notice lists the extensions with their "*." taken off. The answer is stored exactly
        // as typed.
        QTest::newRow("no matching file, said so")
            << Writes{} << "doc, *.DOCX"
            << "<tree>"
            << QList<Shown>{promptKml,
                            picker,
                            {"notice", "No files with the extension(s) doc, DOCX were found in <tree>.", {}}}
            << Writes{{"Extension", "doc, *.DOCX"}, {"LastFolder", "<tree>"}} << QStringList{};
        const QStringList kmlAndKmz{"<tree>/maps/r.KMZ", "<tree>/maps/s.kml"};
        // Commas, spaces, "*." or "." prefixes, a trailing comma and any case give the same list:
        // r.KMZ and s.kml, but not u.kmz.bak.
        for (const char* answer : {"kml,kmz", "*.kml, *.KMZ", ".kmz,.kml", "KMZ ,kml,"}) {
            QTest::addRow("the list %s", answer)
                << Writes{} << answer << "<tree>/maps" << QList<Shown>{promptKml, picker}
                << Writes{{"Extension", answer}, {"LastFolder", "<tree>/maps"}} << kmlAndKmz;
        }
        QTest::newRow("*.kml") << Writes{} << "*.kml"
                               << "<tree>/maps" << QList<Shown>{promptKml, picker}
                               << Writes{{"Extension", "*.kml"}, {"LastFolder", "<tree>/maps"}}
                               << QStringList{"<tree>/maps/s.kml"};
        // "*.*" matches every file, even those with no kml or kmz extension.
        QTest::newRow("*.*, every file") << Writes{} << "*.*"
                                         << "<tree>/maps" << QList<Shown>{promptKml, picker}
                                         << Writes{{"Extension", "*.*"}, {"LastFolder", "<tree>/maps"}}
                                         << QStringList{"<tree>/maps/r.KMZ", "<tree>/maps/s.kml", "<tree>/maps/t.txt",
                                                        "<tree>/maps/u.kmz.bak"};
    }
    void addingAFolderByExtension()
    {
        QFETCH(Writes, stored);
        QFETCH(QString, extension);
        QFETCH(QString, folder);
        QFETCH(QList<Shown>, shown);
        QFETCH(Writes, writes);
        QFETCH(QStringList, expected);
        IntakeWindow window;
        // Stored values are written before the log is cleared, so `writes` holds only what adding
        // the folder wrote.
        for (auto& [key, value] : stored)
            SaveSetting(key, InTree(value, window.tree()));
        window.settings().clearWrites();
        window.dialogs().queuePrompt(extension);
        window.dialogs().queueFolder(InTree(folder, window.tree()));

        window.addFolder();
        // The scan's rows come in later; until then the window shows it is busy.
        const bool scanning = !window.settings().writes().isEmpty() && !folder.isEmpty();
        QCOMPARE(window.form().pointer().isBusy(), scanning);
        QVERIFY(window.waitUntilIdle());

        // Placeholders are filled only now because the tree's root is known only once the window
        // exists.
        for (Shown& dialog : shown) {
            dialog.text = InTree(dialog.text, window.tree());
            dialog.detail = InTree(dialog.detail, window.tree());
        }
        for (auto& [key, value] : writes)
            value = InTree(value, window.tree());
        QCOMPARE(window.dialogs().shown(), shown);
        QCOMPARE(window.settings().writes(), writes);
        QCOMPARE(window.rows(), expected);
        QVERIFY(!window.form().pointer().isBusy());
    }

    // Files picked while a scan runs come after the scan's rows, as the user asked for them.
    void rowsKeepTheOrderOfTheUsersActions()
    {
        IntakeWindow window;
        window.dialogs().queuePrompt("*");
        window.dialogs().queueFolder(InTree("<tree>/sub/deeper", window.tree()));
        window.dialogs().queueFiles({"/picked.kml"});

        // Both actions start before any wait. The picked file must still come after the folder's
        // rows, although the scan finishes later.
        window.addFolder();
        window.addFiles();
        QVERIFY(window.waitUntilIdle());

        QCOMPARE(window.rows(), (QStringList{"<tree>/sub/deeper/g.kml", "/picked.kml"}));
    }

    // The enumeration's own failures are reported under its name; the files it found still come.
    void aScanFailureIsReportedAndTheRowsStillCome()
    {
        IntakeWindow window;
        // A fake that is not held, reporting one failure (a message, a number and a path) and one
        // file.
        FakeTreeScan fake({{"Permission denied", 110, "/x"}}, {"<folder>/a.kml"}, false);
        window.form().intake()->setFolderTreeScan(fake.scan());
        window.dialogs().queuePrompt("kml");
        window.dialogs().queueFolder(InTree("<tree>", window.tree()));

        window.addFolder();
        QVERIFY(window.waitUntilIdle());

        // The box must carry the failure's message and the number 110 from the failure above. Its
        // text is compared whole.
        const QString box = "Permission denied\r\nin OstrelTitle2021/08/31.AddFolder.GetSubDirectories2016 at line 110"
                            "\r\rPlease email screenshot of this message to " PLEXAROUTE_SUPPORT_EMAIL;
        QCOMPARE(window.dialogs().shown().last(), (Shown{"error", box, {}}));
        QCOMPARE(window.rows(), QStringList{"<tree>/a.kml"});
        QVERIFY(!window.form().pointer().isBusy());
    }

    // Samples asked for while a scan runs come after the scan's rows, and one the scan brought in
    // is not listed twice.
    void samplesWaitForARunningScan()
    {
        IntakeWindow window({"program/Samples/a.kml", "program/Samples/b.kml"});
        const QString program = InTree("<tree>/program", window.tree());
        // Records the program folder for the sample loader used below.
        RecordSampleList(program);
        // Held, so the scan is still running when the samples are asked for. It brings in one
        // sample and a file outside the program folder.
        FakeTreeScan fake({}, {"<folder>/Samples/b.kml", "/elsewhere/c.kml"}, true);
        window.form().intake()->setFolderTreeScan(fake.scan());
        window.dialogs().queuePrompt("kml");
        window.dialogs().queueFolder(program);
        window.addFolder();

        // Nothing is listed while the scan is held: the samples wait for it.
        LoadSampleFiles(*window.form().intake(), window.dialogs(), program);
        QCOMPARE(window.rows(), QStringList{});
        fake.release();
        QVERIFY(window.waitUntilIdle());

        // The scan's rows come first in its order. The sample loader then adds only a.kml, because
        // b.kml is already listed.
        QCOMPARE(window.rows(),
                 (QStringList{"<tree>/program/Samples/b.kml", "/elsewhere/c.kml", "<tree>/program/Samples/a.kml"}));
    }

    void droppingOnTheList_data()
    {
        QTest::addColumn<QStringList>("dragged"); // paths below the tree, or a whole address
        QTest::addColumn<QString>("text");        // text dragged along
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("expected");
        // Dropped files are taken without the name filter or an existence check, so ~lock.kml,
        // .hidden.kml and the missing gone.txt all go in.
        QTest::newRow("files unchanged, whatever their names")
            << QStringList{"~lock.kml", ".hidden.kml", "gone.txt"} << "" << false << true
            << QStringList{"<tree>/~lock.kml", "<tree>/.hidden.kml", "<tree>/gone.txt"};
        QTest::newRow("a folder, every file below it")
            << QStringList{"sub/"} << "" << false << true
            << QStringList{"<tree>/sub/c.Kml", "<tree>/sub/d", "<tree>/sub/deeper/g.kml"};
        // A folder dropped twice is expanded twice. Drops keep duplicates and the dragged order.
        QTest::newRow("mixed, in the dragged order")
            << QStringList{"notes.txt", "sub/deeper", "a.kml", "sub/deeper"} << "" << false << true
            << QStringList{"<tree>/notes.txt", "<tree>/sub/deeper/g.kml", "<tree>/a.kml", "<tree>/sub/deeper/g.kml"};
        QTest::newRow("an empty folder") << QStringList{"empty"} << "" << false << true << QStringList{};
        // A drop is still accepted while the pointer is busy, and the busy shape is left as it
        // was.
        QTest::newRow("while busy") << QStringList{"sub/deeper", "a.kml"} << "" << true << true
                                    << QStringList{"<tree>/sub/deeper/g.kml", "<tree>/a.kml"};
        QTest::newRow("text refused") << QStringList{} << "a.kml" << false << false << QStringList{};
        // A single address that is not a local file refuses the whole drop, so a.kml is not added
        // either.
        QTest::newRow("a web address refused")
            << QStringList{"a.kml", "https://example.com/b.kml"} << "" << false << false << QStringList{};
    }
    void droppingOnTheList()
    {
        QFETCH(QStringList, dragged);
        QFETCH(QString, text);
        QFETCH(bool, busy);
        QFETCH(bool, accepted);
        QFETCH(QStringList, expected);
        IntakeWindow window;
        if (busy)
            window.form().pointer().setShape(WindowPointer::Shape::Busy);
        QMimeData data;
        QList<QUrl> urls;
        // Paths containing "://" are taken as addresses as they are. All other paths become local
        // file addresses below the tree.
        for (const QString& path : dragged)
            urls << (path.contains("://") ? QUrl(path) : QUrl::fromLocalFile(InTree("<tree>/" + path, window.tree())));
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);

        QWidget* viewport = window.form().fileList()->viewport();
        const QPoint centre = viewport->rect().center();
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        // Enter, move and drop are sent in the order a real drag gives them, and each one's
        // acceptance is checked below.
        QDragEnterEvent enter(centre, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(centre, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(centre, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QVERIFY(window.waitUntilIdle());

        QCOMPARE(enter.isAccepted(), accepted);
        QCOMPARE(move.isAccepted(), accepted);
        QCOMPARE(drop.isAccepted(), accepted);
        if (accepted)
            QCOMPARE(drop.dropAction(), Qt::CopyAction); // never a move that deletes the dragged files
        QCOMPARE(window.rows(), expected);
        // The pointer ends as it started: busy only in the busy case.
        QCOMPARE(window.form().pointer().isBusy(), busy);
        // No dialog is shown for any drop, whether accepted or refused.
        QVERIFY(window.dialogs().shown().isEmpty());
    }

    // The scan reports from a thread of its own, folder by folder in order, and finished() last.
    void theScanRunsOffTheWindowsThread()
    {
        FileTree tree(kTree);
        FolderScanJob scan(QString::fromStdString(tree.Root()), ExtensionList("kml"));
        QStringList reports;
        bool onWindowsThread = false;
        const auto report = [&](const QString& what) {
            // `thread()` is the test object's thread, which is the window's. A single report from
            // it fails the test.
            onWindowsThread |= QThread::currentThread() == thread();
            reports << what;
        };
        // Direct connections run the lambdas on the emitting thread, so `report` can see which
        // thread the scan reports from.
        connect(
            &scan, &FolderScanJob::filesFound, this,
            [&](const QStringList& paths) { report(paths.join('|').remove(QString::fromStdString(tree.Root()))); },
            Qt::DirectConnection);
        // Atomic because the scan's thread sets it while `QTRY_VERIFY` reads it on this one.
        std::atomic<bool> done = false;
        const auto finish = [&] {
            report("finished");
            done = true;
        };
        connect(&scan, &FolderScanJob::finished, this, finish, Qt::DirectConnection);

        scan.start();
        QTRY_VERIFY(done);

        QVERIFY(!onWindowsThread);
        // One report per folder with matches, root first and then each subfolder. empty/ and
        // folders without matches send nothing, and ~lock.kml and .hidden.kml are left out.
        QCOMPARE(reports, (QStringList{"/a.kml|/B.KML", "/maps/s.kml", "/sub/c.Kml", "/sub/deeper/g.kml", "finished"}));
    }

    // The rows of a large scan go in slices over many turns of the event loop, so the window keeps
    // answering while they come in; the scan itself runs on its own thread (above).
    void theWindowAnswersDuringALargeScan()
    {
        const int folders = 40;
        const int filesEach = 50;
        IntakeWindow window(LargeTree(folders, filesEach));
        window.dialogs().queuePrompt("kml");
        window.dialogs().queueFolder(InTree("<tree>", window.tree()));
        // A zero-interval timer fires on each turn of the event loop. It counts the turns on which
        // the list is partly filled, which shows the 2000 rows went in over several turns.
        int turnsWhileFilling = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] {
            const int rows = window.form().fileList()->rowCount();
            if (rows > 0 && rows < folders * filesEach)
                ++turnsWhileFilling;
        });
        ticker.start(0);

        window.addFolder();
        QVERIFY(window.waitUntilIdle());

        QCOMPARE(window.form().fileList()->rowCount(), folders * filesEach);
        QCOMPARE(window.rows().first(), QString("<tree>/f000/0.kml"));
        // The last row follows the sorting noted at `LargeTree`: f039, then "9.kml".
        QCOMPARE(window.rows().last(), QString("<tree>/f039/9.kml"));
        QVERIFY2(turnsWhileFilling >= 3, qPrintable(QString::number(turnsWhileFilling)));
    }

    // Closing the window ends the program at once: the window goes while its scan is still inside
    // a listing, the scan is told to stop before its next folder, and what it finds on the way
    // out reaches nobody.
    void closingTheWindowEndsAScan()
    {
        // Made first so the form reads the temporary store. It outlives the form, which
        // `form.reset()` destroys early.
        TemporarySettings settings;
        HungListing listing;
        ScriptedDialogs dialogs;
        // Held by pointer so it can be destroyed while the scan still hangs in its listing.
        auto form = std::make_unique<Form1>(&dialogs);
        form->intake()->setFolderTreeScan(listing.scan());
        dialogs.queuePrompt("kml");
        // The fake never touches this folder; it only reports a file under it.
        dialogs.queueFolder("/mnt/gone");
        form->show();
        form->addFolderButton()->click();
        // Ensures the close happens while the scan is inside the listing and not before it starts.
        QVERIFY(listing.waitUntilListing());

        form->close();
        form.reset();
        // Taken before the release. If destroying the form had waited for the scan, the listing
        // would have ended by the 30 s guard and this would be false.
        const bool wentDuringTheListing = !listing.hasEnded();
        listing.release();
        QVERIFY(listing.waitUntilEnded());
        // Delivers anything the scan queued on its way out, so that a report reaching a dialog or
        // the list would show up in the checks below.
        QCoreApplication::processEvents();

        QVERIFY(wentDuringTheListing);
        QVERIFY(listing.stopWasAsked());
        // No error or notice follows the two dialogs: the late report found nothing to show it.
        QCOMPARE(dialogs.shown().size(), 2); // the prompt and the folder picker
    }
};

QTEST_MAIN(FileIntakeTest)
#include "test_file_intake_gui.moc"
