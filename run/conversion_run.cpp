// SPDX-License-Identifier: MIT
#include "conversion_run.h"

#include "dialogs.h"
#include "file_list_view.h"
#include "options_panel.h"
#include "paths.h"
#include "progress_position.h"
#include "window_pointer.h"

#include <QEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <stdexcept>
#include <thread>
#include <utility>

namespace plexaroute {

namespace {

const QString kForm = QStringLiteral("Form1");

QString ProgressText(const QString& input)
{
    return QStringLiteral("Processing: ") + QString::fromStdString(GetFileName(input.toStdString()));
}

// Tells the window how far the worker has read, each time it is another thousandth of the file,
// and stops the conversion when the window asks (it is being closed).
class RunProgress : public ProgressObserver
{
public:
    RunProgress(ConversionRun& run, int row, const std::atomic<bool>& cancelled)
        : m_run(run), m_row(row), m_cancelled(cancelled)
    {
    }

    bool update(std::uint64_t bytesRead, std::uint64_t total) override
    {
        if (m_cancelled.load())
            return false;
        const int perMille = total == 0 ? 0 : static_cast<int>(std::min(bytesRead, total) * 1000.0 / total);
        if (perMille != std::exchange(m_perMille, perMille))
            emit m_run.fileRead(m_row, bytesRead, total); // queued: the run lives on the window's thread
        return true;
    }

private:
    ConversionRun& m_run;
    int m_row;
    const std::atomic<bool>& m_cancelled;
    int m_perMille = 0;
};

ConversionResult ConvertOnWorker(const ConversionRun::Converter& convert, const std::string& input,
                                 const std::string& output, const ConversionOptions& options,
                                 ProgressObserver& progress)
{
    try {
        return convert(input, output, options, progress);
    } catch (const std::exception& e) {
        ConversionResult failed;
        failed.status = ConversionStatus::WriteError;
        failed.description = e.what();
        return failed;
    }
}

QString NoticeText(const QString& input, const std::vector<std::string>& notices)
{
    QStringList lines;
    for (const std::string& notice : notices)
        lines.append(input + QStringLiteral(": ") + QString::fromStdString(notice));
    return lines.join(QLatin1Char('\n'));
}

[[noreturn]] void Fail(const std::string& description)
{
    throw std::runtime_error(description);
}

} // namespace

ConversionRun::ConversionRun(const Controls& controls, QObject* parent) : QObject(parent), m_controls(controls)
{
    m_worker.setMaxThreadCount(1);
    connect(this, &ConversionRun::fileRead, this, &ConversionRun::showFileProgress);
    connect(&m_conversion, &QFutureWatcher<ConversionResult>::finished, this, &ConversionRun::fileConverted);
    m_controls.window.installEventFilter(this);
}

ConversionRun::~ConversionRun()
{
    abandon();
}

StepRunner ConversionRun::runner() const
{
    return StepRunner(m_controls.dialogs, TrapLocation(kForm, QStringLiteral("PushButton2_Click")));
}

void ConversionRun::PushButton2_Click()
{
    const bool started = runner().run({
        {100, [this] { return m_isConverting ? Flow::Exit : Flow::Next; }},
        {102,
         [this] {
             m_isConverting = true;
             m_controls.options.dropPendingWarning();
         }},
        {104,
         [this] {
             return refuseUnless(m_controls.list.rowCount() > 0, 176, notice(QStringLiteral("No files added.")));
         }},
        {106,
         [this] {
             const OptionsPanel& options = m_controls.options;
             return refuseUnless(FolderExists(options.outputFolder()) ||
                                     options.saveOption(SaveOption::BesideInput)->isChecked(),
                                 174, notice(QStringLiteral("Folder does not exist. Please select another folder.")));
         }},
        // An empty delimiter would run the path's names together into lines no one can split.
        {180,
         [this] {
             OptionsPanel& options = m_controls.options;
             return refuseUnless(!options.lacksDelimiter(), 182, [&options] { options.warnEmptyDelimiter(); });
         }},
    });
    if (started)
        yieldThen(&ConversionRun::startFiles); // [108]
}

std::function<void()> ConversionRun::notice(const QString& message) const
{
    return [this, message] { m_controls.dialogs.notice(message); };
}

Flow ConversionRun::refuseUnless(bool ok, int line, const std::function<void()>& tell)
{
    if (ok)
        return Flow::Next;
    runner().run({
        {line, tell},
        {178, [this] { m_isConverting = false; }},
    });
    return Flow::Exit;
}

// Lets the window handle what is pending (a repaint, a click) before the run goes on.
void ConversionRun::yieldThen(void (ConversionRun::*next)())
{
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
        {110,
         [this] {
             const OptionsPanel& options = m_controls.options;
             // One file converts at a time: a large one may have every core.
             m_conversionOptions = {options.delimiter(), options.encoding(), options.format(),
                                    options.descriptionFields(), std::max(1u, std::thread::hardware_concurrency())};
         }},
        {130,
         [this] {
             m_rowCount = m_controls.list.rowCount();
             m_row = 0;
         }},
        // Every result is named before the first file converts, so that none replaces another.
        {130,
         [this] {
             std::vector<RunResults::File> files;
             for (int row = 0; row < m_rowCount; ++row) {
                 const std::string input = m_controls.list.rowText(row).toStdString();
                 files.push_back({input, usualOutput(input)});
             }
             m_results = std::make_shared<RunResults>(files);
         }},
    });
    nextFile();
}

void ConversionRun::nextFile()
{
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
    const bool rowExists = runner().run({
        {134, [this] { m_controls.pointer.setShape(WindowPointer::Shape::Busy); }},
        // Rows may have been removed while the run let other handlers in; a row that is gone is skipped.
        {136, [&] { return m_row <= list.rowCount() ? Flow::Next : Flow::Exit; }},
        {136, [&] { m_input = list.rowText(m_row - 1); }},
        {138, [&] { showPosition(m_row - 1); }},
        {140, [&] { bar.setFormat(ProgressText(m_input)); }},
    });
    if (rowExists)
        yieldThen(&ConversionRun::convertFile); // [142]
    else
        nextFile();
}

// The files before this one and the part of this one read so far; the bar never moves back, also
// when rows are removed or a file is read a second time.
void ConversionRun::showPosition(int filesDone, std::uint64_t bytesRead, std::uint64_t total)
{
    QProgressBar& bar = m_controls.progressBar;
    bar.setValue(std::max(bar.value(), ProgressPosition(filesDone, bytesRead, total, m_controls.list.rowCount())));
}

void ConversionRun::showFileProgress(int row, quint64 bytesRead, quint64 total)
{
    if (m_isConverting && row == m_row)
        showPosition(m_row - 1, bytesRead, total);
}

// Where the save options put the result of `input`; empty when none is selected.
std::string ConversionRun::usualOutput(const std::string& input) const
{
    const OptionsPanel& options = m_controls.options;
    if (options.saveOption(SaveOption::ToChosenFolder)->isChecked())
        return CsvPathIn(options.outputFolder(), input);
    if (options.saveOption(SaveOption::BesideInput)->isChecked())
        return CsvPathIn(GetFolderPath(input), input);
    return {};
}

void ConversionRun::convertFile()
{
    const std::string input = m_input.toStdString();
    bool hasOutput = false;
    NamedResult named;
    runner().run({
        {146,
         [&] {
             if (std::string usual = usualOutput(input); !usual.empty())
                 m_output = std::move(usual);
         }},
        // With no save option selected there is nowhere to write, and an empty path would name a
        // file in whatever the current folder is.
        {162,
         [&] {
             if (m_output.empty())
                 Fail("Cannot write " + RemoveExtension(GetFileName(input)) + ".csv: no save option is selected");
             hasOutput = true;
         }},
        {162,
         [&] {
             named = m_results->take({input, m_output});
         }},
    });
    if (!hasOutput) {
        nextFile();
        return;
    }
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    Converter convert = m_convert;
    if (!convert) {
        convert = [openOutput = m_openOutput](const std::string& in, const std::string& out,
                                              const ConversionOptions& options, ProgressObserver& progress) {
            return ConvertFile(in, out, options, &progress, openOutput);
        };
    }
    m_conversion.setFuture(
        QtConcurrent::run(&m_worker, [=, this, results = std::shared_ptr<const RunResults>(m_results),
                                      options = m_conversionOptions, cancelled = m_cancelled, row = m_row] {
            RunProgress progress(*this, row, *cancelled);
            return results->write(named, [&](const std::string& output) {
                return ConvertOnWorker(convert, input, output, options, progress);
            });
        }));
    emit fileStarted();
}

void ConversionRun::fileConverted()
{
    if (!m_isConverting)
        return;
    report(m_conversion.result());
    runner().step({186, [this] { showPosition(m_row); }});
    nextFile();
}

void ConversionRun::report(const ConversionResult& result)
{
    switch (result.status) {
    case ConversionStatus::Ok:
        // What the user should know about a file that was written all the same, in one box, a line
        // a fact, each naming the file, since a run converts many.
        if (!result.notices.empty())
            runner().step({184, [&] { m_controls.dialogs.notice(NoticeText(m_input, result.notices)); }});
        return;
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
    if (watched == &m_controls.window && event->type() == QEvent::Close)
        abandon();
    return QObject::eventFilter(watched, event);
}

void ConversionRun::abandon()
{
    m_isConverting = false;
    if (m_cancelled)
        m_cancelled->store(true);
}

} // namespace plexaroute
