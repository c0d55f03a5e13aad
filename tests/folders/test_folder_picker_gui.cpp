// SPDX-License-Identifier: MIT
#include "folder_picker.h"
#include "scripted_dialogs.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace plexaroute;
using plexaroute::test::ScriptedDialogs;

// QtTest runs each private slot as a test function. A slot ending in "_data" supplies the rows for
// the slot of the same name.
class FolderPickerTest : public QObject
{
    Q_OBJECT

private slots:
    void returnsTheFolderAsThePlatformWritesIt_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        // A trailing separator is dropped except on the root, and a cancelled dialog yields an
        // empty string.
        QTest::newRow("a folder") << "/data/maps"
                                  << "/data/maps";
        QTest::newRow("a trailing separator is dropped") << "/data/maps/"
                                                         << "/data/maps";
        QTest::newRow("the root keeps its separator") << "/"
                                                      << "/";
        QTest::newRow("cancel") << ""
                                << "";
    }
    void returnsTheFolderAsThePlatformWritesIt()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        ScriptedDialogs dialogs;
        // Scripts the answer the next folder dialog will give.
        dialogs.queueFolder(chosen);
        QCOMPARE(BrowseForFolder(dialogs, "Please select folder:", QString()), expected);
    }

    // No answer is queued, so only the dialogs shown are checked. A start folder that does not
    // exist is replaced by an empty one.
    void opensAtTheStartFolderOnlyWhenItExists()
    {
        QTemporaryDir existing;
        ScriptedDialogs dialogs;
        BrowseForFolder(dialogs, "Please select folder:", existing.path());
        BrowseForFolder(dialogs, "Please select folder:", existing.filePath("gone"));
        const QList<ScriptedDialogs::Shown> expected{
            {"chooseFolder", "Please select folder:", existing.path()},
            {"chooseFolder", "Please select folder:", ""},
        };
        QCOMPARE(dialogs.shown(), expected);
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(FolderPickerTest)
#include "test_folder_picker_gui.moc"
