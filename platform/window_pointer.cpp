// SPDX-License-Identifier: MIT
#include "window_pointer.h"

#include <QWidget>

namespace plexaroute {

WindowPointer::WindowPointer(QWidget& window) : m_window(window) {}

void WindowPointer::setShape(Shape shape)
{
    // m_shape is stored first, so isBusy answers from the shape that was asked for.
    m_shape = shape;
    m_window.setCursor(cursorFor(shape));
}

void WindowPointer::hover(Shape shape)
{
    // A hover while busy is dropped, not remembered, so the shape must be set again once the busy
    // shape ends.
    if (!isBusy())
        setShape(shape);
}

void WindowPointer::setCustomCursor(const QCursor& cursor)
{
    m_custom = cursor;
    // The window changes only while the custom shape shows; otherwise the picture waits for the
    // next setShape(Custom).
    if (m_shape == Shape::Custom)
        m_window.setCursor(m_custom);
}

QCursor WindowPointer::cursorFor(Shape shape) const
{
    switch (shape) {
    case Shape::Busy:
        return QCursor(Qt::WaitCursor);
    case Shape::Custom:
        return m_custom;
    case Shape::Default:
        break;
    }
    return QCursor(Qt::ArrowCursor);
}

} // namespace plexaroute
