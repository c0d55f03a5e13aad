// SPDX-License-Identifier: MIT
#include "frame_style.h"

#include <QPainter>
#include <QStyleOption>

namespace plexaroute {

void FrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QRect outer = option->rect.adjusted(0, 0, -2, -2);
    painter->save();
    painter->setPen(option->palette.color(QPalette::Light));
    painter->drawRect(outer.translated(1, 1));
    painter->setPen(option->palette.color(QPalette::Mid));
    painter->drawRect(outer);
    painter->restore();
}

} // namespace plexaroute
