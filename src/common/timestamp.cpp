/*
 * Converts between calendar fields, a millisecond count and text. make_timestamp and
 * split_timestamp do the calendar arithmetic; the formatters start from split_timestamp, while the
 * parsers validate their numbers before calling make_timestamp, which does not check them. A time
 * parsed alone lies on the epoch day until combine_date_time puts it on a date. The pinned year is
 * the only changeable state.
 */
#include "common/timestamp.h"

#include "common/error.h"
#include "common/strings.h"

#include <chrono>
#include <cstdio>

namespace nordvane {
namespace {

using namespace std::chrono;

// The day that Timestamp counts from.
constexpr sys_days kEpoch = year{1899} / December / 30;

// Empty means that the clock decides.
std::optional<int> g_pinned_year;

std::string two(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string four(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", v);
    return buf;
}

// The piece at index, or an empty piece when the text has fewer.
std::string piece(const std::vector<std::string>& pieces, std::size_t index) {
    // A missing piece thus reaches parse_int32 as empty text and fails there: "2024-05" is refused
    // for its absent day.
    return index < pieces.size() ? pieces[index] : std::string();
}

} // namespace

bool is_valid_date(int year, int month, int day) {
    // Range first: month and day keep only the low byte of what they are given.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
        return false;
    }
    // ok() rejects days that the month lacks, such as 30 February, or 29 February in 2023.
    return year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                          std::chrono::day{static_cast<unsigned>(day)}}
        .ok();
}

bool is_valid_time(int hour, int minute, int second, int millisecond) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 &&
           millisecond >= 0 && millisecond <= 999;
}

Timestamp make_timestamp(const DateTimeParts& p) {
    // This conversion does not refuse a day past the month's end: 31 April would quietly become 1
    // May, so the parts must be checked beforehand.
    const sys_days date = std::chrono::year{p.year} / p.month / p.day;
    // 1900-01-01 01:00 is two days and an hour after the epoch, so it gives 176400000.
    const milliseconds since = date - kEpoch + hours{p.hour} + minutes{p.minute} +
                               seconds{p.second} + milliseconds{p.millisecond};
    return Timestamp{since.count()};
}

DateTimeParts split_timestamp(Timestamp t) {
    const milliseconds since{t.ms};
    // floor, not truncation, keeps the time of day from being negative before the epoch: -1 ms is
    // day -1 at 23:59:59.999.
    const days whole_days = floor<days>(since);
    const year_month_day date{kEpoch + whole_days};
    const hh_mm_ss<milliseconds> time{since - whole_days};
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(time.hours().count()),
            static_cast<int>(time.minutes().count()),
            static_cast<int>(time.seconds().count()),
            static_cast<int>(time.subseconds().count())};
}

std::string format_date_time_minutes(Timestamp t) {
    const DateTimeParts p = split_timestamp(t);
    return four(p.year) + "-" + two(p.month) + "-" + two(p.day) + " " + two(p.hour) + ":" +
           two(p.minute);
}

// Seconds are dropped, not rounded: 12:34:59 gives "1234".
std::string format_hhmm(Timestamp t) {
    const DateTimeParts p = split_timestamp(t);
    return two(p.hour) + two(p.minute);
}

std::string format_cabrillo_date_time(Timestamp t) {
    const DateTimeParts p = split_timestamp(t);
    return four(p.year) + "-" + two(p.month) + "-" + two(p.day) + " " + two(p.hour) + two(p.minute);
}

Timestamp parse_date(std::string_view text) {
    const std::vector<std::string> pieces = split(text, '-');
    // A leading '-' makes the first piece empty, so a negative year fails here as an invalid
    // integer.
    const int year = parse_int32(piece(pieces, 0));
    const int month = parse_int32(piece(pieces, 1));
    const int day = parse_int32(piece(pieces, 2));
    if (!is_valid_date(year, month, day)) {
        throw Error(std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day) +
                    " is not a valid date specification");
    }
    return make_timestamp({year, month, day, 0, 0, 0, 0});
}

Timestamp parse_time(std::string_view text) {
    const std::vector<std::string> pieces = split(text, ':');
    const int hour = parse_int32(piece(pieces, 0));
    const int minute = parse_int32(piece(pieces, 1));
    // Pieces after the minute are ignored, so "12:30:45" is read as 12:30.
    if (!is_valid_time(hour, minute, 0, 0)) {
        throw Error(std::to_string(hour) + ":" + std::to_string(minute) +
                    ":0.0 is not a valid time specification");
    }
    // On the epoch day the count equals the milliseconds since midnight: 01:30 gives 5400000.
    return make_timestamp({1899, 12, 30, hour, minute, 0, 0});
}

Timestamp combine_date_time(Timestamp date, Timestamp time) {
    DateTimeParts d = split_timestamp(date);
    const DateTimeParts t = split_timestamp(time);
    d.hour = t.hour;
    d.minute = t.minute;
    // The seconds of both arguments are discarded, so the result lies on a whole minute.
    d.second = 0;
    d.millisecond = 0;
    return make_timestamp(d);
}

Timestamp parse_window_text(std::string_view text) {
    // Each blank separates, so two in a row leave the time piece empty and parse_time fails.
    const std::vector<std::string> pieces = split(text, ' ');
    return combine_date_time(parse_date(piece(pieces, 0)), parse_time(piece(pieces, 1)));
}

int current_local_year() {
    if (g_pinned_year) {
        return *g_pinned_year;
    }
    // tm_year counts from 1900.
    return local_time(std::time(nullptr)).tm_year + 1900;
}

void set_current_year_for_testing(std::optional<int> year) {
    // An empty value removes the pin.
    g_pinned_year = year;
}

} // namespace nordvane
