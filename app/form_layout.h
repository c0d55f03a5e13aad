// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace plexaroute {

// Where a control of the main window sits: its object name, its place in twips from the top left
// corner of its container, and its place in the tab order.
struct ControlPlace
{
    const char* name;
    QRect twips;
    int tabIndex;
};

// The window's client area in twips.
inline constexpr QSize kFormTwips{8040, 8935};

const std::vector<ControlPlace>& FormLayout();

// Sizes the window and places every control named in the layout, at the window's logical dpi,
// and chains the focus in tab-index order.
void ApplyFormLayout(QWidget& form);

} // namespace plexaroute
