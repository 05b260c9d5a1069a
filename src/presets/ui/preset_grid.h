#pragma once
// One list of the preset mover as a grid: the row number and the name of each entry under a
// title. Grid row i shows list row i + 1 (the title row is the header). Mouse and key events go to
// the window after the grid has handled them, so the window drives drags itself.

#include <QTableWidget>

#include <functional>

namespace kj65 {

class PresetList;

class PresetGrid : public QTableWidget {
    Q_OBJECT
public:
    PresetGrid(int list, QWidget* parent);

    int ListIndex() const { return list_; }
    // Shows the list: its rows, names and current row.
    void ShowList(const PresetList& list, bool active);
    // The list row under a point of the viewport; -1 below the last row.
    int ListRowAt(const QPoint& viewportPos) const;
    // The first selected list row and the number of selected rows that follow it without a gap.
    int FirstSelectedRow() const;
    int SelectedRun() const;
    void SelectListRows(int first, int count);
    // The upper boundary of a list row (the row count: below the last row), in viewport coordinates.
    int RowTop(int listRow) const;
    // True while ShowList fills the cells (their changes are no edits).
    bool Filling() const { return filling_; }

    // The window's handlers; a move handler that returns true has taken the event.
    std::function<void(PresetGrid*, QMouseEvent*)> onPress;
    std::function<bool(PresetGrid*, QMouseEvent*)> onMove;
    std::function<bool(PresetGrid*, QMouseEvent*)> onRelease;
    // After a release that was no drop: the grid has settled its selection.
    std::function<void(PresetGrid*)> onClicked;
    std::function<void(PresetGrid*, QKeyEvent*)> onKeyUp;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    int list_;
    bool filling_ = false;
};

}  // namespace kj65
