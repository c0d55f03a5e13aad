// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

namespace plexaroute {

// Draws a frame as an etched line around the window's own background, where the platform style
// would tint its inside: the frames of the window are white like the window.
class FrameStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
};

} // namespace plexaroute
