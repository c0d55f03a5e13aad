// SPDX-License-Identifier: MIT
#include "file_list_view.h"

#include "cursor_file.h"
#include "desktop.h"
#include "window_pointer.h"

#include <QDir>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace plexaroute {
namespace {

// A row's tooltip is its whole path, which the column cuts at its edge; it follows the text when
// a dragged row swaps texts with another.
class PathRow : public QTreeWidgetItem
{
public:
    explicit PathRow(const QString& path) : QTreeWidgetItem(QStringList{path}) {}

    QVariant data(int column, int role) const override
    {
        return role == Qt::ToolTipRole ? QTreeWidgetItem::data(column, Qt::DisplayRole)
                                       : QTreeWidgetItem::data(column, role);
    }
};

} // namespace

// Draws the list's frame once more, over the list's own children. At a fractional scale factor
// (1.25, 1.5) Qt widens a child's painted area to whole device pixels, so the viewport and the
// scroll bar paint over the frame's right line, which falls on the pixel they share. The list
// raises its scroll bars each time it lays them out; the frame then goes back on top.
class FileListView::FrameOverlay : public QWidget
{
public:
    explicit FrameOverlay(FileListView& list) : QWidget(&list), m_list(list)
    {
        // Clicks, drops, wheel turns and tooltips go to the list's widgets below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(list.rect());
        list.installEventFilter(this);
        for (QWidget* child : list.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child != this)
                child->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_list) {
            if (event->type() == QEvent::ZOrderChange)
                raise();
        } else if (event->type() == QEvent::Resize) {
            setGeometry(m_list.rect());
        } else if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType() && child != this) {
                child->installEventFilter(this);
                raise();
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_list.drawFrame(&painter);
    }

private:
    FileListView& m_list;
};

FileListView::FileListView(WindowPointer& windowPointer, QWidget* parent)
    : QTreeWidget(parent), m_windowPointer(windowPointer),
      m_dragCursor(LoadCursorFile(ProgramFolder() + QDir::separator() + QStringLiteral("drag.ico"))
                       .value_or(QCursor(Qt::DragMoveCursor)))
{
    setColumnCount(1);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    // The column keeps the width it is given; a long path is cut until the user widens it, in the
    // middle, where the folders are, so that the file name stays in sight.
    header()->setStretchLastSection(false);
    setTextElideMode(Qt::ElideMiddle);
    setToolTip(kToolTip);
    viewport()->setMouseTracking(true);
    viewport()->setAcceptDrops(true);
    new FrameOverlay(*this);
}

void FileListView::appendPath(const QString& path)
{
    addTopLevelItem(new PathRow(path));
}

void FileListView::appendPaths(const QStringList& paths)
{
    QList<QTreeWidgetItem*> rows;
    rows.reserve(paths.size());
    for (const QString& path : paths)
        rows.append(new PathRow(path));
    addTopLevelItems(rows);
}

QString FileListView::rowText(int index) const
{
    return topLevelItem(index)->text(0);
}

void FileListView::removeSelectedRow()
{
    if (m_windowPointer.isBusy() || rowCount() == 0)
        return;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!selected.isEmpty())
        delete takeTopLevelItem(indexOfTopLevelItem(selected.first()));
}

void FileListView::clearRows()
{
    if (!m_windowPointer.isBusy())
        clear();
}

void FileListView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete)
        removeSelectedRow();
    else
        QTreeWidget::keyPressEvent(event);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    removeSelectedRow();
}

void FileListView::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    if (indexAt(event->position().toPoint()).isValid())
        startRowDrag();
    m_mouseDown = true;
}

void FileListView::mouseMoveEvent(QMouseEvent* event)
{
    m_windowPointer.hover(WindowPointer::Shape::Default);
    if (!m_mouseDown) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    // While a button is held the rows follow the pointer; the view's own drag selection stays out.
    dragOver(event->position().toPoint());
}

void FileListView::mouseReleaseEvent(QMouseEvent* event)
{
    m_mouseDown = false;
    viewport()->unsetCursor();
    QTreeWidget::mouseReleaseEvent(event);
}

void FileListView::startRowDrag()
{
    viewport()->setCursor(m_dragCursor);
    const QList<QTreeWidgetItem*> selected = selectedItems();
    m_dragRow = selected.isEmpty() ? QPersistentModelIndex() : QPersistentModelIndex(indexFromItem(selected.first()));
}

void FileListView::dragOver(const QPoint& position)
{
    const QModelIndex hoverRow = indexAt(position);
    if (!hoverRow.isValid() || !m_dragRow.isValid())
        return;
    QTreeWidgetItem* dragged = itemFromIndex(m_dragRow);
    QTreeWidgetItem* hovered = itemFromIndex(hoverRow);
    if (dragged->text(0) == hovered->text(0))
        return;
    const QString draggedText = dragged->text(0);
    dragged->setText(0, hovered->text(0));
    hovered->setText(0, draggedText);
    setCurrentItem(hovered);
    m_dragRow = hoverRow;
    scrollNearEdges(hoverRow.row(), position.y());
}

// Near the top or bottom edge of the rows the neighbour row beyond the hovered one comes into view.
void FileListView::scrollNearEdges(int row, int y)
{
    const int edge = sizeHintForRow(0);
    if (y < edge) {
        if (row > 0)
            scrollToItem(topLevelItem(row - 1));
    } else if (y > viewport()->height() - edge) {
        if (row + 1 < rowCount())
            scrollToItem(topLevelItem(row + 1));
    }
}

void FileListView::dragEnterEvent(QDragEnterEvent* event)
{
    acceptPaths(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent* event)
{
    acceptPaths(event);
}

void FileListView::dropEvent(QDropEvent* event)
{
    if (!acceptPaths(event))
        return;
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        paths.append(url.toLocalFile());
    emit pathsDropped(paths);
}

// Accepts a drag that carries local paths only, as a copy: a file manager must never take a drop
// here for a move and delete the files it dragged.
bool FileListView::acceptPaths(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    const bool localPaths =
        !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
    const Qt::DropActions offered = event->possibleActions();
    const Qt::DropAction action = offered.testFlag(Qt::CopyAction)   ? Qt::CopyAction
                                  : offered.testFlag(Qt::LinkAction) ? Qt::LinkAction
                                                                     : Qt::IgnoreAction;
    if (!localPaths || action == Qt::IgnoreAction) {
        event->ignore();
        return false;
    }
    event->setDropAction(action);
    event->accept();
    return true;
}

bool IsInList(const FileListView& list, const QString& text)
{
    for (int i = 0; i < list.rowCount(); ++i) {
        if (list.rowText(i) == text)
            return true;
    }
    return false;
}

} // namespace plexaroute
