/*
 * Checks the text helpers at their edges: empty input, the limits of a 32-bit integer, control
 * bytes and characters outside ASCII. The parser's error message is also checked for the escaping
 * that the printable form provides.
 */
#include "common/error.h"
#include "common/strings.h"

#include <gtest/gtest.h>

namespace nordvane {
namespace {

// Three separators make four pieces, and a text without one is a single piece, even when it is
// empty.
TEST(Split, keepsEmptyPieces) {
    EXPECT_EQ(split("a;;b;", ';'), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(split("", ';'), (std::vector<std::string>{""}));
}

TEST(ParseInt32, acceptsSignedDecimalAndRejectsTheRest) {
    EXPECT_EQ(parse_int32("0042"), 42);
    EXPECT_EQ(parse_int32("-7"), -7);
    EXPECT_EQ(parse_int32("+7"), 7);
    EXPECT_EQ(parse_int32("2147483647"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int before the minus is applied.
    EXPECT_EQ(parse_int32("-2147483648"), -2147483647 - 1);
    for (const char* bad : {"", "-", "12a", " 1", "2147483648", "99999999999999999999", "0x10"}) {
        try {
            parse_int32(bad);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "\"" + std::string(bad) + "\" is an invalid integer");
        }
    }
}

// A control byte in a message shows as an escape and the rest follows it: a
// NUL would otherwise end the message where it stands.
TEST(Printable, escapesControlBytesAndKeepsTheRest) {
    // The length 14 counts 7 digits, the NUL and 6 digits; without it the string would end at the
    // NUL. The literal is split so that the following 1 is not read as part of the octal escape.
    struct Case {
        std::string text;
        std::string shown;
    } const cases[] = {
        {std::string("2025061\0"
                     "180000",
                     14),
         "2025061\\x00180000"},
        {"a\tb\r\n", "a\\x09b\\x0d\\x0a"},
        {"\x1b[0m\x7f\x1f ", "\\x1b[0m\\x7f\\x1f "},
        {"Q1ABC/P \xC3\xA9 C:\\log", "Q1ABC/P \xC3\xA9 C:\\log"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printable(c.text), c.shown);
        EXPECT_EQ(quoted(c.text), "\"" + c.shown + "\"");
    }
    try {
        parse_int32(std::string("1\0", 2));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "\"1\\x00\" is an invalid integer");
    }
}

// The width is a minimum, so a longer text comes back whole.
TEST(RightAlign, padsButNeverCuts) {
    EXPECT_EQ(right_align("AB", 5), "   AB");
    EXPECT_EQ(right_align("ABCDEF", 3), "ABCDEF");
}

TEST(Utf, roundTripsAcrossPlanes) {
    const std::string text = "Q1ABC \xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xBB";
    EXPECT_EQ(utf16_to_utf8(utf8_to_utf16(text)), text);
    // A character beyond the basic plane takes four bytes in UTF-8 and a surrogate pair, two
    // units, in UTF-16.
    EXPECT_EQ(utf8_to_utf16("\xF0\x9F\x93\xBB").size(), 2u);
}

} // namespace
} // namespace nordvane
