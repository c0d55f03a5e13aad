// SPDX-License-Identifier: MIT
#pragma once

#include <QCursor>
#include <QPersistentModelIndex>
#include <QTreeWidget>

namespace plexaroute {

class WindowPointer;

// The list of input files: one row per file, its full path as text, in the order of adding.
// Duplicates are allowed. Files and folders dragged from a file manager are handed on by
// pathsDropped(). The Delete key and a double-click remove the selected row, and a row
// dragged up or down swaps texts with the rows it passes; removing is refused while the window
// is busy, reordering is not.
class FileListView : public QTreeWidget
{
    Q_OBJECT

public:
    static inline const QString kToolTip = QStringLiteral(
        "Drag and drop files here. Double-click item to remove it. Move | line to right and out of window "
        "to reveal full names.");

    FileListView(WindowPointer& windowPointer, QWidget* parent);

    void appendPath(const QString& path);
    void appendPaths(const QStringList& paths);
    int rowCount() const { return topLevelItemCount(); }
    // index counts from 0.
    QString rowText(int index) const;

    // Both do nothing while the window is busy.
    void removeSelectedRow();
    void clearRows();

signals:
    // Local files and folders dropped from a file manager, full paths in the order dragged.
    void pathsDropped(const QStringList& paths);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Only lists of local paths may be dropped; anything else shows the no-drop pointer.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class FrameOverlay;

    void startRowDrag();
    void dragOver(const QPoint& position);
    void scrollNearEdges(int row, int y);
    bool acceptPaths(QDropEvent* event);

    WindowPointer& m_windowPointer;
    QCursor m_dragCursor;
    // The row being dragged; invalid until a row is clicked, and again once that row is removed.
    QPersistentModelIndex m_dragRow;
    bool m_mouseDown = false;
};

// True when a row's text equals text exactly (letter case counts).
bool IsInList(const FileListView& list, const QString& text);

} // namespace plexaroute
