// SPDX-License-Identifier: MIT
#include "qt_dialogs.h"

#include "application_title.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QUrl>
#include <QVBoxLayout>

namespace plexaroute {
namespace {

// A plain-text label shows a lone CR as a glyph, so every CR LF and CR becomes one line break.
QString displayText(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// A box as wide as its short text would leave its title to the window manager's "...": the title,
// in a bold face as title bars use, and room for the title bar's icon and buttons.
int titleWidth(const QWidget& box, const QString& title)
{
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

int showBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, displayText(text), buttons, owner);
    box.setTextFormat(Qt::PlainText);
    // The box fixes its own size from its layout's minimum, so the width goes into the layout.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(titleWidth(box, title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box.exec();
}

// GTK's and the desktop portal's file dialogs match patterns case-sensitively, Qt's own dialog
// does not; as on Windows "*.kml" must also show "TRACK.KML", so every letter of the patterns
// becomes a class of both its cases: "KML Files (*.kml)" -> "KML Files (*.[kK][mM][lL])".
QString caselessFilter(const QString& filter)
{
    const qsizetype patterns = filter.lastIndexOf(QLatin1Char('('));
    if (patterns < 0)
        return filter;
    QString caseless = filter.left(patterns);
    for (const QChar c : QStringView(filter).mid(patterns)) {
        if (c.toLower() == c.toUpper())
            caseless += c;
        else
            caseless += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
    }
    return caseless;
}

} // namespace

QtDialogs::QtDialogs(QWidget* owner) : m_owner(owner) {}

void QtDialogs::notice(const QString& text)
{
    showBox(m_owner, QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Ok);
}

bool QtDialogs::question(const QString& text)
{
    return showBox(m_owner, QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void QtDialogs::applicationError(const QString& text)
{
    showBox(m_owner, QMessageBox::Warning, QStringLiteral("Application Error"), text, QMessageBox::Ok);
}

QString QtDialogs::prompt(const QString& text, const QString& initialAnswer)
{
    bool accepted = false;
    const QString answer = QInputDialog::getText(m_owner, ApplicationTitle(), displayText(text), QLineEdit::Normal,
                                                 initialAnswer, &accepted);
    return accepted ? answer : QString();
}

QStringList QtDialogs::openFiles(const QString& title, const QString& filter)
{
    // The caption shows the filter's name alone, without the bracketed patterns.
    return QFileDialog::getOpenFileNames(m_owner, title, QString(), caselessFilter(filter), nullptr,
                                         QFileDialog::HideNameFilterDetails);
}

// Qt's own folder view with the prompt above it, as well as in the title, which a window manager
// may shorten or hide; the platform's dialogs have no place for a prompt.
QString QtDialogs::chooseFolder(const QString& title, const QString& startFolder)
{
    QDialog dialog(m_owner);
    dialog.setWindowTitle(title);
    auto* prompt = new QLabel(title, &dialog);
    prompt->setObjectName(QStringLiteral("prompt"));
    auto* picker = new QFileDialog(&dialog, title, startFolder);
    picker->setWindowFlags(Qt::Widget);
    picker->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
    picker->setFileMode(QFileDialog::Directory);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(prompt);
    layout->addWidget(picker);
    QObject::connect(picker, &QFileDialog::finished, &dialog, &QDialog::done);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = picker->selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

bool QtDialogs::openFolder(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace plexaroute
