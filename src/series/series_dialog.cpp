#include "series/series_dialog.h"

#include "common/text_file.h"
#include "gui/app_end.h"
#include "gui/line_edit_modes.h"
#include "gui/message_box.h"
#include "gui/sending_look.h"
#include "mixw/bridge.h"
#include "send/contest_stations.h"
#include "ui_series_dialog.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

namespace nordvane {
namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

enum Column {
    KindColumn,
    NumberColumn,
    StationColumn,
    CountColumn,
    GroupColumn,
    SavedColumn,
    NoteColumn,
    ColumnCount
};

// Amber behind a call that is not in the check list, as in the Receive
// dialog.
const QColor kUnknownCallColor(255, 222, 140);

// The text a call's mark tells; empty for a call in the list, and for any
// call without a list (which knows no call).
QString mark_text(const CheckPartialList& list, const QString& call) {
    if (list.size() == 0) {
        return {};
    }
    const CallCheck check = list.check(call.toStdString());
    return check.status == CallStatus::Unknown ? q(not_in_check_list_text(check.near_calls))
                                               : QString();
}

// The editors of a received batch's cells: UTC and NR take digits, the call
// upper case without "-", as in the Receive dialog. The call's editor shows
// the call's mark as the call is typed.
class RowDelegate : public QStyledItemDelegate {
  public:
    RowDelegate(const CheckPartialList& list, QObject* parent)
        : QStyledItemDelegate(parent), list(list) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            if (index.column() == 1) {
                set_call_field(edit);
                QObject::connect(edit, &QLineEdit::textChanged, edit,
                                 [this, edit, usual = edit->palette()] {
                                     const QString told = mark_text(list, edit->text());
                                     QPalette palette = usual;
                                     if (!told.isEmpty()) {
                                         palette.setColor(QPalette::Base, kUnknownCallColor);
                                     }
                                     edit->setPalette(palette);
                                     edit->setToolTip(told);
                                     edit->setAccessibleDescription(told);
                                 });
            } else {
                set_digits_only(edit);
            }
        }
        return editor;
    }

  private:
    const CheckPartialList& list;
};

// The widest call a batch holds: prefix, call and suffix.
constexpr const char* kWidestCall = "OH0/DL5XYZ/P";

// Rows as low as the font lets them be, and each column as wide as the
// wider of its title and the widest text it shows (the samples, in column
// order; a column without one, its title) at the table's font, with the
// margins the style keeps around a cell's text and the grid line. The texts
// are samples, so no file is read to size the table. The last column takes
// what room is left; the table is never narrower than all its columns, so
// the window's layout makes room for them.
void size_columns_to_texts(QTableView* table, std::initializer_list<const char*> widest) {
    QHeaderView* rows = table->verticalHeader();
    rows->setDefaultSectionSize(rows->minimumSectionSize());
    const QFontMetricsF metrics(table->font());
    const int margins =
        2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 1;
    const auto sample = widest.begin();
    int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        int size = table->horizontalHeader()->sectionSizeHint(column);
        if (column < static_cast<int>(widest.size())) {
            // A cell a fraction of a pixel short of its text elides it.
            const double text = metrics.horizontalAdvance(QString::fromUtf8(sample[column]));
            size = std::max(size, static_cast<int>(std::ceil(text)) + margins);
        }
        table->setColumnWidth(column, size);
        width += size;
    }
    if (!rows->isHidden()) {
        width += rows->sizeHint().width();
    }
    table->setMinimumWidth(width);
}

} // namespace

// The batch table: the listed batches the filter lets through, by index.
class BatchListModel : public QAbstractTableModel {
  public:
    // Holds a reference to the dialog's vector, which is still empty at this point; after the
    // vector is filled, set_filter must run to build the visible rows.
    explicit BatchListModel(std::vector<SeriesBatch>& batches) : batches(batches) {}

    void set_filter(const std::string& filter) {
        // A model reset makes the view forget its current row, so the caller has to select one
        // again afterwards.
        beginResetModel();
        visible.clear();
        for (int i = 0; i < static_cast<int>(batches.size()); ++i) {
            if (station_matches(batches[i], filter)) {
                visible.push_back(i);
            }
        }
        endResetModel();
    }
    // Table rows and batch indexes differ once a filter is set: with batches 1 and 3 let through,
    // visible is {1, 3}, so batch_at(1) gives 3, row_of(3) gives 1 and row_of(2) gives -1.
    int batch_at(int row) const { return row >= 0 && row < rowCount() ? visible[row] : -1; }
    int row_of(int batch) const {
        for (int row = 0; row < rowCount(); ++row) {
            if (visible[row] == batch) {
                return row;
            }
        }
        return -1;
    }
    // A batch that the filter hides has no row to repaint.
    void changed(int batch) {
        const int row = row_of(batch);
        if (row >= 0) {
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(visible.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : ColumnCount;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)) {
            return {};
        }
        if (role == Qt::TextAlignmentRole) {
            const bool right = index.column() == NumberColumn || index.column() == CountColumn;
            return QVariant::fromValue(Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft));
        }
        SeriesBatch& batch = batches[static_cast<std::size_t>(visible[index.row()])];
        if (index.column() >= CountColumn && index.column() != SavedColumn) {
            // Files are read as their rows come into view.
            read_batch_contents(batch);
        }
        switch (index.column()) {
        case KindColumn:
            return QString::fromLatin1(kind_text(batch.kind));
        case NumberColumn:
            return batch.number ? QString::number(*batch.number) : QString();
        case StationColumn:
            return q(batch.station.value_or(std::string()));
        case CountColumn:
            return batch.problem.empty() ? QString::number(batch.qtc_count) : QString();
        case GroupColumn:
            return batch.problem.empty() ? q(batch.group()) : QString();
        case SavedColumn:
            return q(batch.saved_utc);
        case NoteColumn: {
            QStringList notes;
            if (batch.used) {
                notes << QStringLiteral("placed");
            }
            if (!batch.problem.empty()) {
                notes << QStringLiteral("unreadable");
            }
            return notes.join(QStringLiteral(", "));
        }
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
            return {};
        }
        static const std::array<const char*, ColumnCount> titles = {
            "Kind", "No.", "Station", "QTCs", "Group", "Saved (UTC)", "Note"};
        return QString::fromLatin1(titles[static_cast<std::size_t>(section)]);
    }

  private:
    std::vector<SeriesBatch>& batches;
    std::vector<int> visible;
};

TSeries::TSeries(QWidget* owner, bool ends_program, const std::string& check_list_path)
    : QDialog(owner), ui(std::make_unique<Ui::Series>()), check_list_path(check_list_path),
      ends_program(ends_program) {
    ui->setupUi(this);
    set_upper_case(ui->Filter);
    model = std::make_unique<BatchListModel>(batches);
    ui->batches->setModel(model.get());
    // Tab goes on to the next control, not the next cell.
    ui->batches->setTabKeyNavigation(false);
    ui->lines->setTabKeyNavigation(false);
    ui->batches->verticalHeader()->hide();
    ui->batches->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->batches->horizontalHeader()->setStretchLastSection(true);
    size_columns_to_texts(ui->batches, {kind_text(BatchKind::Received), "999", kWidestCall, "10",
                                        "10/10", "2025-06-14 09:15:00", "placed, unreadable"});
    ui->lines->setHorizontalHeaderLabels(
        {QStringLiteral("UTC"), QStringLiteral("CALL"), QStringLiteral("NR")});
    ui->lines->horizontalHeader()->setStretchLastSection(true);
    size_columns_to_texts(ui->lines, {"0000", kWidestCall});
    ui->lines->setItemDelegate(new RowDelegate(check_list, ui->lines));

    connect(ui->Filter, &QLineEdit::textChanged, this,
            [this] { run_guarded([this] { FilterChange(); }); });
    connect(ui->batches->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { run_guarded([this] { batchesSelect(); }); });
    connect(ui->lines, &QTableWidget::currentCellChanged, this,
            [this] { run_guarded([this] { linesSelect(); }); });
    connect(ui->lines, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { run_guarded([this, item] { linesChange(item); }); });
    on_send_click(ui->btnSendAgain, this, [this] { btnSendAgainClick(); });
    on_send_click(ui->btnSendLine, this, [this] { btnSendLineClick(); });
    on_click_guarded(ui->btnSave, this, [this] { btnSaveClick(); });
    on_click_guarded(ui->btnUndo, this, [this] { btnUndoClick(); });
    // Alt+1 .. Alt+9 send lines 1 to 9 of the batch shown, Alt+0 line 10, as
    // the Send #k button does for the line that holds the focus.
    for (int line = 1; line <= 10; ++line) {
        auto* key = new QShortcut(QKeySequence(Qt::ALT | (Qt::Key_0 + line % 10)), this);
        key->setAutoRepeat(false); // held down, it sends once
        connect(key, &QShortcut::activated, this,
                [this, line] { run_operator_handler([this, line] { send_line(line); }); });
    }
    on_click_guarded(ui->btnClose, this, [this] {
        if (may_close()) {
            finish();
        }
    });

    FormCreate();
}

// Defined here because the unique_ptr members need the complete types Ui::Series and
// BatchListModel to delete them, and the header only declares these.
TSeries::~TSeries() = default;

void TSeries::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_once) {
        shown_once = true;
        QTimer::singleShot(0, this, [this] {
            run_guarded([this] {
                countries = program_country_file();
                show_exchanged();
                // The calls shown before the list was read get their marks.
                for (int row = 0; row < ui->lines->rowCount(); ++row) {
                    QTableWidgetItem* item = ui->lines->item(row, 1);
                    if (item != nullptr && (item->flags() & Qt::ItemIsEditable)) {
                        mark_call(item);
                    }
                }
            });
        });
    }
}

void TSeries::closeEvent(QCloseEvent* event) {
    // The event is refused in every case; the window goes through finish alone, once may_close has
    // agreed.
    event->ignore();
    run_operator_handler([this] {
        if (may_close()) {
            finish();
        }
    });
}

void TSeries::reject() {
    // Escape is Close: the window opened from the settings closes, the window
    // of a "-series" start ends the program, after the same question.
    run_operator_handler([this] {
        if (may_close()) {
            finish();
        }
    });
}

void TSeries::finish() {
    if (ends_program) {
        request_app_end();
    } else {
        // Calls done and not reject, since reject is overridden above and would ask and come back
        // here.
        done(QDialog::Rejected);
    }
}

bool TSeries::may_close() {
    // Without a pending correction the question is skipped. The second button, No, is the default,
    // so a hasty Enter keeps the window and the correction.
    return !pending ||
           message_box(QString::fromLatin1(kExitWithoutSavingText), QStringLiteral("Confirm"),
                       kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes;
}

void TSeries::FormCreate() {
    // Puts the lower part into its empty state first, which then stands if no batch gets listed.
    show_batch(-1);
    run_guarded([this] { batches = list_stored_batches(); });
    model->set_filter({});
    if (model->rowCount() > 0) {
        ui->batches->setCurrentIndex(model->index(0, 0));
    }
}

void TSeries::FilterChange() {
    // An index into batches, not a table row, so it stays valid when the filter changes the rows.
    // The reset clears the current row without a signal. Making the kept batch current again runs
    // batchesSelect, which finds the index unchanged and does not read the file again, while
    // selecting another batch does load it. With no rows left there is no selection to report, so
    // the lower part is emptied directly.
    const int keep = shown_index;
    model->set_filter(ui->Filter->text().toStdString());
    const int row = model->row_of(keep);
    if (row >= 0) {
        ui->batches->setCurrentIndex(model->index(row, 0));
    } else if (model->rowCount() > 0) {
        ui->batches->setCurrentIndex(model->index(0, 0));
    } else {
        show_batch(-1);
    }
}

void TSeries::batchesSelect() {
    const int batch = model->batch_at(ui->batches->currentIndex().row());
    if (batch != shown_index) {
        show_batch(batch);
    }
}

// The pointer leads into batches and must not be kept across a new filling of that vector.
const SeriesBatch* TSeries::shown() const {
    return shown_index >= 0 ? &batches[static_cast<std::size_t>(shown_index)] : nullptr;
}

void TSeries::show_batch(int index) {
    shown_index = index;
    // Both are cleared before reading, so that a failed read does not leave the previous batch's
    // lines or error behind. The failure is kept as text, which show_lines puts where the batch
    // header would stand.
    shown_lines.clear();
    shown_error.clear();
    if (SeriesBatch* batch = index >= 0 ? &batches[static_cast<std::size_t>(index)] : nullptr) {
        read_batch_contents(*batch);
        try {
            shown_lines = read_batch_lines(*batch);
        } catch (const std::exception& failure) {
            shown_error = failure.what();
        }
    }
    show_lines();
}

void TSeries::show_lines() {
    const SeriesBatch* batch = shown();
    filling = true;
    ui->lines->setRowCount(0);
    const bool readable = batch != nullptr && batch->problem.empty() && shown_error.empty() &&
                          shown_lines.size() >= kBatchHeaderLines;
    const bool received = readable && batch->kind == BatchKind::Received;
    if (batch == nullptr) {
        ui->exchanged_label->clear();
        ui->header_label->clear();
    } else {
        show_exchanged();
        if (!readable) {
            ui->header_label->setText(q(shown_error.empty() ? batch->problem : shown_error));
        } else {
            ui->header_label->setText(q(shown_lines[0] + "\n" + shown_lines[1]));
        }
        const int first = static_cast<int>(kBatchHeaderLines);
        const int rows = std::max(0, static_cast<int>(shown_lines.size()) - first);
        ui->lines->setRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            const ReceivedRow row =
                split_qtc_line(shown_lines[static_cast<std::size_t>(r + first)]);
            const std::array<std::string, 3> cells = {row.utc, row.call, row.nr};
            for (int c = 0; c < 3; ++c) {
                auto* item = new QTableWidgetItem(q(cells[static_cast<std::size_t>(c)]));
                if (!received) {
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                }
                ui->lines->setItem(r, c, item);
                if (received && c == 1) {
                    mark_call(item);
                }
            }
        }
        if (rows > 0) {
            ui->lines->setCurrentCell(0, 0);
        }
    }
    ui->lines->setEditTriggers(received ? QAbstractItemView::DoubleClicked |
                                              QAbstractItemView::EditKeyPressed |
                                              QAbstractItemView::AnyKeyPressed
                                        : QAbstractItemView::NoEditTriggers);
    filling = false;
    const bool sent = readable && batch->kind == BatchKind::Sent;
    ui->btnSendAgain->setEnabled(sent);
    ui->btnSave->setVisible(received);
    ui->btnUndo->setVisible(received);
    set_editing(false);
    linesSelect();
}

void TSeries::linesSelect() {
    const SeriesBatch* batch = shown();
    const int row = ui->lines->currentRow();
    const bool sent = batch != nullptr && batch->kind == BatchKind::Sent &&
                      batch->problem.empty() && shown_error.empty() &&
                      shown_lines.size() >= kBatchHeaderLines;
    ui->btnSendLine->setText(QStringLiteral("Send #%1").arg(row >= 0 ? row + 1 : 1));
    ui->btnSendLine->setEnabled(sent && row >= 0);
}

void TSeries::linesChange(QTableWidgetItem* item) {
    if (!filling) {
        set_editing(true);
        // Only a received batch's cells can be edited.
        if (item->column() == 1) {
            mark_call(item);
        }
    }
}

const CheckPartialList& TSeries::checks() {
    if (!check_list_read) {
        check_list_read = true;
        // Without the list nothing is marked; the window works on.
        check_list = load_check_partial_list(check_list_path).list;
    }
    return check_list;
}

void TSeries::mark_call(QTableWidgetItem* item) {
    // The list is read once the window is on screen, not before it opens:
    // reading it takes longer than the rest of the window's start.
    if (!shown_once) {
        return;
    }
    const QString told = mark_text(checks(), item->text());
    // Setting the mark changes the item too; that is no correction.
    const bool was_filling = std::exchange(filling, true);
    item->setData(Qt::BackgroundRole, told.isEmpty() ? QVariant() : QBrush(kUnknownCallColor));
    item->setData(Qt::ToolTipRole, told.isEmpty() ? QVariant() : told);
    item->setData(Qt::AccessibleDescriptionRole, told.isEmpty() ? QVariant() : told);
    filling = was_filling;
}

void TSeries::set_editing(bool now_pending) {
    // While a correction is pending the list stays where it is, so it is
    // saved or undone before another batch is shown.
    pending = now_pending;
    ui->btnSave->setEnabled(pending);
    ui->btnUndo->setEnabled(pending);
    ui->batches->setEnabled(!pending);
    ui->Filter->setEnabled(!pending);
}

std::vector<ReceivedRow> TSeries::typed_rows() const {
    std::vector<ReceivedRow> rows;
    for (int r = 0; r < ui->lines->rowCount(); ++r) {
        const auto text = [this, r](int c) {
            const QTableWidgetItem* item = ui->lines->item(r, c);
            // A cell that holds no item counts as an empty text.
            return item != nullptr ? item->text().toStdString() : std::string();
        };
        rows.push_back({text(0), text(1), text(2)});
    }
    return rows;
}

void TSeries::show_exchanged() {
    const SeriesBatch* batch = shown();
    ui->exchanged_label->setText(
        batch == nullptr || !batch->station || batch->station->empty()
            ? QString()
            : q(qtcs_exchanged_text(*batch->station, station_count(batches, *batch->station),
                                    countries ? &*countries : nullptr)));
}

void TSeries::btnSendAgainClick() {
    const SeriesBatch* batch = shown();
    if (batch == nullptr || batch->kind != BatchKind::Sent) {
        return;
    }
    // The batch goes on the air again to its station: the contest's rule is
    // asked as Generate asks it.
    if (const std::optional<std::string> doubt =
            contest_rule_doubt(program_contest_stations(mixw_own_calls),
                               batch->station.value_or(std::string()), QtcDirection::Sent)) {
        if (message_box(q(*doubt + " Send again anyway?"), QStringLiteral("Confirm"),
                        kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) {
            ui->btnSendAgain->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    send_to_mixw(send_again_text(*batch, shown_lines));
}

void TSeries::btnSendLineClick() {
    const int row = ui->lines->currentRow();
    if (const SeriesBatch* batch = shown();
        batch != nullptr && batch->kind == BatchKind::Sent && row >= 0) {
        send_to_mixw(send_line_text(*batch, shown_lines, row + 1));
    }
}

void TSeries::send_line(int line) {
    const SeriesBatch* batch = shown();
    // The button's state stands in for the full test, as linesSelect enables it only for a
    // readable sent batch with a current row. A shortcut beyond the last line does nothing: with 5
    // rows, Alt+6 is ignored.
    if (batch == nullptr || !ui->btnSendLine->isEnabled() || line > ui->lines->rowCount()) {
        return;
    }
    // The line sent is the one the table then shows as current.
    ui->lines->setCurrentCell(line - 1,
                              ui->lines->currentColumn() < 0 ? 0 : ui->lines->currentColumn());
    // Takes its line from the table's current row, so the cell has to be set before this call.
    btnSendLineClick();
}

void TSeries::btnSaveClick() {
    SeriesBatch* batch =
        shown_index >= 0 ? &batches[static_cast<std::size_t>(shown_index)] : nullptr;
    if (batch == nullptr || !pending || shown_lines.size() < kBatchHeaderLines) {
        return;
    }
    const ReceivedBatchCheck check = check_corrected_batch(shown_lines, typed_rows());
    if (!check.error.empty()) {
        message_box(q(check.error), QStringLiteral("Error"), kMbIconError);
        return;
    }
    save_corrected_batch(*batch, check.lines);
    batch->qtc_count = count_qtc_lines(join_lines_crlf(check.lines));
    model->changed(shown_index);
    show_batch(shown_index);
}

void TSeries::btnUndoClick() {
    // Edits live only in the table's items, while shown_lines still holds what was read from the
    // file, so filling the table again drops them without another read.
    show_lines();
}

} // namespace nordvane
