/*
 * Runs the settings form's logic against a settings store in a temporary environment: stored
 * values are loaded into form fields, a filled form is checked, and a form is written back as
 * stored text. A date and its time are one stored text but two timestamps in the form, so either
 * half can fail without losing the other. Loading goes on past a bad value and collects messages,
 * while the check of a form stops at the first refusal. Two smaller tests cover the line with the
 * stored QTC counts and the lookup of the documentation file.
 */
#include "common/text_file.h"
#include "settings/documentation.h"
#include "settings/settings_form.h"
#include "settings/settings_store.h"
#include "store/data_store.h"
#include "support/raw_settings.h"
#include "support/temp_env.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace nordvane {
namespace {
namespace fs = std::filesystem;

// Date fields are compared as whole timestamps, so a loaded date matches at(2025, 6, 14) only if
// its time of day is exactly midnight.
Timestamp at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return make_timestamp({y, mo, d, h, mi, s, 0});
}
// A time field is a time of day on 30 December 1899, day zero of OLE Automation dates. A loaded
// time on any other day would not compare equal, even with the right hour and minute.
Timestamp clock(int h, int mi, int s = 0) {
    return make_timestamp({1899, 12, 30, h, mi, s, 0});
}

class SettingsFormTest : public ::testing::Test {
  protected:
    // The log is an empty but existing file, and folder.log is a directory with a log's name, for
    // the rule that the log path must name a file.
    void SetUp() override {
        create_data_folders();
        test::spit(log(), "");
        fs::create_directories(env.root() / "folder.log");
    }
    std::string log() const { return from_path(env.root() / "mixw.log"); }
    std::string folder() const { return from_path(env.root() / "folder.log"); }
    test::TempEnv env;
};

TEST_F(SettingsFormTest, loadReadsTheFiveValues) {
    // The end is stored without leading zeros: "2025-6-16 6:05" must read as 16 June, 06:05, just
    // like a padded text.
    env.configure(log(), "2025-06-14 18:00", "2025-6-16 6:05", 7, "MixW 4");
    const LoadedSettings s = load_settings_form();
    EXPECT_TRUE(s.errors.empty());
    EXPECT_EQ(s.qso_count, 7);
    EXPECT_EQ(s.start_date, at(2025, 6, 14));
    EXPECT_EQ(s.start_time, clock(18, 0));
    EXPECT_EQ(s.end_date, at(2025, 6, 16));
    EXPECT_EQ(s.end_time, clock(6, 5));
    EXPECT_EQ(s.mixw_log, log());
    EXPECT_EQ(s.window_title, "MixW 4");
}

// The stored contest: one of the four texts; none (a store of the version
// before the setting, or an empty text) is the Hell contest without a word;
// any other text, or another type, is the Hell contest named as unread.
TEST_F(SettingsFormTest, loadReadsTheContestAndNamesAnUnknownText) {
    const struct {
        std::optional<RegValue> stored; // nothing: no Contest value
        Contest contest;
        // True where a value was stored but refused; a missing or empty one also falls back to the
        // Hell contest but leaves this false.
        bool unread;
        std::string error;
    } cases[] = {
        {RegValue{kRegSz, "DARC-WAEDC-CW"}, Contest::WaeCw, false, ""},
        {RegValue{kRegSz, "DARC-WAEDC-SSB"}, Contest::WaeSsb, false, ""},
        {RegValue{kRegSz, "DARC-WAEDC-RTTY"}, Contest::WaeRtty, false, ""},
        {RegValue{kRegSz, "DARC Hell Contest"}, Contest::Hell, false, ""},
        {std::nullopt, Contest::Hell, false, ""},
        {RegValue{kRegSz, ""}, Contest::Hell, false, ""},
        {RegValue{kRegSz, "WAE DX CW"}, Contest::Hell, true,
         "The stored contest \"WAE DX CW\" (\"Contest\") could not be read: it shows DARC Hell "
         "Contest, as on a first start, until you confirm or change it."},
        {RegValue{kRegSz, "CQ-WW-RTTY\t"}, Contest::Hell, true,
         "The stored contest \"CQ-WW-RTTY\\x09\" (\"Contest\") could not be read: it shows DARC "
         "Hell Contest, as on a first start, until you confirm or change it."},
        {RegValue{kRegDword, std::string("\x01\0\0\0", 4)}, Contest::Hell, true,
         "The stored contest (\"Contest\") could not be read: it shows DARC Hell Contest, as on "
         "a first start, until you confirm or change it."},
    };
    // Each round removes the whole key first; otherwise the case without a Contest value would
    // still find the text of the case before it.
    for (const auto& c : cases) {
        // The five other values only, as the version before the setting
        // wrote them.
        test::remove_settings_key();
        // A number is stored as four bytes, lowest first, so these read as 7. The length is given
        // because the literal holds NUL bytes, at which the string would otherwise end.
        test::put_raw_setting(kQSOCount, {kRegDword, std::string("\x07\0\0\0", 4)});
        test::put_raw_setting(kContestStart, {kRegSz, "2025-06-14 18:00"});
        test::put_raw_setting(kContestEnd, {kRegSz, "2025-06-16 06:05"});
        test::put_raw_setting(kMixWlog, {kRegSz, log()});
        test::put_raw_setting(kMixWWindowTitle, {kRegSz, "MixW"});
        if (c.stored) {
            test::put_raw_setting(kContest, *c.stored);
        }
        const LoadedSettings s = load_settings_form();
        const std::string what = c.stored ? c.stored->data : "(none)";
        EXPECT_EQ(s.contest, c.contest) << what;
        EXPECT_EQ(s.contest_unread, c.unread) << what;
        EXPECT_EQ(s.errors,
                  c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error})
            << what;
        EXPECT_EQ(s.window_title, "MixW") << what;
    }
}

// A count, log or title that cannot be read leaves its field empty; a
// contest date or time that cannot be read gets the first start's value,
// marked. Each unreadable value is named once, in plain words, without the
// reader's own words; everything else is still read.
TEST_F(SettingsFormTest, unreadableValuesAreNamedOnceAndTheRestIsRead) {
    // The fallback dates use the current year. Pinning it to 2026 makes the messages predictable
    // and keeps the fallback distinct from the 2025 in the stored texts.
    set_current_year_for_testing(2026);
    // Each window text is broken in one half only: month 13 spoils the start's date but leaves
    // 18:30, and the end has a date but no time.
    env.configure(log(), "2025-13-01 18:30", "2025-06-14", 7, "MixW");
    write_reg_string(kQSOCount, "10");
    write_reg_int(kMixWlog, 3);
    const LoadedSettings s = load_settings_form();
    set_current_year_for_testing(std::nullopt);
    EXPECT_EQ(s.errors,
              (std::vector<std::string>{
                  "The stored batch size (\"QSOCount\") could not be read.",
                  "The stored contest start \"2025-13-01 18:30\" (\"ContestStart\") could not be "
                  "read: its date shows 2026-01-01, as on a first start, until you confirm or "
                  "change it.",
                  "The stored contest end \"2025-06-14\" (\"ContestEnd\") could not be read: its "
                  "time shows 23:59, as on a first start, until you confirm or change it.",
                  "The stored MixW log location (\"MixWlog\") could not be read.",
              }));
    EXPECT_FALSE(s.qso_count);
    EXPECT_EQ(s.start_date, at(2026, 1, 1));
    EXPECT_TRUE(s.start_date_unread);
    EXPECT_EQ(s.start_time, clock(18, 30));
    EXPECT_FALSE(s.start_time_unread);
    EXPECT_EQ(s.end_date, at(2025, 6, 14));
    EXPECT_FALSE(s.end_date_unread);
    EXPECT_EQ(s.end_time, clock(23, 59));
    EXPECT_TRUE(s.end_time_unread);
    EXPECT_FALSE(s.mixw_log);
    EXPECT_EQ(s.window_title, "MixW");
}

// A window value that is no text at all, or no date and time, is one
// message naming it once, with both parts from the first start.
TEST_F(SettingsFormTest, aWholeUnreadableWindowIsOneMessage) {
    set_current_year_for_testing(2026);
    env.configure(log(), "not a date", "2025-06-14 18:00", 7, "MixW");
    // A number replaces the valid end text. With no text to quote, the message goes straight to
    // the value's name, unlike the one for "not a date".
    write_reg_int(kContestEnd, 3);
    const LoadedSettings s = load_settings_form();
    set_current_year_for_testing(std::nullopt);
    EXPECT_EQ(s.errors,
              (std::vector<std::string>{
                  "The stored contest start \"not a date\" (\"ContestStart\") could not be read: "
                  "its date and time show 2026-01-01 00:00, as on a first start, until you "
                  "confirm or change it.",
                  "The stored contest end (\"ContestEnd\") could not be read: its date and time "
                  "show 2026-12-31 23:59, as on a first start, until you confirm or change it.",
              }));
    EXPECT_EQ(s.start_date, at(2026, 1, 1));
    EXPECT_EQ(s.start_time, clock(0, 0));
    EXPECT_EQ(s.end_date, at(2026, 12, 31));
    EXPECT_EQ(s.end_time, clock(23, 59));
    EXPECT_TRUE(s.start_date_unread && s.start_time_unread && s.end_date_unread &&
                s.end_time_unread);
}

// Each refusal names the field the operator is to correct, besides its
// message.
TEST_F(SettingsFormTest, checksRunInOrderAndTheFirstFailureNamesItsField) {
    // The four refusals in checking order: window, log, title, count. Cases with several wrong
    // fields prove it: an end at 17:59 with all else wrong reports the date, a folder as log with
    // an empty title and -1 reports the log, and an empty title with -1 reports the title.
    const SettingsFormError kDate{SettingsField::ContestEnd, "Invalid contest start/end date."};
    const SettingsFormError kLog{SettingsField::MixWlog, "Invalid MixW log file."};
    const SettingsFormError kTitle{SettingsField::WindowTitle, "Invalid MixW window title."};
    const SettingsFormError kCount{SettingsField::BatchSize, "Invalid QSO count."};
    struct Case {
        const char* what;
        // Start and end are compared as joined moments: 01:00 on the 14th to 23:00 on the 13th is
        // refused although the hour is later. Equal moments pass, so 18:00 to 18:00:59 on one day
        // does too, once the seconds are dropped.
        Timestamp start_date, start_time, end_date, end_time;
        std::string log, title;
        int count;
        std::optional<SettingsFormError> error; // nullopt: saves
    } const cases[] = {
        {"start equals end", at(2025, 6, 14), clock(18, 0), at(2025, 6, 14), clock(18, 0), log(),
         "MixW", 10, std::nullopt},
        {"end a minute early, all else wrong too", at(2025, 6, 14), clock(18, 0), at(2025, 6, 14),
         clock(17, 59), "", "", -1, kDate},
        {"end on the day before at a later hour", at(2025, 6, 14), clock(1, 0), at(2025, 6, 13),
         clock(23, 0), log(), "MixW", 10, kDate},
        // Only the date of a date field and the hour and minute of a time
        // field take part.
        {"date and time fields combined", at(2025, 6, 14, 23, 0), clock(18, 0),
         at(2025, 6, 14, 1, 0), clock(18, 0, 59), log(), "MixW", 10, std::nullopt},
        {"log is a folder", at(2025, 1, 1), clock(0, 0), at(2025, 12, 31), clock(23, 59), folder(),
         "", -1, kLog},
        {"log is missing", at(2025, 1, 1), clock(0, 0), at(2025, 12, 31), clock(23, 59),
         log() + ".old", "MixW", 10, kLog},
        {"log is empty", at(2025, 1, 1), clock(0, 0), at(2025, 12, 31), clock(23, 59), "", "MixW",
         10, kLog},
        {"title is empty", at(2025, 1, 1), clock(0, 0), at(2025, 12, 31), clock(23, 59), log(), "",
         -1, kTitle},
        {"title of one blank", at(2025, 1, 1), clock(0, 0), at(2025, 12, 31), clock(23, 59), log(),
         " ", 0, std::nullopt},
        {"count below zero", at(2025, 1, 1), clock(0, 0), at(2025, 12, 31), clock(23, 59), log(),
         "MixW", -1, kCount},
    };
    for (const Case& c : cases) {
        SettingsForm form;
        form.start_date = c.start_date;
        form.start_time = c.start_time;
        form.end_date = c.end_date;
        form.end_time = c.end_time;
        form.mixw_log = c.log;
        form.window_title = c.title;
        form.qso_count = c.count;
        const std::optional<SettingsFormError> error = settings_form_error(form);
        // Stops the test on a mismatch, because the lines below read c.error and may do so only
        // when it holds a value.
        ASSERT_EQ(error.has_value(), c.error.has_value()) << c.what;
        if (error) {
            EXPECT_EQ(error->field, c.error->field) << c.what;
            EXPECT_EQ(error->message, c.error->message) << c.what;
        }
    }
}

TEST_F(SettingsFormTest, saveWritesExactlyTheSixValuesWithMinutesOnly) {
    // The five old values all differ from those saved below, so a value that the save skipped
    // would show up in the checks.
    env.configure("old.log", "2024-01-01 00:00", "2024-12-31 23:59", 10, "old");
    SettingsForm form;
    form.qso_count = 0;
    // The 07:07:07 here and the 45 seconds in the time field must both vanish: the stored start
    // takes only the day from one and 18:00 from the other.
    form.start_date = at(2025, 6, 14, 7, 7, 7);
    form.start_time = clock(18, 0, 45);
    form.end_date = at(2025, 6, 15);
    form.end_time = clock(9, 5);
    // The blanks at both ends are kept as typed; a save that trimmed them would change the path
    // and would store the blank title as empty.
    form.mixw_log = " C:\\MixW\\contest.log ";
    form.window_title = " ";
    form.contest = Contest::WaeSsb;
    save_settings_form(form);

    ASSERT_EQ(test::setting_names().size(), 6u);
    EXPECT_EQ(read_reg_string(kContest), "DARC-WAEDC-SSB");
    EXPECT_EQ(read_reg_int(kQSOCount), 0);
    EXPECT_EQ(read_reg_string(kContestStart), "2025-06-14 18:00");
    EXPECT_EQ(read_reg_string(kContestEnd), "2025-06-15 09:05");
    EXPECT_EQ(read_reg_string(kMixWlog), " C:\\MixW\\contest.log ");
    EXPECT_EQ(read_reg_string(kMixWWindowTitle), " ");
}

// The count is one for each file, not for each QTC line: these files hold a single short line and
// still count. Three files in received and one in received/used give 4.
TEST_F(SettingsFormTest, countsTextAddsEachKindsUsedSubfolder) {
    EXPECT_EQ(stored_qtcs_text(), "Currently stored QTCs: 0 received, 0 sent");
    for (const char* file : {"received/001_A.txt", "received/002_B.txt", "received/003_C.txt",
                             "received/used/004_D.txt"}) {
        test::spit(env.data() / file, "x\r\n");
    }
    fs::create_directories(env.data() / "received" / "deeper");
    EXPECT_EQ(stored_qtcs_text(), "Currently stored QTCs: 4 received, 0 sent");
    test::spit(env.data() / "sent" / "used" / "001_E.txt", "x\r\n");
    EXPECT_EQ(stored_qtcs_text(), "Currently stored QTCs: 4 received, 1 sent");
}

TEST(Documentation, besideTheProgramOrInTheInstallTree) {
    test::TempEnv env;
    const fs::path bin = env.root() / "prefix" / "bin";
    const fs::path doc = env.root() / "prefix" / "share" / "doc" / "nordvane" / "README.md";
    fs::create_directories(bin);
    // With neither file present the result is an empty text, not an error.
    EXPECT_EQ(documentation_file(from_path(bin)), "");
    test::spit(doc, "# Nordvane\n");
    EXPECT_EQ(documentation_file(from_path(bin)), from_path(doc));
    // Both files now exist, and the one beside the program wins.
    test::spit(bin / "README.md", "# Nordvane\n");
    EXPECT_EQ(documentation_file(from_path(bin)), from_path(bin / "README.md"));
}

} // namespace
} // namespace nordvane
