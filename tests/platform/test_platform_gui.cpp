// SPDX-License-Identifier: MIT
#include "application_title.h"
#include "cursor_file.h"
#include "error_trap.h"
#include "qt_dialogs.h"
#include "scripted_dialogs.h"
#include "settings_store.h"
#include "temporary_settings.h"
#include "twips.h"

#include <QAbstractItemView>
#include <QDataStream>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <stdexcept>

using namespace plexaroute;
using plexaroute::test::ScriptedDialogs;
using plexaroute::test::TemporarySettings;

namespace {

// A 16 by 16 picture file of the given type (1 icon, 2 cursor) whose header words 4 and 6 of the
// single entry hold (x, y): a cursor's hot spot, an icon's planes and bit count.
QByteArray pictureFile(quint16 type, quint16 x, quint16 y)
{
    // The layout is a 6-byte file header, one 16-byte entry, then the bitmap at offset 22.
    constexpr int side = 16;
    // 16 × 16 pixels of 4 bytes each, every byte 0x7f.
    const QByteArray pixels(side * side * 4, '\x7f');
    const QByteArray mask(side * 4, '\0'); // one bit a pixel, rows padded to 32 bits
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // 40 + 1024 + 64 = 1128 bytes: the bitmap header, the colour pixels and the mask.
    const quint32 bitmapSize = 40 + pixels.size() + mask.size();
    out << quint16(0) << type << quint16(1);
    out << quint8(side) << quint8(side) << quint8(0) << quint8(0) << x << y << bitmapSize << quint32(22);
    // The bitmap height is 2 × side because the picture stores the colour rows and the mask rows
    // together.
    out << quint32(40) << qint32(side) << qint32(2 * side) << quint16(1) << quint16(32);
    out << quint32(0) << quint32(0) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    out.writeRawData(pixels.constData(), pixels.size());
    out.writeRawData(mask.constData(), mask.size());
    return file;
}

// Runs `look` on the modal window that `show` opens, then closes that window.
template <typename Window> void LookAtModal(const std::function<void()>& show, const std::function<void(Window&)>& look)
{
    bool looked = false;
    // show() blocks in the modal window's event loop, so this zero-delay timer fires from inside
    // that loop. done(Accepted) then ends the loop and lets show() return.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (window) {
            look(*window);
            looked = true;
            window->done(QDialog::Accepted);
        }
    });
    show();
    // If no window of the requested type was modal when the timer fired, look never ran and this
    // check fails.
    QVERIFY(looked);
}

} // namespace

class PlatformTest : public QObject
{
    Q_OBJECT

private slots:
    void absentKeyReadsDefaultEmptyTextReadsEmpty()
    {
        TemporarySettings settings;
        QCOMPARE(GetSetting("Other", "|"), QString("|"));
        SaveSetting("Other", "");
        QCOMPARE(GetSetting("Other", "|"), QString(""));
        // Only SaveSetting is recorded as a write; reading a missing key records nothing.
        QCOMPARE(settings.writes(), (QList<TemporarySettings::Write>{{"Other", ""}}));
    }

    void textToBoolean_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // 1 true, 0 false, -1 does not convert
        QTest::newRow("True") << "True" << 1;
        QTest::newRow("lower true") << "true" << 1;
        QTest::newRow("upper FALSE") << "FALSE" << 0;
        // Numbers convert as nonzero for true, so "-1" and "0.5" are true. Words match without
        // regard to case, and "nan" and "inf" are rejected like "yes" and the empty text.
        QTest::newRow("minus one") << "-1" << 1;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("fraction") << "0.5" << 1;
        QTest::newRow("yes") << "yes" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("not a number") << "nan" << -1;
        QTest::newRow("infinity") << "inf" << -1;
    }
    void textToBoolean()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        if (expected < 0)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, SettingToBool(text));
        else
            QCOMPARE(SettingToBool(text), expected == 1);
    }

    void stepRunnerReportsAFailureAndGoesOn()
    {
        ScriptedDialogs dialogs;
        QStringList ran;
        // Each step's number stands as its line in the error text. The throwing step 102 shows one
        // error dialog and the run carries on to 104, still counting as finished.
        const bool finished = StepRunner(dialogs, TrapLocation("Form1", "PushButton9_Click"))
                                  .run({
                                      {100, [&] { ran << "100"; }},
                                      {102, [&] { throw std::runtime_error("Path not found"); }},
                                      {104, [&] { ran << "104"; }},
                                  });
        QVERIFY(finished);
        QCOMPARE(ran, (QStringList{"100", "104"}));
        QCOMPARE(dialogs.shown().size(), 1);
        QCOMPARE(dialogs.shown().first().kind, QString("error"));
        QCOMPARE(dialogs.shown().first().text,
                 QString("Path not found\r\nin Tessaline2021/08/31.Form1.PushButton9_Click at line 102\r\r"
                         "Please email screenshot of this message to " PLEXAROUTE_SUPPORT_EMAIL));
    }

    void stepRunnerLeavesOnExit()
    {
        ScriptedDialogs dialogs;
        QStringList ran;
        // Here the location is given as the raw text placed before "at line". A step returning
        // Flow::Exit stops the run at once: later steps are skipped, no dialog is shown, and run
        // returns false.
        const bool finished = StepRunner(dialogs, "in OstrelTitle2021/08/31.AddFolder.GetSubDirectories2016 ")
                                  .run({
                                      {100, [&] { return Flow::Exit; }},
                                      {102, [&] { ran << "102"; }},
                                  });
        QVERIFY(!finished);
        QVERIFY(ran.isEmpty());
        QVERIFY(dialogs.shown().isEmpty());
    }

    void cursorHotSpotComesFromTheHeader_data()
    {
        QTest::addColumn<quint16>("type");
        QTest::addColumn<QPoint>("hotSpot");
        // A cursor takes (3, 5) from the header. An icon's header holds planes and bit count
        // there, so for side 16 the hot spot is the centre (7, 7).
        QTest::newRow("cursor: the header's hot spot") << quint16(2) << QPoint(3, 5);
        QTest::newRow("icon: the centre") << quint16(1) << QPoint(7, 7);
    }
    void cursorHotSpotComesFromTheHeader()
    {
        QFETCH(quint16, type);
        QFETCH(QPoint, hotSpot);
        QTemporaryDir folder;
        QFile file(folder.filePath("pointer.cur"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pictureFile(type, 3, 5));
        file.close();

        const std::optional<QCursor> cursor = LoadCursorFile(file.fileName());
        QVERIFY(cursor);
        QCOMPARE(cursor->hotSpot(), hotSpot);
        QCOMPARE(cursor->pixmap().size(), QSize(16, 16));
        // A file that does not exist yields an empty optional rather than a cursor.
        QVERIFY(!LoadCursorFile(folder.filePath("absent.cur")));
    }

    // A window manager shortens a title that does not fit its title bar, beside the bar's buttons.
    void aBoxIsWideEnoughForItsTitle_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("title");
        QTest::newRow("a notice") << false << "Plexaroute";
        QTest::newRow("an error") << true << "Application Error";
    }
    void aBoxIsWideEnoughForItsTitle()
    {
        QFETCH(bool, error);
        QFETCH(QString, title);
        // The title is set for the notice box and cleared again at the end, so later tests see
        // none. The error box's title does not depend on it.
        UseApplicationTitle(QStringLiteral("Plexaroute"));
        QtDialogs dialogs(nullptr);
        LookAtModal<QMessageBox>([&] { error ? dialogs.applicationError("x") : dialogs.notice("Done."); },
                                 [&](QMessageBox& box) {
                                     QCOMPARE(box.windowTitle(), title);
                                     QFont bold = box.font();
                                     bold.setBold(true);
                                     const QFontMetrics metrics(bold);
                                     // Room for an icon and three buttons of a title bar's height.
                                     QVERIFY2(box.width() >= metrics.horizontalAdvance(title) + 6 * metrics.height(),
                                              qPrintable(QString::number(box.width())));
                                 });
        UseApplicationTitle(QString());
    }

    void theFolderPickerShowsItsPromptAboveTheFolders()
    {
        QTemporaryDir start;
        QtDialogs dialogs(nullptr);
        const QString prompt = QStringLiteral("Please select folder:");
        QString chosen;
        LookAtModal<QDialog>(
            [&] { chosen = dialogs.chooseFolder(prompt, start.path()); },
            [&](QDialog& dialog) {
                QCOMPARE(dialog.windowTitle(), prompt);
                const auto* label = dialog.findChild<QLabel*>(QStringLiteral("prompt"));
                QVERIFY(label && label->isVisible());
                QCOMPARE(label->text(), prompt);
                const auto* folders = dialog.findChild<QFileDialog*>()->findChild<QAbstractItemView*>();
                // The bottom edge of the label, in dialog coordinates, must lie at or above the
                // top of the folder view.
                QVERIFY(label->mapTo(&dialog, QPoint(0, label->height())).y() <= folders->mapTo(&dialog, QPoint()).y());
            });
        QCOMPARE(chosen, start.path());
    }

    void twipsScaleWithTheLogicalDpi()
    {
        // There are 1440 twips to an inch, so pixels = twips × dpi / 1440, rounded to nearest. At
        // 96 dpi 2540 gives 169.3 → 169; at 192 dpi it gives 338.7 → 339, not simply twice 169.
        QCOMPARE(TwipsToPixels(QRect(120, 120, 7800, 2540), 96), QRect(8, 8, 520, 169));
        QCOMPARE(TwipsToPixels(QRect(120, 120, 7800, 2540), 192), QRect(16, 16, 1040, 339));
    }
};

QTEST_MAIN(PlatformTest)
#include "test_platform_gui.moc"
