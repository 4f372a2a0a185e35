#pragma once

#include "common/contest.h"
#include "common/timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nordvane {

// The six configuration values as the Settings dialog edits them: the
// contest window in separate date and time fields.
struct SettingsForm {
    std::int32_t qso_count = 0;
    Timestamp start_date;
    Timestamp start_time;
    Timestamp end_date;
    Timestamp end_time;
    std::string mixw_log;
    std::string window_title;
    Contest contest = Contest::Hell;
};

// What the dialog could read of the stored values. A count, log or title
// that cannot be read stays empty; a contest start or end whose date or time
// cannot be read gets, for that part, the value a first start writes (see
// first_start_window) and is marked as unread, so the operator sees an
// editable value to confirm or change. Each unreadable stored value leaves
// one message naming it in plain words, so the dialog can still open and the
// configuration be repaired by saving.
struct LoadedSettings {
    std::optional<std::int32_t> qso_count;
    std::optional<Timestamp> start_date;
    std::optional<Timestamp> start_time;
    std::optional<Timestamp> end_date;
    std::optional<Timestamp> end_time;
    std::optional<std::string> mixw_log;
    std::optional<std::string> window_title;
    // The stored contest; the Hell contest where there is none (a store
    // written before the setting existed, or an empty text). A text that
    // names no contest, or a value of another type, shows the Hell contest
    // and is marked as unread, like a date.
    Contest contest = Contest::Hell;
    bool contest_unread = false;
    bool start_date_unread = false;
    bool start_time_unread = false;
    bool end_date_unread = false;
    bool end_time_unread = false;
    std::vector<std::string> errors;
};

// The contest window a first start writes: the current year from its first
// minute to its last (2026-01-01 00:00 to 2026-12-31 23:59).
struct ContestWindow {
    Timestamp start;
    Timestamp end;
};
ContestWindow first_start_window();

// The message for a contest start or end (what: "contest start", name:
// "ContestStart") whose stored text could not be read whole: date_unread and
// time_unread tell which part now shows the first start's value shown_text
// ("2026-01-01 00:00").
std::string unread_window_text(const std::string& what, const std::string& name,
                               const std::string& stored, bool date_unread, bool time_unread,
                               const std::string& shown_text);

// The message for a stored contest that names none of the contests (stored:
// its text; empty when the value had another type): the dialog shows the
// Hell contest until the operator confirms or changes it.
std::string unread_contest_text(const std::string& stored);

// Reads QSOCount, ContestStart, ContestEnd, MixWlog, MixWWindowTitle and
// Contest, in that order, each window text split at blanks into its date and
// its time.
LoadedSettings load_settings_form();

// The fields of the form a refused Save names.
enum class SettingsField { ContestEnd, MixWlog, WindowTitle, BatchSize };

// Why Save refuses the form: the field the operator is to correct, and the
// message to show.
struct SettingsFormError {
    SettingsField field;
    std::string message;
};

// The first check that fails, in this order: the end of the contest before
// its start (naming the end), a MixW log that is not an existing file, an
// empty window title, a negative batch size. nullopt when everything passes.
std::optional<SettingsFormError> settings_form_error(const SettingsForm& form);

// Writes QSOCount, ContestStart, ContestEnd ("yyyy-mm-dd hh:nn"), MixWlog,
// MixWWindowTitle and Contest (its CONTEST: text), in that order; the texts
// as typed.
void save_settings_form(const SettingsForm& form);

// "Currently stored QTCs: <R> received, <T> sent", each kind counted in its
// folder and its "used" subfolder.
std::string stored_qtcs_text();

} // namespace nordvane
