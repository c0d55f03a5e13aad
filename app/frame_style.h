// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

namespace plexaroute {

// Draws a frame as the classic group box: an etched line around the window's own background
// (where the platform style would tint its inside, and the window's frames are white like the
// window), its caption on the top line, inset from the left, with the line broken behind it.
class FrameStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

} // namespace plexaroute
