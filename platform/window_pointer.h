// SPDX-License-Identifier: MIT
#pragma once

#include <QCursor>

class QWidget;

namespace plexaroute {

// The pointer shape of a whole window. Its busy shape is the window's busy mark: long work sets it,
// and the handlers that must not run during long work ask isBusy().
class WindowPointer
{
public:
    enum class Shape
    {
        Default,
        Busy,   // the hourglass
        Custom, // the window's own picture: the hand over push buttons
    };

    explicit WindowPointer(QWidget& window);

    Shape shape() const { return m_shape; }
    bool isBusy() const { return m_shape == Shape::Busy; }

    // For long work: sets the shape whatever it was.
    void setShape(Shape shape);
    // For pointer handlers: sets the shape unless the window is busy, which they leave alone.
    void hover(Shape shape);
    // The picture of the custom shape; without one the custom shape shows the pointing hand.
    void setCustomCursor(const QCursor& cursor);

private:
    QCursor cursorFor(Shape shape) const;

    QWidget& m_window;
    Shape m_shape = Shape::Default;
    QCursor m_custom{Qt::PointingHandCursor};
};

} // namespace plexaroute
