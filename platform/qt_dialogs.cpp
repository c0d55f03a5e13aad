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
    return QFileDialog::getOpenFileNames(m_owner, title, QString(), filter);
}

QString QtDialogs::chooseFolder(const QString& title, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(m_owner, title, startFolder);
}

void QtDialogs::openFolder(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace plexaroute
