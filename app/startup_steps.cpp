// SPDX-License-Identifier: MIT
#include "startup_steps.h"

#include "application_title.h"
#include "file_listing.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <stdexcept>

namespace plexaroute {
namespace {

void setBackground(QWidget& widget, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
}

// The skin's style sheet writes every text dark: the window takes the light scheme as a whole,
// whatever the user's, and that scheme's button face as its ground.
void paintButtonFace(QWidget& window)
{
    for (QWidget* child : window.findChildren<QWidget*>())
        child->setPalette(QPalette()); // each takes the window's
    window.setPalette(window.style()->standardPalette());
    const QColor buttonFace = window.palette().color(QPalette::Button);
    setBackground(window, buttonFace);
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (qobject_cast<QGroupBox*>(child) || qobject_cast<QRadioButton*>(child) || qobject_cast<QCheckBox*>(child) ||
            qobject_cast<QLabel*>(child))
            setBackground(*child, buttonFace);
    }
}

QString readSkin(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Path/File access error");
    return QString::fromUtf8(file.readAll());
}

} // namespace

void ApplySkin(QWidget& window, const QString& programFolder)
{
    // Only an ordinary file is a skin: a folder, a FIFO or a device of that name is not. The name
    // has no leading dot, so the file can never be a hidden one.
    const QString path = programFolder + QStringLiteral("/x/o.cjs");
    if (!IsExistingFile(path.toStdString()))
        return;
    paintButtonFace(window);
    window.setStyleSheet(readSkin(path));
}

void SetApplicationTitle()
{
    // The title is the product name less its last word; "Plexaroute" is one word with no blank
    // to cut at, so the whole name is the title.
    UseApplicationTitle(kProductName);
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/io.github.plexaroute.Plexaroute.png").arg(size));
    return icon;
}

} // namespace plexaroute
