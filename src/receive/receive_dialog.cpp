#include "receive/receive_dialog.h"

#include "app/app_end.h"
#include "app/line_edit_modes.h"
#include "app/message_box.h"
#include "common/strings.h"
#include "common/text_file.h"
#include "mixw/bridge.h"
#include "store/data_store.h"
#include "store/qtc_count.h"
#include "ui_receive_dialog.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QShowEvent>

namespace nordvane {
namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TReceive::TReceive(QWidget* owner, const QString& call)
    : QDialog(owner), ui(std::make_unique<Ui::Receive>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    move(332, 159);
    set_upper_case(ui->Call);
    refuse_control_characters(ui->QTCno);
    rows = {RowFields{ui->UTC1, ui->Call1, ui->NR1}, {ui->UTC2, ui->Call2, ui->NR2},
            {ui->UTC3, ui->Call3, ui->NR3},          {ui->UTC4, ui->Call4, ui->NR4},
            {ui->UTC5, ui->Call5, ui->NR5},          {ui->UTC6, ui->Call6, ui->NR6},
            {ui->UTC7, ui->Call7, ui->NR7},          {ui->UTC8, ui->Call8, ui->NR8},
            {ui->UTC9, ui->Call9, ui->NR9},          {ui->UTC10, ui->Call10, ui->NR10}};
    for (const RowFields& row : rows) {
        set_digits_only(row.utc);
        set_upper_case(row.call);
        set_digits_only(row.nr);
    }

    on_click_guarded(ui->btnSave, this, [this] { btnSaveClick(); });
    on_click_guarded(ui->btnCancel, this, [this] { btnCancelClick(); });
    on_click_guarded(ui->btnAgnHeader, this, [this] { btnAgnHeaderClick(); });
    const std::array<QPushButton*, kReceivedRows> agn = {ui->AGN1, ui->AGN2, ui->AGN3, ui->AGN4,
                                                         ui->AGN5, ui->AGN6, ui->AGN7, ui->AGN8,
                                                         ui->AGN9, ui->AGN10};
    const std::array<QPushButton*, kReceivedRows> cfm = {ui->CFM1, ui->CFM2, ui->CFM3, ui->CFM4,
                                                         ui->CFM5, ui->CFM6, ui->CFM7, ui->CFM8,
                                                         ui->CFM9, ui->CFM10};
    for (int n = 1; n <= kReceivedRows; ++n) {
        on_click_guarded(agn[n - 1], this, [this, n] { SendAGN(n); });
        on_click_guarded(cfm[n - 1], this, [this, n] { SendCFM(n); });
    }

    connect(ui->Call, &QLineEdit::editingFinished, this,
            [this] { run_guarded([this] { CallExit(); }); });

    initial_call = call;
    FormCreate();
}

TReceive::~TReceive() = default;

void TReceive::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_once) {
        shown_once = true;
        FormShow();
    }
}

void TReceive::closeEvent(QCloseEvent* event) {
    event->ignore();
    FormClose();
}

void TReceive::FormCreate() {
    if (!initial_call.isEmpty()) {
        ui->Call->setText(q(upper_ascii(initial_call.toStdString())));
        run_guarded([this] { CallExit(); });
    }
}

void TReceive::CallExit() {
    const std::string call = ui->Call->text().toStdString();
    ui->exchanged_label->setText(
        call.empty() ? QString() : q(qtcs_exchanged_text(call, count_stored_qtcs(call))));
}

void TReceive::FormShow() {
    if (!ui->Call->text().isEmpty()) {
        ui->QTCno->setFocus();
    } else {
        ui->Call->setFocus();
    }
}

void TReceive::FormClose() {
    run_operator_handler([this] { btnCancelClick(); });
}

ReceivedRow TReceive::row_of(const RowFields& fields) {
    return {fields.utc->text().toStdString(), fields.call->text().toStdString(),
            fields.nr->text().toStdString()};
}

int TReceive::Check(QLineEdit* utc, QLineEdit* call, QLineEdit* nr) {
    const RowCheck result = check_row(row_of({utc, call, nr}));
    if (result == RowCheck::Faulty) {
        const int row = utc->objectName().mid(3).toInt();
        message_box(q(row_error_text(row)), QStringLiteral("Error"), kMbIconError);
    }
    return static_cast<int>(result);
}

void TReceive::btnSaveClick() {
    std::vector<ReceivedRow> typed;
    for (const RowFields& row : rows) {
        typed.push_back(row_of(row));
    }
    const std::string call = ui->Call->text().toStdString();
    const ReceivedBatchCheck batch =
        check_received_batch(call, ui->QTCno->text().toStdString(), typed);
    if (!batch.error.empty()) {
        message_box(q(batch.error), QStringLiteral("Error"), kMbIconError);
        return;
    }
    // The sender may have passed the limit of the rules; the operator decides
    // whether the batch is recorded as it was received.
    const int after =
        count_stored_qtcs(call).exchanged() + count_qtc_lines(join_lines_crlf(batch.lines));
    if (after > kMaxQtcsPerStation &&
        message_box(q(over_limit_text(call, after)), QStringLiteral("Confirm"),
                    kMbYesNo | kMbIconQuestion) != kIdYes) {
        return;
    }
    save_batch_file(BatchKind::Received, call, batch.lines);
    CallExit();
    request_app_end();
}

void TReceive::btnCancelClick() {
    if (ui->Call->text().isEmpty() && ui->QTCno->text().isEmpty() &&
        Check(rows[0].utc, rows[0].call, rows[0].nr) == 0) {
        request_app_end();
        return;
    }
    if (message_box(q(kExitWithoutSavingText), QStringLiteral("Are you sure?"),
                    kMbYesNo | kMbIconQuestion) == kIdYes) {
        request_app_end();
    }
}

void TReceive::btnAgnHeaderClick() {
    send_to_mixw(kAgnHeaderText);
}

void TReceive::SendAGN(int n) {
    send_to_mixw(agn_text(n));
}

void TReceive::SendCFM(int n) {
    send_to_mixw(cfm_text(n));
}

} // namespace nordvane
