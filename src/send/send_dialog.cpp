#include "send/send_dialog.h"

#include "common/strings.h"
#include "gui/app_end.h"
#include "gui/line_edit_modes.h"
#include "gui/message_box.h"
#include "gui/sending_look.h"
#include "mixw/bridge.h"
#include "mixw/mixw_log.h"
#include "send/send_texts.h"
#include "send/sent_contacts.h"
#include "settings/settings_store.h"
#include "store/data_store.h"
#include "store/qtc_count.h"
#include "ui_send_dialog.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPalette>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidgetItem>
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace nordvane {
namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TSend::TSend(QWidget* owner, const QString& call)
    : QDialog(owner), ui(std::make_unique<Ui::Send>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    set_upper_case(ui->Call);
    // The table takes no input, but its batch and titles stay as readable as
    // text (its frame keeps the quieter colour of a disabled control); its
    // title row is as high as a row, so the titles and ten rows fill it.
    QPalette palette = ui->qtcsg->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    }
    ui->qtcsg->setPalette(palette);
    ui->qtcsg->horizontalHeader()->setFixedHeight(20);
    fit_columns();
    // Read out as what it holds, even while it is empty.
    ui->exchanged_label->setAccessibleName(QStringLiteral("QTCs exchanged"));
    ui->stale_label->setAccessibleName(QStringLiteral("Batch note"));
    ui->qtcsg->setAccessibleName(QStringLiteral("Batch"));
    // The per-line Send buttons are reached by Alt+1 to Alt+0, not by Tab.
    for (QPushButton* button : send_buttons()) {
        button->setFocusPolicy(Qt::ClickFocus);
    }

    on_click_guarded(ui->btnGenerate, this, [this] { btnGenerateClick(); });
    on_send_click(ui->btnSendAll, this, [this] { btnSendAllClick(); });
    on_click_guarded(ui->btnSave, this, [this] { btnSaveClick(); });
    on_click_guarded(ui->btnCancel, this, [this] { btnCancelClick(); });
    for (int k = 1; k <= 10; ++k) {
        QPushButton* button = send_buttons()[k - 1];
        on_send_click(button, this, [this, button, k] { SendQSO(button, k); });
    }
    // Enter in Call generates.
    connect(ui->Call, &QLineEdit::returnPressed, this, [this] {
        if (ui->btnGenerate->isEnabled()) {
            run_operator_handler([this] { btnGenerateClick(); });
        }
    });
    connect(ui->Call, &QLineEdit::textChanged, this, [this] { update_batch_state(); });
    connect(ui->QSOCount, &QSpinBox::valueChanged, this, [this] { update_batch_state(); });

    initial_call = call;
    FormCreate();
}

TSend::~TSend() = default;

void TSend::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_once) {
        shown_once = true;
        FormShow();
    }
}

void TSend::closeEvent(QCloseEvent* event) {
    event->ignore();
    FormClose();
}

void TSend::reject() {
    FormClose();
}

void TSend::FormCreate() {
    bool generate = false;
    const bool created = run_guarded([this, &generate] {
        const int count = load_contacts();
        const int setting = read_reg_int(kQSOCount);
        if (!initial_call.isEmpty()) {
            ui->Call->setText(q(upper_ascii(initial_call.toStdString())));
        }
        ui->QSOCount->setValue(std::min(count > setting ? setting : count, kMaxQtcsPerStation));
        generate = setting > 0 && !ui->Call->text().isEmpty();
    });
    if (!created) {
        // Without the list of contacts there is nothing to generate from;
        // the operator reads the error and cancels.
        ui->btnGenerate->setEnabled(false);
        return;
    }
    if (generate) {
        run_guarded([this] { btnGenerateClick(); });
    } else if (!ui->Call->text().isEmpty()) {
        run_guarded([this] { show_exchanged(count_stored_qtcs(ui->Call->text().toStdString())); });
    }
}

int TSend::load_contacts() {
    available_qsos = std::make_unique<MixWLogLines>(read_unsent_contacts());
    const int count = static_cast<int>(available_qsos->size());
    if (count == 0) {
        message_box(q(kNoUnusedQsosText), QStringLiteral("Error"), kMbIconWarning);
        request_app_end();
    }
    // A series holds at most 10 QTCs, so a larger setting means 10.
    ui->QSOCount->setMaximum(std::min(count, kMaxQtcsPerStation));
    ui->QSOCount_label->setText(q(found_in_log_text(count)));
    return count;
}

void TSend::clear_batch() {
    batch_qsos.clear();
    generated = false;
    generated_call.clear();
    generated_rows = 0;
    ui->qtcsg->clearContents();
    ui->qtc_label->setText(q(kNoBatchHeader));
    update_batch_state();
}

void TSend::update_batch_state() {
    const bool current = generated && ui->Call->text().toStdString() == generated_call &&
                         ui->QSOCount->value() == generated_count;
    for (int line = 1; line <= 10; ++line) {
        send_buttons()[line - 1]->setEnabled(current && generated_rows >= line);
    }
    ui->btnSendAll->setEnabled(current);
    ui->btnSave->setEnabled(current);
    ui->stale_label->setText(generated && !current ? q(kBatchChangedText) : QString());
}

void TSend::fit_columns() {
    QTableWidget* table = ui->qtcsg;
    const QFontMetrics cells(table->font());
    const QFontMetrics titles(table->horizontalHeader()->font());
    // A cell's text keeps the focus frame's margin and one pixel on either
    // side, and the grid line takes one more.
    const int margin =
        2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 1;
    // A title keeps the header's margin on either side.
    const int title_margin = 2 * table->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr,
                                                             table->horizontalHeader());
    const auto width_of = [&](const char* widest, const char* title) {
        return std::max(cells.horizontalAdvance(QString::fromLatin1(widest)) + margin,
                        titles.horizontalAdvance(QString::fromLatin1(title)) + title_margin);
    };
    const int utc = width_of("0000", "UTC");
    const int call = width_of("OH0/DL5XYZ/P", "CALL");
    const int inside = table->width() - 2 * table->frameWidth();
    const int nr = std::max(width_of("0000", "NR"), inside - utc - call);
    table->horizontalHeader()->setMinimumSectionSize(1);
    table->setColumnWidth(0, utc);
    table->setColumnWidth(1, call);
    table->setColumnWidth(2, nr);
}

void TSend::FormShow() {
    setFixedSize(400, height());
    ui->Call->setFocus();
}

void TSend::FormClose() {
    run_operator_handler([this] { btnCancelClick(); });
}

void TSend::btnGenerateClick() {
    if (ui->Call->text().isEmpty()) {
        show_message(q(kEnterCallText));
        ui->Call->setFocus(Qt::OtherFocusReason);
        return;
    }
    const std::string call = ui->Call->text().toStdString();
    const QtcCount exchanged = count_stored_qtcs(call);
    show_exchanged(exchanged);
    if (exchanged.left() == 0) {
        message_box(q(no_qtcs_left_text(call, exchanged.exchanged())), QStringLiteral("Error"),
                    kMbIconError);
        ui->Call->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The rules: never more QTCs than are left with this station, and never
    // a contact back to the station it was made with.
    const int wanted = std::min(ui->QSOCount->value(), exchanged.left());
    const std::string partner = station_key(call);
    const std::size_t available = available_qsos ? available_qsos->size() : 0;
    std::vector<std::string> batch;
    std::vector<BatchRow> rows;
    for (std::size_t i = 0; static_cast<int>(rows.size()) < wanted && i < available; ++i) {
        const QSO qso = parse_qso((*available_qsos)[i]);
        if (station_key(qso.call) == partner) {
            continue;
        }
        batch.emplace_back((*available_qsos)[i]);
        rows.push_back(batch_row(qso));
    }
    const int n = static_cast<int>(rows.size());
    const int k = next_batch_number(BatchKind::Sent);
    const std::string header = batch_header(call, k, n);

    batch_qsos = std::move(batch);
    // Send ALL and Save take as many rows as the count shows, so a shorter
    // batch shows its own size.
    if (n < ui->QSOCount->value()) {
        ui->QSOCount->setValue(n);
    }
    ui->qtcsg->clearContents();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        ui->qtcsg->setItem(r, 0, new QTableWidgetItem(q(rows[r].utc)));
        ui->qtcsg->setItem(r, 1, new QTableWidgetItem(q(rows[r].call)));
        ui->qtcsg->setItem(r, 2, new QTableWidgetItem(q(rows[r].nr)));
    }
    ui->qtc_label->setText(q(header));
    generated = true;
    generated_call = call;
    generated_count = ui->QSOCount->value();
    generated_rows = n;
    update_batch_state();
}

void TSend::SendQSO(QObject* /*Sender*/, int k) {
    send_to_mixw(send_qso_text(k, row_text_of(k)));
}

void TSend::btnSendAllClick() {
    send_to_mixw(send_all_text(ui->qtc_label->text().toStdString(), row_texts(generated_rows)));
}

void TSend::btnSaveClick() {
    // What is on screen, under the call it was generated for.
    const std::vector<std::string> lines =
        sent_batch_lines(ui->qtc_label->text().toStdString(), row_texts(generated_rows));
    const std::string call = generated_call;
    const SentBatchSave saved = save_unsent_batch(call, lines, batch_qsos);
    if (!saved.sent_meanwhile.empty()) {
        // The batch on the air holds contacts another Send has reported:
        // the operator generates a new one from the contacts left.
        clear_batch();
        message_box(q(sent_meanwhile_text(saved.sent_meanwhile)), QStringLiteral("Error"),
                    kMbIconError);
        load_contacts();
        ui->btnGenerate->setFocus(Qt::OtherFocusReason);
        return;
    }
    show_exchanged(count_stored_qtcs(call));
    request_app_end();
}

void TSend::btnCancelClick() {
    if (!generated) {
        request_app_end();
        return;
    }
    // Leaving is what the question guards: Enter answers No.
    if (message_box(q(kExitWithoutMarkingText), QStringLiteral("Are you sure?"),
                    kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes) {
        request_app_end();
    }
}

void TSend::show_exchanged(const QtcCount& count) {
    const std::string call = ui->Call->text().toStdString();
    ui->exchanged_label->setText(call.empty() ? QString() : q(qtcs_exchanged_text(call, count)));
}

std::array<QPushButton*, 10> TSend::send_buttons() const {
    return {ui->btnSend1, ui->btnSend2, ui->btnSend3, ui->btnSend4, ui->btnSend5,
            ui->btnSend6, ui->btnSend7, ui->btnSend8, ui->btnSend9, ui->btnSend10};
}

std::string TSend::cell(int row, int column) const {
    if (row <= 0) {
        return {};
    }
    const QTableWidgetItem* item = ui->qtcsg->item(row - 1, column);
    return item != nullptr ? item->text().toStdString() : std::string();
}

std::string TSend::row_text_of(int row) const {
    return row_text({cell(row, 0), cell(row, 1), cell(row, 2)});
}

std::vector<std::string> TSend::row_texts(int n) const {
    std::vector<std::string> texts;
    for (int r = 0; r <= n; ++r) {
        texts.push_back(row_text_of(r));
    }
    return texts;
}

} // namespace nordvane
