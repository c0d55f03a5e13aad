// SPDX-License-Identifier: MIT
#include "conversion_run.h"
#include "error_trap.h"
#include "failing_byte_sink.h"
#include "file_list_view.h"
#include "form1.h"
#include "options_panel.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"
#include "temporary_settings.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QtTest>
#include <filesystem>
#include <memory>

using namespace plexaroute;
using plexaroute::test::ScriptedDialogs;
using plexaroute::test::TemporarySettings;
using plexaroute::testing::FailingByteSink;
using plexaroute::testing::ReadFile;
using plexaroute::testing::TempFolder;
using Seen = QList<QPair<int, QString>>; // the bar's position and text as each file started
using Shown = QList<ScriptedDialogs::Shown>;

namespace {

// In milliseconds; the wait used for every run and every semaphore below.
constexpr int kRunTimeout = 120000; // only a hung run gets near it

// fromStdString reads the bytes as UTF-8.
QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A KML document whose only text is the document's name; Csv gives the line the window writes for
// it.
std::string Kml(const std::string& name)
{
    return "<kml><Document><name>" + name + "</name></Document></kml>";
}

// The semicolon is the delimiter that each RunWindow chooses on start, and each line ends with
// CRLF: Csv("Trip") is kml;Document;name;Trip followed by CR LF.
std::string Csv(const std::string& name)
{
    return "kml;Document;name;" + name + "\r\n";
}

// A document of many small values: several read chunks and several output buffers long.
std::string LargeKml(int values)
{
    // Each paragraph holds one text value; the long-file test expects one output line per value.
    std::string document = "<kml>";
    for (int i = 0; i < values; ++i)
        document += "<p>value number " + std::to_string(i) + "</p>\n";
    return document + "</kml>";
}

ScriptedDialogs::Shown Notice(const QString& text)
{
    return {QStringLiteral("notice"), text, {}};
}

ScriptedDialogs::Shown RunError(const std::string& description)
{
    return {QStringLiteral("error"), ErrorBoxText(q(description), TrapLocation("Form1", "PushButton2_Click"), 162), {}};
}

bool HasTemporaryFiles(const std::string& folder)
{
    // directory_iterator does not descend, so only the files directly in folder are checked.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".tmp")
            return true;
    }
    return false;
}

// Holds back the output's first bytes until the window's thread opens the gate; a window that
// never gets to run its events fails the file instead of hanging the test.
class GatedSink : public ByteSink
{
public:
    // Wraps the sink the run would write to. The semaphore belongs to the test and must outlive
    // the sink.
    GatedSink(QSemaphore& gate, std::unique_ptr<ByteSink> next) : m_gate(gate), m_next(std::move(next)) {}

    void write(std::string_view bytes) override
    {
        // The assignment latches m_opened after one successful wait, so later writes pass straight
        // on.
        if (!m_opened && !(m_opened = m_gate.tryAcquire(1, 30000)))
            throw WriteFailure("The window never answered");
        m_next->write(bytes);
    }
    // Only passes the commit on; the gate plays no part here.
    void commit() override { m_next->commit(); }

private:
    QSemaphore& m_gate;
    std::unique_ptr<ByteSink> m_next;
    bool m_opened = false;
};

} // namespace

// A started window over a temporary settings store, with its input files in a temporary folder.
class RunWindow
{
public:
    // Loads and shows the form, then picks the semicolon that the Csv helper assumes. The
    // fileStarted handler records the bar as it stands when each file begins, before that file's
    // own progress moves it.
    RunWindow()
    {
        m_form->Form_Load();
        m_form->show();
        choose(DelimiterOption::Semicolon);
        QObject::connect(&run(), &ConversionRun::fileStarted, [this] {
            m_seen.append({m_form->progressBar()->value(), m_form->progressBar()->text()});
        });
        // valueChanged fires only on a change, so positions never holds the same value twice in a
        // row.
        QObject::connect(m_form->progressBar(), &QProgressBar::valueChanged,
                         [this](int value) { m_positions.append(value); });
    }

    Form1& form() { return *m_form; }
    ConversionRun& run() { return *m_form->conversionRun(); }
    ScriptedDialogs& dialogs() { return m_dialogs; }
    const TempFolder& folder() const { return m_folder; }
    const Seen& seen() const { return m_seen; }
    // Every position the bar took, in order.
    const QList<int>& positions() const { return m_positions; }
    // The path of name inside the temporary folder, whether or not the file exists.
    std::string file(const std::string& name) const { return m_folder.file(name); }

    // Writes the input `name` (unless content is null) and adds it to the list.
    std::string add(const std::string& name, const char* content)
    {
        // Parent folders are created first, so names like Data/trip.kml work. With null content
        // only the path is added, so the row names a file that does not exist.
        std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
        const std::string path = content ? m_folder.write(name, content) : file(name);
        m_form->fileList()->appendPath(q(path));
        return path;
    }
    void choose(DelimiterOption which) { m_form->options()->delimiterOption(which)->setChecked(true); }
    void choose(SaveOption which) { m_form->options()->saveOption(which)->setChecked(true); }
    // The folder option is checked before the text is set; the text is set by code, not typed.
    void saveTo(const std::string& folder)
    {
        choose(SaveOption::ToChosenFolder);
        m_form->options()->outputFolderBox()->setText(q(folder));
    }
    void start() { m_form->startButton()->click(); }
    void close() { m_form->close(); }
    // Destroying the form lets a test check what remains once the window is gone.
    void destroyForm() { m_form.reset(); }

private:
    // Members are built in this order and destroyed in reverse. The settings store and the dialogs
    // exist before the form that uses them, and the form is gone before they are.
    TemporarySettings m_settings;
    ScriptedDialogs m_dialogs;
    TempFolder m_folder;
    // Constructed with the dialogs object, which is declared above and so is already built.
    std::unique_ptr<Form1> m_form = std::make_unique<Form1>(&m_dialogs);
    Seen m_seen;
    QList<int> m_positions;
};

// Clicks Start and waits until the run ends. QTRY_VERIFY processes events while it waits, so the
// worker's queued signals reach the window. do/while(false) lets the macro stand as one statement.
#define CONVERT(window)                                                                                                \
    do {                                                                                                               \
        (window).start();                                                                                              \
        QTRY_VERIFY_WITH_TIMEOUT(!(window).run().isConverting(), kRunTimeout);                                         \
    } while (false)

class ConversionRunTest : public QObject
{
    Q_OBJECT

private slots:
    void workedExample_data()
    {
        // An empty folder selects the option to save beside the inputs; otherwise the folder is
        // joined to the temporary folder.
        QTest::addColumn<QString>("outputFolder"); // empty: beside the inputs
        QTest::addColumn<QStringList>("outputs");
        // Only the last extension is replaced: old.route.kml gives old.route.csv.
        QTest::newRow("beside the originals") << QString() << QStringList{"Data/trip.csv", "maps/old.route.csv"};
        QTest::newRow("into a folder") << "Out/" << QStringList{"Out/trip.csv", "Out/old.route.csv"};
        QTest::newRow("folder without a trailing separator")
            << "Out" << QStringList{"Out/trip.csv", "Out/old.route.csv"};
    }
    void workedExample()
    {
        QFETCH(QString, outputFolder);
        QFETCH(QStringList, outputs);
        RunWindow window;
        window.add("Data/trip.kml", Kml("Trip").c_str());
        window.add("maps/old.route.kml", Kml("Old").c_str());
        std::filesystem::create_directory(window.file("Out"));
        if (outputFolder.isEmpty())
            window.choose(SaveOption::BesideInput);
        else
            window.saveTo(window.file(outputFolder.toStdString()));

        CONVERT(window);

        QCOMPARE(ReadFile(window.file(outputs[0].toStdString())), Csv("Trip"));
        QCOMPARE(ReadFile(window.file(outputs[1].toStdString())), Csv("Old"));
        // With two files the second starts at 50, one file of two done. The name shown drops its
        // folder.
        QCOMPARE(window.seen(), (Seen{{0, "Processing: trip.kml"}, {50, "Processing: old.route.kml"}}));
        QCOMPARE(window.dialogs().shown(), Shown{Notice("Done.")});
        // After the run the bar returns to 0 and to its placeholder text.
        QCOMPARE(window.form().progressBar()->value(), 0);
        QCOMPARE(window.form().progressBar()->text(), QString("Progress Bar"));
        QCOMPARE(window.form().pointer().shape(), WindowPointer::Shape::Default);
        // Out is created in every row, so this also holds when the outputs go beside the inputs.
        QVERIFY(!HasTemporaryFiles(window.file("Out")));
    }

    // "~" in the folder box is the home folder, as in a shell, once the user has typed it.
    void aTildeInTheFolderBoxIsTheHomeFolder_data()
    {
        QTest::addColumn<QString>("typed"); // the box then shows it with the home folder for "~"
        for (const char* typed : {"~/Desktop/out", "~/Desktop/out/", "~"})
            QTest::newRow(typed) << typed;
    }
    void aTildeInTheFolderBoxIsTheHomeFolder()
    {
        QFETCH(QString, typed);
        RunWindow window;
        // HOME is pointed into the temporary folder and restored by the scope guard, even when a
        // check returns early.
        const QByteArray oldHome = qgetenv("HOME");
        const QString home = q(window.file("home"));
        std::filesystem::create_directories(window.file("home/Desktop/out"));
        qputenv("HOME", home.toLocal8Bit());
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
        window.add("a.kml", Kml("A").c_str());
        window.saveTo("");
        // Mouse and key events need the window active. They make the edit the user's own, unlike
        // saveTo.
        QVERIFY(QTest::qWaitForWindowActive(&window.form()));
        QLineEdit* box = window.form().options()->outputFolderBox();
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, typed);

        QTest::mouseClick(window.form().startButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.run().isConverting(), kRunTimeout);

        // The box now shows the home path where the tilde was typed. typed.mid(1) drops the tilde,
        // so "~/Desktop/out" reads as the home folder followed by /Desktop/out.
        QCOMPARE(box->text(), home + typed.mid(1));
        QCOMPARE(window.dialogs().shown(), Shown{Notice("Done.")});
        // "~" alone writes into the home folder itself.
        const std::string folder = typed == "~" ? "home/" : "home/Desktop/out/";
        QCOMPARE(ReadFile(window.file(folder + "a.csv")), Csv("A"));
    }

    // A folder with "~" restored from the settings is used as it stands, never edited.
    void aTildeInAStoredFolderIsTheHomeFolder()
    {
        RunWindow window;
        const QByteArray oldHome = qgetenv("HOME");
        std::filesystem::create_directories(window.file("home/out"));
        qputenv("HOME", q(window.file("home")).toLocal8Bit());
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
        window.add("a.kml", Kml("A").c_str());
        // Set by code, as a stored value would be; the checks below show the file still lands
        // under the home folder.
        window.saveTo("~/out");
        CONVERT(window);
        QCOMPARE(window.dialogs().shown(), Shown{Notice("Done.")});
        QCOMPARE(ReadFile(window.file("home/out/a.csv")), Csv("A"));
    }

    void oneFileStartsAtNothingAndShowsItsNameAsItIs()
    {
        RunWindow window;
        // A percent sign in the name must reach the bar's text unchanged.
        window.add("100%p.kml", Kml("x").c_str());
        window.choose(SaveOption::BesideInput);
        CONVERT(window);
        QCOMPARE(window.seen(), (Seen{{0, "Processing: 100%p.kml"}}));
    }

    // Each case converts a.kml, b.kml and c.kml beside themselves; b is the one that varies.
    void eachFileIsReportedAndTheOthersConverted_data()
    {
        QTest::addColumn<QString>("input");   // b.kml's content; null: the file is gone
        QTest::addColumn<QString>("earlier"); // b.csv before the run; null: none
        QTest::addColumn<QString>("message"); // what is shown for b, as a pattern; empty: nothing
        QTest::addColumn<QString>("output");  // b.csv after the run; null: none
        // A null QString marks "none". QString() in the message column is empty, meaning no box
        // for b.
        const QString none;
        const QString malformed = "(?s)^Error reading .*/b\\.kml\r\nerror:.+\r\nLine:2\r\nposition:\\d+$";
        QTest::newRow("malformed") << "<kml>\n<a>x</b>\n</kml>" << none << malformed << none;
        QTest::newRow("malformed keeps an earlier output") << "<kml>\n<a>x</b>\n</kml>"
                                                           << "earlier" << malformed << "earlier";
        QTest::newRow("input deleted after it was added")
            << none << "earlier"
            << "^Error reading .*/b\\.kml\r\nerror:No such file or directory\r\nLine:0\r\nposition:0$"
            << "earlier";
        QTest::newRow("an earlier output is replaced") << q(Kml("B")) << "earlier" << QString() << q(Csv("B"));
        // A root with no children gives an empty b.csv, not a missing one.
        QTest::newRow("root without children") << "<kml/>" << none << QString() << "";
        // The window starts with Windows-1252 output, and the row's name says this character is
        // not in that code page. Writing b.csv fails, and the earlier b.csv remains.
        QTest::newRow("a character the code page lacks") << q(Kml("\xe4\xb8\xad")) << "earlier"
                                                         << "^Cannot write .*/b\\.csv: .*\r\nin Tessaline2021/08/31\\."
                                                            "Form1\\.PushButton2_Click at line 162\r\r"
                                                         << "earlier";
    }
    void eachFileIsReportedAndTheOthersConverted()
    {
        QFETCH(QString, input);
        QFETCH(QString, earlier);
        QFETCH(QString, message);
        QFETCH(QString, output);
        RunWindow window;
        window.choose(SaveOption::BesideInput);
        window.add("a.kml", Kml("A").c_str());
        // The QByteArray from toUtf8 lives until the end of the full expression, so constData
        // stays valid during the call.
        window.add("b.kml", input.isNull() ? nullptr : input.toUtf8().constData());
        window.add("c.kml", Kml("C").c_str());
        if (!earlier.isNull())
            window.folder().write("b.csv", earlier.toStdString());

        CONVERT(window);

        const Shown& shown = window.dialogs().shown();
        // The Done notice, plus one box for b when a message is expected.
        QCOMPARE(shown.size(), message.isEmpty() ? 1 : 2);
        if (!message.isEmpty())
            QVERIFY2(QRegularExpression(message).match(shown[0].text).hasMatch(), qPrintable(shown[0].text));
        QCOMPARE(shown.last(), Notice("Done."));
        QCOMPARE(ReadFile(window.file("a.csv")), Csv("A"));
        QCOMPARE(ReadFile(window.file("c.csv")), Csv("C"));
        // b.csv exists exactly when an output is expected.
        QCOMPARE(std::filesystem::exists(window.file("b.csv")), !output.isNull());
        QCOMPARE(q(ReadFile(window.file("b.csv"))), output.isNull() ? QString("") : output);
        // Checks the top level of the temporary folder, where all three outputs go.
        QVERIFY(!HasTemporaryFiles(window.folder().path()));
    }

    // b.csv's sink fails; a and c are converted into Out/ all the same.
    void writeFailuresAreReportedAndTheRunGoesOn_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("failed");
        // In the non-negative rows, fault is FailingByteSink's first argument: 0 for a failure
        // from the start of b's output, 10 for one part-way through. -1 makes the opener throw,
        // and -2 removes Out before b.csv is opened.
        QTest::newRow("full disk") << 0 << "No space left on device" << QStringList{"b"};
        QTest::newRow("a write failing half-way") << 10 << "No space left on device" << QStringList{"b"};
        QTest::newRow("read-only output") << -1 << "Permission denied" << QStringList{"b"};
        // Without Out, c's output cannot be opened either, so both b and c are reported; a was
        // written before Out went.
        QTest::newRow("output folder removed") << -2 << "No such file or directory" << QStringList{"b", "c"};
    }
    void writeFailuresAreReportedAndTheRunGoesOn()
    {
        QFETCH(int, fault);
        QFETCH(QString, reason);
        QFETCH(QStringList, failed);
        RunWindow window;
        for (const char* name : {"a", "b", "c"})
            window.add(std::string(name) + ".kml", Kml(name).c_str());
        const std::string out = window.file("Out");
        std::filesystem::create_directory(out);
        // An earlier b.csv that every failing row must leave intact.
        window.folder().write("Out/b.csv", "earlier");
        window.saveTo(out + "/");
        // The opener is called once per output path. Only b.csv is given the fault; the others
        // open as the run would open them.
        window.run().setOutputOpener([&](const std::string& path) -> std::unique_ptr<ByteSink> {
            if (!path.ends_with("/b.csv"))
                return OpenAtomicOutput(path);
            if (fault == -1)
                throw WriteFailure("Permission denied");
            if (fault == -2)
                std::filesystem::remove_all(out);
            // Negative rows open normally after their action; for -2 that open meets a folder that
            // no longer exists.
            return fault < 0 ? OpenAtomicOutput(path)
                             : std::make_unique<FailingByteSink>(fault, OpenAtomicOutput(path));
        });

        CONVERT(window);

        Shown expected;
        for (const QString& name : failed)
            expected.append(
                RunError("Cannot write " + out + "/" + name.toStdString() + ".csv: " + reason.toStdString()));
        expected.append(Notice("Done."));
        QCOMPARE(window.dialogs().shown(), expected);
        // When Out was removed its contents are gone, so the files are checked only in the other
        // rows.
        if (!failed.contains("c")) {
            QCOMPARE(ReadFile(out + "/a.csv"), Csv("a"));
            QCOMPARE(ReadFile(out + "/c.csv"), Csv("c"));
            QCOMPARE(ReadFile(out + "/b.csv"), std::string("earlier"));
            QVERIFY(!HasTemporaryFiles(out));
        }
    }

    // A failure while the lines are built that is neither a parse nor a write error (here memory
    // that runs out as the output buffer is handed on) is reported under the flattener's name: at
    // line 118 in a text value's line, at 128 in any other line. The other files convert.
    void aFailureWhileTheLinesAreBuiltIsReportedAtItsLine_data()
    {
        QTest::addColumn<QString>("document"); // b.kml, long enough that output is handed on while lines are built
        QTest::addColumn<int>("line");
        QTest::newRow("in a text value's line") << q(LargeKml(60000)) << 118;
        // 200000 empty elements make an output long enough without any text values.
        QTest::newRow("in an empty element's line") << "<kml>" + QString("<p/>").repeated(200000) + "</kml>" << 128;
    }
    void aFailureWhileTheLinesAreBuiltIsReportedAtItsLine()
    {
        QFETCH(QString, document);
        QFETCH(int, line);
        RunWindow window;
        window.saveTo(window.folder().path());
        window.add("a.kml", Kml("a").c_str());
        window.add("b.kml", document.toUtf8().constData());
        window.add("c.kml", Kml("c").c_str());
        window.folder().write("b.csv", "earlier");
        window.run().setOutputOpener([](const std::string& path) -> std::unique_ptr<ByteSink> {
            if (!path.ends_with("/b.csv"))
                return OpenAtomicOutput(path);
            // Uses the OutOfMemory fault kind, so the failure is reported as "Out of memory"
            // rather than as a write error.
            return std::make_unique<FailingByteSink>(0, OpenAtomicOutput(path), FailingByteSink::Fault::OutOfMemory);
        });

        CONVERT(window);

        // Placed under Form1.ConvertToCSV at the row's line, not at PushButton2_Click like write
        // errors.
        const QString box = ErrorBoxText("Out of memory", TrapLocation("Form1", "ConvertToCSV"), line);
        QCOMPARE(window.dialogs().shown(), (Shown{{"error", box, {}}, Notice("Done.")}));
        QCOMPARE(ReadFile(window.file("a.csv")), Csv("a"));
        // b's failure leaves its earlier output in place.
        QCOMPARE(ReadFile(window.file("b.csv")), std::string("earlier"));
        QCOMPARE(ReadFile(window.file("c.csv")), Csv("c"));
        QVERIFY(!HasTemporaryFiles(window.folder().path()));
    }

    void withoutASaveOptionNothingIsWritten()
    {
        RunWindow window;
        window.saveTo(window.folder().path());
        // A checked radio button in an exclusive group cannot be unchecked by setChecked(false).
        // Turning autoExclusive off first leaves no save option checked.
        window.form().options()->saveOption(SaveOption::ToChosenFolder)->setAutoExclusive(false);
        window.form().options()->saveOption(SaveOption::ToChosenFolder)->setChecked(false);
        window.add("a.kml", Kml("A").c_str());
        CONVERT(window);
        QCOMPARE(window.dialogs().shown(),
                 (Shown{RunError("Cannot write a.csv: no save option is selected"), Notice("Done.")}));
        // Only the input remains: no output and no temporary file.
        QCOMPARE(q(window.folder().listing()), QString("a.kml"));
    }

    // With an empty "Other" box, "Start Converting" is clicked while the focus is in the box: the
    // run's own checks come first, and one box is shown.
    void refusals_data()
    {
        QTest::addColumn<bool>("withRow");
        QTest::addColumn<QString>("outputFolder");
        QTest::addColumn<bool>("emptyOther");
        QTest::addColumn<QString>("message");
        // The rows show the order of the checks: no files comes before a missing folder, and both
        // come before the empty Other box.
        QTest::newRow("no files") << false << "" << false << "No files added.";
        QTest::newRow("missing output folder")
            << true << "missing/" << false << "Folder does not exist. Please select another folder.";
        QTest::newRow("empty Other delimiter") << true << "" << true << "You forgot to input a value.";
        QTest::newRow("no files before the empty delimiter") << false << "" << true << "No files added.";
        QTest::newRow("the folder before the empty delimiter")
            << true << "missing/" << true << "Folder does not exist. Please select another folder.";
    }
    void refusals()
    {
        QFETCH(bool, withRow);
        QFETCH(QString, outputFolder);
        QFETCH(bool, emptyOther);
        QFETCH(QString, message);
        RunWindow window;
        // Rows with an empty folder point at the temporary folder itself, which exists.
        window.saveTo(window.file(outputFolder.toStdString()));
        if (withRow)
            window.add("a.kml", Kml("A").c_str());
        QLineEdit* box = window.form().options()->delimiterBox();
        if (emptyOther) {
            // Real clicks need an active window.
            QVERIFY(QTest::qWaitForWindowActive(&window.form()));
            QTest::mouseClick(window.form().options()->delimiterOption(DelimiterOption::Other), Qt::LeftButton);
            box->clear();
            // The focus is in the box while Start is clicked, the case the comment above the data
            // describes.
            box->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), box);
            QTest::mouseClick(window.form().startButton(), Qt::LeftButton);
            // Lets any queued reaction to the click run before the checks.
            QCoreApplication::processEvents();
        } else {
            window.start();
        }
        QCOMPARE(window.dialogs().shown(), Shown{Notice(message)});
        // A refusal starts no run: nothing is seen, the bar's text is untouched and no a.csv is
        // written.
        QVERIFY(!window.run().isConverting());
        QVERIFY(window.seen().isEmpty());
        QCOMPARE(window.form().progressBar()->text(), QString("Progress Bar"));
        QVERIFY(!std::filesystem::exists(window.file("a.csv")));
        // After this refusal the focus stays in the empty box.
        if (message == "You forgot to input a value.")
            QCOMPARE(QApplication::focusWidget(), box);
    }

    void aSecondClickDuringARunDoesNothing()
    {
        RunWindow window;
        window.choose(SaveOption::BesideInput);
        window.add("a.kml", Kml("A").c_str());
        window.add("b.kml", Kml("B").c_str());
        // Clicks Start again each time a file begins. Two files seen means no second run started
        // over the first.
        QObject::connect(&window.run(), &ConversionRun::fileStarted, [&] { window.start(); });
        CONVERT(window);
        QCOMPARE(window.seen().size(), 2);
        QCOMPARE(window.dialogs().shown(), Shown{Notice("Done.")});
        QCOMPARE(ReadFile(window.file("b.csv")), Csv("B"));
    }

    void rowsRemovedDuringARun_data()
    {
        // Removed last first, so each index still names the intended row.
        QTest::addColumn<QList<int>>("removed"); // rows taken away as the first file starts, last first
        QTest::addColumn<Seen>("seen");
        QTest::addColumn<QString>("outputs");
        QTest::newRow("the rows after the first")
            << QList<int>{2, 1} << Seen{{0, "Processing: a.kml"}} << "a.csv a.kml b.kml c.kml";
        // With a removed while it converts, the list holds b and c, and the data expect c next at
        // 50; b.kml is never converted.
        QTest::newRow("the first row") << QList<int>{0} << Seen{{0, "Processing: a.kml"}, {50, "Processing: c.kml"}}
                                       << "a.csv a.kml b.kml c.csv c.kml";
        QTest::newRow("all rows") << QList<int>{2, 1, 0} << Seen{{0, "Processing: a.kml"}} << "a.csv a.kml b.kml c.kml";
    }
    void rowsRemovedDuringARun()
    {
        QFETCH(QList<int>, removed);
        QFETCH(Seen, seen);
        QFETCH(QString, outputs);
        RunWindow window;
        window.choose(SaveOption::BesideInput);
        for (const char* name : {"a", "b", "c"})
            window.add(std::string(name) + ".kml", Kml(name).c_str());
        bool first = true;
        QObject::connect(&window.run(), &ConversionRun::fileStarted, [&] {
            // std::exchange returns the old value and clears it, so only the first fileStarted
            // removes rows.
            if (!std::exchange(first, false)) {
                return;
            }
            // takeTopLevelItem hands the item to the caller, which deletes it.
            for (int row : removed)
                delete window.form().fileList()->takeTopLevelItem(row);
        });
        CONVERT(window);
        QCOMPARE(window.seen(), seen);
        QCOMPARE(window.dialogs().shown(), Shown{Notice("Done.")});
        // The listing shows which inputs got results; with every row removed, only a.csv is
        // written, from the file already started.
        QCOMPARE(q(window.folder().listing()), outputs);
    }

    void theWindowAnswersEventsDuringALongFile()
    {
        RunWindow window;
        window.choose(SaveOption::BesideInput);
        // Large enough that the conversion spans many output writes.
        constexpr int kValues = 300000;
        window.add("big.kml", LargeKml(kValues).c_str());
        QSemaphore gate;
        // Every output passes through the gate, so its first write waits for the window's timer.
        window.run().setOutputOpener(
            [&](const std::string& path) { return std::make_unique<GatedSink>(gate, OpenAtomicOutput(path)); });
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // The timer runs on the window's thread, and its first tick during the run opens the
            // gate. If the window never processed events, the sink would time out and the file
            // would fail.
            if (window.run().isConverting() && ++ticks == 1)
                gate.release();
        });
        // With an interval of 0, the timer fires whenever the event loop gets to run.
        QObject::connect(&window.run(), &ConversionRun::fileStarted, [&] { timer.start(0); });
        CONVERT(window);
        // ticks > 0 shows that the event loop ran while a file was converting.
        QVERIFY(ticks > 0);
        QCOMPARE(window.dialogs().shown(), Shown{Notice("Done.")});
        const std::string output = ReadFile(window.file("big.csv"));
        // One line per value: 300000.
        QCOMPARE(std::count(output.begin(), output.end(), '\n'), kValues);
    }

    void closingDuringARunEndsItAndLeavesNoPartialOutput()
    {
        RunWindow window;
        window.choose(SaveOption::BesideInput);
        window.add("big.kml", LargeKml(300000).c_str());
        window.add("next.kml", Kml("next").c_str());
        window.folder().write("big.csv", "earlier");
        QSemaphore gate;
        window.run().setOutputOpener(
            [&](const std::string& path) { return std::make_unique<GatedSink>(gate, OpenAtomicOutput(path)); });
        QObject::connect(&window.run(), &ConversionRun::fileStarted, [&] {
            // Closed before the gate opens, so the run is told to stop before any byte of
            // big.csv's output passes the gate.
            window.close();
            gate.release();
        });
        window.start();
        // Waits only for the first file to start. Once the handler has closed the window, the run
        // is expected to be over at once.
        QTRY_VERIFY_WITH_TIMEOUT(!window.seen().isEmpty(), kRunTimeout);
        QVERIFY(!window.run().isConverting());
        window.destroyForm(); // waits for the worker to notice
        // No Done box and no error box: a run ended by closing shows nothing.
        QVERIFY(window.dialogs().shown().isEmpty());
        QCOMPARE(ReadFile(window.file("big.csv")), std::string("earlier"));
        // The earlier big.csv is untouched, and next.kml was never converted.
        QCOMPARE(q(window.folder().listing()), QString("big.csv big.kml next.kml"));
    }

    // Two files; each report of the worker is shown before it goes on.
    void theBarShowsTheWorkDoneAndNeverGoesBack()
    {
        RunWindow window;
        window.choose(SaveOption::BesideInput);
        window.add("a.kml", "<a/>");
        window.add("b.kml", "<b/>");
        // Bytes read of 1000: a.kml is read a second time from the start, b.kml read to its end
        // is not yet done.
        const QList<QList<quint64>> reads{{500, 999, 100}, {0, 1000}};
        // The worker releases reported after each update and then waits on shown, so the test
        // checks each report before the next one is made.
        QSemaphore reported;
        QSemaphore shown;
        // Replaces the real conversion with one that only reports the listed byte counts.
        window.run().setConverter(
            [&](const std::string& input, const std::string&, const ConversionOptions&, ProgressObserver& progress) {
                for (quint64 bytesRead : reads[input.ends_with("a.kml") ? 0 : 1]) {
                    progress.update(bytesRead, 1000);
                    reported.release();
                    // A bounded wait, so a worker left alone by a failed check still ends.
                    if (!shown.tryAcquire(1, kRunTimeout))
                        break;
                }
                return ConversionResult{};
            });
        // A failing check leaves the test here: the worker must not wait any longer.
        const auto releaseWorker = qScopeGuard([&] { shown.release(100); });
        window.start();
        // Each file is half the bar. a at 500 of 1000 is 25, and 999 gives 49 because 49.95 drops
        // its fraction. 100 would be 5, but the bar never goes back, so it stays at 49. b at 0
        // starts at 50, and b at 1000 would be 100 but shows 99 until the file is done.
        for (int position : {25, 49, 49, 50, 99}) {
            QVERIFY(QTest::qWaitFor([&] { return reported.tryAcquire(); }, kRunTimeout));
            QCoreApplication::processEvents(); // the report, sent before the worker said so
            QCOMPARE(window.form().progressBar()->value(), position);
            shown.release();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!window.run().isConverting(), kRunTimeout);
        // The values as valueChanged saw them: no second 49, then 100 when b finishes, then 0 when
        // the run ends.
        QCOMPARE(window.positions(), (QList<int>{25, 49, 50, 99, 100, 0}));
        QCOMPARE(window.dialogs().shown(), Shown{Notice("Done.")});
    }

    // What a file's conversion has to say is shown after it, in the run's order of messages.
    void aNoticeOnAConvertedFileIsShownAfterIt()
    {
        RunWindow window;
        window.choose(SaveOption::BesideInput);
        for (const char* name : {"a", "b", "c"})
            window.add(std::string(name) + ".kml", "<x/>");
        // A parse error for c, with the fields that ParseErrorMessage formats.
        ConversionResult malformed;
        malformed.status = ConversionStatus::ParseError;
        malformed.description = "mismatched tag";
        malformed.line = 2;
        malformed.column = 5;
        window.run().setConverter(
            [&](const std::string& input, const std::string&, const ConversionOptions&, ProgressObserver&) {
                ConversionResult result;
                if (input.ends_with("b.kml"))
                    result.notices = {"The coordinates of b could not be read.", "No placemarks."};
                return input.ends_with("c.kml") ? malformed : result;
            });
        CONVERT(window);
        // b's two notices share one box, each line prefixed with the file's path. c's parse error
        // is a notice, not an error box, and both come before Done.
        QCOMPARE(window.dialogs().shown(),
                 (Shown{Notice(q(window.file("b.kml") + ": The coordinates of b could not be read.\n" +
                                 window.file("b.kml") + ": No placemarks.")),
                        Notice(q(ParseErrorMessage(window.file("c.kml"), malformed))), Notice("Done.")}));
    }

    // The real engine: a table whose placemark has coordinates that cannot be read is written, and
    // the window says so, naming the file.
    void aTableWithUnreadableCoordinatesIsWrittenAndTold()
    {
        RunWindow window;
        window.choose(SaveOption::BesideInput);
        // The table format instead of the window's default.
        window.form().options()->formatOption(OutputFormat::Table)->setChecked(true);
        // A semicolon between the numbers cannot be read as coordinates.
        window.add("t.kml", "<kml><Placemark><name>P</name><Point><coordinates>1;2</coordinates></Point>"
                            "</Placemark></kml>");
        CONVERT(window);
        const Shown& shown = window.dialogs().shown();
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[0].text.startsWith(q(window.file("t.kml") + ": Placemark 1 (\"P\")")),
                 qPrintable(shown[0].text));
        QCOMPARE(shown[1], Notice("Done."));
        const std::string table = ReadFile(window.file("t.csv"));
        // The placemark's row is still written, its cells around Point left empty.
        QVERIFY2(table.find(";P;;;;;Point;;;;;;;;;\r\n") != std::string::npos, table.c_str());
    }

    // Each row holds a document naming the row; the same name reached another way is one name.
    void resultsOfOneRunNeverReplaceEachOther_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("outputFolder"); // empty: beside the inputs
        QTest::addColumn<int>("runs");
        QTest::addColumn<QStringList>("renamed"); // "row|new name" for each notice, in order
        QTest::addColumn<QStringList>("results"); // "result|row it holds", in the order of their names
        // trip.kml and trip.kmz share the name trip.csv; the second file gets trip (2).csv and a
        // notice naming it.
        QTest::newRow("trip.kml and trip.kmz in one folder")
            << QStringList{"trip.kml", "trip.kmz"} << QString() << 1 << QStringList{"trip.kmz|trip (2).csv"}
            << QStringList{"trip (2).csv|trip.kmz", "trip.csv|trip.kml"};
        QTest::newRow("two folders into one")
            << QStringList{"a/trip.kml", "b/trip.kml"} << "Out" << 1 << QStringList{"b/trip.kml|trip (2).csv"}
            << QStringList{"Out/trip (2).csv|b/trip.kml", "Out/trip.csv|a/trip.kml"};
        QTest::newRow("three of them") << QStringList{"a/trip.kml", "b/trip.kml", "c/trip.kml"} << "Out/" << 1
                                       << QStringList{"b/trip.kml|trip (2).csv", "c/trip.kml|trip (3).csv"}
                                       << QStringList{"Out/trip (2).csv|b/trip.kml", "Out/trip (3).csv|c/trip.kml",
                                                      "Out/trip.csv|a/trip.kml"};
        // link is a symbolic link to sub, and sub/x/.. is sub, so all three rows resolve to one
        // folder and are numbered in order.
        QTest::newRow("one folder by a link and by ..")
            << QStringList{"sub/trip.kml", "link/trip.kmz", "sub/x/..//trip.xml"} << QString() << 1
            << QStringList{"link/trip.kmz|trip (2).csv", "sub/x/..//trip.xml|trip (3).csv"}
            << QStringList{"sub/trip (2).csv|link/trip.kmz", "sub/trip (3).csv|sub/x/..//trip.xml",
                           "sub/trip.csv|sub/trip.kml"};
        // broken/trip.kml fails to parse, yet b's result is still trip (2).csv and no trip.csv is
        // written.
        QTest::newRow("the earlier file fails")
            << QStringList{"broken/trip.kml", "b/trip.kml"} << "Out" << 1 << QStringList{"b/trip.kml|trip (2).csv"}
            << QStringList{"Out/trip (2).csv|b/trip.kml"};
        // The shown notices are cleared before each run, and the second run renames the same way.
        // It overwrites the first run's results rather than adding (3) and (4).
        QTest::newRow("a second run replaces the first run's results")
            << QStringList{"trip.kml", "trip.kmz"} << QString() << 2 << QStringList{"trip.kmz|trip (2).csv"}
            << QStringList{"trip (2).csv|trip.kmz", "trip.csv|trip.kml"};
    }
    void resultsOfOneRunNeverReplaceEachOther()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, outputFolder);
        QFETCH(int, runs);
        QFETCH(QStringList, renamed);
        QFETCH(QStringList, results);
        RunWindow window;
        std::filesystem::create_directory(window.file("sub"));
        // A relative target, resolved from the link's own folder.
        std::filesystem::create_directory_symlink("sub", window.file("link"));
        std::filesystem::create_directory(window.file("Out"));
        for (const QString& row : rows) {
            const std::string name = row.toStdString();
            // An unterminated tag makes the broken rows fail. Each other row's document names its
            // own row, so a result's content shows which input it came from.
            window.add(name, row.startsWith("broken") ? "<broken" : Kml(name).c_str());
        }
        if (outputFolder.isEmpty())
            window.choose(SaveOption::BesideInput);
        else
            window.saveTo(window.file(outputFolder.toStdString()));

        for (int run = 0; run < runs; ++run) {
            window.dialogs().clearShown();
            CONVERT(window);
        }

        QStringList told;
        for (const ScriptedDialogs::Shown& shown : window.dialogs().shown()) {
            // Only the renaming notices are compared.
            if (shown.text.contains(": Written as "))
                told.append(shown.text);
        }
        QStringList expectedTold;
        for (const QString& notice : renamed) {
            const QStringList parts = notice.split('|');
            expectedTold.append(q(window.file(parts[0].toStdString())) + ": Written as \"" + parts[1] +
                                "\": \"trip.csv\" is the result of an earlier file of this run.");
        }
        QCOMPARE(told, expectedTold);
        QCOMPARE(window.dialogs().shown().last(), Notice("Done."));
        QStringList written;
        // Walks subfolders too, so a result written anywhere in the temporary folder is found.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(window.folder().path())) {
            if (entry.path().extension() == ".csv")
                written.append(q(std::filesystem::relative(entry.path(), window.folder().path()).string()));
        }
        // Sorted so the list compares with results, which are given in the order of their names.
        written.sort();
        QStringList expectedWritten;
        for (const QString& result : results) {
            const QStringList parts = result.split('|');
            expectedWritten.append(parts[0]);
            QCOMPARE(ReadFile(window.file(parts[0].toStdString())), Csv(parts[1].toStdString()));
        }
        QCOMPARE(written, expectedWritten);
    }

    // However the result's path names one of the run's inputs, that file is refused and left as it is.
    void aResultNeverReplacesAnInputOfTheRun_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("link");         // "path|target" of a symbolic link, "path|=target" of a hard one
        QTest::addColumn<QString>("outputFolder"); // empty: beside the inputs
        QTest::addColumn<QString>("refused");      // the result named in the message
        QTest::addColumn<QString>("written");      // "result|row" of the other row
        // a.csv is a link to a.kml, so writing a's result would replace its own input.
        QTest::newRow("a symbolic link to its input")
            << QStringList{"a.kml", "b.kml"} << "a.csv|a.kml" << QString() << "a.csv"
            << "b.csv|b.kml";
        // b.csv pointing at a.kml would replace a different input of the run.
        QTest::newRow("a symbolic link to another input")
            << QStringList{"a.kml", "b.kml"} << "b.csv|a.kml" << QString() << "b.csv"
            << "a.csv|a.kml";
        QTest::newRow("a hard link") << QStringList{"a.kml", "b.kml"} << "Out/a.csv|=a.kml"
                                     << "Out"
                                     << "Out/a.csv"
                                     << "Out/b.csv|b.kml";
        // The input itself is named x.csv inside the results folder, so its result has the same
        // path.
        QTest::newRow("an input named x.csv in the results folder")
            << QStringList{"Out/x.csv", "b.kml"} << QString() << "Out/"
            << "Out/x.csv"
            << "Out/b.csv|b.kml";
        QTest::newRow("the same through ..") << QStringList{"Out/x.csv", "b.kml"} << QString() << "Out/../Out"
                                             << "Out/../Out/x.csv"
                                             << "Out/b.csv|b.kml";
    }
    void aResultNeverReplacesAnInputOfTheRun()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, link);
        QFETCH(QString, outputFolder);
        QFETCH(QString, refused);
        QFETCH(QString, written);
        RunWindow window;
        std::filesystem::create_directory(window.file("Out"));
        for (const QString& row : rows)
            window.add(row.toStdString(), Kml(row.toStdString()).c_str());
        if (!link.isEmpty()) {
            const QStringList parts = link.split('|');
            // '=' marks a hard link; create_hard_link takes the existing file first and the new
            // name second. A symbolic link's relative target is resolved from the link's own
            // folder.
            if (parts[1].startsWith('='))
                std::filesystem::create_hard_link(window.file(parts[1].mid(1).toStdString()),
                                                  window.file(parts[0].toStdString()));
            else
                std::filesystem::create_symlink(parts[1].toStdString(), window.file(parts[0].toStdString()));
        }
        if (outputFolder.isEmpty())
            window.choose(SaveOption::BesideInput);
        else
            window.saveTo(window.file(outputFolder.toStdString()));

        CONVERT(window);

        // Only the refused result is reported, and the run still ends with Done.
        QCOMPARE(window.dialogs().shown(), (Shown{RunError("Cannot write " + window.file(refused.toStdString()) +
                                                           ": the result would replace an input of this run"),
                                                  Notice("Done.")}));
        // Every input is left as its original document.
        for (const QString& row : rows)
            QCOMPARE(ReadFile(window.file(row.toStdString())), Kml(row.toStdString()));
        const QStringList other = written.split('|');
        QCOMPARE(ReadFile(window.file(other[0].toStdString())), Csv(other[1].toStdString()));
    }

    void theChosenOptionsReachTheConversion_data()
    {
        QTest::addColumn<QStringList>("clicked"); // the options clicked, by name
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("descriptionFields");
        // The window starts with Option1 (a comma), the flattened format and Windows-1252.
        QTest::newRow("as the window starts") << QStringList{"Option1"} << "," << int(OutputFormat::Flattened)
                                              << int(OutputEncoding::Windows1252) << false;
        // Option4 gives a tab.
        QTest::newRow("a table in UTF-8 with a byte-order mark")
            << QStringList{"TableOption", "Utf8BomOption", "Option4"} << "\t" << int(OutputFormat::Table)
            << int(OutputEncoding::Utf8Bom) << false;
        QTest::newRow("flattened again, in UTF-8")
            << QStringList{"TableOption", "Utf8Option", "FlattenedOption"} << ";" << int(OutputFormat::Flattened)
            << int(OutputEncoding::Utf8) << false;
        QTest::newRow("one row per point in UTF-8") << QStringList{"Option1", "PointsOption", "Utf8Option"} << ","
                                                    << int(OutputFormat::Points) << int(OutputEncoding::Utf8) << false;
        QTest::newRow("a table with the fields in descriptions")
            << QStringList{"Option1", "TableOption", "DescriptionFieldsBox"} << "," << int(OutputFormat::Table)
            << int(OutputEncoding::Windows1252) << true;
        // Checked and then switched back to flattened, the description fields arrive as false.
        QTest::newRow("the fields asked for, then the flattened lines")
            << QStringList{"Option1", "TableOption", "DescriptionFieldsBox", "FlattenedOption"} << ","
            << int(OutputFormat::Flattened) << int(OutputEncoding::Windows1252) << false;
    }
    void theChosenOptionsReachTheConversion()
    {
        QFETCH(QStringList, clicked);
        QFETCH(QString, delimiter);
        QFETCH(int, format);
        QFETCH(int, encoding);
        QFETCH(bool, descriptionFields);
        RunWindow window;
        window.choose(SaveOption::BesideInput);
        window.add("a.kml", "<a/>");
        // At each button's left, where a check box as wide as its frame has its box.
        for (const QString& name : clicked) {
            QAbstractButton* button = window.form().findChild<QAbstractButton*>(name);
            // Clicks half the button's height in from its left and top edges.
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->height() / 2, button->height() / 2));
        }
        ConversionOptions used;
        // Replaces the conversion so that only the options it receives are kept.
        window.run().setConverter(
            [&](const std::string&, const std::string&, const ConversionOptions& options, ProgressObserver&) {
                used = options;
                return ConversionResult{};
            });
        CONVERT(window);
        QCOMPARE(q(used.delimiter), delimiter);
        QCOMPARE(int(used.format), format);
        QCOMPARE(int(used.encoding), encoding);
        QCOMPARE(used.descriptionFields, descriptionFields);
    }
};

// Creates the application and runs every private slot; each _data slot feeds the slot of the same
// name without that suffix.
QTEST_MAIN(ConversionRunTest)
#include "test_conversion_run_gui.moc"
