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
// (and the stored text, when there is one) and the step's field stays empty.
template <typename T>
std::optional<T> try_read(LoadedSettings& out, const char* name, const std::string& stored,
                          const std::function<T()>& step) {
    try {
        return step();
    } catch (const std::exception& e) {
        std::string message = "The stored value " + quoted(name);
        if (!stored.empty()) {
            message += " (" + stored + ")";
        }
        out.errors.push_back(message + " cannot be read: " + e.what());
        return std::nullopt;
    }
}

void load_window(LoadedSettings& out, const char* name, std::optional<Timestamp>& date,
                 std::optional<Timestamp>& time) {
    const std::optional<std::string> text =
        try_read<std::string>(out, name, {}, [name] { return read_reg_string(name); });
    if (!text) {
        return;
    }
    const std::vector<std::string> pieces = split(*text, ' ');
    const std::string date_text = pieces.empty() ? std::string() : pieces[0];
    const std::string time_text = pieces.size() < 2 ? std::string() : pieces[1];
    date = try_read<Timestamp>(out, name, *text, [&] { return parse_date(date_text); });
    time = try_read<Timestamp>(out, name, *text, [&] { return parse_time(time_text); });
}

} // namespace

LoadedSettings load_settings_form() {
    LoadedSettings out;
    out.qso_count =
        try_read<std::int32_t>(out, kQSOCount, {}, [] { return read_reg_int(kQSOCount); });
    load_window(out, kContestStart, out.start_date, out.start_time);
    load_window(out, kContestEnd, out.end_date, out.end_time);
    out.mixw_log =
        try_read<std::string>(out, kMixWlog, {}, [] { return read_reg_string(kMixWlog); });
    out.window_title = try_read<std::string>(out, kMixWWindowTitle, {},
                                             [] { return read_reg_string(kMixWWindowTitle); });
    return out;
}

std::optional<std::string> settings_form_error(const SettingsForm& form) {
    const Timestamp start = combine_date_time(form.start_date, form.start_time);
    const Timestamp end = combine_date_time(form.end_date, form.end_time);
    if (end < start) {
        return "Invalid contest start/end date.";
    }
    std::error_code ec;
    // Only a regular file will do: a folder, a device or a pipe is no log.
    if (form.mixw_log.empty() || !std::filesystem::is_regular_file(to_path(form.mixw_log), ec)) {
        return "Invalid MixW log file.";
    }
    if (form.window_title.empty()) {
        return "Invalid MixW window title.";
    }
    if (form.qso_count < 0) {
        return "Invalid QSO count.";
    }
    return std::nullopt;
}

void save_settings_form(const SettingsForm& form) {
    write_reg_int(kQSOCount, form.qso_count);
    write_reg_string(kContestStart,
                     format_date_time_minutes(combine_date_time(form.start_date, form.start_time)));
    write_reg_string(kContestEnd,
                     format_date_time_minutes(combine_date_time(form.end_date, form.end_time)));
    write_reg_string(kMixWlog, form.mixw_log);
    write_reg_string(kMixWWindowTitle, form.window_title);
}

std::string stored_qtcs_text() {
    const int received = count_files("received") + count_files("received\\used");
    const int sent = count_files("sent") + count_files("sent\\used");
    return "Currently stored QTCs: " + std::to_string(received) + " received, " +
           std::to_string(sent) + " sent";
}

} // namespace nordvane
