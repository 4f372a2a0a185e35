#include "common/error.h"
#include "common/text_file.h"
#include "settings/reg_file_store.h"
#include "settings/settings_store.h"
#include "support/temp_env.h"

#include <functional>
#include <gtest/gtest.h>

namespace nordvane {
namespace {

std::string failure_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no failure)";
}

class SettingsStoreTest : public ::testing::Test {
  protected:
    test::TempEnv env;
};

TEST_F(SettingsStoreTest, noKeyAtAll) {
    EXPECT_FALSE(settings_exist());
    EXPECT_EQ(read_reg_string(kMixWlog), "");
    EXPECT_EQ(failure_of([] { read_reg_int(kQSOCount); }),
              "Failed to get data for value \"QSOCount\"");
    EXPECT_EQ(failure_of([] { write_reg_string(kMixWlog, "x"); }),
              "Failed to set data for value \"MixWlog\"");
    EXPECT_EQ(failure_of([] { write_reg_int(kQSOCount, 3); }),
              "Failed to set data for value \"QSOCount\"");
    EXPECT_FALSE(std::filesystem::exists(env.settings_file()));
}

TEST_F(SettingsStoreTest, defaultsFollowTheClocksYear) {
    write_default_settings();
    EXPECT_TRUE(settings_exist());
    EXPECT_EQ(read_reg_string(kContestStart), "2025-01-01 00:00");
    EXPECT_EQ(read_reg_string(kContestEnd), "2025-12-31 23:59");
    EXPECT_EQ(read_reg_int(kQSOCount), 10);
    EXPECT_EQ(read_reg_string(kMixWWindowTitle), "MixW");
    EXPECT_EQ(read_reg_string(kMixWlog), "");
    EXPECT_EQ(test::slurp(env.settings_file()),
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\Kavrel\\Nordvane]\r\n"
              "\"ContestStart\"=\"2025-01-01 00:00\"\r\n"
              "\"ContestEnd\"=\"2025-12-31 23:59\"\r\n"
              "\"QSOCount\"=dword:0000000a\r\n"
              "\"MixWWindowTitle\"=\"MixW\"\r\n"
              "\"MixWlog\"=\"\"\r\n\r\n");
}

TEST_F(SettingsStoreTest, typesDecideWhatReadsBack) {
    write_default_settings();
    write_reg_string(kQSOCount, "10");
    EXPECT_TRUE(settings_exist());
    EXPECT_EQ(failure_of([] { read_reg_int(kQSOCount); }),
              "Invalid registry data type: \"QSOCount\"");
    write_reg_int(kMixWlog, -5);
    EXPECT_EQ(read_reg_int(kMixWlog), -5);
    EXPECT_EQ(failure_of([] { read_reg_string(kMixWlog); }),
              "Invalid registry data type: \"MixWlog\"");
    EXPECT_EQ(read_reg_string("NoSuchValue"), "");
}

TEST_F(SettingsStoreTest, everyValueButQSOCountIsNotConfigured) {
    test::spit(env.settings_file(), "Windows Registry Editor Version 5.00\n\n"
                                    "[HKEY_CURRENT_USER\\Software\\Kavrel\\Nordvane]\n"
                                    "\"ContestStart\"=\"2025-01-01 00:00\"\n"
                                    "\"ContestEnd\"=\"2025-12-31 23:59\"\n"
                                    "\"MixWWindowTitle\"=\"MixW\"\n\"MixWlog\"=\"\"\n");
    EXPECT_FALSE(settings_exist());
}

TEST_F(SettingsStoreTest, otherTypesAndSizesFromAnEditedFile) {
    test::spit(env.settings_file(), "Windows Registry Editor Version 5.00\n\n"
                                    "[HKEY_CURRENT_USER\\Software\\Kavrel\\Nordvane]\n"
                                    "\"QSOCount\"=hex(4):0a,00,00,00,00,00,00,00\n"
                                    "\"Bin\"=hex:01,02\n"
                                    "\"Exp\"=hex(2):25,00,41,00,25,00,00,00\n"
                                    "\"Long\"=hex:01,\\\n  02\n");
    EXPECT_EQ(failure_of([] { read_reg_int(kQSOCount); }),
              "Failed to get data for value \"QSOCount\"");
    EXPECT_EQ(failure_of([] { read_reg_int("Bin"); }), "Invalid registry data type: \"Bin\"");
    EXPECT_EQ(read_reg_string("Exp"), "%A%");
    EXPECT_EQ(failure_of([] { read_reg_string("Long"); }), "Invalid registry data type: \"Long\"");
}

TEST_F(SettingsStoreTest, textsRoundTripWithEscapesAndLineBreaks) {
    write_default_settings();
    for (const std::string& text :
         {std::string("C:\\MixW\\logs\\\"2025\".log"), std::string("two\r\nlines"),
          std::string(" "), std::string("Q\xC3\xA9")}) {
        write_reg_string(kMixWWindowTitle, text);
        EXPECT_EQ(read_reg_string(kMixWWindowTitle), text);
    }
    EXPECT_EQ(read_reg_int(kQSOCount), 10); // other values untouched
}

TEST_F(SettingsStoreTest, unreadableFileNamesFileAndLine) {
    const std::string path = from_path(env.settings_file());
    struct Case {
        const char* content;
        const char* message_end;
    };
    const Case cases[] = {
        {"", "line 1: expected \"Windows Registry Editor Version 5.00\""},
        {"Windows Registry Editor Version 5.00\r\n\r\n"
         "[HKEY_CURRENT_USER\\Software\\Kavrel\\Nordvane]\r\n\"QSOCount\"=dword:xyz\r\n",
         "line 4: a dword needs 8 hex digits: dword:xyz"},
        {"Windows Registry Editor Version 5.00\n\"A\"=\"b\"\n",
         "line 2: a value comes before the key line "
         "[HKEY_CURRENT_USER\\Software\\Kavrel\\Nordvane]"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Kavrel\\Nordvane]\n"
         "\"A\"=\"open\n",
         "line 3: a quoted text has no closing quote"},
    };
    for (const Case& c : cases) {
        test::spit(env.settings_file(), c.content);
        const std::string message = failure_of([] { settings_exist(); });
        EXPECT_EQ(message, "Settings file \"" + path + "\" " + c.message_end);
        EXPECT_EQ(test::slurp(env.settings_file()), c.content) << "the file is left alone";
    }
}

} // namespace
} // namespace nordvane
