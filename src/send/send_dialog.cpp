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
#include "store/country_file_location.h"
#include "store/data_store.h"
#include "store/qtc_count.h"
#include "ui_send_dialog.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidgetItem>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace nordvane {
namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// The height of the table's rows and the Send #k buttons as designed.
constexpr int kDesignedRowHeight = 20;

// Keeps the room the label needs for text, whatever it shows.
void reserve_room(QLabel* label, const QString& text) {
    const QString shown = label->text();
    label->setMinimumSize(0, 0);
    label->setText(text);
    label->setMinimumSize(label->sizeHint());
    label->setText(shown);
}

// A label shows its text; one without text is hidden, so that a screen
// reader reads nothing for it.
void show_text(QLabel* label, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

TSend::TSend(QWidget* owner, const QString& call)
    : QDialog(owner), ui(std::make_unique<Ui::Send>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    set_upper_case(ui->Call);
    // The table takes no input, but its batch and titles stay as readable as
    // text (its frame keeps the quieter colour of a disabled control).
    QPalette palette = ui->qtcsg->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    }
    ui->qtcsg->setPalette(palette);
    size_table_to_font();
    sized_to_font = true;
    // The table has no text of its own to be read out by.
    ui->qtcsg->setAccessibleName(QStringLiteral("Batch"));
    // The count line and the note are read out as what they show; while
    // they show nothing they are hidden, keeping their room, so that they
    // read as nothing rather than as their group's title.
    for (QLabel* label : {ui->exchanged_label, ui->stale_label}) {
        QSizePolicy policy = label->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        label->setSizePolicy(policy);
        show_text(label, QString());
    }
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
        // The country file is read once the window is on screen (it takes
        // milliseconds a start of a few tens of them would feel); the count
        // line then names the country.
        QTimer::singleShot(0, this, [this] {
            run_guarded([this] {
                countries = program_country_file();
                if (exchanged) {
                    show_exchanged(*exchanged);
                }
            });
        });
    }
}

void TSend::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A new desktop font (or one the system gives once the window is on a
    // screen) needs rows and columns of its own.
    if (event->type() == QEvent::FontChange && sized_to_font) {
        size_table_to_font();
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
        // With nothing to offer the program is ending already.
        generate = count > 0 && setting > 0 && !ui->Call->text().isEmpty();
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
    batch.reset();
    ui->qtcsg->clearContents();
    ui->qtc_label->setText(q(kNoBatchHeader));
    update_batch_state();
}

void TSend::update_batch_state() {
    const bool current = batch && ui->Call->text().toStdString() == batch->call &&
                         ui->QSOCount->value() == batch->size();
    for (int line = 1; line <= 10; ++line) {
        send_buttons()[line - 1]->setEnabled(current && batch->size() >= line);
    }
    ui->btnSendAll->setEnabled(current);
    ui->btnSave->setEnabled(current);
    show_text(ui->stale_label, batch && !current ? q(kBatchChangedText) : QString());
}

void TSend::size_table_to_font() {
    QTableWidget* table = ui->qtcsg;
    QHeaderView* titles = table->horizontalHeader();
    // A line of text with room above and below it, or the designed height
    // where that is more.
    const int line = std::max(kDesignedRowHeight, QFontMetrics(table->font()).height() + 5);
    table->verticalHeader()->setMinimumSectionSize(1);
    table->verticalHeader()->setDefaultSectionSize(line);
    titles->setFixedHeight(line);
    for (QPushButton* button : send_buttons()) {
        button->setFixedHeight(line);
    }
    // The Send #k buttons start beside the first row, below the titles.
    ui->send_lines->setContentsMargins(0, line, 0, 0);
    // The note under the table and the count line have their room before
    // they show, so the window keeps its size when they come and go.
    reserve_room(ui->stale_label, q(kBatchChangedText));
    // The count line keeps the window's width: a long call with its
    // country wraps onto a second line, for which it has room too.
    ui->exchanged_label->setWordWrap(false);
    reserve_room(ui->exchanged_label, q(qtcs_exchanged_text("Q1ABC", QtcCount{})));
    ui->exchanged_label->setWordWrap(true);
    ui->exchanged_label->setMinimumHeight(2 *
                                          QFontMetrics(ui->exchanged_label->font()).lineSpacing());

    // A title's width in fractions of a pixel, rounded up: a text a
    // fraction wider than its room is cut short.
    const QFontMetricsF title_font(titles->font());
    // A cell as wide as its style makes a cell for the text, as for a
    // column sized to its contents, and the grid line.
    QStyleOptionViewItem cell;
    cell.initFrom(table);
    cell.font = table->font();
    cell.fontMetrics = QFontMetrics(cell.font);
    cell.features = QStyleOptionViewItem::HasDisplay;
    cell.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const auto cell_width = [&](const QString& text) {
        cell.text = text;
        return table->style()
                   ->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), table)
                   .width() +
               1;
    };
    // A title keeps the header's margin on either side.
    const int title_margin =
        2 * table->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    const auto width_of = [&](const char* widest, const char* title) {
        return std::max(
            cell_width(QString::fromLatin1(widest)),
            static_cast<int>(std::ceil(title_font.horizontalAdvance(QString::fromLatin1(title)))) +
                title_margin);
    };
    titles->setMinimumSectionSize(1);
    table->setColumnWidth(0, width_of("0000", "UTC"));
    table->setColumnWidth(1, width_of("OH0/DL5XYZ/P", "CALL"));
    table->setColumnWidth(2, width_of("0000", "NR"));
}

void TSend::FormShow() {
    ui->Call->setFocus();
}

void TSend::FormClose() {
    run_operator_handler([this] { btnCancelClick(); });
}

void TSend::btnGenerateClick() {
    BatchRequest request{ui->Call->text().toStdString(), ui->QSOCount->value(), {}};
    const std::span<const std::string_view> offered =
        available_qsos
            ? std::span<const std::string_view>(available_qsos->begin(), available_qsos->end())
            : std::span<const std::string_view>();
    const StoredBatchFacts facts = stored_batch_facts();
    for (;;) {
        const BatchComposition composed = compose_batch(request, offered, facts);
        if (composed.exchanged) {
            show_exchanged(*composed.exchanged);
        }
        if (const ComposedBatch* made = composed.batch()) {
            show_batch(*made);
            return;
        }
        const BatchObjection objection = *composed.objection();
        if (!answer(objection, composed.exchanged)) {
            return;
        }
        request.agreed.push_back(objection.rule);
    }
}

bool TSend::answer(const BatchObjection& objection, const std::optional<QtcCount>& exchanged) {
    const std::string call = ui->Call->text().toStdString();
    QString text;
    switch (objection.rule) {
    case BatchRule::NoCall:
        show_message(q(kEnterCallText));
        ui->Call->setFocus(Qt::OtherFocusReason);
        return false;
    case BatchRule::NoUnusedContacts:
        text = q(kNoUnusedQsosText);
        break;
    case BatchRule::NoQtcsLeft:
        text = q(no_qtcs_left_text(call, exchanged ? exchanged->exchanged() : 0));
        break;
    case BatchRule::ContestRule:
        text = q(objection.reason + " Generate anyway?");
        break;
    }
    if (objection.ask) {
        // The rule may be wrong for this station, but No is what Enter answers.
        if (message_box(text, QStringLiteral("Confirm"),
                        kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes) {
            return true;
        }
        ui->Call->setFocus(Qt::OtherFocusReason);
        return false;
    }
    message_box(text, QStringLiteral("Error"),
                objection.rule == BatchRule::NoUnusedContacts ? kMbIconWarning : kMbIconError);
    ui->Call->setFocus(Qt::OtherFocusReason);
    return false;
}

void TSend::show_batch(const ComposedBatch& composed) {
    batch = composed;
    // Send ALL and Save take the batch as the count shows it, so a shorter
    // batch shows its own size.
    if (batch->size() < ui->QSOCount->value()) {
        ui->QSOCount->setValue(batch->size());
    }
    ui->qtcsg->clearContents();
    for (int r = 0; r < batch->size(); ++r) {
        const BatchRow& row = batch->contacts[static_cast<std::size_t>(r)].row;
        ui->qtcsg->setItem(r, 0, new QTableWidgetItem(q(row.utc)));
        ui->qtcsg->setItem(r, 1, new QTableWidgetItem(q(row.call)));
        ui->qtcsg->setItem(r, 2, new QTableWidgetItem(q(row.nr)));
    }
    ui->qtc_label->setText(q(batch->header()));
    update_batch_state();
}

void TSend::SendQSO(QObject* /*Sender*/, int k) {
    if (batch && k >= 1 && k <= batch->size()) {
        send_to_mixw(send_qso_text(k, batch->line_text(k)));
    }
}

void TSend::btnSendAllClick() {
    if (batch) {
        send_to_mixw(send_all_text(batch->header(), batch->row_texts()));
    }
}

void TSend::btnSaveClick() {
    if (!batch) {
        return;
    }
    const ComposedBatch saving = *batch;
    const SentBatchSave saved =
        save_unsent_batch(saving.call, saving.file_lines(), saving.raw_lines());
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
    show_exchanged(count_stored_qtcs(saving.call));
    request_app_end();
}

void TSend::btnCancelClick() {
    if (!batch) {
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
    exchanged = count;
    const std::string call = ui->Call->text().toStdString();
    show_text(ui->exchanged_label,
              call.empty()
                  ? QString()
                  : q(qtcs_exchanged_text(call, count, countries ? &*countries : nullptr)));
}

std::array<QPushButton*, 10> TSend::send_buttons() const {
    return {ui->btnSend1, ui->btnSend2, ui->btnSend3, ui->btnSend4, ui->btnSend5,
            ui->btnSend6, ui->btnSend7, ui->btnSend8, ui->btnSend9, ui->btnSend10};
}

} // namespace nordvane
