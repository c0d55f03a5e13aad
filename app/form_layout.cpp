// SPDX-License-Identifier: MIT
#include "form_layout.h"

#include "twips.h"

#include <QWidget>
#include <algorithm>

namespace plexaroute {

const std::vector<ControlPlace>& FormLayout()
{
    static const std::vector<ControlPlace> layout{
        {"ListView1", {120, 120, 7800, 2540}, 0},
        {"PushButton1", {120, 2750, 3840, 405}, 2},
        {"PushButton4", {4080, 2750, 3840, 405}, 3},
        {"PushButton6", {120, 3260, 3840, 405}, 5},
        {"PushButton7", {4080, 3260, 3840, 405}, 6},
        {"Frame2", {120, 3720, 7800, 705}, 7},
        {"Option1", {240, 300, 1140, 225}, 13},
        {"Option2", {1485, 300, 1725, 225}, 12},
        {"Option3", {3330, 300, 1455, 225}, 11},
        {"Option4", {4860, 300, 780, 225}, 8},
        {"Option5", {5760, 300, 825, 225}, 10},
        {"Text2", {6600, 255, 915, 330}, 9},
        {"Frame1", {120, 4490, 7800, 1815}, 14},
        {"Option6", {240, 300, 3615, 255}, 18},
        {"Frame3", {480, 510, 6840, 810}, 15},
        {"Text1", {240, 300, 5670, 345}, 16},
        {"PushButton9", {6000, 300, 600, 345}, 17},
        {"Option7", {240, 1410, 3615, 255}, 19},
        // The output frame: the format options on one line, the encoding options on the next, the
        // fields in descriptions on the third.
        {"OutputFrame", {120, 6420, 7800, 1350}, 20},
        {"FormatRow", {240, 300, 7320, 255}, 21},
        {"FlattenedOption", {0, 0, 2040, 255}, 22},
        {"TableOption", {2160, 0, 3000, 255}, 23},
        {"PointsOption", {5280, 0, 2040, 255}, 24},
        {"EncodingRow", {240, 630, 7320, 255}, 25},
        {"Windows1252Option", {0, 0, 2040, 255}, 26},
        {"Utf8Option", {2160, 0, 1100, 255}, 27},
        {"Utf8BomOption", {3360, 0, 3600, 255}, 28},
        {"DescriptionFieldsBox", {240, 960, 7320, 255}, 29},
        {"PushButton2", {120, 7885, 7800, 405}, 4},
        {"ProgressBar1", {120, 8405, 7800, 405}, 1},
    };
    return layout;
}

void ApplyFormLayout(QWidget& form)
{
    const qreal dpi = form.logicalDpiY();
    form.setFixedSize(TwipsToPixels(kFormTwips.width(), dpi), TwipsToPixels(kFormTwips.height(), dpi));

    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (const ControlPlace& place : FormLayout()) {
        auto* control = form.findChild<QWidget*>(QLatin1String(place.name));
        Q_ASSERT_X(control, "ApplyFormLayout", place.name);
        control->setGeometry(TwipsToPixels(place.twips, dpi));
        tabOrder.emplace_back(place.tabIndex, control);
    }
    // Only the controls that take the focus are chained: chaining a frame would move the frame's
    // controls along with it, out of their own places in the order.
    std::erase_if(tabOrder, [](const auto& entry) { return entry.second->focusPolicy() == Qt::NoFocus; });
    std::sort(tabOrder.begin(), tabOrder.end());
    for (size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
}

} // namespace plexaroute
