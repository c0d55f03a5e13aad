// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

namespace plexaroute {

// Positions and sizes are laid out in twips (1/1440 inch): 15 twips a pixel at 96 dpi, more pixels
// on a screen whose logical dpi is higher.
int TwipsToPixels(int twips, qreal logicalDpi);
QRect TwipsToPixels(const QRect& twips, qreal logicalDpi);

} // namespace plexaroute
