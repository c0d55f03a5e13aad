// SPDX-License-Identifier: MIT
#include "window_colours.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

namespace plexaroute {
namespace {

// Every role set, so that nothing of the parent's palette reaches the widget.
QPalette whole(QPalette palette)
{
    palette.setResolveMask(~QPalette::ResolveMask(0));
    return palette;
}

// The style's own light palette on a white ground: dark text, white option circles, grey shades
// for the frames' etched lines.
QPalette whiteGround(const QWidget& window)
{
    QPalette palette = window.style()->standardPalette();
    palette.setColor(QPalette::Window, Qt::white);
    return whole(palette);
}

bool drawsItsOwnGround(const QWidget* widget)
{
    return qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QPushButton*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QProgressBar*>(widget);
}

} // namespace

void PaintWindowColours(QWidget& window)
{
    window.setPalette(whiteGround(window));
    window.setAutoFillBackground(true);
    for (QWidget* child : window.findChildren<QWidget*>()) {
        // The list's own parts (header, scroll bars) take the list's palette.
        if (drawsItsOwnGround(child) && !drawsItsOwnGround(child->parentWidget()))
            child->setPalette(whole(QApplication::palette(child)));
    }
}

} // namespace plexaroute
