#include "receive/receive_dialog.h"

#include "common/strings.h"
#include "common/text_file.h"
#include "gui/app_end.h"
#include "gui/line_edit_modes.h"
#include "gui/message_box.h"
#include "mixw/bridge.h"
#include "receive/qtc_paste.h"
#include "store/data_store.h"
#include "store/qtc_count.h"
#include "ui_receive_dialog.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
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
    ui->Call->installEventFilter(this);
    ui->QTCno->installEventFilter(this);
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const RowFields& row = rows[n];
        set_digits_only(row.utc);
        set_upper_case(row.call);
        set_digits_only(row.nr);
        for (QLineEdit* field : {row.utc, row.call, row.nr}) {
            field->installEventFilter(this);
        }
        // Not an operator's request: the fill sends and asks nothing, and
        // must not be lost when the field loses the focus to MixW.
        connect(row.utc, &QLineEdit::editingFinished, this,
                [this, n] { run_guarded([this, n] { UTCExit(n); }); });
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

void TReceive::UTCExit(std::size_t n) {
    const std::string filled = hour_filled_utc(typed_rows(), n);
    if (q(filled) != rows[n].utc->text()) {
        rows[n].utc->setText(q(filled));
    }
}

bool TReceive::PasteBatch(QLineEdit* field, const QString& text) {
    std::size_t first_row = 0;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        if (field == rows[n].utc || field == rows[n].call || field == rows[n].nr) {
            first_row = n;
        }
    }
    const std::optional<FormPaste> form =
        paste_into_form(text.toStdString(), typed_rows(), first_row);
    if (!form) {
        return false;
    }
    const auto set = [](QLineEdit* edit, const std::string& value) {
        if (edit->text() != q(value)) {
            edit->setText(q(value));
        }
    };
    for (std::size_t n = 0; n < rows.size(); ++n) {
        set(rows[n].utc, form->rows[n].utc);
        set(rows[n].call, form->rows[n].call);
        set(rows[n].nr, form->rows[n].nr);
    }
    if (!form->qtc_no.empty()) {
        set(ui->QTCno, form->qtc_no);
    }
    ui->paste_status->setText(q(paste_status_text(form->skipped, form->left_out)));
    return true;
}

bool TReceive::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field == nullptr || field->isReadOnly()) {
        return QDialog::eventFilter(watched, event);
    }
    // The pasted text is looked at here, before the field's validator
    // drops its line ends.
    const auto paste = [this, field](QClipboard::Mode mode) {
        bool pasted = false;
        run_operator_handler(
            [&] { pasted = PasteBatch(field, QGuiApplication::clipboard()->text(mode)); });
        return pasted;
    };
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
            return paste(QClipboard::Clipboard);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
            QGuiApplication::clipboard()->supportsSelection()) {
            return paste(QClipboard::Selection);
        }
        break;
    case QEvent::ContextMenu: {
        // The field's own menu, with its Paste going the same way as the keys.
        QMenu* menu = field->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // Its Paste is the action connected to the field's paste(), by
        // name or by address depending on the Qt version.
        for (QAction* action : menu->actions()) {
            if (QObject::disconnect(action, SIGNAL(triggered()), field, SLOT(paste())) ||
                QObject::disconnect(action, &QAction::triggered, field, &QLineEdit::paste)) {
                connect(action, &QAction::triggered, field, [this, field] {
                    run_operator_handler([&] {
                        if (!PasteBatch(field, QGuiApplication::clipboard()->text())) {
                            field->paste();
                        }
                    });
                });
            }
        }
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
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

std::vector<ReceivedRow> TReceive::typed_rows() const {
    std::vector<ReceivedRow> typed;
    for (const RowFields& row : rows) {
        typed.push_back(row_of(row));
    }
    return typed;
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
    const std::string call = ui->Call->text().toStdString();
    const ReceivedBatchCheck batch =
        check_received_batch(call, ui->QTCno->text().toStdString(), typed_rows());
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
