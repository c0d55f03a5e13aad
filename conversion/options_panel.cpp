// SPDX-License-Identifier: MIT
#include "options_panel.h"

#include "desktop.h"
#include "dialogs.h"
#include "error_trap.h"
#include "folder_picker.h"
#include "settings_store.h"

#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace plexaroute {
namespace {

// The settings key and object name of option `number`: 3 gives "Option3".
QString optionKey(int number)
{
    return QStringLiteral("Option%1").arg(number);
}

// Sets the Qt object name and hands the same widget back, so a widget can be made and named inside
// one member initializer.
template <typename Widget> Widget* named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// A focus that the user moved within the window, by the keyboard or a click; not one lost to
// another window or a popup.
bool movedWithinWindow(const QFocusEvent& event)
{
    const Qt::FocusReason reason = event.reason();
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

} // namespace

// Frame3 sits inside Frame1 and holds Text1 and PushButton9, so enabling or disabling it switches
// the folder box and its browse button together.
OptionsPanel::OptionsPanel(QWidget& window, Dialogs& dialogs)
    : QObject(&window), m_dialogs(dialogs),
      m_frame2(named(new QGroupBox(QStringLiteral("CSV Delimiter"), &window), QStringLiteral("Frame2"))),
      m_frame1(named(new QGroupBox(QStringLiteral("Save Option"), &window), QStringLiteral("Frame1"))),
      m_frame3(named(new QGroupBox(m_frame1), QStringLiteral("Frame3"))),
      m_text1(named(new QLineEdit(m_frame3), QStringLiteral("Text1"))),
      m_text2(named(new QLineEdit(QStringLiteral("|"), m_frame2), QStringLiteral("Text2"))),
      m_pushButton9(named(new QPushButton(QStringLiteral("..."), m_frame3), QStringLiteral("PushButton9")))
{
    // These are the defaults before restore: Comma, and the chosen-folder option. They store
    // nothing, because setChecked does not emit clicked and no handler is connected yet.
    addOption(m_frame2, 1, QStringLiteral("Comma"))->setChecked(true);
    addOption(m_frame2, 2, QStringLiteral("Comma-space"));
    addOption(m_frame2, 3, QStringLiteral("Semicolon"));
    addOption(m_frame2, 4, QStringLiteral("Tab"));
    addOption(m_frame2, 5, QStringLiteral("Other"));
    addOption(m_frame1, 6, QStringLiteral("Save results to this folder:"))->setChecked(true);
    addOption(m_frame1, 7, QStringLiteral("Save results in folder of original file"));
    m_text2->setAlignment(Qt::AlignHCenter);
    // The panel watches Text2's focus through eventFilter, to warn when the field is left empty.
    m_text2->installEventFilter(this);
    connectHandlers();
}

QRadioButton* OptionsPanel::addOption(QWidget* frame, int number, const QString& caption)
{
    // Qt makes radio buttons with the same parent exclusive by default, so each frame forms its
    // own group. at() throws std::out_of_range for a number outside 1..7.
    m_options.at(number - 1) = named(new QRadioButton(caption, frame), optionKey(number));
    return option(number);
}

void OptionsPanel::connectHandlers()
{
    // Options 1..5 are the delimiter group and 6..7 the save group. Only clicked is connected, so
    // setChecked from code stores nothing unless setOption calls the handler itself.
    for (int number = 1; number <= 7; ++number) {
        connect(option(number), &QRadioButton::clicked, this,
                number <= 5 ? &OptionsPanel::delimiterOptionClicked : &OptionsPanel::saveOptionClicked);
    }
    // Each edit is stored at once. Text2 is kept under the key "Other", not under its own name.
    connect(m_text1, &QLineEdit::textChanged, this,
            [](const QString& text) { SaveSetting(QStringLiteral("Text1"), text); });
    connect(m_text2, &QLineEdit::textChanged, this,
            [](const QString& text) { SaveSetting(QStringLiteral("Other"), text); });
    connect(m_pushButton9, &QPushButton::clicked, this, &OptionsPanel::PushButton9_Click);
}

void OptionsPanel::restore(StepRunner& startUp)
{
    startUp.run({
        {136, [this] { m_text1->setText(GetSetting(QStringLiteral("Text1"), GetDesktopFolder())); }},
        {138, [this] { m_text2->setText(GetSetting(QStringLiteral("Other"), QStringLiteral("|"))); }},
    });
    // The fallbacks for a missing setting match the constructor's checks: option 1 and option 6
    // selected.
    const std::array<const char*, 7> defaults{"1", "0", "0", "0", "0", "1", "0"};
    for (int number = 1; number <= 7; ++number) {
        // Each option is its own step, so one that fails does not stop the others. Selecting one
        // runs its group's handler, which writes the whole group's current checks back to the
        // settings.
        startUp.step({138 + 2 * number, [this, number, &defaults] {
                          setOption(number, SettingToBool(GetSetting(optionKey(number), defaults.at(number - 1))));
                      }});
    }
    // After all seven, the folder frame follows option 6, even when no option was selected and so
    // no handler ran.
    startUp.step({154, [this] { m_frame3->setEnabled(option(6)->isChecked()); }});
}

void OptionsPanel::setOption(int number, bool selected)
{
    QRadioButton* button = option(number);
    if (selected) {
        button->setChecked(true);
        if (number <= 5)
            delimiterOptionClicked();
        else
            saveOptionClicked();
        return;
    }
    // An exclusive button cannot be switched off directly; the group is then left with none.
    button->setAutoExclusive(false);
    // Exclusivity comes back at once, so the user's later clicks still switch within the group.
    button->setChecked(false);
    button->setAutoExclusive(true);
}

void OptionsPanel::delimiterOptionClicked()
{
    // Stores all five, not only the clicked one, so the option that was deselected is saved as off
    // too.
    for (int number = 1; number <= 5; ++number)
        SaveSetting(optionKey(number), SettingText(option(number)->isChecked()));
}

void OptionsPanel::saveOptionClicked()
{
    for (int number = 6; number <= 7; ++number)
        SaveSetting(optionKey(number), SettingText(option(number)->isChecked()));
    // Text1 and the browse button are usable only while "Save results to this folder:" is chosen.
    m_frame3->setEnabled(option(6)->isChecked());
}

void OptionsPanel::PushButton9_Click()
{
    // QDir::separator() is the platform's native separator, a backslash on Windows.
    const QString separator = QDir::separator();
    QString folder;
    StepRunner(m_dialogs, TrapLocation(QStringLiteral("Form1"), QStringLiteral("PushButton9_Click")))
        .run({
            {100,
             [&] {
                 // An empty folder, as on cancel, ends the steps, so LastFolderDot and Text1 keep
                 // their values.
                 folder = BrowseForFolder(m_dialogs, QStringLiteral("Please select folder:"),
                                          GetSetting(QStringLiteral("LastFolderDot"), QString()));
             }},
            {102, [&] { return folder.isEmpty() ? Flow::Exit : Flow::Next; }},
            {104, [&] { SaveSetting(QStringLiteral("LastFolderDot"), folder); }},
            {106,
             [&] {
                 // Both steps test `folder`, which neither changes, so exactly one of them sets
                 // Text1 and it always ends in a separator: with '/', "/data/out" gives
                 // "/data/out/" and "/data/out/" stays as it is.
                 if (!folder.endsWith(separator))
                     m_text1->setText(folder + separator);
             }},
            {108,
             [&] {
                 if (folder.endsWith(separator))
                     m_text1->setText(folder);
             }},
        });
}

bool OptionsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text2 && event->type() == QEvent::FocusOut &&
        movedWithinWindow(*static_cast<QFocusEvent*>(event)) && m_text2->text().isEmpty()) {
        // After the focus has settled on its new widget, so that taking it back is the last move.
        QMetaObject::invokeMethod(this, &OptionsPanel::warnEmptyDelimiter, Qt::QueuedConnection);
    }
    // The event is passed on either way, so Text2 keeps its own focus handling.
    return QObject::eventFilter(watched, event);
}

void OptionsPanel::warnEmptyDelimiter()
{
    m_dialogs.notice(QStringLiteral("You forgot to input a value."));
    // Puts the caret back in the empty Text2; leaving it again by Tab, click or shortcut repeats
    // the notice.
    m_text2->setFocus(Qt::OtherFocusReason);
}

} // namespace plexaroute
