#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>
#include <vector>

namespace nordvane {

// Rows of text cells under a row of centred column titles, drawn flat with
// all grid lines by one widget: the Send dialog's batch table. It takes no
// input and has no scroll bars; rows below the last that fits are kept but
// not drawn. Rows are counted from 1, as the title row is row 0; the
// titles belong to the columns, so the cells of row 0, like any cell outside
// the grid, read as empty texts.
class StringGrid : public QFrame {
    Q_OBJECT

  public:
    explicit StringGrid(QWidget* parent = nullptr);

    void setColumns(const QStringList& titles, int width);
    int columnCount() const { return static_cast<int>(titles_.size()); }
    QString columnTitle(int column) const;
    void setRowHeight(int height);

    // Rows under the title row; cells of the rows that stay keep their text.
    void setRowCount(int rows);
    int rowCount() const { return static_cast<int>(cells_.size()); }
    // Empties every cell and keeps the rows.
    void clearContents();
    void setCell(int row, int column, const QString& text);
    QString cell(int row, int column) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QStringList titles_;
    int column_width_ = 64;
    int row_height_ = 20;
    std::vector<QStringList> cells_;
};

} // namespace nordvane
