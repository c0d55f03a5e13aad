// SPDX-License-Identifier: MIT
#include "file_intake.h"
#include "file_list_view.h"
#include "file_tree.h"
#include "sample_files.h"
#include "sample_record.h"
#include "scripted_dialogs.h"
#include "settings_store.h"
#include "temporary_settings.h"
#include "window_pointer.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

using namespace plexaroute;
using plexaroute::test::ScriptedDialogs;
using plexaroute::test::TemporarySettings;
using plexaroute::testing::FileTree;
using Shown = QList<ScriptedDialogs::Shown>;

namespace {

// The program folder name mixes a space with Greek and Chinese letters, so the paths must survive
// the QString, std::string and settings round trips.
const QString kProgram = QStringLiteral("Plexaroute Ωδή 路线");

// Joins prefix to each line and converts the result to UTF-8 std::string for FileTree.
std::vector<std::string> withPrefix(const QString& prefix, const QStringList& lines)
{
    std::vector<std::string> result;
    for (const QString& line : lines)
        result.push_back((prefix + line).toStdString());
    return result;
}

// "{samples}" in a row text stands for the Samples folder, with its trailing '/'.
QStringList expanded(QStringList rows, const QString& sampleFolder)
{
    return rows.replaceInStrings(QStringLiteral("{samples}"), sampleFolder);
}

QStringList rowsOf(const FileListView& list)
{
    QStringList rows;
    for (int i = 0; i < list.rowCount(); ++i)
        rows.append(list.rowText(i));
    return rows;
}

// Takes the user's right to write to folder away; root, whom modes do not stop, only an immutable
// folder keeps out. The returned guard gives the right back.
auto ReadOnlyFolder(const QString& folder)
{
    // Clears every write bit while keeping read and enter bits for owner, group and others.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::ExeOther);
    // The flag is set only when the folder is still writable after the mode change and chattr
    // succeeds, so the guard clears the immutable bit only when it was set.
    const bool immutable = QFileInfo(folder).isWritable() && QProcess::execute("chattr", {"+i", folder}) == 0;
    return qScopeGuard([folder, immutable] {
        if (immutable)
            QProcess::execute("chattr", {"-i", folder});
        // The guard restores only the owner's rights, which is enough for the temporary tree to be
        // removed afterwards.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
}

} // namespace

class SampleFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void recordsTheFilesOfTheSampleFolder_data()
    {
        QTest::addColumn<QStringList>("tree"); // below the program folder
        QTest::addColumn<QStringList>("recorded");
        QTest::newRow("no sample folder") << QStringList{} << QStringList{};
        QTest::newRow("an empty sample folder") << QStringList{"Samples/"} << QStringList{};
        // Hidden files and any extension are kept in any letter case, while the subfolder and its
        // contents are dropped; the expected names follow byte order.
        QTest::newRow("every file in listing order, folders left out")
            << QStringList{"Samples/c.kml", "Samples/b.txt", "Samples/.hidden.kml",
                           "Samples/a.KML", "Samples/sub/",  "Samples/sub/deeper.kml"}
            << QStringList{".hidden.kml", "a.KML", "b.txt", "c.kml"};
        // The name holding '|' is dropped, while a name with non-ASCII letters is kept.
        QTest::newRow("a name that holds the bar is left out")
            << QStringList{"Samples/a|b.kml", "Samples/é 路.kml"} << QStringList{"é 路.kml"};
    }
    void recordsTheFilesOfTheSampleFolder()
    {
        QFETCH(QStringList, tree);
        QFETCH(QStringList, recorded);
        TemporarySettings settings;
        // Each tree entry is placed under the program folder.
        const FileTree root(withPrefix(kProgram + '/', tree));
        const QString program = QString::fromStdString(root / kProgram.toStdString());
        // Creates the program folder even when the tree is empty, as in the first row.
        QDir().mkpath(program);

        RecordSampleList(program);

        // The "absent" default tells an unset setting apart from an empty one.
        const QString stored = GetSetting(kSampleListSetting, "absent");
        QStringList paths;
        for (const std::string& path : ReadSampleText(stored.toStdString()))
            paths.append(QString::fromStdString(path));
        const QStringList expected =
            QStringList(recorded).replaceInStrings(QRegularExpression("^"), program + "/Samples/");
        QCOMPARE(paths, expected);
        // When nothing is recorded, the setting must still be written as empty rather than left
        // unset, because "absent" would not be empty.
        QCOMPARE(stored.isEmpty(), recorded.isEmpty());
    }

    void loadsTheRecordedSamples_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<bool>("moved"); // the program folder moves after the record is made
        QTest::addColumn<QStringList>("listedBefore");
        QTest::addColumn<int>("presses");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("opens"); // the desktop has a program that opens folders
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("pressed twice, each sample once")
            << true << false << QStringList{} << 2 << false << true << QStringList{"{samples}a.kml", "{samples}b.kml"};
        // b.kml is listed already and is not added again, while a.kml is appended because A.kml
        // differs only in letter case.
        QTest::newRow("listed already; letter case counts")
            << true << false << QStringList{"{samples}b.kml", "{samples}A.kml"} << 1 << true << true
            << QStringList{"{samples}b.kml", "{samples}A.kml", "{samples}a.kml"};
        // The record holds the old paths, so after the move nothing is listed, although the
        // question is still asked.
        QTest::newRow("moved program folder") << true << true << QStringList{} << 1 << true << true << QStringList{};
        QTest::newRow("nothing recorded") << false << false << QStringList{} << 1 << true << true << QStringList{};
        QTest::newRow("no program opens the folder")
            << true << false << QStringList{} << 1 << true << false << QStringList{"{samples}a.kml", "{samples}b.kml"};
    }
    void loadsTheRecordedSamples()
    {
        QFETCH(bool, recorded);
        QFETCH(bool, moved);
        QFETCH(QStringList, listedBefore);
        QFETCH(int, presses);
        QFETCH(bool, yes);
        QFETCH(bool, opens);
        QFETCH(QStringList, rows);
        TemporarySettings settings;
        const FileTree root({kProgram.toStdString() + "/Samples/a.kml", kProgram.toStdString() + "/Samples/b.kml"});
        QString program = QString::fromStdString(root / kProgram.toStdString());
        if (recorded)
            RecordSampleList(program);
        if (moved) {
            const QString movedTo = QString::fromStdString(root / "moved");
            QVERIFY(QDir().rename(program, movedTo));
            program = movedTo;
        }
        QWidget window;
        WindowPointer pointer(window);
        FileListView list(pointer, &window);
        ScriptedDialogs dialogs;
        FileIntake intake(list, pointer, dialogs);
        const QString samples = program + "/Samples/";
        for (const QString& row : expanded(listedBefore, samples))
            list.appendPath(row);

        Shown expectedShown;
        // Each press queues the user's answer and whether opening the folder succeeds; the
        // question always appears, the folder is opened only on yes, and a notice follows a failed
        // opening.
        for (int press = 0; press < presses; ++press) {
            dialogs.queueQuestion(yes);
            dialogs.queueFolderOpens(opens);
            LoadSampleFiles(intake, dialogs, program);
            expectedShown.append({"question", kOpenSampleFolderQuestion, {}});
            if (yes)
                expectedShown.append({"openFolder", {}, samples});
            if (yes && !opens)
                expectedShown.append({"notice", "The folder could not be opened: " + samples, {}});
        }

        // In the first row the answer is no and both files are still listed, so the answer governs
        // only the opening of the folder.
        QCOMPARE(rowsOf(list), expanded(rows, samples));
        QCOMPARE(dialogs.shown(), expectedShown);
    }

    // Installed, the samples sit in a folder the user cannot write to, and results go beside their
    // inputs: the samples are used from copies in the user's data folder, copied again when a copy
    // is missing or changed.
    void samplesInAReadOnlyFolderAreUsedFromCopies()
    {
        TemporarySettings settings;
        const FileTree root(
            {kProgram.toStdString() + "/Samples/a.kml", kProgram.toStdString() + "/Samples/b.kml", "data/"});
        const QString program = QString::fromStdString(root / kProgram.toStdString());
        // Makes b.kml five bytes long, so the byte comparison at the end checks real content.
        QFile::resize(program + "/Samples/b.kml", 5);
        RecordSampleList(program);
        const auto writable = ReadOnlyFolder(program + "/Samples");
        // Without chattr rights, root can still write to the folder, and the test cannot run.
        if (QFileInfo(program + "/Samples").isWritable())
            QSKIP("The folder cannot be made read-only here");
        const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
        // Points the data home into the temporary tree, so AppDataLocation resolves there; the
        // guard below restores the old value.
        qputenv("XDG_DATA_HOME", QFile::encodeName(QString::fromStdString(root / "data")));
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", oldDataHome); });
        const QString copies = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/Samples/";
        QVERIFY(copies.startsWith(QString::fromStdString(root / "data/")));
        QWidget window;
        WindowPointer pointer(window);
        FileListView list(pointer, &window);
        ScriptedDialogs dialogs;
        FileIntake intake(list, pointer, dialogs);

        dialogs.queueQuestion(true);
        LoadSampleFiles(intake, dialogs, program);
        QCOMPARE(rowsOf(list), (QStringList{copies + "a.kml", copies + "b.kml"}));
        // The folder offered for opening is the folder of copies, not the read-only original.
        QCOMPARE(dialogs.shown().last(), (ScriptedDialogs::Shown{"openFolder", {}, copies}));

        // A copy changed, one removed: both are copied again, and each is listed once.
        QFile::resize(copies + "b.kml", 1);
        QFile::remove(copies + "a.kml");
        LoadSampleFiles(intake, dialogs, program);
        // The second load copies both files again and does not list either one twice.
        QCOMPARE(rowsOf(list), (QStringList{copies + "a.kml", copies + "b.kml"}));
        for (const QString name : {"a.kml", "b.kml"}) {
            QFile original(program + "/Samples/" + name);
            QFile copy(copies + name);
            QVERIFY(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), original.readAll());
        }
    }
};

// QTEST_MAIN supplies main, which creates the application object and runs every private slot as a
// test.
QTEST_MAIN(SampleFilesTest)
#include "test_sample_files_gui.moc"
