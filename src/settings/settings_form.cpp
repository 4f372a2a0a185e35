/*
 * Loads, checks and saves the six configuration values for the Settings dialog, and words the
 * messages about values that could not be read. Loading reads each value on its own through
 * read_reg_string and read_reg_int, so one bad value adds a message to the errors of
 * LoadedSettings and the others still load. Saving does no checks itself: settings_form_error has
 * to pass first. The window texts are written as a date and a time with one blank between, which
 * is the form the loading splits again.
 */
#include "settings/settings_form.h"

#include "common/error.h"
#include "common/strings.h"
#include "common/text_file.h"
#include "settings/settings_store.h"
#include "store/data_store.h"

#include <exception>
#include <filesystem>
#include <functional>

namespace nordvane {
namespace {

// Runs one step of the loading; a failure becomes a message naming the value
// in plain words (the reader's own words are for the program's developer,
// not for the operator) and the step's field stays empty.
template <typename T>
std::optional<T> try_read(LoadedSettings& out, const char* what, const char* name,
                          const std::function<T()>& step) {
    try {
        return step();
    } catch (const std::exception&) {
        out.errors.push_back("The stored " + std::string(what) + " (" + quoted(name) +
                             ") could not be read.");
        return std::nullopt;
    }
}

// Like try_read, but leaves no message: its callers first need to know which parts failed, and
// then word one message for the whole value.
template <typename T> std::optional<T> attempt(const std::function<T()>& step) {
    try {
        return step();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Splits a first-start timestamp into the date and the time of day the form
// holds.
Timestamp date_of(Timestamp t) {
    DateTimeParts p = split_timestamp(t);
    // Only the day is kept: 2026-12-31 23:59 becomes 2026-12-31 00:00.
    p.hour = p.minute = p.second = p.millisecond = 0;
    return make_timestamp(p);
}
// Puts the time of day on 1899-12-30, the day timestamps count from, so the result carries no days
// of its own. Seconds are dropped.
Timestamp time_of(Timestamp t) {
    const DateTimeParts p = split_timestamp(t);
    return make_timestamp({1899, 12, 30, p.hour, p.minute, 0, 0});
}

// Reads one end of the contest window. "2026-01-01 00:00" is split into "2026-01-01" and "00:00",
// and each piece is parsed by itself, so a bad time does not cost the operator a good date. On
// return both date and time hold a value, read or taken from first, and the two flags tell which.
void load_window(LoadedSettings& out, const char* name, const char* what, Timestamp first,
                 std::optional<Timestamp>& date, std::optional<Timestamp>& time, bool& date_unread,
                 bool& time_unread) {
    // A read that throws leaves text without a value; the parsing is then skipped and both parts
    // count as unread.
    const std::optional<std::string> text =
        attempt<std::string>([name] { return read_reg_string(name); });
    if (text) {
        const std::vector<std::string> pieces = split(*text, ' ');
        // A missing piece goes to its parser as empty text, and pieces after the second are
        // ignored.
        const std::string date_text = pieces.empty() ? std::string() : pieces[0];
        const std::string time_text = pieces.size() < 2 ? std::string() : pieces[1];
        date = attempt<Timestamp>([&] { return parse_date(date_text); });
        time = attempt<Timestamp>([&] { return parse_time(time_text); });
    }
    // The flags have to be taken before the first start's values are filled in, because after that
    // both parts have a value.
    date_unread = !date.has_value();
    time_unread = !time.has_value();
    if (!date_unread && !time_unread) {
        return;
    }
    if (date_unread) {
        date = date_of(first);
    }
    if (time_unread) {
        time = time_of(first);
    }
    // One message covers both parts. If the text itself could not be read, an empty one is passed
    // and the message leaves out the quotation.
    out.errors.push_back(unread_window_text(what, name, text.value_or(std::string()), date_unread,
                                            time_unread, format_date_time_minutes(first)));
}

// The message for a stored value that could not be read (stored: its text,
// empty when there is none to show) and what the dialog shows instead.
std::string unread_text(const std::string& what, const std::string& name, const std::string& stored,
                        const std::string& shows) {
    std::string message = "The stored " + what;
    if (!stored.empty()) {
        message += " " + quoted(stored);
    }
    return message + " (" + quoted(name) + ") could not be read: " + shows +
           ", as on a first start, until you confirm or change it.";
}

} // namespace

// The year comes from the local clock at each call. write_default_settings builds the same two
// bounds as text, so a change here has to be made there too.
ContestWindow first_start_window() {
    const int year = current_local_year();
    return {make_timestamp({year, 1, 1, 0, 0, 0, 0}), make_timestamp({year, 12, 31, 23, 59, 0, 0})};
}

// At least one flag must be true; with both false the message would speak of the time. shown_text
// must have a blank between date and time: for "2026-12-31 23:59" with only the date unread,
// pieces.front() gives "2026-12-31" and the message says "its date shows 2026-12-31".
std::string unread_window_text(const std::string& what, const std::string& name,
                               const std::string& stored, bool date_unread, bool time_unread,
                               const std::string& shown_text) {
    const std::vector<std::string> pieces = split(shown_text, ' ');
    const std::string shown = date_unread && time_unread ? shown_text
                              : date_unread              ? pieces.front()
                                                         : pieces.back();
    const std::string part = date_unread && time_unread ? "its date and time show"
                             : date_unread              ? "its date shows"
                                                        : "its time shows";
    return unread_text(what, name, stored, part + " " + shown);
}

// The contest named here has to be the one load_settings_form falls back to, or the message would
// not match what the dialog shows.
std::string unread_contest_text(const std::string& stored) {
    return unread_text("contest", kContest, stored,
                       "it shows " + std::string(contest_display_name(Contest::Hell)));
}

// The order of the steps is also the order of the messages in errors.
LoadedSettings load_settings_form() {
    LoadedSettings out;
    // A missing number makes read_reg_int throw and so leaves a message, while read_reg_string
    // returns empty text for a missing value: a store without MixWlog gives an empty text and no
    // message.
    out.qso_count = try_read<std::int32_t>(out, "batch size", kQSOCount,
                                           [] { return read_reg_int(kQSOCount); });
    const ContestWindow first = first_start_window();
    load_window(out, kContestStart, "contest start", first.start, out.start_date, out.start_time,
                out.start_date_unread, out.start_time_unread);
    load_window(out, kContestEnd, "contest end", first.end, out.end_date, out.end_time,
                out.end_date_unread, out.end_time_unread);
    out.mixw_log = try_read<std::string>(out, "MixW log location", kMixWlog,
                                         [] { return read_reg_string(kMixWlog); });
    out.window_title = try_read<std::string>(out, "MixW window title", kMixWWindowTitle,
                                             [] { return read_reg_string(kMixWWindowTitle); });
    // Without a value here the read itself failed, for instance on a value of another type; a
    // missing value arrives as empty text.
    const std::optional<std::string> contest =
        attempt<std::string>([] { return read_reg_string(kContest); });
    const std::optional<Contest> known =
        contest ? parse_contest_setting(*contest) : std::optional<Contest>();
    out.contest = known.value_or(Contest::Hell);
    // Empty text falls back to the Hell contest silently. A failed read or a text that names no
    // contest falls back as well, but is marked and gets a message.
    out.contest_unread = !known && !(contest && contest->empty());
    if (out.contest_unread) {
        out.errors.push_back(unread_contest_text(contest.value_or(std::string())));
    }
    return out;
}

std::optional<SettingsFormError> settings_form_error(const SettingsForm& form) {
    const Timestamp start = combine_date_time(form.start_date, form.start_time);
    const Timestamp end = combine_date_time(form.end_date, form.end_time);
    // An end equal to the start passes.
    if (end < start) {
        return SettingsFormError{SettingsField::ContestEnd, "Invalid contest start/end date."};
    }
    // With an error code is_regular_file reports a failed query as false instead of throwing, so a
    // path that cannot be examined is refused like a missing file.
    std::error_code ec;
    // Only a regular file will do: a folder, a device or a pipe is no log.
    if (form.mixw_log.empty() || !std::filesystem::is_regular_file(to_path(form.mixw_log), ec)) {
        return SettingsFormError{SettingsField::MixWlog, "Invalid MixW log file."};
    }
    if (form.window_title.empty()) {
        return SettingsFormError{SettingsField::WindowTitle, "Invalid MixW window title."};
    }
    // Zero is accepted; only negative numbers are refused.
    if (form.qso_count < 0) {
        return SettingsFormError{SettingsField::BatchSize, "Invalid QSO count."};
    }
    return std::nullopt;
}

// The values are written one by one and a failed write throws, so the values before it stay stored
// and those after it keep their old content.
void save_settings_form(const SettingsForm& form) {
    write_reg_int(kQSOCount, form.qso_count);
    // The stored text ends at the minutes, so seconds in the form's time are not kept.
    write_reg_string(kContestStart,
                     format_date_time_minutes(combine_date_time(form.start_date, form.start_time)));
    write_reg_string(kContestEnd,
                     format_date_time_minutes(combine_date_time(form.end_date, form.end_time)));
    write_reg_string(kMixWlog, form.mixw_log);
    write_reg_string(kMixWWindowTitle, form.window_title);
    // What is stored is the contest's Cabrillo name, not the display name used in
    // unread_contest_text.
    write_reg_string(kContest, std::string(cabrillo_contest_name(form.contest)));
}

// Used batches still count as stored: 3 files counted in received and 2 in its used subfolder give
// "5 received".
std::string stored_qtcs_text() {
    const int received = count_files("received") + count_files("received\\used");
    const int sent = count_files("sent") + count_files("sent\\used");
    return "Currently stored QTCs: " + std::to_string(received) + " received, " +
           std::to_string(sent) + " sent";
}

} // namespace nordvane
