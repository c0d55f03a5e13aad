// SPDX-License-Identifier: MIT
#include "options_panel.h"

#include "choice_row.h"
#include "desktop.h"
#include "dialogs.h"
#include "error_trap.h"
#include "folder_picker.h"
#include "option_group_focus.h"
#include "settings_store.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

namespace plexaroute {
namespace {

QString optionKey(int number)
{
    // The settings key of each of the seven numbered options, which is also its object name: 1
    // gives "Option1".
    return QStringLiteral("Option%1").arg(number);
}

// The stored texts of the format and encoding choices, in the order of their options.
constexpr std::array kFormats{OutputFormat::Flattened, OutputFormat::Table, OutputFormat::Points};
// The order must match the choices built in createOutputFrame, because indexOf turns a value into
// an option index.
constexpr std::array kEncodings{OutputEncoding::Windows1252, OutputEncoding::Utf8, OutputEncoding::Utf8Bom};

template <typename Choices, typename Value> int indexOf(const Choices& choices, Value value)
{
    // Gives the index of the first match, or choices.size() when `value` is absent.
    return static_cast<int>(std::find(choices.begin(), choices.end(), value) - choices.begin());
}

template <typename Widget> Widget* named(Widget* widget, const QString& name)
{
    // Returns the widget, so that each member in the initializer list can be named where it is
    // built.
    widget->setObjectName(name);
    return widget;
}

// A focus that the user moved within the window, by the keyboard or a click; not one lost to
// another window or a popup.
bool movedWithinWindow(const QFocusEvent& event)
{
    const Qt::FocusReason reason = event.reason();
    // Window activation, popups and OtherFocusReason are excluded, so switching windows or the
    // refocus in warnEmptyDelimiter raises no warning.
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

// "~" and "~/..." name the home folder and what is in it, as in a shell.
QString WithHomeFolder(const QString& folder)
{
    // "~/maps" becomes the home path followed by "/maps". "~user" and any other text stay as they
    // are.
    if (folder == QStringLiteral("~") || folder.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + folder.mid(1);
    return folder;
}

} // namespace

// m_frame3 is built inside m_frame1, and m_text1 and m_pushButton9 inside m_frame3, so these
// initializers depend on the members being declared in that order.
OptionsPanel::OptionsPanel(QWidget& window, Dialogs& dialogs)
    : QObject(&window), m_dialogs(dialogs),
      m_frame2(named(new QGroupBox(QStringLiteral("CSV Delimiter"), &window), QStringLiteral("Frame2"))),
      m_frame1(named(new QGroupBox(QStringLiteral("Save Option"), &window), QStringLiteral("Frame1"))),
      m_frame3(named(new QGroupBox(m_frame1), QStringLiteral("Frame3"))),
      m_text1(named(new QLineEdit(m_frame3), QStringLiteral("Text1"))),
      m_text2(named(new QLineEdit(QStringLiteral("|"), m_frame2), QStringLiteral("Text2"))),
      m_pushButton9(named(new QPushButton(QStringLiteral("..."), m_frame3), QStringLiteral("PushButton9")))
{
    // The default selections, Comma and option 6, match the "1" entries of restore's defaults.
    addOption(m_frame2, 1, QStringLiteral("Comma"))->setChecked(true);
    addOption(m_frame2, 2, QStringLiteral("Comma-space"));
    addOption(m_frame2, 3, QStringLiteral("Semicolon"));
    addOption(m_frame2, 4, QStringLiteral("Tab"));
    addOption(m_frame2, 5, QStringLiteral("Other"));
    addOption(m_frame1, 6, QStringLiteral("Save results to this folder:"))->setChecked(true);
    addOption(m_frame1, 7, QStringLiteral("Save results in folder of original file"));
    m_text2->setAlignment(Qt::AlignHCenter);
    // Watches the Other box losing focus, to warn about an empty delimiter.
    m_text2->installEventFilter(this);
    createOutputFrame(window);
    // In tab order: "Tab", then "Other" (with the delimiter box between them), "Semicolon",
    // "Comma-space", "Comma"; and "Save results to this folder:" before the other save option.
    MakeOneTabStop({numbered(4), numbered(5), numbered(3), numbered(2), numbered(1)});
    MakeOneTabStop({numbered(6), numbered(7)});
    connectHandlers();
}

QRadioButton* OptionsPanel::addOption(QWidget* frame, int number, const QString& caption)
{
    // Option number n fills slot n - 1.
    m_numbered.at(number - 1) = named(new QRadioButton(caption, frame), optionKey(number));
    return numbered(number);
}

void OptionsPanel::createOutputFrame(QWidget& window)
{
    auto* frame = named(new QGroupBox(QStringLiteral("Output"), &window), QStringLiteral("OutputFrame"));
    m_formatRow = new ChoiceRow(
        QStringLiteral("FormatRow"), QStringLiteral("OutputFormat"),
        {{QStringLiteral("Flattened"), QStringLiteral("Flattened lines"), QStringLiteral("FlattenedOption")},
         {QStringLiteral("Table"), QStringLiteral("One row per placemark"), QStringLiteral("TableOption")},
         {QStringLiteral("Points"), QStringLiteral("One row per point"), QStringLiteral("PointsOption")}},
        frame);
    m_encodingRow = new ChoiceRow(
        QStringLiteral("EncodingRow"), QStringLiteral("Encoding"),
        {{QStringLiteral("windows-1252"), QStringLiteral("windows-1252"), QStringLiteral("Windows1252Option")},
         {QStringLiteral("utf-8"), QStringLiteral("UTF-8"), QStringLiteral("Utf8Option")},
         {QStringLiteral("utf-8-bom"), QStringLiteral("UTF-8 with byte-order mark"), QStringLiteral("Utf8BomOption")}},
        frame);
    m_descriptionFields = named(new QCheckBox(QStringLiteral("Fields in descriptions as columns"), frame),
                                QStringLiteral("DescriptionFieldsBox"));
    // The box stays disabled until a table format is toggled on, which the format row's restore()
    // can do.
    m_descriptionFields->setEnabled(false);
    // Both table forms read the fields; the flattened lines have no columns for them.
    for (const OutputFormat table : {OutputFormat::Table, OutputFormat::Points}) {
        // Only the two table options are connected. Selecting Flattened toggles one of them off,
        // so every change of format reaches this handler.
        connect(formatOption(table), &QRadioButton::toggled, m_descriptionFields,
                [this] { m_descriptionFields->setEnabled(format() != OutputFormat::Flattened); });
    }
    connect(m_descriptionFields, &QCheckBox::toggled, this,
            [](bool checked) { SaveSetting(QStringLiteral("DescriptionFields"), SettingText(checked)); });
}

QRadioButton* OptionsPanel::delimiterOption(DelimiterOption which) const
{
    // The enumerator's value n selects option n + 1.
    return numbered(1 + static_cast<int>(which));
}

QRadioButton* OptionsPanel::saveOption(SaveOption which) const
{
    // The enumerator's value n selects option 6 + n.
    return numbered(6 + static_cast<int>(which));
}

QRadioButton* OptionsPanel::formatOption(OutputFormat format) const
{
    return m_formatRow->option(indexOf(kFormats, format));
}

QRadioButton* OptionsPanel::encodingOption(OutputEncoding encoding) const
{
    return m_encodingRow->option(indexOf(kEncodings, encoding));
}

std::string OptionsPanel::delimiter() const
{
    // The texts of options 1 to 4, in order.
    const char* const fixed[] = {",", ", ", ";", "\t"};
    for (int number = 1; number <= 4; ++number) {
        if (numbered(number)->isChecked())
            return fixed[number - 1];
    }
    // Other gives the box's text as typed, which may be empty. With no option checked, as
    // restore() can leave the group, the result is empty too.
    return numbered(5)->isChecked() ? m_text2->text().toStdString() : std::string();
}

OutputFormat OptionsPanel::format() const
{
    // selected() falls back to 0, so the index stays within the three formats.
    return kFormats.at(m_formatRow->selected());
}

OutputEncoding OptionsPanel::encoding() const
{
    return kEncodings.at(m_encodingRow->selected());
}

std::string OptionsPanel::outputFolder() const
{
    return WithHomeFolder(m_text1->text()).toStdString();
}

bool OptionsPanel::descriptionFields() const
{
    // True only for the Table format, and only when the box is checked.
    return format() == OutputFormat::Table && m_descriptionFields->isChecked();
}

bool OptionsPanel::lacksDelimiter() const
{
    return delimiterOption(DelimiterOption::Other)->isChecked() && m_text2->text().isEmpty();
}

void OptionsPanel::connectHandlers()
{
    for (int number = 1; number <= 7; ++number) {
        // clicked is not emitted by setChecked, so setOption calls these handlers itself.
        connect(numbered(number), &QRadioButton::clicked, this,
                number <= 5 ? &OptionsPanel::delimiterOptionClicked : &OptionsPanel::saveOptionClicked);
    }
    // Saved on every change, including those made by restore() and by the folder browser.
    connect(m_text1, &QLineEdit::textChanged, this,
            [](const QString& text) { SaveSetting(QStringLiteral("Text1"), text); });
    // Once typing ends, the box shows the folder it names.
    connect(m_text1, &QLineEdit::editingFinished, this, [this] { m_text1->setText(WithHomeFolder(m_text1->text())); });
    // Saved on every change, including the text restore() sets.
    connect(m_text2, &QLineEdit::textChanged, this,
            [](const QString& text) { SaveSetting(QStringLiteral("Other"), text); });
    connect(m_pushButton9, &QPushButton::clicked, this, &OptionsPanel::PushButton9_Click);
}

void OptionsPanel::restore(StepRunner& startUp)
{
    // Text1 defaults to the desktop folder, and the Other delimiter to "|".
    startUp.run({
        {136, [this] { m_text1->setText(GetSetting(QStringLiteral("Text1"), GetDesktopFolder())); }},
        {138, [this] { m_text2->setText(GetSetting(QStringLiteral("Other"), QStringLiteral("|"))); }},
    });
    // By default Comma and "Save results to this folder:" are selected, and every other option is
    // off.
    const std::array<const char*, 7> defaults{"1", "0", "0", "0", "0", "1", "0"};
    for (int number = 1; number <= 7; ++number) {
        // Steps are numbered 140 to 152: option 1 is step 140 and option 7 is step 152.
        startUp.step({138 + 2 * number, [this, number, &defaults] {
                          setOption(number, SettingToBool(GetSetting(optionKey(number), defaults.at(number - 1))));
                      }});
    }
    startUp.run({
        {154, [this] { m_frame3->setEnabled(numbered(6)->isChecked()); }},
        {160, [this] { m_formatRow->restore(); }},
        {162, [this] { m_encodingRow->restore(); }},
        // Read as the other Booleans are, but a text that is none is "False", not a fault to report;
        // the value is written back, as a click would.
        {164,
         [this] {
             bool checked = false;
             try {
                 checked = SettingToBool(GetSetting(QStringLiteral("DescriptionFields"), QStringLiteral("False")));
             } catch (const std::runtime_error&) {
             }
             // Keeps the toggled handler from storing the value a second time.
             const QSignalBlocker once(m_descriptionFields); // stored once below, changed or not
             m_descriptionFields->setChecked(checked);
             // Written back even when unchanged, so a stored text that could not be read is
             // replaced by false.
             SaveSetting(QStringLiteral("DescriptionFields"), SettingText(checked));
         }},
    });
}

void OptionsPanel::setOption(int number, bool selected)
{
    QRadioButton* button = numbered(number);
    if (selected) {
        button->setChecked(true);
        // Stores the whole group as a click would. For the save options this also enables or
        // disables m_frame3.
        if (number <= 5)
            delimiterOptionClicked();
        else
            saveOptionClicked();
        return;
    }
    // An exclusive button cannot be switched off directly; the group is then left with none.
    button->setAutoExclusive(false);
    // With autoExclusive switched off, the uncheck takes effect and no other option is selected
    // instead.
    button->setChecked(false);
    button->setAutoExclusive(true);
}

void OptionsPanel::delimiterOptionClicked()
{
    // Writes all five options, so the stored states match the group as a whole.
    for (int number = 1; number <= 5; ++number)
        SaveSetting(optionKey(number), SettingText(numbered(number)->isChecked()));
}

void OptionsPanel::saveOptionClicked()
{
    for (int number = 6; number <= 7; ++number)
        SaveSetting(optionKey(number), SettingText(numbered(number)->isChecked()));
    // The folder box is enabled only for option 6.
    m_frame3->setEnabled(numbered(6)->isChecked());
}

void OptionsPanel::PushButton9_Click()
{
    const QString separator = QDir::separator();
    QString folder;
    // Step 102 ends the run with Flow::Exit when the folder is empty, so nothing is saved or
    // shown.
    StepRunner(m_dialogs, TrapLocation(QStringLiteral("Form1"), QStringLiteral("PushButton9_Click")))
        .run({
            {100,
             [&] {
                 folder = BrowseForFolder(m_dialogs, QStringLiteral("Please select folder:"),
                                          GetSetting(QStringLiteral("LastFolderDot"), QString()));
             }},
            {102, [&] { return folder.isEmpty() ? Flow::Exit : Flow::Next; }},
            {104, [&] { SaveSetting(QStringLiteral("LastFolderDot"), folder); }},
            {106,
             [&] {
                 // "/home/a/maps" is shown as "/home/a/maps/".
                 if (!folder.endsWith(separator))
                     m_text1->setText(folder + separator);
             }},
            {108,
             [&] {
                 // A folder such as "/" that already ends in the separator is shown as it is.
                 // Steps 106 and 108 exclude each other.
                 if (folder.endsWith(separator))
                     m_text1->setText(folder);
             }},
        });
}

bool OptionsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text2 && event->type() == QEvent::FocusOut) {
        const auto& focusOut = *static_cast<QFocusEvent*>(event);
        // Warns only when the user moved the focus and Other is selected with an empty box.
        if (movedWithinWindow(focusOut) && lacksDelimiter())
            queueWarning(focusOut.reason() == Qt::MouseFocusReason);
    } else if (m_awaitingRelease && event->type() == QEvent::MouseButtonRelease) {
        // Seen before the clicked widget acts on it, so the check below comes after the click.
        m_awaitingRelease = false;
        // The application-wide filter is needed only for this single release.
        qApp->removeEventFilter(this);
        // Queued, so the check runs after the release has selected whatever was clicked.
        QMetaObject::invokeMethod(this, &OptionsPanel::showPendingWarning, Qt::QueuedConnection);
    }
    // Events are passed on, never consumed.
    return QObject::eventFilter(watched, event);
}

void OptionsPanel::queueWarning(bool byMousePress)
{
    // Only marks the warning as pending. showPendingWarning checks again, so if the click chose
    // another delimiter, no warning is shown.
    m_warningPending = true;
    if (!byMousePress) {
        // After the focus has settled on its new widget, so that taking it back is the last move.
        QMetaObject::invokeMethod(this, &OptionsPanel::showPendingWarning, Qt::QueuedConnection);
        return;
    }
    // A press moves the focus but its release selects: a click on another delimiter option must
    // take effect, and a box opened between press and release would swallow the click.
    if (!m_awaitingRelease)
        qApp->installEventFilter(this);
    m_awaitingRelease = true;
}

void OptionsPanel::showPendingWarning()
{
    // Checked again, since a click or typing since the focus left may have supplied a delimiter.
    if (m_warningPending && lacksDelimiter())
        warnEmptyDelimiter();
    m_warningPending = false;
}

void OptionsPanel::warnEmptyDelimiter()
{
    m_warningPending = false;
    m_dialogs.notice(QStringLiteral("You forgot to input a value."));
    // The focus returns to the empty box. OtherFocusReason is not one that movedWithinWindow
    // counts.
    m_text2->setFocus(Qt::OtherFocusReason);
}

} // namespace plexaroute
