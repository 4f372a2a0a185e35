#include "receive/receive_dialog.h"

#include "common/strings.h"
#include "gui/app_end.h"
#include "gui/line_edit_modes.h"
#include "gui/message_box.h"
#include "gui/sending_look.h"
#include "mixw/bridge.h"
#include "receive/qtc_paste.h"
#include "store/country_file_location.h"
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
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

namespace nordvane {
namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Pink behind a row left empty for a pasted line that could not be read.
const QColor kUnreadRowColor(255, 200, 215);
// Amber behind a call that is not in the check list.
const QColor kUnknownCallColor(255, 222, 140);

} // namespace

TReceive::TReceive(QWidget* owner, const QString& call, const std::string& check_list)
    : QDialog(owner), ui(std::make_unique<Ui::Receive>()), check_list_path(check_list) {
    ui->setupUi(this);
    // The form's layout keeps the window at the size its texts need; Windows
    // draws it with no frame to resize it by.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    set_call_field(ui->Call);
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
        set_call_field(row.call);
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
    on_send_click(ui->btnAgnHeader, this, [this] { btnAgnHeaderClick(); });
    agn = {ui->AGN1, ui->AGN2, ui->AGN3, ui->AGN4, ui->AGN5,
           ui->AGN6, ui->AGN7, ui->AGN8, ui->AGN9, ui->AGN10};
    cfm = {ui->CFM1, ui->CFM2, ui->CFM3, ui->CFM4, ui->CFM5,
           ui->CFM6, ui->CFM7, ui->CFM8, ui->CFM9, ui->CFM10};
    for (int n = 1; n <= kReceivedRows; ++n) {
        on_send_click(agn[n - 1], this, [this, n] { SendAGN(n); });
        on_send_click(cfm[n - 1], this, [this, n] { SendCFM(n); });
        // F2 and F3 reach them from the row's fields; Tab passes them by.
        agn[n - 1]->setFocusPolicy(Qt::ClickFocus);
        cfm[n - 1]->setFocusPolicy(Qt::ClickFocus);
        agn[n - 1]->setToolTip(QStringLiteral("F2 in row %1").arg(n));
        cfm[n - 1]->setToolTip(QStringLiteral("F3 in row %1").arg(n));
    }
    // F2 asks again for the row holding the focus, F3 confirms it.
    const auto row_key = [this](QKeySequence key, void (TReceive::*send)(int)) {
        auto* shortcut = new QShortcut(key, this);
        // A key held down sends once, as a click does.
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, [this, send] {
            run_operator_handler([this, send] {
                if (const int row = FocusedRow(); row >= 0) {
                    (this->*send)(row + 1);
                }
            });
        });
    };
    row_key(QKeySequence(Qt::Key_F2), &TReceive::SendAGN);
    row_key(QKeySequence(Qt::Key_F3), &TReceive::SendCFM);
    for (std::size_t n = 0; n < rows.size(); ++n) {
        for (QLineEdit* field : {rows[n].utc, rows[n].call, rows[n].nr}) {
            // The operator's own entry in a marked row takes the mark away.
            connect(field, &QLineEdit::textEdited, this, [this, n] { MarkRow(n, {}); });
        }
    }

    connect(ui->Call, &QLineEdit::editingFinished, this,
            [this] { run_guarded([this] { CallExit(); }); });
    // Every change of a call, typed, pasted or put in, is checked at once.
    for (std::size_t index = 0; index <= rows.size(); ++index) {
        connect(CallField(index), &QLineEdit::textChanged, this,
                [this, index] { run_guarded([this, index] { CheckCall(index); }); });
    }
    auto* near_key = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(near_key, &QShortcut::activated, this,
            [this] { run_operator_handler([this] { TakeNearCall(); }); });

    // The count line with the station's country wraps rather than widen
    // the window.
    ui->exchanged_label->setWordWrap(true);
    initial_call = call;
    FormCreate();
}

TReceive::~TReceive() {
    // A field holding the focus loses it only as the window's widgets go,
    // after this part of the dialog is gone; what it reports then (its entry
    // finished) must not reach the handlers here.
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
        field->disconnect(this);
    }
}

void TReceive::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_once) {
        shown_once = true;
        FormShow();
        // The list, and the country file for the count line, are read once
        // the window is on screen, before the events after it (the
        // operator's first key among them).
        QTimer::singleShot(0, this, [this] {
            run_guarded([this] { LoadCheckList(); });
            run_guarded([this] {
                countries = program_country_file();
                CallExit();
            });
        });
    }
}

void TReceive::closeEvent(QCloseEvent* event) {
    // Qt must not close the window by itself: the operator may still answer No, and the form then
    // has to stay.
    event->ignore();
    FormClose();
}

// QDialog calls this for Esc. The base version, which would hide the dialog without asking, is
// deliberately not called.
void TReceive::reject() {
    run_operator_handler([this] { btnCancelClick(); });
}

// Builds the path that Enter takes: call, QTC number, the rows from top to bottom, then Save. AGN
// and CFM buttons are not on it. A field that is not in the list leaves the focus where it is.
void TReceive::NextField(QLineEdit* field) {
    std::vector<QWidget*> order = {ui->Call, ui->QTCno};
    for (const RowFields& row : rows) {
        order.insert(order.end(), {row.utc, row.call, row.nr});
    }
    order.push_back(ui->btnSave);
    const auto at = std::find(order.begin(), order.end(), field);
    if (at != order.end() && at + 1 != order.end()) {
        (*(at + 1))->setFocus(Qt::TabFocusReason);
    }
}

// The AGN and CFM buttons count as part of their row because a click gives them the focus; F2 and
// F3 then still work for that row.
int TReceive::FocusedRow() const {
    const QWidget* focus = focusWidget();
    for (std::size_t n = 0; n < rows.size(); ++n) {
        if (focus == rows[n].utc || focus == rows[n].call || focus == rows[n].nr ||
            focus == agn[n] || focus == cfm[n]) {
            return static_cast<int>(n);
        }
    }
    return -1;
}

void TReceive::MarkRow(std::size_t n, const std::string& line) {
    if (marks[n] == line) {
        return;
    }
    marks[n] = line;
    for (QLineEdit* field : {rows[n].utc, rows[n].call, rows[n].nr}) {
        ShowMarks(field);
    }
}

QLineEdit* TReceive::CallField(std::size_t index) const {
    return index == 0 ? ui->Call : rows[index - 1].call;
}

void TReceive::LoadCheckList() {
    if (check_list_loaded) {
        return;
    }
    check_list_loaded = true;
    // Unread, the window works on without marks; the status line says why.
    LoadedCheckList loaded = load_check_partial_list(check_list_path);
    check_list = std::move(loaded.list);
    check_list_error = std::move(loaded.error);
    for (std::size_t index = 0; index <= rows.size(); ++index) {
        CheckCall(index);
    }
    ShowStatus();
}

void TReceive::CheckCall(std::size_t index) {
    if (!shown_once) {
        return;
    }
    if (!check_list_loaded) {
        LoadCheckList(); // checks this call too
        return;
    }
    CallCheck check;
    if (check_list.size() > 0) {
        check = check_list.check(CallField(index)->text().toStdString());
    }
    if (check.status == call_checks[index].status &&
        check.near_calls == call_checks[index].near_calls) {
        return;
    }
    call_checks[index] = std::move(check);
    ShowMarks(CallField(index));
    ShowStatus();
}

void TReceive::ShowMarks(QLineEdit* field) {
    std::string garbled;
    const CallCheck* check = field == ui->Call ? &call_checks[0] : nullptr;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        if (field == rows[n].utc || field == rows[n].call || field == rows[n].nr) {
            garbled = marks[n];
            if (field == rows[n].call) {
                check = &call_checks[n + 1];
            }
        }
    }
    const bool unknown = check != nullptr && check->status == CallStatus::Unknown;
    QStringList told;
    QPalette palette; // nothing of its own: the field's usual colours
    if (!garbled.empty()) {
        told << q(unread_line_text(garbled));
    }
    if (unknown) {
        told << q(check_mark_text(check->near_calls));
    }
    if (unknown || !garbled.empty()) {
        palette = field->palette();
        palette.setColor(QPalette::Base, unknown ? kUnknownCallColor : kUnreadRowColor);
    }
    field->setPalette(palette);
    const QString text = told.join(QLatin1Char('\n'));
    field->setToolTip(text);
    field->setAccessibleDescription(text);
}

void TReceive::ShowStatus() {
    int unknown = 0;
    for (const CallCheck& check : call_checks) {
        unknown += check.status == CallStatus::Unknown ? 1 : 0;
    }
    ui->paste_status->setText(q(receive_status_text(check_list_error, paste_status, unknown)));
}

void TReceive::TakeNearCall() {
    for (std::size_t index = 0; index <= rows.size(); ++index) {
        QLineEdit* field = CallField(index);
        if (field == focusWidget() && !call_checks[index].near_calls.empty()) {
            field->setText(q(call_checks[index].near_calls.front()));
        }
    }
}

QLineEdit* TReceive::FieldAt(const ReceivePlace& place) const {
    if (place.field == ReceiveField::Call) {
        return ui->Call;
    }
    if (place.field == ReceiveField::QtcNo) {
        return ui->QTCno;
    }
    if (place.row < 1 || place.row > kReceivedRows) {
        return nullptr;
    }
    const RowFields& row = rows[static_cast<std::size_t>(place.row - 1)];
    switch (place.field) {
    case ReceiveField::RowUtc:
        return row.utc;
    case ReceiveField::RowCall:
        return row.call;
    case ReceiveField::RowNr:
        return row.nr;
    default:
        return nullptr;
    }
}

void TReceive::FocusOn(const ReceivePlace& place) {
    if (QLineEdit* field = FieldAt(place)) {
        field->setFocus();
    }
}

void TReceive::FormCreate() {
    if (!initial_call.isEmpty()) {
        ui->Call->setText(q(upper_ascii(initial_call.toStdString())));
        // setText does not emit editingFinished, so the label with the exchanged QTCs has to be
        // brought up to date by hand.
        run_guarded([this] { CallExit(); });
    }
}

void TReceive::CallExit() {
    const std::string call = ui->Call->text().toStdString();
    ui->exchanged_label->setText(call.empty()
                                     ? QString()
                                     : q(qtcs_exchanged_text(call, count_stored_qtcs(call),
                                                             countries ? &*countries : nullptr)));
}

void TReceive::UTCExit(std::size_t n) {
    const std::string filled = hour_filled_utc(typed_rows(), n);
    // Writes only a changed value, because setText would drop the field's undo history and move
    // the cursor even for the same text.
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
    if (field == ui->QTCno) {
        // The sender's "QTC 3/10" copied alone is the number, not the text.
        if (const auto number = lone_qtc_header(text.toStdString())) {
            if (ui->QTCno->text() != q(*number)) {
                ui->QTCno->setText(q(*number));
            }
            return true;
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
    for (std::size_t n = 0; n < rows.size(); ++n) {
        if (form->marks[n]) {
            MarkRow(n, *form->marks[n]);
        }
    }
    if (!form->qtc_no.empty()) {
        set(ui->QTCno, form->qtc_no);
    }
    paste_status = paste_status_text(form->skipped, form->left_out, form->unread);
    ShowStatus();
    return true;
}

// Returning true stops the event before the field sees it; false lets the field handle it in its
// usual way.
bool TReceive::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field == nullptr || field->isReadOnly()) {
        return QDialog::eventFilter(watched, event);
    }
    // The pasted text is looked at here, before the field's validator
    // drops its line ends.
    const auto paste = [this, field](QClipboard::Mode mode) {
        // Stays false unless PasteBatch takes the text, so an ordinary paste reaches the field.
        bool pasted = false;
        run_operator_handler(
            [&] { pasted = PasteBatch(field, QGuiApplication::clipboard()->text(mode)); });
        return pasted;
    };
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            return paste(QClipboard::Clipboard);
        }
        // Enter on the number pad carries KeypadModifier, which is masked out here. With Shift,
        // Ctrl or Alt held the key goes on to the field.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The field's own handling first: it finishes the entry.
            field->event(event);
            NextField(field);
            return true;
        }
        break;
    }
    // A middle click pastes the mouse selection, on platforms that have one.
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
            QGuiApplication::clipboard()->supportsSelection()) {
            return paste(QClipboard::Selection);
        }
        break;
    case QEvent::ContextMenu: {
        // The field's own menu, with its Paste going the same way as the keys.
        QMenu* menu = field->createStandardContextMenu();
        // popup() returns at once while the menu is still open, so the menu has to delete itself
        // when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // Its Paste is the action connected to the field's paste(), by
        // name or by address depending on the Qt version.
        for (QAction* action : menu->actions()) {
            // disconnect returns true only if it removed a connection, so this finds the Paste
            // action and unhooks it in one step. Left connected, the field would paste the text a
            // second time after PasteBatch.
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
        // The field would otherwise open a second menu of its own.
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TReceive::FormShow() {
    // With a call already filled in, the operator starts at the QTC number.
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

// Blank rows are included, so index n here is always the same row as rows[n].
std::vector<ReceivedRow> TReceive::typed_rows() const {
    std::vector<ReceivedRow> typed;
    for (const RowFields& row : rows) {
        typed.push_back(row_of(row));
    }
    return typed;
}

int TReceive::Check(int n) {
    const RowCheck result = check_row(row_of(rows[static_cast<std::size_t>(n - 1)]));
    if (result == RowCheck::Faulty) {
        message_box(q(row_error_text(n)), QStringLiteral("Error"), kMbIconError);
    }
    return static_cast<int>(result);
}

void TReceive::btnSaveClick() {
    // Alt+S leaves the focus where it is: a UTC being typed is finished here
    // as a click on Save, taking the focus, finishes it.
    if (const int row = FocusedRow();
        row >= 0 && focusWidget() == rows[static_cast<std::size_t>(row)].utc) {
        UTCExit(static_cast<std::size_t>(row));
    }
    const std::string call = ui->Call->text().toStdString();
    const ReceivedBatchCheck batch = check_received_batch(call, ui->QTCno->text().toStdString(),
                                                          typed_rows(), stored_receive_context());
    if (!batch.error.empty()) {
        message_box(q(batch.error), QStringLiteral("Error"), kMbIconError);
        FocusOn(batch.place);
        return;
    }
    for (const ReceiveQuestion& question : batch.questions) {
        if (message_box(q(question.text), QStringLiteral("Confirm"),
                        kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) {
            FocusOn(question.place);
            return;
        }
    }
    save_batch_file(BatchKind::Received, call, batch.lines);
    CallExit();
    request_app_end();
}

void TReceive::btnCancelClick() {
    if (ui->Call->text().isEmpty() && ui->QTCno->text().isEmpty() && Check(1) == 0) {
        request_app_end();
        return;
    }
    if (message_box(q(kExitWithoutSavingText), QStringLiteral("Are you sure?"),
                    kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes) {
        request_app_end();
    }
}

void TReceive::btnAgnHeaderClick() {
    send_to_mixw(kAgnHeaderText);
}

// The row number counts from 1 here and in SendCFM, and goes into the text as it is.
void TReceive::SendAGN(int n) {
    send_to_mixw(agn_text(n));
}

void TReceive::SendCFM(int n) {
    send_to_mixw(cfm_text(n));
}

} // namespace nordvane
