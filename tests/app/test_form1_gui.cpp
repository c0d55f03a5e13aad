// SPDX-License-Identifier: MIT
#include "application_title.h"
#include "desktop.h"
#include "file_list_view.h"
#include "options_panel.h"
#include "started_window.h"
#include "twips.h"

#include <QCheckBox>
#include <QFile>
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

// Qt Test cases that drive the main window, Form1, through StartedWindow. StartedWindow starts a
// window over a temporary settings store, which may be preloaded, and over scripted dialogs that
// record each box shown. Each slot builds its own window, acts on it with mouse and key events,
// then checks widget state, the settings written and the dialogs shown. StartedWindow clears the
// writes made at start-up, so `settings().writes()` holds only what the test itself caused. A slot
// ending in `_data` supplies rows that QTest runs its partner slot with, one run per row, read
// back by QFETCH.
class Form1Test : public QObject
{
    Q_OBJECT

private slots:
    // A first start over an empty store, checking titles, icon sizes, the default options, the
    // desktop as output folder, the file list's header and width, and what the start-up stored.
    void firstStartShowsTheDefaults()
    {
        StartedWindow window;
        OptionsPanel& options = window.options();
        QCOMPARE(window.form().windowTitle(), QString("Plexaroute"));
        QCOMPARE(ApplicationTitle(), QString("Plexaroute"));
        // No display name of its own, so Qt appends nothing to the titles of the windows we open.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        // QCOMPARE compares the lists element by element, so the icon must offer exactly these
        // sizes in this order.
        const QList<QSize> iconSizes{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
        QCOMPARE(window.form().windowIcon().availableSizes(), iconSizes);
        // Comma and "to the chosen folder" are the options selected when nothing is stored.
        QVERIFY(options.delimiterOption(DelimiterOption::Comma)->isChecked());
        QVERIFY(options.saveOption(SaveOption::ToChosenFolder)->isChecked());
        // The desktop folder ends in a separator, as the next check requires, and the box shows it
        // as it is.
        QCOMPARE(options.outputFolderBox()->text(), GetDesktopFolder());
        QVERIFY(GetDesktopFolder().endsWith('/'));
        QCOMPARE(options.delimiterBox()->text(), QString("|"));
        QVERIFY(options.outputFolderFrame()->isEnabled());
        // The "absent" fallback tells a missing key from an empty value: the start-up has stored
        // the desktop folder under Text1.
        QCOMPARE(GetSetting("Text1", "absent"), GetDesktopFolder());
        QCOMPARE(window.form().fileList()->headerItem()->text(0), QString("KML File(s)"));
        QCOMPARE(window.form().fileList()->columnCount(), 1);
        // The width is given in twips and converted at the window's vertical logical DPI; at 96
        // dpi, 7000 twips are 7000 / 1440 inches, about 467 pixels.
        QCOMPARE(window.form().fileList()->columnWidth(0), TwipsToPixels(7000, window.form().logicalDpiY()));
        // The start-up also leaves a "Snapshot" key in the store, and it shows no dialog.
        QVERIFY(window.settings().contains("Snapshot"));
        QVERIFY(window.dialogs().shown().isEmpty());
    }

    // Each row gives the stored values, the checked state of Option1 to Option7, the delimiter
    // box's text and any error text.
    void storedValuesAreRestored_data()
    {
        QTest::addColumn<Writes>("stored");
        QTest::addColumn<QList<bool>>("selected"); // Option1..Option7
        QTest::addColumn<QString>("delimiterText");
        QTest::addColumn<QString>("error"); // the error box's text, or empty
        const QString noError;
        // "true" in lower case counts as true: Option3 is checked, and Option6 stays checked by
        // default.
        QTest::newRow("lower-case true") << Writes{{"Option1", "false"}, {"Option3", "true"}}
                                         << QList<bool>{false, false, true, false, false, true, false} << "|"
                                         << noError;
        // "0" counts as false and "-1" as true, so Option4 replaces Option1.
        QTest::newRow("minus one") << Writes{{"Option1", "0"}, {"Option4", "-1"}}
                                   << QList<bool>{false, false, false, true, false, true, false} << "|" << noError;
        // With both save options stored as False, neither is checked, and Option1 is still the
        // default delimiter.
        QTest::newRow("both save options False")
            << Writes{{"Option6", "False"}, {"Option7", "False"}}
            << QList<bool>{true, false, false, false, false, false, false} << "|" << noError;
        QTest::newRow("results beside the input files")
            << Writes{{"Option6", "False"}, {"Option7", "True"}}
            << QList<bool>{true, false, false, false, false, false, true} << "|" << noError;
        // An empty "Other" value empties the delimiter box rather than keeping the default "|".
        QTest::newRow("empty delimiter text")
            << Writes{{"Other", ""}} << QList<bool>{true, false, false, false, false, true, false} << "" << noError;
        // A value that is not a Boolean stops the restore with an error box and leaves the
        // defaults on screen.
        QTest::newRow("a Boolean that does not convert")
            << Writes{{"Option1", "yes"}} << QList<bool>{true, false, false, false, false, true, false} << "|"
            << QString("Type mismatch\r\nin Tessaline2021/08/31.Form1.Form_Load at line 140\r\r"
                       "Please email screenshot of this message to " PLEXAROUTE_SUPPORT_EMAIL);
    }
    // Starts over the row's stored values and compares the seven options, the delimiter box, the
    // output frame and the dialogs shown.
    void storedValuesAreRestored()
    {
        QFETCH(Writes, stored);
        QFETCH(QList<bool>, selected);
        QFETCH(QString, delimiterText);
        QFETCH(QString, error);
        StartedWindow window(stored);
        // Option numbers start at 1 and the list at 0, hence `number - 1`.
        for (int number = 1; number <= 7; ++number)
            QCOMPARE(NumberedOption(window.form(), number)->isChecked(), selected.at(number - 1));
        QCOMPARE(window.options().delimiterBox()->text(), delimiterText);
        // The output folder frame is enabled just when Option6, at index 5, is checked.
        QCOMPARE(window.options().outputFolderFrame()->isEnabled(), selected.at(5));
        // Either no dialog at all or exactly one error box with the row's text; the third member
        // is left empty.
        const QList<ScriptedDialogs::Shown> expected =
            error.isEmpty() ? QList<ScriptedDialogs::Shown>{} : QList<ScriptedDialogs::Shown>{{"error", error, {}}};
        QCOMPARE(window.dialogs().shown(), expected);
    }

    // Each row gives the option clicked and the five writes it should cause.
    void aDelimiterClickStoresAllFive_data()
    {
        QTest::addColumn<int>("clicked");
        QTest::addColumn<Writes>("expected");
        // A click on one delimiter option writes all five keys, Option1 to Option5 in order, with
        // True only for the clicked one.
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
    // The writes made at start-up were cleared, so only those of the click are compared.
    void aDelimiterClickStoresAllFive()
    {
        QFETCH(int, clicked);
        QFETCH(Writes, expected);
        StartedWindow window;
        QTest::mouseClick(NumberedOption(window.form(), clicked), Qt::LeftButton);
        QCOMPARE(window.settings().writes(), expected);
    }

    // "Beside the input" disables the output folder frame and its browse button, and "to the
    // chosen folder" enables them again.
    void theSaveOptionsEnableTheOutputFolderFrame()
    {
        StartedWindow window;
        OptionsPanel& options = window.options();
        QTest::mouseClick(options.saveOption(SaveOption::BesideInput), Qt::LeftButton);
        QVERIFY(!options.outputFolderFrame()->isEnabled());
        QVERIFY(!options.browseButton()->isEnabled());
        QTest::mouseClick(options.saveOption(SaveOption::ToChosenFolder), Qt::LeftButton);
        QVERIFY(options.outputFolderFrame()->isEnabled());
        // Each click writes both save keys, Option6 first, so two clicks make four writes.
        const Writes expected{{"Option6", "False"}, {"Option7", "True"}, {"Option6", "True"}, {"Option7", "False"}};
        QCOMPARE(window.settings().writes(), expected);
    }

    // Each row gives the folder the dialog returns, then the Text1 and LastFolderDot values
    // expected afterwards.
    void theBrowseButtonPicksTheOutputFolder_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("lastFolderDot");
        // A picked folder is stored as LastFolderDot as returned and as Text1 with one separator
        // added: "/data/out" gives "/data/out/".
        QTest::newRow("a folder gets one separator") << "/data/out"
                                                     << "/data/out/"
                                                     << "/data/out";
        // The root already ends in a separator, so both keys get "/" and no second one is added.
        QTest::newRow("the root keeps its own") << "/"
                                                << "/"
                                                << "/";
        // An empty answer counts as a cancel, and both keys keep the values the window started
        // with.
        QTest::newRow("cancel changes nothing") << ""
                                                << "/kept/"
                                                << "/before";
    }
    void theBrowseButtonPicksTheOutputFolder()
    {
        QFETCH(QString, picked);
        QFETCH(QString, text1);
        QFETCH(QString, lastFolderDot);
        // Starts with known values in both keys, so the cancel row can show that they are kept.
        StartedWindow window(Writes{{"Text1", "/kept/"}, {"LastFolderDot", "/before"}});
        // The answer is queued before the click, so the scripted folder dialog returns it when the
        // button asks.
        window.dialogs().queueFolder(picked);
        QTest::mouseClick(window.options().browseButton(), Qt::LeftButton);
        QCOMPARE(window.options().outputFolderBox()->text(), text1);
        QCOMPARE(GetSetting("LastFolderDot", "absent"), lastFolderDot);
        QCOMPARE(GetSetting("Text1", "absent"), text1);
        // Exactly one dialog is shown, the folder chooser, with this prompt.
        QCOMPARE(window.dialogs().shown().size(), 1);
        QCOMPARE(window.dialogs().shown().first().text, QString("Please select folder:"));
    }

    // While idle the clear button empties the list; while busy it leaves both rows and shows
    // nothing.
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
        // The Busy pointer shape is the state that makes the button refuse.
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
        // The frames are named by their object names; Frame3 has no caption, so only its top line
        // is checked.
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
        // Fills a style option the way a group box describes itself to its style, so the style can
        // be asked where the frame and caption go.
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.textAlignment = box->alignment();
        // Both sub-controls are requested, so the frame's place allows for a caption when there is
        // one.
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const auto place = [&](QStyle::SubControl part) {
            return box->style()->subControlRect(QStyle::CC_GroupBox, &option, part, box);
        };

        // Integer division: a font 16 pixels high puts the top line at 8, and one 15 pixels high
        // at 7.
        QCOMPARE(place(QStyle::SC_GroupBoxFrame).top(), option.fontMetrics.height() / 2);
        if (!option.text.isEmpty()) {
            const QRect caption = place(QStyle::SC_GroupBoxLabel);
            QCOMPARE(caption.top(), 0);
            // The caption starts between 6 and 12 pixels in; on failure the message gives the
            // actual left edge.
            QVERIFY2(caption.left() >= 6 && caption.left() <= 12, qPrintable(QString::number(caption.left())));
        }
    }

    // The pointer takes a custom shape over buttons and the arrow elsewhere, and the wait cursor
    // anywhere while busy.
    void thePointerShapes()
    {
        StartedWindow window;
        // Mouse moves and cursor shapes need a window that is really shown, so the test waits
        // until it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&window.form()));
        Form1& form = window.form();
        QWidget* frame = form.findChild<QGroupBox*>("Frame2");
        // A point 4 pixels in from the frame's lower right corner, inside the frame's own
        // background.
        const QPoint frameBackground(frame->width() - 4, frame->height() - 4);

        QTest::mouseMove(form.addFilesButton());
        QCOMPARE(form.pointer().shape(), WindowPointer::Shape::Custom);
        QCOMPARE(form.cursor().shape(), Qt::PointingHandCursor); // no hand picture beside the tests
        QTest::mouseMove(frame, frameBackground);
        QCOMPARE(form.pointer().shape(), WindowPointer::Shape::Default);
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
        // Passing from the start button to the list's viewport ends with the arrow, so no button's
        // shape is left behind.
        QTest::mouseMove(form.startButton());
        QTest::mouseMove(form.fileList()->viewport());
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);

        // Setting Busy directly gives the wait cursor over a button, the frame and the list alike.
        form.pointer().setShape(WindowPointer::Shape::Busy);
        for (QWidget* over : {static_cast<QWidget*>(form.addFolderButton()), frame, form.fileList()->viewport()}) {
            QTest::mouseMove(over, over == frame ? frameBackground : QPoint());
            QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
        }
    }

    // Each row gives the stored values, the format and encoding options expected to be selected,
    // and what the start-up writes back.
    void theOutputFrameIsRestored_data()
    {
        QTest::addColumn<Writes>("stored");
        QTest::addColumn<QString>("format");   // the option selected
        QTest::addColumn<QString>("encoding"); // the option selected
        QTest::addColumn<Writes>("written");   // what the start-up stored back
        // With nothing stored, the defaults are the flattened lines and windows-1252, and both are
        // written back.
        QTest::newRow("first start") << Writes{} << "FlattenedOption"
                                     << "Windows1252Option"
                                     << Writes{{"OutputFormat", "Flattened"}, {"Encoding", "windows-1252"}};
        QTest::newRow("a table in UTF-8") << Writes{{"OutputFormat", "Table"}, {"Encoding", "utf-8"}} << "TableOption"
                                          << "Utf8Option" << Writes{{"OutputFormat", "Table"}, {"Encoding", "utf-8"}};
        QTest::newRow("points in UTF-8") << Writes{{"OutputFormat", "Points"}, {"Encoding", "utf-8"}} << "PointsOption"
                                         << "Utf8Option" << Writes{{"OutputFormat", "Points"}, {"Encoding", "utf-8"}};
        // A stored encoding alone still gets the default format, and both keys are written.
        QTest::newRow("with a byte-order mark")
            << Writes{{"Encoding", "utf-8-bom"}} << "FlattenedOption"
            << "Utf8BomOption" << Writes{{"OutputFormat", "Flattened"}, {"Encoding", "utf-8-bom"}};
        // The match is case-sensitive: "UTF-8" is not "utf-8", so both values fall back to the
        // defaults.
        QTest::newRow("unknown values") << Writes{{"OutputFormat", "Rows"}, {"Encoding", "UTF-8"}} << "FlattenedOption"
                                        << "Windows1252Option"
                                        << Writes{{"OutputFormat", "Flattened"}, {"Encoding", "windows-1252"}};
    }
    void theOutputFrameIsRestored()
    {
        QFETCH(Writes, stored);
        QFETCH(QString, format);
        QFETCH(QString, encoding);
        QFETCH(Writes, written);
        StartedWindow window(stored);
        // Exactly one format option and one encoding option are checked, the two named by the row.
        for (const char* name :
             {"FlattenedOption", "TableOption", "PointsOption", "Windows1252Option", "Utf8Option", "Utf8BomOption"})
            QCOMPARE(window.form().findChild<QRadioButton*>(name)->isChecked(), name == format || name == encoding);
        // The start-up writes other keys as well; only these two are kept for comparison, in their
        // order.
        Writes outputWrites;
        for (const auto& write : window.startWrites()) {
            if (write.first == "OutputFormat" || write.first == "Encoding")
                outputWrites.append(write);
        }
        QCOMPARE(outputWrites, written);
        QVERIFY(window.dialogs().shown().isEmpty());
    }

    // A box is checked only for a stored "True", and enabled only when the table or the points are
    // the chosen format.
    void theDescriptionFieldsBoxIsRestored_data()
    {
        QTest::addColumn<Writes>("stored");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("first start") << Writes{} << false << false;
        QTest::newRow("with the table") << Writes{{"OutputFormat", "Table"}, {"DescriptionFields", "True"}} << true
                                        << true;
        // The box keeps its stored check even while the flattened lines disable it.
        QTest::newRow("with the flattened lines") << Writes{{"DescriptionFields", "True"}} << true << false;
        QTest::newRow("with the points") << Writes{{"OutputFormat", "Points"}, {"DescriptionFields", "True"}} << true
                                         << true;
        // "yes" is not "True", so the box starts unchecked and "False" is written back.
        QTest::newRow("unknown text") << Writes{{"OutputFormat", "Table"}, {"DescriptionFields", "yes"}} << false
                                      << true;
    }
    void theDescriptionFieldsBoxIsRestored()
    {
        QFETCH(Writes, stored);
        QFETCH(bool, checked);
        QFETCH(bool, enabled);
        StartedWindow window(stored);
        QCheckBox* box = window.form().findChild<QCheckBox*>("DescriptionFieldsBox");
        QCOMPARE(box->text(), QString("Fields in descriptions as columns"));
        QCOMPARE(box->isChecked(), checked);
        QCOMPARE(box->isEnabled(), enabled);
        Writes boxWrites;
        for (const auto& write : window.startWrites()) {
            if (write.first == "DescriptionFields")
                boxWrites.append(write);
        }
        // Whatever was stored, the start-up writes the box's state back once, as "True" or
        // "False".
        QCOMPARE(boxWrites, (Writes{{"DescriptionFields", checked ? "True" : "False"}}));
        QVERIFY(window.dialogs().shown().isEmpty());
    }

    // The box takes clicks only while the table is chosen, and stores each at once. (It is as wide
    // as the frame: a click goes to its box, at its left.)
    void theDescriptionFieldsBoxFollowsTheTable()
    {
        StartedWindow window;
        QCheckBox* box = window.form().findChild<QCheckBox*>("DescriptionFieldsBox");
        // Half the box's height from its top left corner falls on the check mark, at its left.
        const QPoint onTheBox(box->height() / 2, box->height() / 2);
        // At first start the flattened lines are chosen, so the box is disabled and this click
        // changes nothing.
        QTest::mouseClick(box, Qt::LeftButton, {}, onTheBox);
        QVERIFY(!box->isChecked());
        QTest::mouseClick(window.form().findChild<QRadioButton*>("TableOption"), Qt::LeftButton);
        QVERIFY(box->isEnabled());
        QTest::mouseClick(box, Qt::LeftButton, {}, onTheBox);
        QVERIFY(box->isChecked());
        QTest::mouseClick(window.form().findChild<QRadioButton*>("FlattenedOption"), Qt::LeftButton);
        QVERIFY(!box->isEnabled());
        // The click on the disabled box writes nothing; the other three clicks each write one key
        // at once.
        QCOMPARE(window.settings().writes(),
                 (Writes{{"OutputFormat", "Table"}, {"DescriptionFields", "True"}, {"OutputFormat", "Flattened"}}));
    }

    // Each row gives the option clicked and the one key and value it should store.
    void eachOutputChoiceIsStoredWhenClicked_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<Writes>("written");
        QTest::newRow("One row per placemark") << "TableOption" << Writes{{"OutputFormat", "Table"}};
        QTest::newRow("One row per point") << "PointsOption" << Writes{{"OutputFormat", "Points"}};
        QTest::newRow("Flattened lines") << "FlattenedOption" << Writes{{"OutputFormat", "Flattened"}};
        QTest::newRow("windows-1252") << "Windows1252Option" << Writes{{"Encoding", "windows-1252"}};
        QTest::newRow("UTF-8") << "Utf8Option" << Writes{{"Encoding", "utf-8"}};
        QTest::newRow("UTF-8 with byte-order mark") << "Utf8BomOption" << Writes{{"Encoding", "utf-8-bom"}};
    }
    void eachOutputChoiceIsStoredWhenClicked()
    {
        QFETCH(QString, clicked);
        QFETCH(Writes, written);
        // Started with the other choices, so that every click changes the selection.
        StartedWindow window(Writes{{"OutputFormat", clicked == "TableOption" ? "Flattened" : "Table"},
                                    {"Encoding", clicked == "Utf8Option" ? "utf-8-bom" : "utf-8"}});
        // The window started with other choices, so this click changes the selection and so writes
        // a value.
        QTest::mouseClick(window.form().findChild<QRadioButton*>(clicked), Qt::LeftButton);
        QVERIFY(window.form().findChild<QRadioButton*>(clicked)->isChecked());
        QCOMPARE(window.settings().writes(), written);
    }

    // Pressing Tab from the list visits these controls, by name, and comes back to the list.
    void theTabKeyVisitsTheControlsInTheirOrder_data()
    {
        // Each row gives the stored values and the object names reached by successive Tab presses
        // from the file list.
        QTest::addColumn<Writes>("stored");
        QTest::addColumn<QStringList>("visited");
        // The five push buttons come first in every row.
        const QStringList buttons{"PushButton1", "PushButton4", "PushButton2", "PushButton6", "PushButton7"};
        // Only the checked option of each radio group is visited, and the disabled description box
        // is skipped.
        QTest::newRow("as the window starts")
            << Writes{}
            << buttons + QStringList{"Text2",           "Option1",           "Text1",    "PushButton9", "Option6",
                                     "FlattenedOption", "Windows1252Option", "ListView1"};
        // With "beside the input" chosen, the disabled Text1 and PushButton9 are skipped; the
        // table enables DescriptionFieldsBox. Option4 comes before Text2 here.
        QTest::newRow("Tab, beside the inputs, a table in UTF-8")
            << Writes{{"Option1", "False"}, {"Option4", "True"},       {"Option6", "False"},
                      {"Option7", "True"},  {"OutputFormat", "Table"}, {"Encoding", "utf-8"}}
            << buttons + QStringList{"Option4",     "Text2",      "Option7",
                                     "TableOption", "Utf8Option", "DescriptionFieldsBox",
                                     "ListView1"};
        // With "Other" checked, its option follows Text2 instead of coming before it.
        QTest::newRow("Other") << Writes{{"Option1", "False"}, {"Option5", "True"}}
                               << buttons +
                                      QStringList{
                                          "Text2",           "Option5",           "Text1",    "PushButton9", "Option6",
                                          "FlattenedOption", "Windows1252Option", "ListView1"};
    }
    void theTabKeyVisitsTheControlsInTheirOrder()
    {
        QFETCH(Writes, stored);
        QFETCH(QStringList, visited);
        StartedWindow window(stored);
        // Keys go to the active window only, so the test waits for it and then for the focus to
        // reach the list.
        QVERIFY(QTest::qWaitForWindowActive(&window.form()));
        QTRY_COMPARE(QApplication::focusWidget(), window.form().fileList());
        QStringList seen;
        // One Tab per expected name, recording where the focus lands after each press.
        for (int press = 0; press < visited.size(); ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(seen, visited);
    }

    // The manual page names every caption of the window as the window spells it.
    void theManualNamesEveryCaption()
    {
        // Collects every button's text and every frame's title; controls without a caption add
        // empty strings, which are removed.
        StartedWindow window;
        QStringList captions;
        for (const QAbstractButton* button : window.form().findChildren<QAbstractButton*>())
            captions << button->text();
        for (const QGroupBox* frame : window.form().findChildren<QGroupBox*>())
            captions << frame->title();
        captions.removeAll(QString());
        // The count catches a caption added or removed without the manual being updated.
        QCOMPARE(captions.size(), 23);

        QFile page(PLEXAROUTE_MANUAL_PAGE);
        QVERIFY(page.open(QIODevice::ReadOnly));
        // As the page reads: roff's escapes for a minus and for a sentence's end taken out.
        const QString text = QString::fromUtf8(page.readAll()).replace("\\-", "-").remove("\\&");
        QStringList missing;
        // Each caption must appear word for word somewhere in the page's text.
        for (const QString& caption : captions) {
            if (!text.contains(caption))
                missing << caption;
        }
        QCOMPARE(missing, QStringList());
    }

    // The arrow keys move within a group and select as they go; Tab then leaves the group.
    // Every push button of the window takes Enter, on either key, as it takes Space.
    void aFocusedButtonTakesEnterAndSpace_data()
    {
        // The key is stored as an int so that QTest can hold it in a data column.
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void aFocusedButtonTakesEnterAndSpace()
    {
        QFETCH(int, key);
        StartedWindow window;
        QVERIFY(QTest::qWaitForWindowActive(&window.form()));
        const QList<QPushButton*> buttons = window.form().findChildren<QPushButton*>();
        // The window has exactly six push buttons, and each one is tested.
        QCOMPARE(buttons.size(), 6);
        for (QPushButton* button : buttons) {
            // A separate spy for each button counts only that button's clicks.
            QSignalSpy clicked(button, &QPushButton::clicked);
            button->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), button);
            // A real press of the keypad's Enter comes with the keypad modifier, so the test sends
            // it that way.
            const Qt::KeyboardModifiers keypad = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
            QTest::keyClick(button, Qt::Key(key), keypad);
            // Exactly one click per key press: the button neither ignores the key nor clicks
            // twice.
            QCOMPARE(clicked.count(), 1);
        }
    }

    void theArrowKeysMoveWithinAGroup()
    {
        StartedWindow window;
        QVERIFY(QTest::qWaitForWindowActive(&window.form()));
        OptionsPanel& options = window.options();
        QRadioButton* comma = options.delimiterOption(DelimiterOption::Comma);
        comma->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), comma);

        // The right arrow moves from Comma to Comma-space, selects it and stores Option2 at once.
        QTest::keyClick(comma, Qt::Key_Right);
        QRadioButton* commaSpace = options.delimiterOption(DelimiterOption::CommaSpace);
        QCOMPARE(QApplication::focusWidget(), commaSpace);
        QVERIFY(commaSpace->isChecked());
        QCOMPARE(GetSetting("Option2", "absent"), QString("True"));
        // Tab leaves the delimiter group for the output folder box.
        QTest::keyClick(commaSpace, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), options.outputFolderBox());
        // The first Backtab returns to the group and the second reaches the delimiter box before
        // it.
        QTest::keyClick(options.outputFolderBox(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), options.delimiterBox());
    }

    // The box is emptied while "Other" (or "Comma") is selected, then the focus leaves it. The
    // warning guards the Other delimiter only: a click that selects another option takes effect.
    void anEmptyDelimiterIsReportedWhenTheFocusMovesWithinTheWindow_data()
    {
        // Each row gives whether Other is selected, how the focus leaves the box, the number of
        // warnings expected and the option selected afterwards.
        QTest::addColumn<bool>("otherSelected");
        QTest::addColumn<QString>("move");
        QTest::addColumn<int>("notices");
        QTest::addColumn<QString>("selected"); // the delimiter option selected afterwards
        // Tab, and clicks on controls that are not options, bring the warning, which keeps Other
        // selected.
        QTest::newRow("Other, the Tab key") << true << "tab" << 1 << "Option5";
        QTest::newRow("Other, a click on the output folder box") << true << "click Text1" << 1 << "Option5";
        QTest::newRow("Other, a click on Other") << true << "click Option5" << 1 << "Option5";
        // A click on another delimiter option selects it and brings no warning.
        QTest::newRow("Other, a click on Tab") << true << "click Option4" << 0 << "Option4";
        QTest::newRow("Other, a click on Comma-space") << true << "click Option2" << 0 << "Option2";
        // Activating another window shows nothing, and Other stays selected.
        QTest::newRow("Other, another window activated") << true << "deactivate" << 0 << "Option5";
        // Between a press and its release the warning waits; the release brings it.
        QTest::newRow("Other, a slow click on the output folder box") << true << "press Text1" << 1 << "Option5";
        QTest::newRow("Other, a slow click on Tab") << true << "press Option4" << 0 << "Option4";
        // Dragging a row of the file list brings the warning, and the drag still moves the row.
        QTest::newRow("Other, a row dragged in the file list") << true << "press a file row" << 1 << "Option5";
        // With Comma selected the empty box needs no warning, and Comma stays selected.
        QTest::newRow("Comma, the Tab key") << false << "tab" << 0 << "Option1";
        QTest::newRow("Comma, a click on the output folder box") << false << "click Text1" << 0 << "Option1";
    }
    void anEmptyDelimiterIsReportedWhenTheFocusMovesWithinTheWindow()
    {
        QFETCH(bool, otherSelected);
        QFETCH(QString, move);
        QFETCH(int, notices);
        QFETCH(QString, selected);
        StartedWindow window;
        QVERIFY(QTest::qWaitForWindowActive(&window.form()));
        FileListView* list = window.form().fileList();
        // Two rows give the drag row something to move.
        list->appendPaths({"/a.kml", "/b.kml"});
        emptyDelimiterBox(window, otherSelected);
        QLineEdit* text2 = window.options().delimiterBox();

        // A plain top-level window, used only to take the activation; it is declared here so that
        // it stays alive until the checks are done.
        QWidget other;
        if (move == "tab") {
            QTest::keyClick(text2, Qt::Key_Tab);
        } else if (move == "press a file row") {
            // Presses on the first row's centre and releases on the second's.
            pressWaitAndRelease(window, list->viewport(), list->visualItemRect(list->topLevelItem(0)).center(),
                                list->visualItemRect(list->topLevelItem(1)).center());
            // After the drag, the second row holds a.kml.
            QVERIFY(list->topLevelItem(1)->text(0).contains("a.kml")); // the drag took effect
        } else if (move.startsWith("press ")) {
            // mid(6) drops the "press " prefix to leave the object name; "click " below has the
            // same length.
            QWidget* pressed = window.form().findChild<QWidget*>(move.mid(6));
            pressWaitAndRelease(window, pressed, pressed->rect().center(), pressed->rect().center());
        } else if (move.startsWith("click ")) {
            QTest::mouseClick(window.form().findChild<QWidget*>(move.mid(6)), Qt::LeftButton);
        } else {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        // The warning is delivered through the event loop, so pending events are run before the
        // dialogs are counted.
        QCoreApplication::processEvents();

        // A list of `notices` copies of the same notice: either empty or one entry.
        const QList<ScriptedDialogs::Shown> expected(notices, {"notice", "You forgot to input a value.", {}});
        QCOMPARE(window.dialogs().shown(), expected);
        QVERIFY(window.form().findChild<QRadioButton*>(selected)->isChecked());
        // After a warning the focus goes back to the delimiter box.
        if (notices > 0)
            QCOMPARE(QApplication::focusWidget(), text2);
    }

    // After the warning a click on another option selects it at once, and the box, no longer
    // needed, does not come back at the clicks that follow.
    void theWarningDoesNotHoldTheFocus()
    {
        // A warning first; a click on Tab then selects it without a second warning, and the focus
        // stays where later clicks put it.
        StartedWindow window;
        QVERIFY(QTest::qWaitForWindowActive(&window.form()));
        emptyDelimiterBox(window, true);
        QLineEdit* text2 = window.options().delimiterBox();
        // Clicking the output folder box brings the warning, and the focus goes back to the
        // delimiter box.
        QTest::mouseClick(window.options().outputFolderBox(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), text2);

        QRadioButton* tab = window.options().delimiterOption(DelimiterOption::Tab);
        // After the warning a click on Tab selects it at once and keeps the focus on it.
        QTest::mouseClick(tab, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(tab->isChecked());
        QCOMPARE(QApplication::focusWidget(), tab);
        // The box is still empty, but with Other no longer selected, leaving it brings no warning
        // and the focus stays on the output folder box.
        QTest::mouseClick(text2, Qt::LeftButton);
        QTest::mouseClick(window.options().outputFolderBox(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), window.options().outputFolderBox());
        // The one dialog shown is the first warning.
        QCOMPARE(window.dialogs().shown().size(), 1);
    }

private:
    // Presses the left button over `widget` at `from`, lets the events run with the button down (no
    // warning yet), moves to `to` and releases it there.
    static void pressWaitAndRelease(StartedWindow& window, QWidget* widget, QPoint from, QPoint to)
    {
        // With the button down, running the events must not bring the warning yet.
        QTest::mousePress(widget, Qt::LeftButton, {}, from);
        QCoreApplication::processEvents();
        QCOMPARE(window.dialogs().shown().size(), 0);
        // The move comes before the release, so a drag sees motion from `from` to `to`.
        QTest::mouseMove(widget, to);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    }

    // Selects "Other" or "Comma" by a click, then empties the delimiter box with the focus in it.
    static void emptyDelimiterBox(StartedWindow& window, bool otherSelected)
    {
        // A click selects the option, so it is stored as a user would choose it.
        QTest::mouseClick(
            window.options().delimiterOption(otherSelected ? DelimiterOption::Other : DelimiterOption::Comma),
            Qt::LeftButton);
        QLineEdit* text2 = window.options().delimiterBox();
        QTest::mouseClick(text2, Qt::LeftButton);
        // End then one Backspace empties the box only when it holds one character, as the default
        // "|" does.
        QTest::keyClick(text2, Qt::Key_End);
        QTest::keyClick(text2, Qt::Key_Backspace);
        // The emptied text is stored at once under "Other", before the focus leaves the box.
        QCOMPARE(GetSetting("Other", "absent"), QString(""));
    }
};

// QTEST_MAIN creates the application and runs every private slot; the class is declared in this
// file, so its meta-object code comes from the included moc file.
QTEST_MAIN(Form1Test)
#include "test_form1_gui.moc"
