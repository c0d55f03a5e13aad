// SPDX-License-Identifier: MIT
#include "form1.h"

#include "add_buttons.h"
#include "conversion_run.h"
#include "cursor_file.h"
#include "desktop.h"
#include "error_trap.h"
#include "file_intake.h"
#include "file_list_view.h"
#include "form_layout.h"
#include "frame_style.h"
#include "options_panel.h"
#include "progress_text_bar.h"
#include "qt_dialogs.h"
#include "sample_files.h"
#include "settings_store.h"
#include "startup_steps.h"
#include "twips.h"
#include "window_colours.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <stdexcept>

namespace plexaroute {
namespace {

// Builds the bold face for the window's captions. Only the size varies: 9 points for the window's
// own text and 11.25 for the push buttons.
QFont arialBold(qreal pointSize)
{
    QFont font;
    // Where Arial is missing, a face with its widths keeps the captions within their controls;
    // failing those, the system's sans-serif.
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(true);
    return font;
}

} // namespace

// With no dialogs given, m_ownDialogs builds a QtDialogs here and m_dialogs binds to it; this
// works because m_ownDialogs is declared first and so is built first. The buttons are made in the
// initializer list, so setUpLook and setUpPointerHandlers find them as children. Their object
// names are the keys FormLayout places them by.
Form1::Form1(Dialogs* dialogs)
    : m_ownDialogs(dialogs ? nullptr : std::make_unique<QtDialogs>(this)),
      m_dialogs(dialogs ? *dialogs : *m_ownDialogs), m_pointer(*this), m_fileList(new FileListView(m_pointer, this)),
      m_options(new OptionsPanel(*this, m_dialogs)),
      m_addFilesButton(addPushButton(QStringLiteral("PushButton1"), QStringLiteral("Add KML File(s)"))),
      m_addFolderButton(addPushButton(QStringLiteral("PushButton4"), QStringLiteral("Add All KML File(s) In Folder"))),
      m_clearListButton(addPushButton(QStringLiteral("PushButton6"), QStringLiteral("Clear List"))),
      m_loadSamplesButton(addPushButton(QStringLiteral("PushButton7"), QStringLiteral("Load Sample/Example Files"))),
      m_startButton(addPushButton(QStringLiteral("PushButton2"), QStringLiteral("Start Converting"))),
      m_progressBar(new ProgressTextBar(this)), m_programFolder(ProgramFolder())
{
    setWindowTitle(QStringLiteral("Form1"));
    m_fileList->setObjectName(QStringLiteral("ListView1"));
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar->setFormat(QStringLiteral("Progress Bar"));
    m_progressBar->setAlignment(Qt::AlignCenter);
    m_progressBar->setValue(0);

    // ApplyFormLayout fixes the window's size from its logical dpi, and the move then centres that
    // final size on the screen's available area. It asserts that every control named in the layout
    // exists, so every child must be created before this line.
    setUpLook();
    ApplyFormLayout(*this);
    move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->availableGeometry()).topLeft());
    setUpPointerHandlers();
    // The intake refers to the list, the pointer and the dialogs, so it is made after them and
    // before the drop connection that needs its address.
    m_intake = std::make_unique<FileIntake>(*m_fileList, m_pointer, m_dialogs, this);
    connect(m_addFilesButton, &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(m_addFolderButton, &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(m_clearListButton, &QPushButton::clicked, this, &Form1::PushButton6_Click);
    connect(m_loadSamplesButton, &QPushButton::clicked, this, &Form1::PushButton7_Click);
    // Paths dropped on the list take the same way as paths from the command line: both go into
    // FileIntake::addDropped.
    connect(m_fileList.get(), &FileListView::pathsDropped, m_intake.get(), &FileIntake::addDropped);
    // The run is declared last, so it is destroyed first, while every control it refers to still
    // exists.
    m_conversionRun = std::make_unique<ConversionRun>(
        ConversionRun::Controls{*this, m_dialogs, m_pointer, *m_fileList, *m_options, *m_progressBar}, this);
    connect(m_startButton, &QPushButton::clicked, m_conversionRun.get(), &ConversionRun::PushButton2_Click);
    // The list has tab index 0 in the layout, so the focus starts at the head of the chain.
    m_fileList->setFocus();
}

Form1::~Form1() = default;

QPushButton* Form1::addPushButton(const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    return button;
}

void Form1::setUpLook()
{
    // No maximize hint is given, since the layout fixes the window's size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    PaintWindowColours(*this);
    setFont(arialBold(9));
    // Every push button below the window gets the larger face and Enter handling, not only the
    // five made in the constructor.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setFont(arialBold(11.25));
        // Outside a dialog a push button takes Space only; people press Enter as well.
        button->setAutoDefault(true);
    }
    // Made after the frames, so that the window deletes it after them.
    auto* frameStyle = new FrameStyle;
    // The style is parented rather than handed to setStyle, because a widget does not own a style
    // set on it. All frames share this one instance.
    frameStyle->setParent(this);
    for (QGroupBox* frame : findChildren<QGroupBox*>())
        frame->setStyle(frameStyle);
}

void Form1::setUpPointerHandlers()
{
    // Mouse tracking delivers moves without a pressed button. The window, each frame and each
    // button report those moves to eventFilter.
    setMouseTracking(true);
    installEventFilter(this);
    for (QGroupBox* frame : findChildren<QGroupBox*>()) {
        frame->setMouseTracking(true);
        frame->installEventFilter(this);
    }
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setMouseTracking(true);
        // A button ignores a move without a pressed mouse button; its frame must not see it.
        button->setAttribute(Qt::WA_NoMousePropagation);
        button->installEventFilter(this);
    }
}

// A move over a button asks for the custom shape, and a move over the window or a frame asks for
// the default. The event then carries on unfiltered.
bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        const bool overButton = qobject_cast<QPushButton*>(watched) != nullptr;
        m_pointer.hover(overButton ? WindowPointer::Shape::Custom : WindowPointer::Shape::Default);
    }
    return QWidget::eventFilter(watched, event);
}

// Throws when the file does not load as a cursor. Its only caller is step 104 of Form_Load, inside
// that routine's trap.
void Form1::loadHandCursor(const QString& path)
{
    const std::optional<QCursor> hand = LoadCursorFile(path);
    if (!hand)
        throw std::runtime_error("Invalid picture");
    m_pointer.setCustomCursor(*hand);
}

// Each step runs under the Form_Load trap with its number. hasHandFile carries step 102's check
// into step 104, so a failed check and a failed load are told apart. The options panel then
// restores its settings through the same runner.
void Form1::Form_Load()
{
    const QString handFile = m_programFolder + QStringLiteral("/HAND-M.CUR");
    bool hasHandFile = false;
    StepRunner startUp = trap(QStringLiteral("Form_Load"));
    startUp.run({
        {100, [this] { ApplySkin(*this, m_programFolder); }},
        {102, [&] { hasHandFile = QFileInfo::exists(handFile); }},
        {104,
         [&] {
             if (hasHandFile)
                 loadHandCursor(handFile);
         }},
        // The first start records the sample files; the record stays empty while there are none.
        {108,
         [this] {
             if (GetSetting(kSampleListSetting, QString()).isEmpty())
                 RecordSampleList(m_programFolder);
         }},
        {130, [this] { setWindowTitle(kProductName); }},
        {130, [this] { setWindowIcon(ProgramIcon()); }},
        {130, [] { SetApplicationTitle(); }},
        {132, [this] { m_fileList->setHeaderLabel(QStringLiteral("KML File(s)")); }},
        {134, [this] { m_fileList->setColumnWidth(0, TwipsToPixels(7000, logicalDpiY())); }},
    });
    m_options->restore(startUp);
}

// Every routine's runner reports through m_dialogs, at a location named "Form1" plus the routine.
StepRunner Form1::trap(const QString& routine) const
{
    return StepRunner(m_dialogs, TrapLocation(QStringLiteral("Form1"), routine));
}

void Form1::closeEvent(QCloseEvent* event)
{
    event->accept();
    QCoreApplication::quit();
}

// The two Add buttons pass their runner to a helper that runs its own steps. Clear and Samples
// each run a single step, 100, here.
void Form1::PushButton1_Click()
{
    StepRunner routine = trap(QStringLiteral("PushButton1_Click"));
    AddPickedFiles(routine, m_dialogs, *m_intake);
}

void Form1::PushButton4_Click()
{
    StepRunner routine = trap(QStringLiteral("PushButton4_Click"));
    AddFolderByExtension(routine, m_dialogs, *m_intake);
}

void Form1::PushButton6_Click()
{
    trap(QStringLiteral("PushButton6_Click")).run({{100, [this] { m_fileList->clearRows(); }}});
}

void Form1::PushButton7_Click()
{
    // The samples are read from m_programFolder, which setProgramFolder may have changed before
    // Form_Load.
    trap(QStringLiteral("PushButton7_Click"))
        .run({
            {100, [this] { LoadSampleFiles(*m_intake, m_dialogs, m_programFolder); }},
        });
}

} // namespace plexaroute
