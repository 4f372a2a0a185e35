/*
 * Converts between calendar dates and a count of milliseconds from 1899-12-30, and reads and
 * writes dates and times as text. Formatting splits a timestamp into its parts first; parsing
 * checks the parts and then joins them with make_timestamp. Both directions go through a day count
 * based on 1970, shifted by kEpochDays. The one state that changes is the pinned year, which
 * current_local_year prefers to the clock.
 */
#include "common/timestamp.h"

#include "common/error.h"
#include "common/strings.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace nordvane {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day falls at the end of its year and the month
    // lengths before it stay regular.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted to round down: year -1 belongs
    // to era -1, with yoe 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Yields the days before the month, counted from March: 0 for March, 31 for April, 61 for May.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 2000-03-01 that is 5 * 146097 - 719468 = 11017.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of days_from_civil, with the same years starting in March.
void civil_from_days(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters on the final day of an
    // era: 146096 gives 145999 / 365 = 399, where 146000 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the year before.
    year = static_cast<int>(y + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// Comes to -25569; subtracting it turns a day count from 1970 into one from 1899-12-30.
const std::int64_t kEpochDays = days_from_civil(1899, 12, 30);

std::optional<int> g_pinned_year;

// Rounds down where plain division rounds toward zero, so that times before the epoch land on the
// right day.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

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
    return index < pieces.size() ? pieces[index] : std::string();
}

} // namespace

bool is_valid_date(int year, int month, int day) {
    // The month is checked before it indexes the table below.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= last;
}

bool is_valid_time(int hour, int minute, int second, int millisecond) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 &&
           millisecond >= 0 && millisecond <= 999;
}

// Does not check its parts; the parsers here call is_valid_date or is_valid_time first.
Timestamp make_timestamp(const DateTimeParts& p) {
    const std::int64_t days =
        days_from_civil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) -
        kEpochDays;
    const std::int64_t in_day =
        ((static_cast<std::int64_t>(p.hour) * 60 + p.minute) * 60 + p.second) * kMsPerSecond +
        p.millisecond;
    return Timestamp{days * kMsPerDay + in_day};
}

DateTimeParts split_timestamp(Timestamp t) {
    DateTimeParts p;
    // With ms at -1 the day is -1 and the rest kMsPerDay - 1, the last millisecond of 1899-12-29.
    // The rest is thus not negative.
    const std::int64_t days = floor_div(t.ms, kMsPerDay);
    std::int64_t rest = t.ms - days * kMsPerDay;
    civil_from_days(days + kEpochDays, p.year, p.month, p.day);
    p.millisecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    p.second = static_cast<int>(rest % 60);
    rest /= 60;
    p.minute = static_cast<int>(rest % 60);
    p.hour = static_cast<int>(rest / 60);
    return p;
}

// Seconds are cut off, not rounded, as in the other formats here.
std::string format_date_time_minutes(Timestamp t) {
    const DateTimeParts p = split_timestamp(t);
    return four(p.year) + "-" + two(p.month) + "-" + two(p.day) + " " + two(p.hour) + ":" +
           two(p.minute);
}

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
    // A missing piece arrives as an empty text, which parse_int32 refuses.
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
    if (!is_valid_time(hour, minute, 0, 0)) {
        throw Error(std::to_string(hour) + ":" + std::to_string(minute) +
                    ":0.0 is not a valid time specification");
    }
    // 1899-12-30 is day zero, so the result holds the time of day alone: "09:30" is 34200 seconds.
    return make_timestamp({1899, 12, 30, hour, minute, 0, 0});
}

Timestamp combine_date_time(Timestamp date, Timestamp time) {
    DateTimeParts d = split_timestamp(date);
    const DateTimeParts t = split_timestamp(time);
    d.hour = t.hour;
    d.minute = t.minute;
    // The result is on the full minute, whatever seconds either argument holds.
    d.second = 0;
    d.millisecond = 0;
    return make_timestamp(d);
}

Timestamp parse_window_text(std::string_view text) {
    const std::vector<std::string> pieces = split(text, ' ');
    // Two blanks in a row make the second piece empty, and parse_time then throws.
    return combine_date_time(parse_date(piece(pieces, 0)), parse_time(piece(pieces, 1)));
}

int current_local_year() {
    if (g_pinned_year) {
        return *g_pinned_year;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The Windows call takes the result first, the POSIX one the time.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local.tm_year + 1900;
}

// An empty value brings back the system clock.
void set_current_year_for_testing(std::optional<int> year) {
    g_pinned_year = year;
}

} // namespace nordvane
