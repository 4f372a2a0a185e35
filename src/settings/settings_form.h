#pragma once

#include "common/timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nordvane {

// The five configuration values as the Settings dialog edits them: the
// contest window in separate date and time fields.
struct SettingsForm {
    std::int32_t qso_count = 0;
    Timestamp start_date;
    Timestamp start_time;
    Timestamp end_date;
    Timestamp end_time;
    std::string mixw_log;
    std::string window_title;
};

// What the dialog could read of the stored values. A value that cannot be
// read or converted stays empty and leaves one message naming it, so the
// dialog can still open and the configuration be repaired by saving.
struct LoadedSettings {
    std::optional<std::int32_t> qso_count;
    std::optional<Timestamp> start_date;
    std::optional<Timestamp> start_time;
    std::optional<Timestamp> end_date;
    std::optional<Timestamp> end_time;
    std::optional<std::string> mixw_log;
    std::optional<std::string> window_title;
    std::vector<std::string> errors;
};

// Reads QSOCount, ContestStart, ContestEnd, MixWlog and MixWWindowTitle, in
// that order, each window text split at blanks into its date and its time.
LoadedSettings load_settings_form();

// The message of the first check that fails, in this order: the end of the
// contest before its start, a MixW log that is not an existing file, an empty
// window title, a negative batch size. nullopt when everything passes.
std::optional<std::string> settings_form_error(const SettingsForm& form);

// Writes QSOCount, ContestStart, ContestEnd ("yyyy-mm-dd hh:nn"), MixWlog and
// MixWWindowTitle, in that order; the texts as typed.
void save_settings_form(const SettingsForm& form);

// "Currently stored QTCs: <R> received, <T> sent", each kind counted in its
// folder and its "used" subfolder.
std::string stored_qtcs_text();

} // namespace nordvane
