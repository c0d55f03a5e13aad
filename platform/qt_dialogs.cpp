// SPDX-License-Identifier: MIT
#include "qt_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace plexaroute {
namespace {

// A plain-text label shows a lone CR as a glyph, so every CR LF and CR becomes one line break.
QString displayText(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

int showBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, title, displayText(text), buttons, owner);
    box.setTextFormat(Qt::PlainText);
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
    showBox(m_owner, QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok);
}

bool QtDialogs::question(const QString& text)
{
    return showBox(m_owner, QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogs::applicationError(const QString& text)
{
    showBox(m_owner, QMessageBox::Warning, QStringLiteral("Application Error"), text, QMessageBox::Ok);
}

QString QtDialogs::prompt(const QString& text, const QString& initialAnswer)
{
    bool accepted = false;
    const QString answer = QInputDialog::getText(m_owner, QGuiApplication::applicationDisplayName(), displayText(text),
                                                 QLineEdit::Normal, initialAnswer, &accepted);
    return accepted ? answer : QString();
}

QStringList QtDialogs::openFiles(const QString& title, const QString& filter)
{
    // The caption shows the filter's name alone, without the bracketed patterns.
    return QFileDialog::getOpenFileNames(m_owner, title, QString(), caselessFilter(filter), nullptr,
                                         QFileDialog::HideNameFilterDetails);
}

QString QtDialogs::chooseFolder(const QString& title, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(m_owner, title, startFolder);
}

bool QtDialogs::openFolder(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace plexaroute
