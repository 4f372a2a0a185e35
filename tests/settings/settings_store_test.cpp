// The six settings operations, the same on every platform: the registry on
// Windows, the settings file elsewhere.
#include "common/error.h"
#include "settings/settings_store.h"
#include "support/raw_settings.h"
#include "support/temp_env.h"

#include <functional>
#include <gtest/gtest.h>

namespace nordvane {
namespace {

using test::failure_of;

// Each test starts with no settings key at all, as noKeyAtAll asserts. Tests that need
// write_reg_string or write_reg_int to succeed call write_default_settings first, because those
// writes fail without the key.
class SettingsStoreTest : public ::testing::Test {
  protected:
    test::TempEnv env;
};

TEST_F(SettingsStoreTest, noKeyAtAll) {
    ASSERT_FALSE(test::settings_key_exists());
    EXPECT_FALSE(settings_exist());
    EXPECT_EQ(read_reg_string(kMixWlog), "");
    // A missing value reads as empty text through read_reg_string but is a failure through
    // read_reg_int, so callers must expect both.
    EXPECT_EQ(failure_of([] { read_reg_int(kQSOCount); }),
              "Failed to get data for value \"QSOCount\"");
    EXPECT_EQ(failure_of([] { write_reg_string(kMixWlog, "x"); }),
              "Failed to set data for value \"MixWlog\"");
    EXPECT_EQ(failure_of([] { write_reg_int(kQSOCount, 3); }),
              "Failed to set data for value \"QSOCount\"");
    EXPECT_FALSE(test::settings_key_exists()) << "reads and writes never create the key";
}

TEST_F(SettingsStoreTest, defaultsFollowTheClocksYear) {
    // The test sets no clock itself, so the expected window, from the first minute of the year to
    // its last, holds only where the clock already reads 2025.
    write_default_settings();
    EXPECT_TRUE(settings_exist());
    EXPECT_EQ(read_reg_string(kContestStart), "2025-01-01 00:00");
    EXPECT_EQ(read_reg_string(kContestEnd), "2025-12-31 23:59");
    EXPECT_EQ(read_reg_int(kQSOCount), 10);
    EXPECT_EQ(read_reg_string(kMixWWindowTitle), "MixW");
    EXPECT_EQ(read_reg_string(kMixWlog), "");
    EXPECT_EQ(read_reg_string(kContest), "DARC Hell Contest");
    EXPECT_EQ(read_contest_setting(), Contest::Hell);
}

// The contest as everyone reads it: the four texts of the CONTEST: line,
// exactly; anything else, a missing value or one of another type, is the
// Hell contest.
TEST_F(SettingsStoreTest, contestSettingReadsTheFourTextsAndElseTheHellContest) {
    EXPECT_EQ(read_contest_setting(), Contest::Hell) << "no key at all";
    write_default_settings();
    // Both text types are accepted, plain and expandable, but the match is exact: a different
    // letter case or one trailing blank gives the Hell contest. The type is checked too, so the
    // right text stored as binary is also refused.
    const struct {
        RegValue stored;
        Contest contest;
    } cases[] = {
        {{kRegSz, "DARC Hell Contest"}, Contest::Hell},
        {{kRegSz, "DARC-WAEDC-CW"}, Contest::WaeCw},
        {{kRegSz, "DARC-WAEDC-SSB"}, Contest::WaeSsb},
        {{kRegSz, "DARC-WAEDC-RTTY"}, Contest::WaeRtty},
        {{kRegExpandSz, "DARC-WAEDC-RTTY"}, Contest::WaeRtty},
        {{kRegSz, "darc-waedc-rtty"}, Contest::Hell},
        {{kRegSz, "DARC-WAEDC-RTTY "}, Contest::Hell},
        {{kRegSz, "WAE DX RTTY"}, Contest::Hell},
        {{kRegSz, ""}, Contest::Hell},
        {{kRegDword, std::string("\x02\0\0\0", 4)}, Contest::Hell},
        {{kRegBinary, "DARC-WAEDC-CW"}, Contest::Hell},
    };
    for (const auto& c : cases) {
        test::put_raw_setting(kContest, c.stored);
        EXPECT_EQ(read_contest_setting(), c.contest) << c.stored.data;
    }
    // Ties the two directions together: a contest in kContests whose written name the reader does
    // not know would fail here.
    for (const Contest contest : kContests) {
        write_reg_string(kContest, std::string(cabrillo_contest_name(contest)));
        EXPECT_EQ(read_contest_setting(), contest);
    }
}

TEST_F(SettingsStoreTest, typesDecideWhatReadsBack) {
    write_default_settings();
    // The stored type decides, not the content: "10" kept as text is not converted to a number.
    // The settings still count as existing, because that check asks only whether the value is
    // there.
    write_reg_string(kQSOCount, "10");
    EXPECT_TRUE(settings_exist());
    EXPECT_EQ(failure_of([] { read_reg_int(kQSOCount); }),
              "Invalid registry data type: \"QSOCount\"");
    write_reg_int(kMixWlog, -5);
    EXPECT_EQ(read_reg_int(kMixWlog), -5);
    EXPECT_EQ(failure_of([] { read_reg_string(kMixWlog); }),
              "Invalid registry data type: \"MixWlog\"");
    EXPECT_EQ(read_reg_string("NoSuchValue"), "");
    EXPECT_EQ(failure_of([] { read_reg_int("NoSuchValue"); }),
              "Failed to get data for value \"NoSuchValue\"");
}

TEST_F(SettingsStoreTest, everyValueButQSOCountIsNotConfigured) {
    // Four of the settings are there, yet the store counts as not configured until QSOCount joins
    // them.
    for (const char* name : {kContestStart, kContestEnd, kMixWWindowTitle, kMixWlog}) {
        test::put_raw_setting(name, {kRegSz, "x"});
    }
    EXPECT_FALSE(settings_exist());
    test::put_raw_setting(kQSOCount, {kRegBinary, ""});
    EXPECT_TRUE(settings_exist()) << "any QSOCount value counts, whatever its type";
}

// Values the program never writes but an edited key may hold.
TEST_F(SettingsStoreTest, otherTypesAndSizes) {
    // Eight bytes are too many for a number and fail, although the first four alone would read as
    // 10.
    test::put_raw_setting(kQSOCount, {kRegDword, std::string("\x0a\0\0\0\0\0\0\0", 8)});
    // Fewer than four bytes are accepted: 34 12, lowest byte first, gives 0x1234 with the upper
    // half zero.
    test::put_raw_setting("Short", {kRegDword, std::string("\x34\x12", 2)});
    test::put_raw_setting("Bin", {kRegBinary, "\x01\x02"});
    // For a number, size is checked before type: the two bytes of Bin fit and fail on their type,
    // while the five bytes of Big fail as data that could not be fetched.
    test::put_raw_setting("Big", {kRegBinary, "\x01\x02\x03\x04\x05"});
    test::put_raw_setting("Empty", {kRegBinary, ""});
    test::put_raw_setting("Exp", {kRegExpandSz, "%A%"});
    test::put_raw_setting("Multi", {kRegMultiSz, std::string("a\0\0\0\0\0", 6)});
    EXPECT_EQ(failure_of([] { read_reg_int(kQSOCount); }),
              "Failed to get data for value \"QSOCount\"");
    EXPECT_EQ(read_reg_int("Short"), 0x1234);
    EXPECT_EQ(failure_of([] { read_reg_int("Bin"); }), "Invalid registry data type: \"Bin\"");
    EXPECT_EQ(failure_of([] { read_reg_int("Big"); }), "Failed to get data for value \"Big\"");
    EXPECT_EQ(failure_of([] { read_reg_string("Bin"); }), "Invalid registry data type: \"Bin\"");
    EXPECT_EQ(read_reg_string("Empty"), "") << "a value with no data reads as empty text";
    EXPECT_EQ(read_reg_string("Exp"), "%A%") << "not expanded";
    EXPECT_EQ(failure_of([] { read_reg_string("Multi"); }),
              "Invalid registry data type: \"Multi\"");
}

TEST_F(SettingsStoreTest, writesReplaceAnyTypeAndLeaveOthersAlone) {
    write_default_settings();
    test::put_raw_setting(kMixWlog, {kRegBinary, "\x01\x02\x03\x04\x05\x06"});
    // The write must replace type and length as well as the bytes: had the value stayed binary or
    // six bytes long, the read below would fail.
    write_reg_int(kMixWlog, 7);
    EXPECT_EQ(read_reg_int(kMixWlog), 7);
    write_reg_string(kMixWlog, "C:\\log.txt");
    EXPECT_EQ(read_reg_string(kMixWlog), "C:\\log.txt");
    EXPECT_EQ(read_reg_int(kQSOCount), 10);
    EXPECT_EQ(read_reg_string(kContestEnd), "2025-12-31 23:59");
}

TEST_F(SettingsStoreTest, textsRoundTripWithEscapesAndLineBreaks) {
    write_default_settings();
    // Backslashes, quotes and line breaks must survive storage, and the UTF-8 text mixes
    // characters of two and four bytes. Each text overwrites the one before, so the single blank
    // after the longer "two\r\nlines" would expose a leftover tail.
    for (const std::string& text :
         {std::string("C:\\MixW\\logs\\\"2025\".log"), std::string("two\r\nlines"),
          std::string(" "), std::string("Q\xC3\xA9 \xD0\x96 \xF0\x9F\x93\xBB"),
          std::string(300, 'W')}) {
        write_reg_string(kMixWWindowTitle, text);
        EXPECT_EQ(read_reg_string(kMixWWindowTitle), text);
    }
    EXPECT_EQ(read_reg_int(kQSOCount), 10); // other values untouched
}

TEST_F(SettingsStoreTest, keyRemovedBetweenCallsIsMissingAgain) {
    write_default_settings();
    // Nothing may be remembered from earlier calls: with the key gone, reads and writes must
    // behave as in noKeyAtAll.
    test::remove_settings_key();
    EXPECT_FALSE(settings_exist());
    EXPECT_EQ(read_reg_string(kMixWWindowTitle), "");
    EXPECT_EQ(failure_of([] { write_reg_int(kQSOCount, 3); }),
              "Failed to set data for value \"QSOCount\"");
}

} // namespace
} // namespace nordvane
