// SPDX-License-Identifier: MIT
#include "conversion_run.h"

#include "dialogs.h"
#include "file_list_view.h"
#include "options_panel.h"
#include "paths.h"
#include "window_pointer.h"

#include <QEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <stdexcept>

namespace plexaroute {
namespace {

// The form name that every step location carries, together with the name of the handler the steps
// belong to.
const QString kForm = QStringLiteral("Form1");

// The first selected delimiter option gives the delimiter; with none selected it is empty.
std::string SelectedDelimiter(const OptionsPanel& options)
{
    // Options 1 to 4 map to these delimiters by position, and the lowest checked one wins: option
    // 3 gives ";". Option 5 takes the delimiter box's text.
    const char* const fixed[] = {",", ", ", ";", "\t"};
    for (int number = 1; number <= 4; ++number) {
        if (options.option(number)->isChecked())
            return fixed[number - 1];
    }
    return options.option(5)->isChecked() ? options.delimiterBox()->text().toStdString() : std::string();
}

QString ProgressText(const QString& input)
{
    return QStringLiteral("Processing: ") + QString::fromStdString(GetFileName(input.toStdString()));
}

// Stops a conversion when the window asks (it is being closed).
class RunProgress : public ProgressObserver
{
public:
    explicit RunProgress(const std::atomic<bool>& cancelled) : m_cancelled(cancelled) {}

    // Returns false once `m_cancelled` is set.
    bool update(std::uint64_t, std::uint64_t) override { return !m_cancelled.load(); }

private:
    const std::atomic<bool>& m_cancelled;
};

// Runs on the worker thread; a std::exception that escapes ConvertFile becomes a WriteError
// result, so the future holds a result whenever one of these is thrown.
ConversionResult ConvertOnWorker(const std::string& input, const std::string& output, const OutputOpener& openOutput,
                                 const ConversionOptions& options, const std::atomic<bool>& cancelled)
{
    RunProgress progress(cancelled);
    try {
        return ConvertFile(input, output, options, &progress, openOutput);
    } catch (const std::exception& e) {
        return {ConversionStatus::WriteError, e.what()};
    }
}

// Marked noreturn, so steps that call it need nothing after the call.
[[noreturn]] void Fail(const std::string& description)
{
    throw std::runtime_error(description);
}

} // namespace

ConversionRun::ConversionRun(const Controls& controls, QObject* parent) : QObject(parent), m_controls(controls)
{
    // A single worker thread means at most one file is flattened at a time.
    m_worker.setMaxThreadCount(1);
    connect(&m_conversion, &QFutureWatcher<ConversionResult>::finished, this, &ConversionRun::fileConverted);
    // The filter watches the window for Close events, which abandon the run.
    m_controls.window.installEventFilter(this);
}

ConversionRun::~ConversionRun()
{
    // Sets the cancel flag of any conversion still running, so its worker stops at its next
    // progress update.
    abandon();
}

StepRunner ConversionRun::runner() const
{
    return StepRunner(m_controls.dialogs, TrapLocation(kForm, QStringLiteral("PushButton2_Click")));
}

void ConversionRun::PushButton2_Click()
{
    // Step 100 ignores a click while a run is in progress. The later steps either mark the run as
    // started or refuse it with a message, and startFiles is queued only when `started` is true.
    const bool started = runner().run({
        {100, [this] { return m_isConverting ? Flow::Exit : Flow::Next; }},
        {102, [this] { m_isConverting = true; }},
        {104, [this] { return refuseUnless(m_controls.list.rowCount() > 0, 176, QStringLiteral("No files added.")); }},
        {106,
         [this] {
             const OptionsPanel& options = m_controls.options;
             // The output folder must exist unless option 7, saving beside each input, is checked.
             return refuseUnless(FolderExists(options.outputFolderBox()->text().toStdString()) ||
                                     options.option(7)->isChecked(),
                                 174, QStringLiteral("Folder does not exist. Please select another folder."));
         }},
    });
    if (started)
        yieldThen(&ConversionRun::startFiles); // [108]
}

Flow ConversionRun::refuseUnless(bool ok, int line, const QString& message)
{
    // A refusal shows its message at its own step, then clears `m_isConverting` so a later click
    // can start again, and returns Exit to the caller's run.
    if (ok)
        return Flow::Next;
    runner().run({
        {line, [&] { m_controls.dialogs.notice(message); }},
        {178, [this] { m_isConverting = false; }},
    });
    return Flow::Exit;
}

// Lets the window handle what is pending (a repaint, a click) before the run goes on.
void ConversionRun::yieldThen(void (ConversionRun::*next)())
{
    // The queued call lets the event loop run first. The lambda checks `m_isConverting` again, so
    // an abandon that happens in between ends the chain.
    QMetaObject::invokeMethod(
        this,
        [this, next] {
            if (m_isConverting)
                (this->*next)();
        },
        Qt::QueuedConnection);
}

void ConversionRun::startFiles()
{
    runner().run({
        {110, [this] { m_delimiter = SelectedDelimiter(m_controls.options); }},
        {130,
         [this] {
             // The delimiter and the row count are fixed when the run starts; rows removed later
             // are handled in showProgress.
             m_rowCount = m_controls.list.rowCount();
             m_row = 0;
         }},
    });
    nextFile();
}

void ConversionRun::nextFile()
{
    // `m_row` goes from 1 to `m_rowCount`; once every row has had its turn, the run finishes.
    if (m_row >= m_rowCount) {
        finish(); // [164]
        return;
    }
    ++m_row;
    yieldThen(&ConversionRun::showProgress); // [132]
}

void ConversionRun::showProgress()
{
    FileListView& list = m_controls.list;
    QProgressBar& bar = m_controls.progressBar;
    // If 5 rows were counted and 2 are removed during the run, rows 4 and 5 fail the check at step
    // 136 and are skipped through nextFile. At step 138, row 1 of 8 gives 12.5, which lrint rounds
    // to 12.
    const bool rowExists = runner().run({
        {134, [this] { m_controls.pointer.setShape(WindowPointer::Shape::Busy); }},
        // Rows may have been removed while the run let other handlers in; a row that is gone is skipped.
        {136, [&] { return m_row <= list.rowCount() ? Flow::Next : Flow::Exit; }},
        {136, [&] { m_input = list.rowText(m_row - 1); }},
        // Rounded half to even, as the bar's integer position always was.
        {138, [&] { bar.setValue(static_cast<int>(std::lrint(100.0 * m_row / list.rowCount()))); }},
        {140, [&] { bar.setFormat(ProgressText(m_input)); }},
    });
    if (rowExists)
        yieldThen(&ConversionRun::convertFile); // [142]
    else
        nextFile();
}

void ConversionRun::convertFile()
{
    const OptionsPanel& options = m_controls.options;
    const std::string input = m_input.toStdString();
    bool hasOutput = false;
    // Option 6 writes into the output folder. Option 7 writes beside the input only when 6 is
    // unchecked. With neither checked, `m_output` keeps the previous file's path.
    runner().run({
        {146,
         [&] {
             if (options.option(6)->isChecked())
                 m_output = CsvPathIn(options.outputFolderBox()->text().toStdString(), input);
         }},
        {150,
         [&] {
             if (!options.option(6)->isChecked() && options.option(7)->isChecked())
                 m_output = CsvPathIn(GetFolderPath(input), input);
         }},
        // With no save option selected there is nowhere to write, and an empty path would name a
        // file in whatever the current folder is.
        {162,
         [&] {
             if (m_output.empty())
                 Fail("Cannot write " + RemoveExtension(GetFileName(input)) + ".csv: no save option is selected");
             hasOutput = true;
         }},
    });
    // When step 162 throws because there is no path, `hasOutput` stays false and the file is
    // skipped.
    if (!hasOutput) {
        nextFile();
        return;
    }
    // Each file gets a fresh flag. The worker holds its own shared_ptr to it, so the flag outlives
    // the run object if the window goes away.
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    const ConversionOptions conversionOptions{m_delimiter, OutputEncoding::Windows1252};
    m_conversion.setFuture(QtConcurrent::run(
        &m_worker, [input, output = m_output, openOutput = m_openOutput, conversionOptions, cancelled = m_cancelled] {
            return ConvertOnWorker(input, output, openOutput, conversionOptions, *cancelled);
        }));
    emit fileStarted();
}

void ConversionRun::fileConverted()
{
    // After an abandon, a result that arrives late is dropped and shows nothing.
    if (!m_isConverting)
        return;
    report(m_conversion.result());
    nextFile();
}

void ConversionRun::report(const ConversionResult& result)
{
    // Ok and Cancelled show nothing. A parse error is shown as a notice at step 156. Write and
    // flatten errors are thrown inside a step, the flatten one under ConvertToCSV at step 118 for
    // text lines and step 128 for other lines.
    switch (result.status) {
    case ConversionStatus::Ok:
    case ConversionStatus::Cancelled:
        return;
    case ConversionStatus::ParseError:
        runner().step({156, [&] {
                           m_controls.dialogs.notice(
                               QString::fromStdString(ParseErrorMessage(m_input.toStdString(), result)));
                       }});
        return;
    case ConversionStatus::WriteError:
        runner().step({162, [&] { Fail(result.description); }});
        return;
    case ConversionStatus::FlattenError:
        StepRunner(m_controls.dialogs, TrapLocation(kForm, QStringLiteral("ConvertToCSV")))
            .step({result.lineKind == LineKind::Text ? 118 : 128, [&] { Fail(result.description); }});
        return;
    }
}

void ConversionRun::finish()
{
    // Clearing `m_isConverting` comes last, so a click during the closing notice is still ignored.
    runner().run({
        {166, [this] { m_controls.dialogs.notice(QStringLiteral("Done.")); }},
        {168, [this] { m_controls.pointer.setShape(WindowPointer::Shape::Default); }},
        {170, [this] { m_controls.progressBar.setValue(0); }},
        {172, [this] { m_controls.progressBar.setFormat(QStringLiteral("Progress Bar")); }},
        {178, [this] { m_isConverting = false; }},
    });
}

// Closing the window ends the program at once: the file being converted is discarded and the run
// shows nothing more. The close does not wait for the worker, which stops at its next read.
bool ConversionRun::eventFilter(QObject* watched, QEvent* event)
{
    // The event is passed on unfiltered, so the window still closes.
    if (watched == &m_controls.window && event->type() == QEvent::Close)
        abandon();
    return QObject::eventFilter(watched, event);
}

void ConversionRun::abandon()
{
    // The flag is cleared first, so queued continuations and fileConverted do nothing. The cancel
    // flag exists only once a file has started.
    m_isConverting = false;
    if (m_cancelled)
        m_cancelled->store(true);
}

} // namespace plexaroute
