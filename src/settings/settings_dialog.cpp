#include "settings/settings_dialog.h"

#include "common/timestamp.h"
#include "common/version.h"
#include "gui/app_end.h"
#include "gui/desktop.h"
#include "gui/line_edit_modes.h"
#include "gui/message_box.h"
#include "settings/about_dialog.h"
#include "settings/settings_form.h"
#include "settings/settings_store.h"
#include "store/qtc_reset.h"
#include "ui_settings_dialog.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QSpinBox>
#include <algorithm>
#include <optional>

namespace nordvane {
namespace {

QString text_of(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QDate to_qdate(Timestamp t) {
    const DateTimeParts p = split_timestamp(t);
    return QDate(p.year, p.month, p.day);
}

QTime to_qtime(Timestamp t) {
    const DateTimeParts p = split_timestamp(t);
    return QTime(p.hour, p.minute);
}

Timestamp from_qdate(QDate date) {
    return make_timestamp({date.year(), date.month(), date.day(), 0, 0, 0, 0});
}

Timestamp from_qtime(QTime time) {
    return make_timestamp({1899, 12, 30, time.hour(), time.minute(), 0, 0});
}

// Puts a stored date into its field; a date the field cannot show is
// reported instead of being moved silently to the field's first day. False
// when the field got no date.
bool show_date(QDateEdit* field, const std::optional<Timestamp>& date, const char* name,
               QStringList& errors) {
    if (!date) {
        return false;
    }
    const QDate value = to_qdate(*date);
    if (value < field->minimumDate()) {
        errors << QStringLiteral("The stored value \"%1\" cannot be shown: the year %2 lies before "
                                 "the year %3.")
                      .arg(QString::fromUtf8(name))
                      .arg(value.year())
                      .arg(field->minimumDate().year());
        return false;
    }
    field->setDate(value);
    return true;
}

// What an unread field shows: a blank, the special text of the spin box's
// lowest value. Date and count fields get a lowest value of their own below
// the real range; a time field has none, so its blank stands on 00:00, and
// an operator who wants 00:00 steps the time up and back.
const QString kBlank = QStringLiteral(" ");

void show_blank(QWidget* field) {
    if (auto* count = qobject_cast<QSpinBox*>(field)) {
        count->setMinimum(count->minimum() - 1);
        count->setSpecialValueText(kBlank);
        count->setValue(count->minimum());
    } else if (auto* date = qobject_cast<QDateEdit*>(field)) {
        date->setMinimumDate(date->minimumDate().addDays(-1));
        date->setSpecialValueText(kBlank);
        date->setDate(date->minimumDate());
    } else if (auto* time = qobject_cast<QTimeEdit*>(field)) {
        time->setSpecialValueText(kBlank);
        time->setTime(time->minimumTime());
    } else if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->clear();
    }
    field->setProperty("unread", true);
    field->setToolTip(QStringLiteral("The stored value could not be read: set this field."));
    QPalette marked = field->palette();
    marked.setColor(QPalette::Base, QColor(255, 200, 200));
    field->setPalette(marked);
}

void end_blank(QWidget* field) {
    if (auto* count = qobject_cast<QSpinBox*>(field)) {
        count->setSpecialValueText(QString());
        count->setMinimum(count->minimum() + 1);
    } else if (auto* date = qobject_cast<QDateEdit*>(field)) {
        date->setSpecialValueText(QString());
        date->setMinimumDate(date->minimumDate().addDays(1));
    } else if (auto* time = qobject_cast<QTimeEdit*>(field)) {
        time->setSpecialValueText(QString());
    }
    field->setProperty("unread", false);
    field->setToolTip(QString());
    field->setPalette(QPalette());
}

// The form gives positions inside a group box relative to the box's client
// area, below its caption; the style decides where that area begins.
void place_in_client_area(QGroupBox* box) {
    box->ensurePolished();
    const QPoint origin = box->contentsRect().topLeft();
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->move(child->pos() + origin);
    }
}

} // namespace

TSettings::TSettings(QWidget* owner, SettingsSubWindows windows)
    : QDialog(owner), ui(std::make_unique<Ui::TSettings>()), windows(std::move(windows)) {
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("%1 %2 Settings")
                       .arg(QString::fromUtf8(kProgramName), QString::fromUtf8(kVersion)));
    setWindowIcon(program_icon());
    // Dialog border with the system menu (and its close) and minimise only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(433, 449);
    for (QGroupBox* box : {ui->GroupBox1, ui->GroupBox2, ui->GroupBox3, ui->GroupBox4}) {
        place_in_client_area(box);
    }
    // Labels take the width of their text, whatever the font.
    for (QLabel* label : findChildren<QLabel*>()) {
        label->adjustSize();
    }
    refuse_control_characters(ui->MixWlog);
    refuse_control_characters(ui->MixWWindowTitle);
    for (QDateEdit* field : {ui->ContestStartDate, ui->ContestEndDate}) {
        field->calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    }
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    on_click_guarded(ui->btnSave, this, [this] { btnSaveClick(); });
    on_click_guarded(ui->btnCancel, this, [this] { btnCancelClick(); });
    on_click_guarded(ui->btnReset, this, [this] { btnResetClick(); });
    on_click_guarded(ui->btnSaveCBR, this, [this] { btnSaveCBRClick(); });
    on_click_guarded(ui->btnSeries, this, [this] { btnSeriesClick(); });
    on_click_guarded(ui->BrowseMixWlog, this, [this] { BrowseMixWlogClick(); });
    on_click_guarded(ui->btnAbout, this, [this] { btnAboutClick(); });

    FormCreate();
}

TSettings::~TSettings() = default;

void TSettings::FormCreate() {
    run_guarded([this] {
        const LoadedSettings stored = load_settings_form();
        QStringList errors;
        for (const std::string& error : stored.errors) {
            errors << text_of(error);
        }
        if (stored.qso_count) {
            ui->QSOCount->setValue(*stored.qso_count);
        } else {
            mark_unread(ui->QSOCount, QStringLiteral("the number of QSOs"), kQSOCount);
        }
        if (!show_date(ui->ContestStartDate, stored.start_date, kContestStart, errors)) {
            mark_unread(ui->ContestStartDate, QStringLiteral("the contest start date"),
                        kContestStart);
        }
        if (stored.start_time) {
            ui->ContestStartTime->setTime(to_qtime(*stored.start_time));
        } else {
            mark_unread(ui->ContestStartTime, QStringLiteral("the contest start time"),
                        kContestStart);
        }
        if (!show_date(ui->ContestEndDate, stored.end_date, kContestEnd, errors)) {
            mark_unread(ui->ContestEndDate, QStringLiteral("the contest end date"), kContestEnd);
        }
        if (stored.end_time) {
            ui->ContestEndTime->setTime(to_qtime(*stored.end_time));
        } else {
            mark_unread(ui->ContestEndTime, QStringLiteral("the contest end time"), kContestEnd);
        }
        if (stored.mixw_log) {
            ui->MixWlog->setText(text_of(*stored.mixw_log));
        } else {
            mark_unread(ui->MixWlog, QStringLiteral("the log location"), kMixWlog);
        }
        if (stored.window_title) {
            ui->MixWWindowTitle->setText(text_of(*stored.window_title));
        } else {
            mark_unread(ui->MixWWindowTitle, QStringLiteral("the window title"), kMixWWindowTitle);
        }
        count_qtcs();
        if (!errors.isEmpty()) {
            message_box(errors.join(QLatin1Char('\n')), QStringLiteral("Error"), kMbIconError);
        }
    });
}

void TSettings::mark_unread(QWidget* field, const QString& what, const char* stored) {
    show_blank(field);
    unread.push_back({field, what, stored});
    // Any change the operator makes sets the field.
    const auto set = [this, field] { field_set(field); };
    if (auto* count = qobject_cast<QSpinBox*>(field)) {
        connect(count, &QSpinBox::valueChanged, this, set);
    } else if (auto* date = qobject_cast<QDateEdit*>(field)) {
        connect(date, &QDateEdit::dateChanged, this, set);
    } else if (auto* time = qobject_cast<QTimeEdit*>(field)) {
        connect(time, &QTimeEdit::timeChanged, this, set);
    } else if (auto* line = qobject_cast<QLineEdit*>(field)) {
        connect(line, &QLineEdit::textChanged, this, set);
    }
}

void TSettings::field_set(QWidget* field) {
    const auto at = std::find_if(unread.begin(), unread.end(),
                                 [field](const UnreadField& u) { return u.field == field; });
    if (at == unread.end()) {
        return;
    }
    unread.erase(at);
    end_blank(field);
}

void TSettings::count_qtcs() {
    ui->QTCs->setText(text_of(stored_qtcs_text()));
    ui->QTCs->adjustSize();
}

void TSettings::btnSaveClick() {
    // A value the operator never saw is never written.
    if (!unread.empty()) {
        message_box(QStringLiteral("Set %1 before saving: the stored value \"%2\" could not "
                                   "be read.")
                        .arg(unread.front().what, QString::fromUtf8(unread.front().stored)),
                    QStringLiteral("Error"), kMbIconError);
        return;
    }
    SettingsForm form;
    form.qso_count = ui->QSOCount->value();
    form.start_date = from_qdate(ui->ContestStartDate->date());
    form.start_time = from_qtime(ui->ContestStartTime->time());
    form.end_date = from_qdate(ui->ContestEndDate->date());
    form.end_time = from_qtime(ui->ContestEndTime->time());
    form.mixw_log = ui->MixWlog->text().toStdString();
    form.window_title = ui->MixWWindowTitle->text().toStdString();
    if (const std::optional<std::string> error = settings_form_error(form)) {
        message_box(text_of(*error), QStringLiteral("Error"), kMbIconError);
        return;
    }
    save_settings_form(form);
    request_app_end();
}

void TSettings::btnCancelClick() {
    request_app_end();
}

void TSettings::FormClose() {
    run_guarded([this] {
        if (message_box(QStringLiteral("Exit without saving settings (if changed)?"),
                        QStringLiteral("Confirm"), kMbYesNo | kMbIconQuestion) == kIdYes) {
            btnCancelClick();
        }
    });
}

void TSettings::closeEvent(QCloseEvent* event) {
    if (app_end_requested()) {
        // The program is ending and closes its windows on the way out.
        event->accept();
        return;
    }
    event->ignore();
    FormClose();
}

void TSettings::reject() {
    if (!app_end_requested()) {
        FormClose();
    }
}

void TSettings::btnResetClick() {
    if (message_box(QStringLiteral("Use this option ONLY when starting a new contest. This "
                                   "will erase all QTCs and list of used QSOs. Do you want to "
                                   "continue?"),
                    QStringLiteral("Confirm"),
                    kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) {
        return;
    }
    const std::string kept = reset_qtc_data();
    message_box(QStringLiteral("All data removed. The QTCs and the list of used QSOs are kept "
                               "in the folder \"%1\", from where they can be moved back by "
                               "hand.")
                    .arg(QDir::toNativeSeparators(text_of(kept))),
                QStringLiteral("Info"), kMbIconInformation);
    count_qtcs();
}

void TSettings::btnSaveCBRClick() {
    // The counts stay as they were.
    windows.export_log();
}

void TSettings::btnSeriesClick() {
    // A correction changes no count the dialog shows.
    windows.stored_qtcs();
}

void TSettings::BrowseMixWlogClick() {
    const QString path =
        desktop().ask_open_file(this, QDir::currentPath(), QStringLiteral("MixW log (*.log)"));
    if (!path.isEmpty()) {
        ui->MixWlog->setText(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    }
}

void TSettings::btnAboutClick() {
    // The new box is the one the program-wide reference designates while
    // it is on screen; afterwards the reference goes back to the box it
    // designated before, which outlives this one.
    struct Designate {
        TAbout* const previous = main_about_box();
        explicit Designate(TAbout* about) { set_main_about_box(about); }
        ~Designate() { set_main_about_box(previous); }
        Designate(const Designate&) = delete;
        Designate& operator=(const Designate&) = delete;
    };
    TAbout about(nullptr);
    const Designate designate(&about);
    about.exec();
}

} // namespace nordvane
