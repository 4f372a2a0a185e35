/*
 * Fills the settings dialog from the stored values, checks what the operator entered, and saves it
 * before asking the program to end. Values that could not be loaded are tracked in two lists:
 * unread holds fields shown blank, which block saving until they are set, and unconfirmed holds
 * fields showing a first-start value, which Save asks about. A field gets its value first and its
 * change signal is connected afterwards, so that only later changes take it off its list. Save,
 * Cancel and a confirmed close all end in request_app_end, and the close and reject handlers check
 * whether that has already happened.
 */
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
#include "store/data_store.h"
#include "store/qtc_reset.h"
#include "ui_settings_dialog.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QPalette>
#include <QScreen>
#include <QSpinBox>
#include <algorithm>
#include <iterator>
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
    // Each time is put on the same fixed date with its seconds dropped, so two results differ only
    // by hour and minute.
    return make_timestamp({1899, 12, 30, time.hour(), time.minute(), 0, 0});
}

// Puts a stored date into its field; a date the field cannot show is
// reported instead of being moved silently to the field's first day. False
// when the field got no date.
bool show_date(QDateEdit* field, const std::optional<Timestamp>& date, const QString& what,
               QStringList& errors) {
    if (!date) {
        return false;
    }
    const QDate value = to_qdate(*date);
    // QDateEdit would otherwise move such a date up to its minimum by itself. Returning false
    // leaves it to the caller to put in a first-start value and mark the field.
    if (value < field->minimumDate()) {
        errors << QStringLiteral("The stored %1 lies in the year %2, before the year %3: it "
                                 "shows the date of a first start until you confirm or change "
                                 "it.")
                      .arg(what)
                      .arg(value.year())
                      .arg(field->minimumDate().year());
        return false;
    }
    field->setDate(value);
    return true;
}

// The drop-down's entry of a contest.
int contest_index(Contest contest) {
    // A contest not found in kContests gives the array's size, an index that no entry of the
    // drop-down has.
    const auto at = std::find(std::begin(kContests), std::end(kContests), contest);
    return static_cast<int>(at - std::begin(kContests));
}

const QColor kMarked(255, 200, 200);

// What an unread count, log or title field shows: a blank, the special text
// of the spin box's lowest value below its real range, or nothing.
const QString kBlank = QStringLiteral(" ");

void show_blank(QWidget* field) {
    if (auto* count = qobject_cast<QSpinBox*>(field)) {
        // The minimum goes down before the value is set, so the blank gets a number of its own
        // outside the real range: with a minimum of 1 it becomes 0, and 0 shows as a blank while 1
        // stays a value the operator can choose.
        count->setMinimum(count->minimum() - 1);
        count->setSpecialValueText(kBlank);
        count->setValue(count->minimum());
    } else if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->clear();
    }
    field->setProperty("unread", true);
    field->setToolTip(QStringLiteral("The stored value could not be read: set this field."));
    QPalette marked = field->palette();
    marked.setColor(QPalette::Base, kMarked);
    field->setPalette(marked);
}

// Undoes show_blank and must run once for each call of it, since the minimum is moved by one
// relative to its present value: 0 goes back to 1, and a second run would make it 2.
void end_blank(QWidget* field) {
    if (auto* count = qobject_cast<QSpinBox*>(field)) {
        count->setSpecialValueText(QString());
        count->setMinimum(count->minimum() + 1);
    }
    field->setProperty("unread", false);
    field->setToolTip(QString());
    // A default palette drops the field's own colours and lets it take those of its parent and
    // style again.
    field->setPalette(QPalette());
}

} // namespace

// Inside the constructor's body the name windows means the parameter, which has been moved from;
// the button handlers use the member.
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
    refuse_control_characters(ui->MixWlog);
    refuse_control_characters(ui->MixWWindowTitle);
    // The contests in their order, each entry holding its place in kContests.
    for (std::size_t i = 0; i < std::size(kContests); ++i) {
        ui->Contest->addItem(QString::fromUtf8(contest_display_name(kContests[i])),
                             static_cast<int>(i));
    }
    for (QDateEdit* field : {ui->ContestStartDate, ui->ContestEndDate}) {
        field->calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    }

    on_click_guarded(ui->btnSave, this, [this] { btnSaveClick(); });
    on_click_guarded(ui->btnCancel, this, [this] { btnCancelClick(); });
    on_click_guarded(ui->btnReset, this, [this] { btnResetClick(); });
    on_click_guarded(ui->btnSaveCBR, this, [this] { btnSaveCBRClick(); });
    on_click_guarded(ui->btnSeries, this, [this] { btnSeriesClick(); });
    on_click_guarded(ui->BrowseMixWlog, this, [this] { BrowseMixWlogClick(); });
    on_click_guarded(ui->btnAbout, this, [this] { btnAboutClick(); });

    FormCreate();
    // The form's layout gives the window its fixed size, the one its texts
    // need at the font of the desktop; it opens in the middle of the screen.
    ensurePolished();
    // The layout is worked out now because rect() is used below before the window has been shown;
    // otherwise the centring would go by a provisional size.
    layout()->activate();
    if (const QScreen* screen = this->screen()) {
        // Subtracting the window's own centre gives its top left corner: an available area of 1920
        // x 1040 has its centre at 959, 519, a window of 400 x 300 at 199, 149, so it moves to
        // 760, 370.
        move(screen->availableGeometry().center() - rect().center());
    }
}

TSettings::~TSettings() = default;

// Loads the stored values and gives each field either its value, a blank or a first-start value.
// Messages are gathered on the way and shown in one box at the end, when the fields are filled.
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
        const ContestWindow first = first_start_window();
        const auto put_date = [&](QDateEdit* field, const std::optional<Timestamp>& date,
                                  bool unreadable, Timestamp first_value, const QString& what) {
            // An unreadable date skips show_date and so adds no message here. A date that is
            // merely absent, or too early for the field, ends in the same first-start value and
            // mark.
            if (unreadable || !show_date(field, date, what, errors)) {
                field->setDate(to_qdate(first_value));
                // Marking comes after setDate because it connects dateChanged; the other way
                // round, filling in the value could confirm it at once.
                mark_unconfirmed(field, what);
            }
        };
        const auto put_time = [&](QTimeEdit* field, const std::optional<Timestamp>& time,
                                  bool unreadable, Timestamp first_value, const QString& what) {
            // Unlike a date, a time is not checked against the field's range, so only an
            // unreadable or absent one is replaced.
            field->setTime(to_qtime(unreadable || !time ? first_value : *time));
            if (unreadable || !time) {
                mark_unconfirmed(field, what);
            }
        };
        put_date(ui->ContestStartDate, stored.start_date, stored.start_date_unread, first.start,
                 QStringLiteral("contest start date"));
        put_time(ui->ContestStartTime, stored.start_time, stored.start_time_unread, first.start,
                 QStringLiteral("contest start time"));
        put_date(ui->ContestEndDate, stored.end_date, stored.end_date_unread, first.end,
                 QStringLiteral("contest end date"));
        put_time(ui->ContestEndTime, stored.end_time, stored.end_time_unread, first.end,
                 QStringLiteral("contest end time"));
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
        // Selected before the field is marked, as marking connects currentIndexChanged.
        ui->Contest->setCurrentIndex(contest_index(stored.contest));
        if (stored.contest_unread) {
            mark_unconfirmed(ui->Contest, QStringLiteral("contest"));
        }
        count_qtcs();
        if (!errors.isEmpty()) {
            message_box(errors.join(QLatin1Char('\n')), QStringLiteral("Error"), kMbIconError);
        }
    });
}

void TSettings::mark_unread(QWidget* field, const QString& what, const char* stored) {
    // The field is blanked before its signal is connected below, or the blanking would itself
    // count as the operator's change and lift the mark.
    show_blank(field);
    unread.push_back({field, what, stored});
    // Any change the operator makes sets the field.
    const auto set = [this, field] { field_set(field); };
    // The connection stays after the first change; later ones reach field_set, find no entry and
    // do nothing.
    if (auto* count = qobject_cast<QSpinBox*>(field)) {
        connect(count, &QSpinBox::valueChanged, this, set);
    } else if (auto* line = qobject_cast<QLineEdit*>(field)) {
        connect(line, &QLineEdit::textChanged, this, set);
    }
}

void TSettings::mark_unconfirmed(QWidget* field, const QString& what) {
    // No stored name is kept, since the question asked on Save uses only the description.
    unconfirmed.push_back({field, what, nullptr});
    field->setProperty("unconfirmed", true);
    field->setToolTip(QStringLiteral("The stored value could not be read: this is the value of a "
                                     "first start. Change it, or Save to confirm it."));
    QPalette marked = field->palette();
    marked.setColor(QPalette::Base, kMarked);
    field->setPalette(marked);
    show_unconfirmed_note();
    // Any change the operator makes confirms the field.
    const auto set = [this, field] { field_confirmed(field); };
    if (auto* date = qobject_cast<QDateEdit*>(field)) {
        connect(date, &QDateEdit::dateChanged, this, set);
    } else if (auto* time = qobject_cast<QTimeEdit*>(field)) {
        connect(time, &QTimeEdit::timeChanged, this, set);
    } else if (auto* choice = qobject_cast<QComboBox*>(field)) {
        connect(choice, &QComboBox::currentIndexChanged, this, set);
    }
}

void TSettings::show_unconfirmed_note() {
    // The note stands in the contest group's caption, above the marked
    // fields.
    ui->GroupBox1->setTitle(unconfirmed.empty()
                                ? QStringLiteral("Contest")
                                : QStringLiteral("Contest - marked values could not be read: "
                                                 "check them"));
}

void TSettings::field_confirmed(QWidget* field) {
    const auto at = std::find_if(unconfirmed.begin(), unconfirmed.end(),
                                 [field](const UnreadField& u) { return u.field == field; });
    if (at == unconfirmed.end()) {
        return;
    }
    // Taken out before the caption is updated, which goes by whether the list is empty: with two
    // marked fields, confirming one keeps the long caption and confirming the other brings back
    // "Contest".
    unconfirmed.erase(at);
    field->setProperty("unconfirmed", false);
    field->setToolTip(QString());
    field->setPalette(QPalette());
    show_unconfirmed_note();
}

void TSettings::field_set(QWidget* field) {
    const auto at = std::find_if(unread.begin(), unread.end(),
                                 [field](const UnreadField& u) { return u.field == field; });
    if (at == unread.end()) {
        return;
    }
    // Removed before end_blank touches the field, so a change signal sent from there would find no
    // entry and end_blank would not run twice.
    unread.erase(at);
    end_blank(field);
}

void TSettings::count_qtcs() {
    ui->QTCs->setText(text_of(stored_qtcs_text()));
}

// Goes through three gates in order, the unread fields, the unconfirmed ones and the check of the
// whole form; each leaves the dialog open with the focus on a field to look at.
void TSettings::btnSaveClick() {
    // A value the operator never saw is never written.
    if (!unread.empty()) {
        // Names the first blank field only; with two of them, the second is reported on the next
        // Save once the first is set.
        message_box(QStringLiteral("Set %1 before saving: the stored value \"%2\" could not "
                                   "be read.")
                        .arg(unread.front().what, QString::fromUtf8(unread.front().stored)),
                    QStringLiteral("Error"), kMbIconError);
        unread.front().field->setFocus();
        return;
    }
    // Nor one shown in place of an unreadable one, unless the operator says so.
    if (!unconfirmed.empty()) {
        QStringList whats;
        for (const UnreadField& u : unconfirmed) {
            whats << u.what;
        }
        // A Yes does not empty the unconfirmed list, so if the form check below fails, the next
        // Save asks again. The second button, No, is the default.
        if (message_box(QStringLiteral("The stored %1 could not be read; the marked fields show "
                                       "the values of a first start.\n\nSave them as shown?")
                            .arg(whats.join(QStringLiteral(", "))),
                        QStringLiteral("Confirm"),
                        kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) {
            unconfirmed.front().field->setFocus();
            return;
        }
    }
    SettingsForm form;
    form.qso_count = ui->QSOCount->value();
    form.start_date = from_qdate(ui->ContestStartDate->date());
    form.start_time = from_qtime(ui->ContestStartTime->time());
    form.end_date = from_qdate(ui->ContestEndDate->date());
    form.end_time = from_qtime(ui->ContestEndTime->time());
    form.mixw_log = ui->MixWlog->text().toStdString();
    form.window_title = ui->MixWWindowTitle->text().toStdString();
    // Without a selected entry currentData is invalid and toInt gives 0, the first contest. The
    // clamp keeps the index inside kContests: with three contests, 5 would become 2.
    form.contest = kContests[static_cast<std::size_t>(
        std::clamp(ui->Contest->currentData().toInt(), 0, int(std::size(kContests)) - 1))];
    if (const std::optional<SettingsFormError> error = settings_form_error(form)) {
        message_box(text_of(error->message), QStringLiteral("Error"), kMbIconError);
        // The operator types on in the field the check names.
        field_of(error->field)->setFocus();
        return;
    }
    // Comes before the request to end, so if saving throws, the request is not made and the dialog
    // stays open with its entries.
    save_settings_form(form);
    request_app_end();
}

QWidget* TSettings::field_of(SettingsField field) const {
    switch (field) {
    case SettingsField::ContestEnd:
        return ui->ContestEndDate;
    case SettingsField::MixWlog:
        return ui->MixWlog;
    case SettingsField::WindowTitle:
        return ui->MixWWindowTitle;
    case SettingsField::BatchSize:
        return ui->QSOCount;
    }
    // Reached by a value that none of the cases names; callers use the result without a null test,
    // so there has to be a widget.
    return ui->QSOCount;
}

void TSettings::btnCancelClick() {
    request_app_end();
}

// Asks first and then takes the path of the Cancel button, which itself ends the program without a
// question.
void TSettings::FormClose() {
    run_guarded([this] {
        if (message_box(QStringLiteral("Exit without saving settings (if changed)?"),
                        QStringLiteral("Confirm"),
                        kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes) {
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
    // The event is refused whatever the answer: on Yes the window is closed by the ending program,
    // on No it simply stays.
    event->ignore();
    FormClose();
}

// QDialog calls this for the Esc key. The base version, which would hide the dialog, is left out,
// so Esc asks the same question as the close button.
void TSettings::reject() {
    if (!app_end_requested()) {
        FormClose();
    }
}

void TSettings::btnResetClick() {
    const QString resets = QDir::toNativeSeparators(text_of(data_file_path("reset")));
    if (message_box(QStringLiteral("Use this option ONLY when starting a new contest. All QTCs "
                                   "and the list of used QSOs (used.log) will be moved into a "
                                   "new folder named for the date and time (UTC) in \"%1\". "
                                   "Do you want to continue?")
                        .arg(resets),
                    QStringLiteral("Confirm"),
                    kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) {
        return;
    }
    // If this throws, neither the message nor the recount below is reached.
    const std::string kept = reset_qtc_data();
    message_box(QStringLiteral("The QTCs and the list of used QSOs (used.log) were moved into "
                               "the folder \"%1\", from where they can be moved back by hand.")
                    .arg(QDir::toNativeSeparators(text_of(kept))),
                QStringLiteral("Info"), kMbIconInformation);
    // The batches have left their folders, so the number on show is worked out again.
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
    // An empty path means that no file was chosen, and the old text stays. Setting a new one sends
    // textChanged, so it also lifts the mark of an unread log location, just as typing would.
    if (!path.isEmpty()) {
        ui->MixWlog->setText(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    }
}

void TSettings::btnAboutClick() {
    // The new box is the one the program-wide reference designates while
    // it is on screen; afterwards the reference goes back to the box it
    // designated before, which outlives this one.
    struct Designate {
        // Members are initialised before the constructor's body runs, so this holds the old
        // reference before the new box replaces it.
        TAbout* const previous = main_about_box();
        explicit Designate(TAbout* about) { set_main_about_box(about); }
        ~Designate() { set_main_about_box(previous); }
        Designate(const Designate&) = delete;
        Designate& operator=(const Designate&) = delete;
    };
    TAbout about(nullptr);
    // Declared after about and therefore destroyed before it, even when exec throws: the reference
    // has left the box by the time the box is gone. It must be set before exec, because the box's
    // OK button closes whichever box the reference designates.
    const Designate designate(&about);
    about.exec();
}

} // namespace nordvane
