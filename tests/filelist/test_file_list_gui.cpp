// SPDX-License-Identifier: MIT
#include "file_list_view.h"
#include "window_pointer.h"

#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QtTest>

using namespace plexaroute;

namespace {

// Longer than the column is wide.
const QString kLongPath = "/" + QString("very long folder name/").repeated(8) + "two.kml";

// The list as drawn on a screen with the given scale factor.
QImage Rendered(QWidget& list, qreal scale)
{
    QImage image((QSizeF(list.size()) * scale).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    // A new ARGB32 image holds undefined pixels, so it is filled white first; the frame test
    // relies on white being the background, which is never mistaken for the line colour.
    image.fill(Qt::white);
    list.render(&image);
    return image;
}

// The places along an edge, corners left out, where none of the edge's outermost device pixels
// has the colour of the frame line.
QStringList GapsInTheFrame(const QImage& image, QRgb line)
{
    // The line is looked for in a band one pixel deeper than the rounded-up scale, since at
    // fractional scales it may land a pixel inward: at 1.25 the band is 3 pixels and 12 pixels are
    // skipped at each end of an edge.
    const int band = qCeil(image.devicePixelRatio()) + 1;
    const int corner = band * 4;
    const int width = image.width();
    const int height = image.height();
    // Walks band pixels from (x0, y0) inward by (dx, dy) and stops at the first one with exactly
    // the line colour.
    const auto hasLine = [&](int x0, int y0, int dx, int dy) {
        for (int i = 0; i < band; ++i) {
            if (image.pixel(x0 + i * dx, y0 + i * dy) == line)
                return true;
        }
        return false;
    };
    QStringList gaps;
    // Left and right edges are checked for each row, walking inward from column 0 and from the
    // last column; gaps are named in device pixels.
    for (int y = corner; y < height - corner; ++y) {
        if (!hasLine(0, y, 1, 0))
            gaps << QString("left %1").arg(y);
        if (!hasLine(width - 1, y, -1, 0))
            gaps << QString("right %1").arg(y);
    }
    for (int x = corner; x < width - corner; ++x) {
        if (!hasLine(x, 0, 0, 1))
            gaps << QString("top %1").arg(x);
        if (!hasLine(x, height - 1, 0, -1))
            gaps << QString("bottom %1").arg(x);
    }
    return gaps;
}

// Remembers the text a row is drawn with, as the style cuts it to the row's width.
class DrawnText : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // One entry is added per row painted, in painting order, so a repaint adds more; callers read
    // the last one.
    QStringList drawn;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The option passed in lacks the index's text, elide mode and widget until initStyleOption
        // fills a copy; without it the text measured would be empty.
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        const QWidget* view = row.widget;
        const QRect textRect = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &row, view);
        // The style leaves a margin on either side of the text.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        // paint is const, hence the cast to record into drawn. The width available is the style's
        // text rectangle less a margin on each side.
        const_cast<DrawnText*>(this)->drawn
            << row.fontMetrics.elidedText(row.text, row.textElideMode, textRect.width() - 2 * margin);
        // The row is still drawn by the base delegate, so the view looks the same as without this
        // recorder.
        QStyledItemDelegate::paint(painter, option, index);
    }
};

} // namespace

// The list alone on a window of its own, holding the given rows.
class ListWindow
{
public:
    // The list is given the full 400x300 of its window, and rows are appended in the order given.
    // The window is shown last, so tests that send input still wait for it to be exposed.
    explicit ListWindow(const QStringList& rows)
    {
        m_window.resize(400, 300);
        m_list.setGeometry(0, 0, 400, 300);
        for (const QString& row : rows)
            m_list.appendPath(row);
        m_window.show();
    }

    FileListView& list() { return m_list; }
    WindowPointer& pointer() { return m_pointer; }
    QStringList rows() const
    {
        QStringList rows;
        for (int i = 0; i < m_list.rowCount(); ++i)
            rows << m_list.rowText(i);
        return rows;
    }
    // The centre of the row's rectangle is in viewport coordinates, which is where the tests send
    // mouse events.
    QPoint rowCentre(int index) { return m_list.visualItemRect(m_list.topLevelItem(index)).center(); }

private:
    // Member order matters: the window is built first because the pointer holds it and the list
    // takes both. The list is destroyed before the window, so Qt removes it from its parent before
    // the window could delete it a second time.
    QWidget m_window;
    WindowPointer m_pointer{m_window};
    FileListView m_list{m_pointer, &m_window};
};

class FileListTest : public QObject
{
    Q_OBJECT

private slots:
    // Without Busy, both gestures remove the clicked row 1 ("/b.kml"); with Busy, the list stays
    // whole. The two equal "/a.kml" rows around it show that the row removed is the selected one.
    void removingTheSelectedRow_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"/a.kml", "/b.kml", "/a.kml"};
        QTest::newRow("Delete key") << false << false << QStringList{"/a.kml", "/a.kml"};
        QTest::newRow("double-click") << true << false << QStringList{"/a.kml", "/a.kml"};
        QTest::newRow("Delete key while busy") << false << true << all;
        QTest::newRow("double-click while busy") << true << true << all;
    }
    void removingTheSelectedRow()
    {
        QFETCH(bool, doubleClick);
        QFETCH(bool, busy);
        QFETCH(QStringList, expected);
        ListWindow window({"/a.kml", "/b.kml", "/a.kml"});
        QVERIFY(QTest::qWaitForWindowExposed(window.list().window()));
        // Busy is set only after the window is exposed and before any input, so that every gesture
        // meets the busy pointer.
        if (busy)
            window.pointer().setShape(WindowPointer::Shape::Busy);

        QWidget* viewport = window.list().viewport();
        // This first click selects row 1; the double-click, or the Delete key, then acts on that
        // selection.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, window.rowCentre(1));
        if (doubleClick) {
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, window.rowCentre(1));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, window.rowCentre(0));
        } else {
            QTest::keyClick(&window.list(), Qt::Key_Delete);
        }
        QCOMPARE(window.rows(), expected);
    }

    // No exposure wait is needed here, since clearRows is called directly and no input events are
    // sent.
    void clearingIsRefusedWhileBusy()
    {
        ListWindow window({"/a.kml", "/b.kml"});
        window.pointer().setShape(WindowPointer::Shape::Busy);
        window.list().clearRows();
        QCOMPARE(window.list().rowCount(), 2);
        window.pointer().setShape(WindowPointer::Shape::Default);
        window.list().clearRows();
        QCOMPARE(window.list().rowCount(), 0);
    }

    void draggingARow_data()
    {
        QTest::addColumn<QStringList>("rows");
        // In "not past an identical path", hovering row 0 leaves the texts unchanged because both
        // read "/a.kml"; the drag then ends over row 2, and that row becomes current and selected.
        QTest::addColumn<QList<int>>("path"); // the row pressed, then the rows moved over
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("selected");
        QTest::newRow("the third row to the top")
            << QStringList{"/one.kml", "/two.kml", "/three.kml"} << QList<int>{2, 1, 0}
            << QStringList{"/three.kml", "/one.kml", "/two.kml"} << 0;
        QTest::newRow("not past an identical path") << QStringList{"/a.kml", "/a.kml", "/b.kml"} << QList<int>{1, 0, 2}
                                                    << QStringList{"/a.kml", "/b.kml", "/a.kml"} << 2;
    }
    void draggingARow()
    {
        QFETCH(QStringList, rows);
        QFETCH(QList<int>, path);
        QFETCH(QStringList, expected);
        QFETCH(int, selected);
        ListWindow window(rows);
        QVERIFY(QTest::qWaitForWindowExposed(window.list().window()));
        QWidget* viewport = window.list().viewport();

        // One press, one move per hovered row and a release over the last row, all in viewport
        // coordinates.
        QTest::mousePress(viewport, Qt::LeftButton, {}, window.rowCentre(path.first()));
        for (int row : path.mid(1))
            QTest::mouseMove(viewport, window.rowCentre(row));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, window.rowCentre(path.last()));

        QCOMPARE(window.rows(), expected);
        QCOMPARE(window.list().currentItem(), window.list().topLevelItem(selected));
        QVERIFY(window.list().topLevelItem(selected)->isSelected());
    }

    // Each row's tooltip is its whole path, also after a drag swapped the rows' texts; the empty
    // part of the list keeps the list's own tooltip.
    void theTooltipShowsTheWholePath_data()
    {
        // Row -1 maps to a point 10 pixels above the viewport's bottom, which lies below both rows
        // in the 300-pixel-high list.
        QTest::addColumn<int>("row"); // -1: below the rows
        QTest::addColumn<QString>("expected");
        QTest::newRow("the first row") << 0 << kLongPath;
        QTest::newRow("the second row") << 1 << "/one.kml";
        QTest::newRow("below the rows") << -1 << FileListView::kToolTip;
    }
    void theTooltipShowsTheWholePath()
    {
        QFETCH(int, row);
        QFETCH(QString, expected);
        ListWindow window({"/one.kml", kLongPath});
        QVERIFY(QTest::qWaitForWindowExposed(window.list().window()));
        QWidget* viewport = window.list().viewport();
        // The drag from row 1 to row 0 swaps the texts first, so the tooltip must follow each
        // row's current text.
        QTest::mousePress(viewport, Qt::LeftButton, {}, window.rowCentre(1));
        QTest::mouseMove(viewport, window.rowCentre(0));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, window.rowCentre(0));
        QCOMPARE(window.rows(), (QStringList{kLongPath, "/one.kml"}));

        const QPoint at = row >= 0 ? window.rowCentre(row) : QPoint(10, viewport->height() - 10);
        // The help event carries both the local and the global position and goes straight to the
        // viewport. QTRY_COMPARE polls until the tooltip text matches, and the tooltip is hidden
        // afterwards so the next data row starts without one.
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &help);
        QTRY_COMPARE(QToolTip::text(), expected);
        QToolTip::hideText();
    }

    // A path too long for the column keeps its file name in sight: the middle gives way.
    void aLongPathIsCutInTheMiddle()
    {
        ListWindow window({kLongPath});
        // At 300 pixels the column is far narrower than the path of over 180 characters, so the
        // drawn text must be elided.
        window.list().setColumnWidth(0, 300);
        DrawnText drawnText;
        // The delegate is installed before exposure, so the first paint already goes through it;
        // grab then forces one more paint.
        window.list().setItemDelegate(&drawnText);
        QVERIFY(QTest::qWaitForWindowExposed(window.list().window()));
        window.list().viewport()->grab();

        QVERIFY(!drawnText.drawn.isEmpty());
        const QString shown = drawnText.drawn.last();
        QVERIFY2(shown.size() < kLongPath.size(), qPrintable(shown));
        // Character 0x2026 is the horizontal ellipsis that Qt's eliding inserts.
        QVERIFY2(shown.startsWith("/very long") && shown.endsWith("/two.kml") && shown.contains(QChar(0x2026)),
                 qPrintable(shown));
        // drawnText is declared after window and so is destroyed first; it is removed here so the
        // view does not keep a pointer to it.
        window.list().setItemDelegate(nullptr);
    }

    // Every edge of the list shows its frame line at every scale factor, with a scroll bar or not.
    void theFrameShowsOnEveryEdge_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("rows");
        // Five scale factors times two row counts give ten data rows; 40 rows overflow the
        // 169-pixel height, while 0 rows do not.
        for (const qreal scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
            for (const int rows : {0, 40})
                QTest::addRow("%g, %d rows", scale, rows) << scale << rows;
        }
    }
    void theFrameShowsOnEveryEdge()
    {
        QFETCH(qreal, scale);
        QFETCH(int, rows);
        ListWindow window(QStringList(rows, "/a.kml"));
        FileListView& list = window.list();
        // This replaces the 400x300 set by ListWindow; at 1.25, a height of 169 comes to 211.25
        // device pixels.
        list.setGeometry(0, 0, 520, 169);
        QVERIFY(QTest::qWaitForWindowExposed(list.window()));
        // This checks that the two row counts really differ in whether the vertical scroll bar is
        // visible.
        QCOMPARE(list.verticalScrollBar()->isVisible(), rows > 0);
        // The line colour is taken at scale 1 from column 0 at mid height; if it were white, the
        // gap search would find nothing.
        const QRgb line = Rendered(list, 1).pixel(0, list.height() / 2);
        QVERIFY(line != qRgb(255, 255, 255));

        // The first few gaps say where the line is missing.
        QCOMPARE(GapsInTheFrame(Rendered(list, scale), line).mid(0, 3), QStringList());
    }

    // The match is exact and case-sensitive against every row, and an empty list yields false.
    void isInList_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty list") << QStringList{} << false;
        QTest::newRow("letter case differs") << QStringList{"/Maps/A.kml"} << false;
        QTest::newRow("a later row equals") << QStringList{"/x.kml", "/maps/a.kml"} << true;
    }
    void isInList()
    {
        QFETCH(QStringList, rows);
        QFETCH(bool, expected);
        ListWindow window(rows);
        QCOMPARE(IsInList(window.list(), "/maps/a.kml"), expected);
    }
};

QTEST_MAIN(FileListTest)
#include "test_file_list_gui.moc"
