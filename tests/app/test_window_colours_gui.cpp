// SPDX-License-Identifier: MIT
#include "file_list_view.h"
#include "started_window.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <map>

using namespace plexaroute;
using plexaroute::test::StartedWindow;

namespace {

// WCAG 2's relative luminance of an sRGB colour.
double Luminance(const QColor& colour)
{
    // Maps an 8-bit sRGB channel to linear light: 255 gives 1.0, and a small value such as 10
    // (about 0.039) falls below 0.04045 and is divided by 12.92.
    const auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    // The weights sum to 1, so white gives 1 and black 0.
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double first = Luminance(a);
    const double second = Luminance(b);
    // The ratio runs from 1 for equal colours to 21 for white on black: (1 + 0.05) / (0 + 0.05).
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// A dark scheme as colour-scheme tools set it: light text on dark grounds.
QPalette DarkPalette()
{
    // Starts from a default palette; roles not listed keep their default colours.
    QPalette dark;
    // One grey serves as Window, AlternateBase and Button.
    const QColor ground(53, 53, 53);
    for (auto [role, colour] :
         std::initializer_list<std::pair<QPalette::ColorRole, QColor>>{{QPalette::Window, ground},
                                                                       {QPalette::WindowText, Qt::white},
                                                                       {QPalette::Base, QColor(35, 35, 35)},
                                                                       {QPalette::AlternateBase, ground},
                                                                       {QPalette::Text, Qt::white},
                                                                       {QPalette::Button, ground},
                                                                       {QPalette::ButtonText, Qt::white},
                                                                       {QPalette::Light, QColor(90, 90, 90)},
                                                                       {QPalette::Midlight, QColor(70, 70, 70)},
                                                                       {QPalette::Mid, QColor(40, 40, 40)},
                                                                       {QPalette::Dark, QColor(30, 30, 30)},
                                                                       {QPalette::Shadow, Qt::black},
                                                                       {QPalette::Highlight, QColor(42, 130, 218)},
                                                                       {QPalette::HighlightedText, Qt::black}})
        dark.setColor(role, colour);
    return dark;
}

// The colour most of a region shows: the ground its text is drawn on.
QColor Ground(const QImage& image, const QRect& region)
{
    // Counts every pixel of the region, bounds included.
    std::map<QRgb, int> counts;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    // On a tie, max_element keeps the first largest count, which is the smallest QRgb in the map's
    // order.
    return QColor(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                      return a.second < b.second;
                  })->first);
}

// The colour of the region that stands out most from its ground: the text's own colour where it
// is drawn in full.
QColor Ink(const QImage& image, const QRect& region, const QColor& ground)
{
    // Starting from the ground (contrast 1), a pixel replaces ink only with strictly higher
    // contrast, so a uniform region returns the ground itself.
    QColor ink = ground;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            if (Contrast(QColor(image.pixel(x, y)), ground) > Contrast(ink, ground))
                ink = QColor(image.pixel(x, y));
        }
    }
    return ink;
}

// Where a widget's caption is drawn, in the window's coordinates.
QRect CaptionRect(QWidget& form, QWidget* widget)
{
    QRect inWidget;
    if (auto* option = qobject_cast<QRadioButton*>(widget)) {
        QStyleOptionButton style;
        style.initFrom(option);
        style.text = option->text();
        // For a radio button the caption is the contents area beside its indicator.
        inWidget = option->style()->subElementRect(QStyle::SE_RadioButtonContents, &style, option);
    } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
        QStyleOptionGroupBox style;
        style.initFrom(frame);
        style.text = frame->title();
        style.textAlignment = frame->alignment();
        style.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        // For a group box the style gives the label's rectangle, with the same title and alignment
        // the frame paints.
        inWidget = frame->style()->subControlRect(QStyle::CC_GroupBox, &style, QStyle::SC_GroupBoxLabel, frame);
    } else {
        // Push buttons and progress bars draw their text centred, so the text's size is centred on
        // the widget.
        const QString text = qobject_cast<QPushButton*>(widget) ? qobject_cast<QPushButton*>(widget)->text()
                                                                : qobject_cast<QProgressBar*>(widget)->text();
        inWidget = QRect(QPoint(), widget->fontMetrics().size(0, text));
        inWidget.moveCenter(widget->rect().center());
    }
    // Mapped into the form's coordinates and clipped to the form, so every pixel read lies inside
    // the grabbed image.
    return QRect(widget->mapTo(&form, inWidget.topLeft()), inWidget.size()).intersected(form.rect());
}

} // namespace

class WindowColoursTest : public QObject
{
    Q_OBJECT

private slots:
    // The palette is saved before each row and restored after, so the dark rows do not leak into
    // later ones.
    void init() { m_userPalette = QApplication::palette(); }
    void cleanup() { QApplication::setPalette(m_userPalette); }

    void everyCaptionReadsOnItsGround_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("skinned"); // the shipped skin file beside the program
        QTest::newRow("light scheme") << false << false;
        QTest::newRow("dark scheme") << true << false;
        QTest::newRow("light scheme, skinned") << false << true;
        QTest::newRow("dark scheme, skinned") << true << true;
    }
    void everyCaptionReadsOnItsGround()
    {
        QFETCH(bool, dark);
        QFETCH(bool, skinned);
        // The palette is set before the window is made, so the window is built with it.
        if (dark)
            QApplication::setPalette(DarkPalette());
        QFile skin(PLEXAROUTE_SKIN_FILE);
        // Skinned rows need the shipped skin file to be readable.
        QVERIFY(!skinned || skin.open(QIODevice::ReadOnly));
        StartedWindow window({}, {}, skinned ? skin.readAll() : QByteArray());
        Form1& form = window.form();
        // Waiting for exposure makes the grab show the painted window.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage image = form.grab().toImage();

        QList<QWidget*> captioned;
        // Collects every radio button, push button and progress bar, and each group box with a
        // title.
        for (QWidget* widget : form.findChildren<QWidget*>()) {
            const auto* frame = qobject_cast<QGroupBox*>(widget);
            if (qobject_cast<QRadioButton*>(widget) || qobject_cast<QPushButton*>(widget) ||
                qobject_cast<QProgressBar*>(widget) || (frame && !frame->title().isEmpty()))
                captioned.append(widget);
        }
        QCOMPARE(captioned.size(), 7 + 6 + 6 + 1 + 3); // options, the output's options, buttons, bar, frames
        for (QWidget* widget : captioned) {
            const QRect caption = CaptionRect(form, widget);
            const QColor ground = Ground(image, caption);
            const double contrast = Contrast(Ink(image, caption, ground), ground);
            // 4.5:1 is the WCAG minimum contrast for normal text; a failure names the widget and
            // its ratio.
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(widget->objectName()).arg(contrast)));
        }

        // The list's header: its caption on its section, and the empty part beside the section
        // in the ground the caption's colour reads on.
        QHeaderView* header = form.fileList()->header();
        const QPoint headerAt = header->mapTo(&form, QPoint());
        const int sectionEnd = header->sectionViewportPosition(0) + header->sectionSize(0);
        // At least 8 pixels beyond the first section must be empty, so the empty rectangle below
        // has a positive width.
        QVERIFY(sectionEnd < header->width() - 8);
        // Both rectangles are inset 2 pixels, keeping section borders out of the counts.
        const QRect section(headerAt + QPoint(2, 2), QSize(sectionEnd - 4, header->height() - 4));
        const QRect empty(headerAt + QPoint(sectionEnd + 2, 2),
                          QSize(header->width() - sectionEnd - 4, header->height() - 4));
        // The caption's colour must read both on its own section and on the empty part beside it.
        const QColor caption = Ink(image, section, Ground(image, section));
        QVERIFY2(Contrast(caption, Ground(image, section)) >= 4.5, "the header's caption");
        QVERIFY2(Contrast(caption, Ground(image, empty)) >= 4.5, "the header's empty part");
    }

private:
    // The application palette as it was before each row.
    QPalette m_userPalette;
};

QTEST_MAIN(WindowColoursTest)
#include "test_window_colours_gui.moc"
