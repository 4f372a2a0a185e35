/*
 * Gathers what the contest's rule is judged by: the contest setting and, unless it is Hell, the
 * country file and the own calls. The caller passes a function for the own calls, so they are
 * looked up only when needed.
 */
#include "send/contest_stations.h"

#include "cabrillo/qtc_check.h"
#include "mixw/mixw_log.h"
#include "settings/settings_store.h"
#include "store/country_file_location.h"

#include <exception>

namespace nordvane {

std::vector<std::string> own_calls_of_lines(std::span<const std::string_view> lines) {
    std::vector<QSO> contacts;
    contacts.reserve(lines.size());
    for (const std::string_view line : lines) {
        contacts.push_back(parse_qso(line));
    }
    return own_calls(contacts);
}

std::vector<std::string> mixw_own_calls() {
    const MixWLogLines lines = read_mixw_log_lines(false);
    return own_calls_of_lines(std::span<const std::string_view>(lines.begin(), lines.end()));
}

ContestStations
program_contest_stations(const std::function<std::vector<std::string>()>& own_calls) {
    ContestStations stations;
    stations.contest = read_contest_setting();
    if (stations.contest == Contest::Hell) {
        return stations; // its rule needs no continent
    }
    const LoadedCountryFile& countries = program_country_file();
    // A bare pointer: ownership stays with the loaded country file, which must outlive its use
    // here.
    stations.countries = countries.file.get();
    stations.country_file_error = countries.error;
    try {
        stations.own_calls = own_calls();
    } catch (const std::exception& failure) {
        // Kept as text, so the contest and country file already read still reach the caller.
        stations.own_calls_error = failure.what();
    }
    return stations;
}

} // namespace nordvane
