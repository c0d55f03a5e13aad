// SPDX-License-Identifier: MIT
#include "application_title.h"
#include "desktop.h"
#include "file_list_view.h"
#include "options_panel.h"
#include "started_window.h"
#include "twips.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QtTest>
#include <memory>

using namespace plexaroute;
using plexaroute::test::NumberedOption;
using plexaroute::test::ScriptedDialogs;
using plexaroute::test::StartedWindow;
using plexaroute::test::Writes;

class Form1Test : public QObject
{
    Q_OBJECT

private slots:
    void firstStartShowsTheDefaults()
    {
        StartedWindow window;
        OptionsPanel& options = window.options();
        QCOMPARE(window.form().windowTitle(), QString("Plexaroute"));
        QCOMPARE(ApplicationTitle(), QString("Plexaroute"));
        // No display name of its own, so Qt appends nothing to the titles of the windows we open.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        const QList<QSize> iconSizes{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
        QCOMPARE(window.form().windowIcon().availableSizes(), iconSizes);
        QVERIFY(options.delimiterOption(DelimiterOption::Comma)->isChecked());
        QVERIFY(options.saveOption(SaveOption::ToChosenFolder)->isChecked());
        QCOMPARE(options.outputFolderBox()->text(), GetDesktopFolder());
        QVERIFY(GetDesktopFolder().endsWith('/'));
        QCOMPARE(options.delimiterBox()->text(), QString("|"));
        QVERIFY(options.outputFolderFrame()->isEnabled());
        QCOMPARE(GetSetting("Text1", "absent"), GetDesktopFolder());
        QCOMPARE(window.form().fileList()->headerItem()->text(0), QString("KML File(s)"));
        QCOMPARE(window.form().fileList()->columnCount(), 1);
        QCOMPARE(window.form().fileList()->columnWidth(0), TwipsToPixels(7000, window.form().logicalDpiY()));
        QVERIFY(window.settings().contains("Snapshot"));
        QVERIFY(window.dialogs().shown().isEmpty());
    }

    void storedValuesAreRestored_data()
    {
        QTest::addColumn<Writes>("stored");
        QTest::addColumn<QList<bool>>("selected"); // Option1..Option7
        QTest::addColumn<QString>("delimiterText");
        QTest::addColumn<QString>("error"); // the error box's text, or empty
        const QString noError;
        QTest::newRow("lower-case true") << Writes{{"Option1", "false"}, {"Option3", "true"}}
                                         << QList<bool>{false, false, true, false, false, true, false} << "|"
                                         << noError;
        QTest::newRow("minus one") << Writes{{"Option1", "0"}, {"Option4", "-1"}}
                                   << QList<bool>{false, false, false, true, false, true, false} << "|" << noError;
        QTest::newRow("both save options False")
            << Writes{{"Option6", "False"}, {"Option7", "False"}}
            << QList<bool>{true, false, false, false, false, false, false} << "|" << noError;
        QTest::newRow("results beside the input files")
            << Writes{{"Option6", "False"}, {"Option7", "True"}}
            << QList<bool>{true, false, false, false, false, false, true} << "|" << noError;
        QTest::newRow("empty delimiter text")
            << Writes{{"Other", ""}} << QList<bool>{true, false, false, false, false, true, false} << "" << noError;
        QTest::newRow("a Boolean that does not convert")
            << Writes{{"Option1", "yes"}} << QList<bool>{true, false, false, false, false, true, false} << "|"
            << QString("Type mismatch\r\nin Tessaline2021/08/31.Form1.Form_Load at line 140\r\r"
                       "Please email screenshot of this message to " PLEXAROUTE_SUPPORT_EMAIL);
    }
    void storedValuesAreRestored()
    {
        QFETCH(Writes, stored);
        QFETCH(QList<bool>, selected);
        QFETCH(QString, delimiterText);
        QFETCH(QString, error);
        StartedWindow window(stored);
        for (int number = 1; number <= 7; ++number)
            QCOMPARE(NumberedOption(window.form(), number)->isChecked(), selected.at(number - 1));
        QCOMPARE(window.options().delimiterBox()->text(), delimiterText);
        QCOMPARE(window.options().outputFolderFrame()->isEnabled(), selected.at(5));
        const QList<ScriptedDialogs::Shown> expected =
            error.isEmpty() ? QList<ScriptedDialogs::Shown>{} : QList<ScriptedDialogs::Shown>{{"error", error, {}}};
        QCOMPARE(window.dialogs().shown(), expected);
    }

    void aDelimiterClickStoresAllFive_data()
    {
        QTest::addColumn<int>("clicked");
        QTest::addColumn<Writes>("expected");
        QTest::newRow("Tab") << 4
                             << Writes{{"Option1", "False"},
                                       {"Option2", "False"},
                                       {"Option3", "False"},
                                       {"Option4", "True"},
                                       {"Option5", "False"}};
        QTest::newRow("Semicolon") << 3
                                   << Writes{{"Option1", "False"},
                                             {"Option2", "False"},
                                             {"Option3", "True"},
                                             {"Option4", "False"},
                                             {"Option5", "False"}};
    }
    void aDelimiterClickStoresAllFive()
    {
        QFETCH(int, clicked);
        QFETCH(Writes, expected);
        StartedWindow window;
        QTest::mouseClick(NumberedOption(window.form(), clicked), Qt::LeftButton);
        QCOMPARE(window.settings().writes(), expected);
    }

    void theSaveOptionsEnableTheOutputFolderFrame()
    {
        StartedWindow window;
        OptionsPanel& options = window.options();
        QTest::mouseClick(options.saveOption(SaveOption::BesideInput), Qt::LeftButton);
        QVERIFY(!options.outputFolderFrame()->isEnabled());
        QVERIFY(!options.browseButton()->isEnabled());
        QTest::mouseClick(options.saveOption(SaveOption::ToChosenFolder), Qt::LeftButton);
        QVERIFY(options.outputFolderFrame()->isEnabled());
        const Writes expected{{"Option6", "False"}, {"Option7", "True"}, {"Option6", "True"}, {"Option7", "False"}};
        QCOMPARE(window.settings().writes(), expected);
    }

    void theBrowseButtonPicksTheOutputFolder_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("lastFolderDot");
        QTest::newRow("a folder gets one separator") << "/data/out"
                                                     << "/data/out/"
                                                     << "/data/out";
        QTest::newRow("the root keeps its own") << "/"
                                                << "/"
                                                << "/";
        QTest::newRow("cancel changes nothing") << ""
                                                << "/kept/"
                                                << "/before";
    }
    void theBrowseButtonPicksTheOutputFolder()
    {
        QFETCH(QString, picked);
        QFETCH(QString, text1);
        QFETCH(QString, lastFolderDot);
        StartedWindow window(Writes{{"Text1", "/kept/"}, {"LastFolderDot", "/before"}});
        window.dialogs().queueFolder(picked);
        QTest::mouseClick(window.options().browseButton(), Qt::LeftButton);
        QCOMPARE(window.options().outputFolderBox()->text(), text1);
        QCOMPARE(GetSetting("LastFolderDot", "absent"), lastFolderDot);
        QCOMPARE(GetSetting("Text1", "absent"), text1);
        QCOMPARE(window.dialogs().shown().size(), 1);
        QCOMPARE(window.dialogs().shown().first().text, QString("Please select folder:"));
    }

    void clearListIsRefusedWhileBusy_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("rowsLeft");
        QTest::newRow("idle") << false << 0;
        QTest::newRow("busy") << true << 2;
    }
    void clearListIsRefusedWhileBusy()
    {
        QFETCH(bool, busy);
        QFETCH(int, rowsLeft);
        StartedWindow window;
        window.form().fileList()->appendPath("/a.kml");
        window.form().fileList()->appendPath("/b.kml");
        if (busy)
            window.form().pointer().setShape(WindowPointer::Shape::Busy);
        QTest::mouseClick(window.form().clearListButton(), Qt::LeftButton);
        QCOMPARE(window.form().fileList()->rowCount(), rowsLeft);
        QVERIFY(window.dialogs().shown().isEmpty());
    }

    // Each frame's top line runs through the middle of the caption's height, captioned or not; a
    // caption sits on that line, a little in from the left edge.
    void aFramesCaptionSitsOnItsTopLine_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::newRow("CSV Delimiter") << "Frame2";
        QTest::newRow("Save Option") << "Frame1";
        QTest::newRow("no caption") << "Frame3";
    }
    void aFramesCaptionSitsOnItsTopLine()
    {
        QFETCH(QString, frame);
        StartedWindow window;
        const auto* box = window.form().findChild<QGroupBox*>(frame);
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const auto place = [&](QStyle::SubControl part) {
            return box->style()->subControlRect(QStyle::CC_GroupBox, &option, part, box);
        };

        QCOMPARE(place(QStyle::SC_GroupBoxFrame).top(), option.fontMetrics.height() / 2);
        if (!option.text.isEmpty()) {
            const QRect caption = place(QStyle::SC_GroupBoxLabel);
            QCOMPARE(caption.top(), 0);
            QVERIFY2(caption.left() >= 6 && caption.left() <= 12, qPrintable(QString::number(caption.left())));
        }
    }

    void thePointerShapes()
    {
        StartedWindow window;
        QVERIFY(QTest::qWaitForWindowExposed(&window.form()));
        Form1& form = window.form();
        QWidget* frame = form.findChild<QGroupBox*>("Frame2");
        const QPoint frameBackground(frame->width() - 4, frame->height() - 4);

        QTest::mouseMove(form.addFilesButton());
        QCOMPARE(form.pointer().shape(), WindowPointer::Shape::Custom);
        QCOMPARE(form.cursor().shape(), Qt::PointingHandCursor); // no hand picture beside the tests
        QTest::mouseMove(frame, frameBackground);
        QCOMPARE(form.pointer().shape(), WindowPointer::Shape::Default);
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
        QTest::mouseMove(form.startButton());
        QTest::mouseMove(form.fileList()->viewport());
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);

        form.pointer().setShape(WindowPointer::Shape::Busy);
        for (QWidget* over : {static_cast<QWidget*>(form.addFolderButton()), frame, form.fileList()->viewport()}) {
            QTest::mouseMove(over, over == frame ? frameBackground : QPoint());
            QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
        }
    }

    void anEmptyDelimiterIsReportedWhenTheFocusMovesWithinTheWindow_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<int>("notices");
        QTest::newRow("Tab") << "tab" << 1;
        QTest::newRow("a click on an option") << "click" << 1;
        QTest::newRow("another window activated") << "deactivate" << 0;
    }
    void anEmptyDelimiterIsReportedWhenTheFocusMovesWithinTheWindow()
    {
        QFETCH(QString, move);
        QFETCH(int, notices);
        StartedWindow window;
        QVERIFY(QTest::qWaitForWindowActive(&window.form()));
        QLineEdit* text2 = window.options().delimiterBox();
        text2->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), text2);
        QTest::keyClick(text2, Qt::Key_Backspace);
        QCOMPARE(GetSetting("Other", "absent"), QString(""));

        QWidget other;
        if (move == "tab") {
            QTest::keyClick(text2, Qt::Key_Tab);
        } else if (move == "click") {
            QTest::mouseClick(window.options().delimiterOption(DelimiterOption::CommaSpace), Qt::LeftButton);
        } else {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        QCoreApplication::processEvents();

        const QList<ScriptedDialogs::Shown> expected(notices, {"notice", "You forgot to input a value.", {}});
        QCOMPARE(window.dialogs().shown(), expected);
        if (notices > 0)
            QCOMPARE(QApplication::focusWidget(), text2);
    }
};

QTEST_MAIN(Form1Test)
#include "test_form1_gui.moc"
