#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace nordvane {

// A local calendar date and time of day with no time zone, counted in whole
// milliseconds from 1899-12-30 00:00. A time of day alone lies on that day.
// Integer milliseconds keep comparisons exact.
struct Timestamp {
    std::int64_t ms = 0;
    auto operator<=>(const Timestamp&) const = default;
};

inline constexpr std::int64_t kMsPerSecond = 1000;
inline constexpr std::int64_t kMsPerDay = 86'400'000;

struct DateTimeParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

bool is_valid_date(int year, int month, int day);
bool is_valid_time(int hour, int minute, int second, int millisecond);

// The parts must be valid (see the two tests above).
Timestamp make_timestamp(const DateTimeParts& parts);
DateTimeParts split_timestamp(Timestamp t);

// "yyyy-mm-dd hh:nn", the stored form of the contest window.
std::string format_date_time_minutes(Timestamp t);
// "hhmm", the UTC cell of a batch row.
std::string format_hhmm(Timestamp t);
// "yyyy-mm-dd hhnn", the date and time of a Cabrillo line.
std::string format_cabrillo_date_time(Timestamp t);

// "yyyy-mm-dd" -> that date at 00:00. Leading zeros optional; pieces after the
// third are ignored. Fails naming the piece that is not an integer, or the
// year, month and day that form no calendar date.
Timestamp parse_date(std::string_view text);
// "hh:nn" -> that time of day. Fails naming the piece that is not an
// integer, or the hour and minute that form no time of day.
Timestamp parse_time(std::string_view text);
// The calendar date of the first value with the hour and minute of the second.
Timestamp combine_date_time(Timestamp date, Timestamp time);

// "yyyy-mm-dd hh:nn" split at blanks into a date and a time.
Timestamp parse_window_text(std::string_view text);

// The local clock's calendar fields of a moment (the system's time zone, its
// summer time included). Safe in any thread; one file per platform.
std::tm local_time(std::time_t moment);

// The current year of the local clock; tests may pin it.
int current_local_year();
void set_current_year_for_testing(std::optional<int> year);

} // namespace nordvane
