/*
 * Keeps a table of texts in memory and paints it as one flat widget, title row included. A change
 * to titles, sizes or cells is stored and followed by update(), so Qt repaints later and several
 * changes in a row can share one paint. Rows count from 1 for callers but are stored from 0, and
 * each stored row is kept as long as the title list.
 */
#include "send/string_grid.h"

#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace nordvane {

StringGrid::StringGrid(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setFocusPolicy(Qt::NoFocus);
}

void StringGrid::setColumns(const QStringList& titles, int width) {
    titles_ = titles;
    column_width_ = width;
    for (QStringList& row : cells_) {
        row.resize(titles_.size());
    }
    update();
}

QString StringGrid::columnTitle(int column) const {
    return column >= 0 && column < columnCount() ? titles_[column] : QString();
}

void StringGrid::setRowHeight(int height) {
    row_height_ = height;
    update();
}

void StringGrid::setRowCount(int rows) {
    // A negative count gives no rows. Added rows start with one empty text per title, so
    // setColumns and setRowCount can be called in either order.
    cells_.resize(static_cast<std::size_t>(std::max(rows, 0)),
                  QStringList(titles_.size(), QString()));
    update();
}

void StringGrid::clearContents() {
    for (QStringList& row : cells_) {
        row.fill(QString());
    }
    update();
}

void StringGrid::setCell(int row, int column, const QString& text) {
    if (row >= 1 && row <= rowCount() && column >= 0 && column < columnCount()) {
        cells_[static_cast<std::size_t>(row - 1)][column] = text;
        update();
    }
}

QString StringGrid::cell(int row, int column) const {
    if (row >= 1 && row <= rowCount() && column >= 0 && column < columnCount()) {
        return cells_[static_cast<std::size_t>(row - 1)][column];
    }
    return QString();
}

void StringGrid::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setClipRect(area);
    // The grid is always disabled, yet its batch must read as plainly as
    // text, so it is drawn in the active colours.
    const QPalette& colours = palette();
    const auto colour = [&colours](QPalette::ColorRole role) {
        return colours.color(QPalette::Active, role);
    };
    painter.fillRect(area, colour(QPalette::Base));
    const int width = column_width_ * columnCount();
    painter.fillRect(QRect(area.left(), area.top(), width, row_height_), colour(QPalette::Button));

    painter.setPen(colour(QPalette::Mid));
    const int rows = 1 + rowCount();
    // Column lines end at the last row's lower line or at the frame, whichever comes first: 10
    // rows under the titles at height 20 end 11 * 20 - 1 = 219 pixels below the top.
    const int bottom = std::min(area.bottom(), area.top() + rows * row_height_ - 1);
    for (int c = 1; c <= columnCount(); ++c) {
        const int x = area.left() + c * column_width_ - 1;
        painter.drawLine(x, area.top(), x, bottom);
    }
    for (int r = 1; r <= rows; ++r) {
        const int y = area.top() + r * row_height_ - 1;
        painter.drawLine(area.left(), y, area.left() + width - 1, y);
    }

    const auto cell_rect = [&](int row, int column) {
        // Keeps texts off the grid lines: in a column 64 wide the text takes pixels 2 to 60, while
        // the line stands at pixel 63.
        return QRect(area.left() + column * column_width_ + 2, area.top() + row * row_height_,
                     column_width_ - 5, row_height_ - 1);
    };
    painter.setPen(colour(QPalette::ButtonText));
    for (int c = 0; c < columnCount(); ++c) {
        painter.drawText(cell_rect(0, c), Qt::AlignCenter, titles_[c]);
    }
    painter.setPen(colour(QPalette::Text));
    // A row is drawn while its top edge lies within the frame, so the last one may be cut off by
    // the clip rectangle.
    for (int r = 1; r <= rowCount() && area.top() + r * row_height_ <= area.bottom(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            painter.drawText(cell_rect(r, c), Qt::AlignLeft | Qt::AlignVCenter, cell(r, c));
        }
    }
}

} // namespace nordvane
