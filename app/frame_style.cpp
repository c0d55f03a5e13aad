// SPDX-License-Identifier: MIT
#include "frame_style.h"

#include <QPainter>
#include <QStyleOption>

namespace plexaroute {

// Qt's common style lays a group box out the classic way (the caption on the top line, 8 pixels
// in, the line clipped behind it); the platform styles put the caption above the line instead.
void FrameStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const
{
    if (control == CC_GroupBox)
        QCommonStyle::drawComplexControl(control, option, painter, widget);
    else
        QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect FrameStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                 const QWidget* widget) const
{
    if (control != CC_GroupBox)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    QRect rect = QCommonStyle::subControlRect(control, option, subControl, widget);
    // A frame without a caption keeps its top line where a caption's middle would be, as every
    // classic frame does.
    const auto* frame = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (subControl == SC_GroupBoxFrame && frame && frame->text.isEmpty())
        rect.setTop(frame->fontMetrics.height() / 2);
    return rect;
}

int FrameStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    // The top line runs through the middle of the caption.
    if (hint == SH_GroupBox_TextLabelVerticalAlignment)
        return Qt::AlignVCenter;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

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
