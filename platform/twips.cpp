// SPDX-License-Identifier: MIT
#include "twips.h"

namespace plexaroute {

constexpr qreal kTwipsPerInch = 1440;

int TwipsToPixels(int twips, qreal logicalDpi)
{
    // For example, 1440 twips at 96 dpi give 1440 * 96 / 1440 = 96 pixels, and 15 twips give 1
    // pixel.
    return qRound(twips * logicalDpi / kTwipsPerInch);
}

QRect TwipsToPixels(const QRect& twips, qreal logicalDpi)
{
    return QRect(TwipsToPixels(twips.x(), logicalDpi), TwipsToPixels(twips.y(), logicalDpi),
                 TwipsToPixels(twips.width(), logicalDpi), TwipsToPixels(twips.height(), logicalDpi));
}

} // namespace plexaroute
