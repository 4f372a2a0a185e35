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

// GoogleTest makes a new object for each test, so the settings file of one test is not seen by the
// next. Tests write that file directly and then read it through the store, or the other way round.
class RegFileStoreTest : public ::testing::Test {
  protected:
    test::TempEnv env;
};

TEST_F(RegFileStoreTest, defaultsAreWrittenInRegSyntax) {
    write_default_settings();
    // Compared byte for byte: CRLF line ends, the blank lines after the head and at the end, the
    // order of the values, and a dword as eight hex digits, 0000000a for 10.
    EXPECT_EQ(test::slurp(env.settings_file()),
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\Kavrel\\Nordvane]\r\n"
              "\"ContestStart\"=\"2025-01-01 00:00\"\r\n"
              "\"ContestEnd\"=\"2025-12-31 23:59\"\r\n"
              "\"QSOCount\"=dword:0000000a\r\n"
              "\"MixWWindowTitle\"=\"MixW\"\r\n"
              "\"MixWlog\"=\"\"\r\n"
              "\"Contest\"=\"DARC Hell Contest\"\r\n\r\n");
}

TEST_F(RegFileStoreTest, editedFileWithHexFormsAndContinuationLines) {
    // Plain LF line ends are accepted as well. QSOCount has the right type but eight bytes where a
    // dword has four, so it fails on its data; Bin and Long are binary and fail on their type.
    test::spit(env.settings_file(), "Windows Registry Editor Version 5.00\n\n"
                                    "[HKEY_CURRENT_USER\\Software\\Kavrel\\Nordvane]\n"
                                    "\"QSOCount\"=hex(4):0a,00,00,00,00,00,00,00\n"
                                    "\"Bin\"=hex:01,02\n"
                                    "\"Exp\"=hex(2):25,00,41,00,25,00,00,00\n"
                                    "\"Long\"=hex:01,\\\n  02\n");
    EXPECT_EQ(failure_of([] { read_reg_int(kQSOCount); }),
              "Failed to get data for value \"QSOCount\"");
    EXPECT_EQ(failure_of([] { read_reg_int("Bin"); }), "Invalid registry data type: \"Bin\"");
    // The bytes are UTF-16 with the low byte first. The closing zero is dropped and the percent
    // signs stay, as nothing is expanded.
    EXPECT_EQ(read_reg_string("Exp"), "%A%");
    // The type error shows that the value split over two lines was read as one; a parse failure
    // would have given a message with a line number.
    EXPECT_EQ(failure_of([] { read_reg_string("Long"); }), "Invalid registry data type: \"Long\"");
}

TEST_F(RegFileStoreTest, unreadableFileNamesFileAndLine) {
    const std::string path = from_path(env.settings_file());
    struct Case {
        const char* content;
        const char* message_end;
    };
    const Case cases[] = {
        {"\r\n", "line 1: expected \"Windows Registry Editor Version 5.00\""},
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
        // Even asking whether settings exist reads the file, so a broken file is an error here and
        // not a plain "no".
        const std::string message = failure_of([] { settings_exist(); });
        EXPECT_EQ(message, "Settings file \"" + path + "\" " + c.message_end);
        EXPECT_EQ(test::slurp(env.settings_file()), c.content) << "the file is left alone";
    }
}

constexpr const char* kFileHead = "Windows Registry Editor Version 5.00\r\n\r\n"
                                  "[HKEY_CURRENT_USER\\Software\\Kavrel\\Nordvane]\r\n";

// Every value keeps its bytes when another setting's write rewrites the file:
// what a file parses to is what the rewritten file parses to.
TEST_F(RegFileStoreTest, everyValueSurvivesARewriteByteForByte) {
    struct Case {
        const char* line; // as a hand or regedit wrote it
        std::uint32_t type;
        std::string data; // what it means
    };
    using namespace std::string_literals;
    // One closing zero unit is dropped from a text and further ones are kept: 41,00,00,00,00,00 is
    // an A with two zeros and gives "A" with one. A text without a closing zero is taken as it is.
    // The s suffix keeps zero bytes that would otherwise cut the expected text short.
    const Case cases[] = {
        {"\"MixWlog\"=\"/logs/a\tb\xe9.log\"", kRegSz, "/logs/a\tb\xe9.log"},
        {"\"Ctl\"=\"x\x01y\x1f\"", kRegSz, "x\x01y\x1f"},
        {"\"Lines\"=hex(1):61,00,0d,00,0a,00,62,00,00,00", kRegSz, "a\r\nb"},
        {"\"Nuls\"=hex(1):41,00,00,00,00,00", kRegSz, "A\0"s},
        {"\"NoEnd\"=hex(1):41,00", kRegSz, "A"},
        {"\"Wide\"=hex(1):3d,d8,00,de,0d,00,00,00", kRegSz, "\xF0\x9F\x98\x80\r"},
        {"\"Exp\"=hex(2):25,00,00,00,41,00,00,00", kRegExpandSz, "%\0A"s},
        {"\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00", kRegMultiSz, "a\0b\0"s},
        {"\"Bin\"=hex:00,ff,0a", kRegBinary, "\x00\xff\x0a"s},
        {"\"Odd\"=hex(100):0d,0a", 0x100, "\r\n"},
    };
    std::string file = kFileHead;
    for (const Case& c : cases) {
        file += std::string(c.line) + "\r\n";
    }
    test::spit(env.settings_file(), file);
    const auto before = RegFileSettingsStore::parse(file, "x");
    // Must hold before the loop uses one index for both lists.
    ASSERT_EQ(before.size(), std::size(cases));
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].second.type, cases[i].type) << cases[i].line;
        EXPECT_EQ(before[i].second.data, cases[i].data) << cases[i].line;
    }
    // Writing and reading back is checked on its own first, so that a later difference points to
    // the file handling.
    EXPECT_EQ(RegFileSettingsStore::parse(RegFileSettingsStore::serialize(before), "x"), before);

    write_reg_int(kQSOCount, 7); // another setting's write rewrites the file
    auto after = RegFileSettingsStore::parse(test::slurp(env.settings_file()), "x");
    // QSOCount is not among the cases, so it is added at the end; with it taken off, the rest must
    // equal the list from before.
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back().first, kQSOCount);
    after.pop_back();
    EXPECT_EQ(after, before);
    EXPECT_EQ(read_reg_string(kMixWlog), "/logs/a\tb\xe9.log");
}

TEST_F(RegFileStoreTest, valueTypeBeyond32BitsIsAnError) {
    // The type is in hex. Cut to 32 bits, 100000001 would become 1 and pass for a text; the second
    // number does the same at 64 bits.
    for (const char* type : {"100000001", "10000000000000001"}) {
        const std::string content = std::string(kFileHead) + "\"A\"=hex(" + type + "):00\r\n";
        test::spit(env.settings_file(), content);
        EXPECT_EQ(failure_of([] { settings_exist(); }),
                  "Settings file \"" + from_path(env.settings_file()) +
                      "\" line 4: bad hex type in hex(" + type + "):00")
            << type;
    }
}

// What a crash during the first write leaves: no settings, and a plain start
// writes the defaults over it.
TEST_F(RegFileStoreTest, emptyFileHoldsNoSettings) {
    test::spit(env.settings_file(), "");
    EXPECT_FALSE(settings_exist());
    // An absent text reads as empty and does not fail.
    EXPECT_EQ(read_reg_string(kMixWlog), "");
    write_default_settings();
    EXPECT_TRUE(settings_exist());
    EXPECT_EQ(read_reg_int(kQSOCount), 10);
}

} // namespace
} // namespace nordvane
