// SPDX-License-Identifier: MIT
#include "command_line_paths.h"
#include "file_intake.h"
#include "file_list_view.h"
#include "options_panel.h"
#include "sample_files.h"
#include "sample_record.h"
#include "started_window.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace plexaroute;
using plexaroute::test::NumberedOption;
using plexaroute::test::ScriptedDialogs;
using plexaroute::test::StartedWindow;
using plexaroute::test::Writes;
using Lines = std::vector<std::string>;
using Shown = QList<ScriptedDialogs::Shown>;

namespace {

// Two files under the program folder's Samples folder, for the rows and tests that expect samples
// to be found.
const Lines kTwoSamples{"Samples/a.kml", "Samples/b.kml"};

// Parses a stored sample-list value back into paths with ReadSampleText, so it can be compared
// with full expected paths.
QStringList recordedPaths(const QString& stored)
{
    QStringList paths;
    for (const std::string& path : ReadSampleText(stored.toStdString()))
        paths.append(QString::fromStdString(path));
    return paths;
}

// An unreadable or missing skin file gives an empty array, which the first check of the skin test
// then rejects for the row that expects the skin applied.
QByteArray shippedSkin()
{
    QFile file(PLEXAROUTE_SKIN_FILE);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The window, its frames and its option buttons: the widgets the skin paints.
QList<QWidget*> skinnedWidgets(Form1& form)
{
    // Eleven widgets in all: the form, its three frames found by object name, and the options
    // numbered 1 to 7.
    QList<QWidget*> widgets{&form};
    for (const char* name : {"Frame1", "Frame2", "Frame3"})
        widgets.append(form.findChild<QGroupBox*>(name));
    for (int number = 1; number <= 7; ++number)
        widgets.append(NumberedOption(form, number));
    return widgets;
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    // Files and folders named on the command line go in once the start-up has ended, as a drop
    // puts them in: a file as it is, a folder as all its files; relative to the working folder.
    void commandLinePathsGoInAsIfDropped()
    {
        // The expected rows show that expanding maps/ takes the nested sub/b.kmz but leaves out
        // ~lock.kml.
        const plexaroute::testing::FileTree data({"maps/a.kml", "maps/sub/b.kmz", "maps/~lock.kml", "one.txt"});
        StartedWindow window;
        const QString root = QString::fromStdString(data.Root());
        // The paths are a relative file, a relative folder with a trailing slash, a file that does
        // not exist and an absolute file, all resolved against root; a.kml is named twice, once
        // through its folder, and both rows are kept.
        OpenCommandLinePaths(window.form(), {"one.txt", "maps/", "./missing.kml", root + "/maps/a.kml"}, root);
        FileListView& list = *window.form().fileList();
        // The call only queues the paths, so the list is still empty until the event loop runs.
        QCOMPARE(list.rowCount(), 0);

        // QTRY_VERIFY spins the event loop until rows exist and the intake is idle, so every
        // queued path has gone in before the rows are read.
        QTRY_VERIFY(list.rowCount() > 0 && window.form().intake()->isIdle());
        QStringList rows;
        for (int i = 0; i < list.rowCount(); ++i)
            rows << list.rowText(i).replace(root, "<data>");
        QCOMPARE(rows, (QStringList{"<data>/one.txt", "<data>/maps/a.kml", "<data>/maps/sub/b.kmz",
                                    "<data>/missing.kml", "<data>/maps/a.kml"}));
        // The missing file is listed as a row rather than reported in a dialog.
        QVERIFY(window.dialogs().shown().isEmpty());
    }

    void theSampleListIsRecordedUntilThereIsOne_data()
    {
        QTest::addColumn<Writes>("stored");
        QTest::addColumn<Lines>("programFiles");
        QTest::addColumn<QStringList>("recorded"); // names in Samples/; "unchanged" when nothing is written
        // With no stored setting, the samples found at start-up are recorded.
        QTest::newRow("first start") << Writes{} << kTwoSamples << QStringList{"a.kml", "b.kml"};
        // With no samples found, an empty list is still written once, as the test's size check
        // demands.
        QTest::newRow("first start without samples") << Writes{} << Lines{} << QStringList{};
        // A stored empty value counts as no list, so the list is recorded again.
        QTest::newRow("a later start after one without samples")
            << Writes{{"Snapshot", ""}} << kTwoSamples << QStringList{"a.kml", "b.kml"};
        // A stored non-empty list is kept, even though it names another folder.
        QTest::newRow("a later start") << Writes{{"Snapshot", QString::fromStdString(
                                                                  RecordSampleText({"/elsewhere/Samples/x.kml"}))}}
                                       << kTwoSamples << QStringList{"unchanged"};
    }
    void theSampleListIsRecordedUntilThereIsOne()
    {
        QFETCH(Writes, stored);
        QFETCH(Lines, programFiles);
        QFETCH(QStringList, recorded);
        StartedWindow window(stored, programFiles);
        Writes snapshotWrites;
        // Only the start-up's writes of the sample-list setting are kept; other settings written
        // then are ignored.
        for (const auto& write : window.startWrites())
            if (write.first == kSampleListSetting)
                snapshotWrites.append(write);
        if (recorded == QStringList{"unchanged"}) {
            QVERIFY(snapshotWrites.isEmpty());
            return;
        }
        QCOMPARE(snapshotWrites.size(), 1);
        const QString samples = window.programFolder() + "/Samples/";
        // The anchor "^" prefixes each expected name with the samples folder, turning "a.kml" into
        // programFolder + "/Samples/a.kml".
        QCOMPARE(recordedPaths(snapshotWrites.first().second),
                 recorded.replaceInStrings(QRegularExpression("^"), samples));
    }

    void aFailingStepIsReportedAndTheNextOnesRun_data()
    {
        QTest::addColumn<Writes>("stored");
        QTest::addColumn<Lines>("programFiles");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("line");
        // HAND-M.CUR exists among the program files but holds no valid image, so loading it fails.
        QTest::newRow("a hand pointer that is no picture")
            << Writes{} << Lines{"HAND-M.CUR", "Samples/a.kml"} << "Invalid picture" << 104;
        // "maybe" cannot be read as a Boolean, so reading the stored Option7 fails.
        QTest::newRow("a stored Option7 that is no Boolean")
            << Writes{{"Option6", "False"}, {"Option7", "maybe"}} << Lines{"Samples/a.kml"} << "Type mismatch" << 152;
    }
    void aFailingStepIsReportedAndTheNextOnesRun()
    {
        QFETCH(Writes, stored);
        QFETCH(Lines, programFiles);
        QFETCH(QString, error);
        QFETCH(int, line);
        StartedWindow window(stored, programFiles);
        const Shown shown = window.dialogs().shown();
        // Exactly one error dialog: the failure is reported once and loading goes on.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, QString("error"));
        // The message starts with the error text, then where it happened, with the line number the
        // data row gives.
        QVERIFY(shown.first().text.startsWith(
            QString("%1\r\nin Tessaline2021/08/31.Form1.Form_Load at line %2\r\r").arg(error).arg(line)));
        // The steps after the failure still ran: the one sample is recorded, the title is set, and
        // the output folder frame follows the chosen-folder option.
        QCOMPARE(recordedPaths(GetSetting(kSampleListSetting, "")),
                 QStringList{window.programFolder() + "/Samples/a.kml"});
        QCOMPARE(window.form().windowTitle(), QString("Plexaroute"));
        QCOMPARE(window.options().outputFolderFrame()->isEnabled(),
                 window.options().saveOption(SaveOption::ToChosenFolder)->isChecked());
    }

    void theSkinIsAppliedWhenItsFileIsThere_data()
    {
        QTest::addColumn<Lines>("programFiles");
        QTest::addColumn<QByteArray>("skin");
        QTest::addColumn<bool>("applied");
        QTest::newRow("no skin file") << Lines{} << QByteArray() << false;
        QTest::newRow("a folder in its place") << Lines{"x/o.cjs/"} << QByteArray() << false;
        QTest::newRow("the shipped skin") << Lines{} << shippedSkin() << true;
    }
    void theSkinIsAppliedWhenItsFileIsThere()
    {
        QFETCH(Lines, programFiles);
        QFETCH(QByteArray, skin);
        QFETCH(bool, applied);
        // A row that expects the skin applied needs skin bytes, so a missing shipped skin fails
        // here rather than as a colour mismatch.
        QVERIFY(!applied || !skin.isEmpty());
        StartedWindow window({}, programFiles, skin);
        // With the skin, each of these widgets shows the application palette's button colour as
        // its window colour; without it, white.
        const QColor expected = applied ? QApplication::palette().color(QPalette::Button) : QColor(Qt::white);
        for (QWidget* widget : skinnedWidgets(window.form()))
            QCOMPARE(widget->palette().color(QPalette::Window), expected);
        // The form's style sheet is the skin's text exactly, and empty when there is no skin.
        QCOMPARE(window.form().styleSheet(), QString::fromUtf8(skin));
        QVERIFY(window.dialogs().shown().isEmpty());
    }

    void theSampleButtonLoadsTheSamples()
    {
        StartedWindow window({}, kTwoSamples);
        // The answer is queued before the click; answering yes leads on to the folder being
        // opened.
        window.dialogs().queueQuestion(true);
        QTest::mouseClick(window.form().loadSamplesButton(), Qt::LeftButton);
        const QString samples = window.programFolder() + "/Samples/";
        QCOMPARE(window.form().fileList()->rowCount(), 2);
        QCOMPARE(window.form().fileList()->rowText(1), samples + "b.kml");
        // The dialogs in order: the question, then opening the samples folder itself.
        const Shown expected{{"question", kOpenSampleFolderQuestion, {}}, {"openFolder", {}, samples}};
        QCOMPARE(window.dialogs().shown(), expected);
    }

    // Last: it runs the application's event loop, which the window's closing must end.
    void closingTheWindowEndsTheProgramWritingNothing()
    {
        StartedWindow window;
        // A second visible window shows that closing the form alone ends the event loop.
        QWidget otherWindow;
        otherWindow.show();
        // An empty delimiter box with the focus would warn if the focus moved within the window.
        window.options().delimiterBox()->clear();
        window.options().delimiterBox()->setFocus();
        // Writes from start-up are dropped so that only writes made while closing are checked.
        window.settings().clearWrites();
        // The close is posted so it runs once exec has started the loop; if closing did not quit,
        // exec would never return.
        QTimer::singleShot(0, &window.form(), &QWidget::close);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window.form().isVisible());
        QVERIFY(window.settings().writes().isEmpty());
        QVERIFY(window.dialogs().shown().isEmpty());
    }
};

QTEST_MAIN(StartupTest)
#include "test_startup_gui.moc"
