/*
 * Checks parsing, formatting and calendar arithmetic on Timestamp, a signed count of milliseconds
 * from 1899-12-30 00:00. Most tests build moments with the helper at, then compare the raw count,
 * the parts that split_timestamp returns or the formatted text. The parsing tables hold results
 * and failure messages in one column, and a walk through the whole calendar checks the conversion
 * both ways.
 */
#include "common/error.h"
#include "common/timestamp.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace nordvane {
namespace {

// Goes through make_timestamp, so a fault there shows in most tests below. Milliseconds are fixed
// at 0.
Timestamp at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return make_timestamp({y, mo, d, h, mi, s, 0});
}

// One column serves both outcomes: the text is compared with the formatted result or, if parsing
// throws, with the message, so an unexpected failure or success doesn't match either.
struct DateCase {
    const char* text;
    const char* expected; // formatted "yyyy-mm-dd hh:nn", or the failure message
};

TEST(ParseDate, table) {
    // Three pieces are read: "-extra" after them is ignored, and a missing one counts as empty,
    // hence the message for "2025-06". A date that doesn't exist is shown rebuilt from its
    // numbers, so 2025-02-29 appears as 2025-2-29.
    const DateCase cases[] = {
        {"2025-03-07", "2025-03-07 00:00"},
        {"2025-3-7", "2025-03-07 00:00"},
        {"2024-02-29", "2024-02-29 00:00"},
        {"2025-06-14-extra", "2025-06-14 00:00"},
        {"2025-02-29", "2025-2-29 is not a valid date specification"},
        {"1900-02-29", "1900-2-29 is not a valid date specification"},
        {"2000-02-29", "2000-02-29 00:00"},
        {"2025-13-01", "2025-13-1 is not a valid date specification"},
        {"0-01-01", "0-1-1 is not a valid date specification"},
        {"2025--01", "\"\" is an invalid integer"},
        {"2025-x-01", "\"x\" is an invalid integer"},
        {"", "\"\" is an invalid integer"},
        {"2025-06", "\"\" is an invalid integer"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            EXPECT_EQ(format_date_time_minutes(parse_date(c.text)), c.expected);
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.expected);
        }
    }
}

TEST(ParseTime, table) {
    // A time alone falls on day zero, 1899-12-30. The output stops at minutes, so the third row
    // says nothing about its 45 seconds.
    const DateCase cases[] = {
        {"7:5", "1899-12-30 07:05"},
        {"23:59", "1899-12-30 23:59"},
        {"10:30:45", "1899-12-30 10:30"},
        {"24:00", "24:0:0.0 is not a valid time specification"},
        {"12:60", "12:60:0.0 is not a valid time specification"},
        {"12", "\"\" is an invalid integer"},
        {"12.30", "\"12.30\" is an invalid integer"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            EXPECT_EQ(format_date_time_minutes(parse_time(c.text)), c.expected);
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.expected);
        }
    }
}

TEST(CombineDateTime, takesDateOfFirstAndHourMinuteOfSecond) {
    // The second argument's 30 seconds must be gone from the result, as must the first one's
    // 18:00.
    const Timestamp combined = combine_date_time(at(2025, 3, 7, 18, 0), at(1999, 1, 1, 10, 45, 30));
    EXPECT_EQ(combined, at(2025, 3, 7, 10, 45));
}

TEST(Timestamp, isExactToTheMillisecondAcrossCenturies) {
    EXPECT_EQ(at(1899, 12, 30).ms, 0);
    EXPECT_EQ(at(1899, 12, 31).ms, kMsPerDay);
    EXPECT_EQ(at(2023, 11, 16, 18, 45, 3).ms - at(2023, 11, 16, 18, 45, 1).ms, 2000);
    // Years before 1899 give negative counts, where a late time of day would expose rounding
    // towards zero. 28 February exists in each year.
    for (int year : {1, 1600, 1899, 1900, 2024, 9999}) {
        const Timestamp t = at(year, 2, 28, 23, 59, 58);
        const DateTimeParts p = split_timestamp(t);
        EXPECT_EQ(p.year, year);
        EXPECT_EQ(p.month, 2);
        EXPECT_EQ(p.day, 28);
        EXPECT_EQ(p.hour, 23);
        EXPECT_EQ(p.second, 58);
    }
    EXPECT_EQ(format_hhmm(at(2025, 1, 1, 9, 5)), "0905");
    EXPECT_EQ(format_cabrillo_date_time(at(2025, 1, 2, 9, 5)), "2025-01-02 0905");
}

TEST(IsValidDate, table) {
    struct Case {
        int year, month, day;
        bool valid;
    } const cases[] = {
        {2024, 2, 29, true},
        {2025, 2, 29, false},
        {2000, 2, 29, true},
        {1900, 2, 29, false},
        {1600, 2, 29, true},
        {2100, 2, 29, false},
        {2025, 2, 28, true},
        {2025, 4, 30, true},
        {2025, 4, 31, false},
        {2025, 12, 31, true},
        {2025, 1, 32, false},
        {2025, 1, 0, false},
        {2025, 0, 1, false},
        {2025, 13, 1, false},
        {2025, -1, 1, false},
        {2025, 1, -1, false},
        {1, 1, 1, true},
        {0, 1, 1, false},
        {9999, 12, 31, true},
        {10000, 1, 1, false},
        // Values whose low byte alone would make a date.
        {2025, 257, 1, false},
        {2025, 1, 257, false},
        {2025, 1, 256 + 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day));
        EXPECT_EQ(is_valid_date(c.year, c.month, c.day), c.valid);
    }
}

// Known day numbers (days from 1899-12-30, as other programs count them
// too), then every day of years 1 to 9999: each one day after the last, and
// back to the same date.
TEST(Timestamp, countsEveryDayOfTheCalendarOnce) {
    // Two days to 1 January, then 31 and 28, make 61: 1900 has no 29 February.
    EXPECT_EQ(at(1900, 3, 1).ms / kMsPerDay, 61);
    EXPECT_EQ(at(1970, 1, 1).ms / kMsPerDay, 25569);
    EXPECT_EQ(at(2000, 1, 1).ms / kMsPerDay, 36526);
    EXPECT_EQ(at(2025, 6, 14).ms / kMsPerDay, 45822);
    EXPECT_EQ(at(1899, 12, 29).ms, -kMsPerDay);
    EXPECT_EQ(at(1, 1, 1).ms / kMsPerDay, -693593);
    std::int64_t expected = at(1, 1, 1).ms;
    int days = 0;
    for (int year = 1; year <= 9999; ++year) {
        for (int month = 1; month <= 12; ++month) {
            // is_valid_date ends each month by refusing the first day past it. Were it to refuse a
            // real day, the month would be cut short, and the next comparison or the final count
            // would show it.
            for (int day = 1; is_valid_date(year, month, day); ++day) {
                const Timestamp t = at(year, month, day, 12, 30);
                // 45,000,000 ms is 12 hours 30 minutes. The check is fatal, so one wrong day
                // doesn't repeat itself for millions of others.
                ASSERT_EQ(t.ms, expected + 45'000'000) << year << "-" << month << "-" << day;
                const DateTimeParts p = split_timestamp(t);
                ASSERT_TRUE(p.year == year && p.month == month && p.day == day && p.hour == 12 &&
                            p.minute == 30)
                    << format_date_time_minutes(t) << " for " << year << "-" << month << "-" << day;
                // Advances without the code under test, so a skipped or doubled day shows at once.
                expected += kMsPerDay;
                ++days;
            }
        }
    }
    // 9999 years of 365 days are 3,649,635, plus 2,424 leap days (2499 - 99 + 24).
    EXPECT_EQ(days, 3652059);
}

// A moment before the first day splits into the day before and its time.
TEST(Timestamp, splitsMomentsBeforeTheFirstDay) {
    // Rounding down gives day -1 and 86,399,999 ms; rounding towards zero would give day 0 and a
    // negative time.
    const DateTimeParts p = split_timestamp(Timestamp{-1});
    EXPECT_EQ(std::vector<int>({p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond}),
              std::vector<int>({1899, 12, 29, 23, 59, 59, 999}));
}

TEST(ParseWindowText, readsTheStoredForm) {
    EXPECT_EQ(parse_window_text("2025-06-14 18:00"), at(2025, 6, 14, 18, 0));
}

} // namespace
} // namespace nordvane
