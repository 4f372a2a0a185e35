// The settings file that stands in for the registry where there is none.
#include "common/error.h"
#include "common/text_file.h"
#include "settings/reg_file_store.h"
#include "settings/settings_store.h"
#include "support/temp_env.h"

#include <functional>
#include <gtest/gtest.h>

namespace nordvane {
namespace {

using test::failure_of;

class RegFileStoreTest : public ::testing::Test {
  protected:
    test::TempEnv env;
};

TEST_F(RegFileStoreTest, defaultsAreWrittenInRegSyntax) {
    write_default_settings();
    EXPECT_EQ(test::slurp(env.settings_file()),
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\Kavrel\\Nordvane]\r\n"
              "\"ContestStart\"=\"2025-01-01 00:00\"\r\n"
              "\"ContestEnd\"=\"2025-12-31 23:59\"\r\n"
              "\"QSOCount\"=dword:0000000a\r\n"
              "\"MixWWindowTitle\"=\"MixW\"\r\n"
              "\"MixWlog\"=\"\"\r\n\r\n");
}

TEST_F(RegFileStoreTest, editedFileWithHexFormsAndContinuationLines) {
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

TEST_F(RegFileStoreTest, unreadableFileNamesFileAndLine) {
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
