#include "common/error.h"
#include "common/strings.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace nordvane {
namespace {

// Three separators make four pieces, and a text without one is a single piece, even when it is
// empty.
TEST(Split, keepsEmptyPieces) {
    EXPECT_EQ(split("a;;b;", ';'), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(split("", ';'), (std::vector<std::string>{""}));
}

// What the parser accepts: an optional + or -, then one or more ASCII
// digits, leading zeros allowed, within 32 bits; nothing before or after.
TEST(ParseInt32, acceptsSignedDecimalAndRejectsTheRest) {
    struct Case {
        std::string text;
        std::optional<int> value; // none: "<text>" is an invalid integer
    } const cases[] = {
        {"0", 0},
        {"7", 7},
        {"+7", 7},
        {"-7", -7},
        {"-0", 0},
        {"+0", 0},
        {"0042", 42},
        {"+0042", 42},
        {"-0042", -42},
        {"000000000000000000002147483647", 2147483647},
        {"2147483647", 2147483647},
        {"+2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-000000000000002147483648", -2147483647 - 1},
        // Sign alone, twice or mixed.
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"++5", std::nullopt},
        {"--5", std::nullopt},
        {"+-5", std::nullopt},
        {"-+5", std::nullopt},
        // Blanks anywhere.
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"\t1", std::nullopt},
        {"+ 1", std::nullopt},
        {"- 1", std::nullopt},
        {"1 2", std::nullopt},
        // Beyond 32 bits.
        {"2147483648", std::nullopt},
        {"+2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"4294967296", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"-99999999999999999999", std::nullopt},
        // Other forms of numbers and other characters.
        {"0x10", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"1,000", std::nullopt},
        {"\xD9\xA1", std::nullopt}, // ARABIC-INDIC DIGIT ONE
        {std::string("1\0", 2), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(quoted(c.text));
        try {
            const int value = parse_int32(c.text);
            EXPECT_EQ(std::optional<int>(value), c.value);
        } catch (const Error& e) {
            EXPECT_FALSE(c.value.has_value()) << e.what();
            EXPECT_EQ(std::string(e.what()), quoted(c.text) + " is an invalid integer");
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

// Each character whole, whatever its length in bytes.
TEST(Utf8Head, cutsOnlyBetweenCharacters) {
    struct Case {
        std::string text;
        std::size_t count;
        std::string head;
    } const cases[] = {
        {"MixW", 0, ""},
        {"MixW", 3, "Mix"},
        {"MixW", 4, "MixW"},
        {"MixW", 10, "MixW"},
        {"", 5, ""},
        {"Ål", 1, "Å"},   // two bytes
        {"a–b", 2, "a–"}, // three bytes
        {"🌟🌟", 1, "🌟"},   // four bytes
        {"ÅÅÅ", 2, "ÅÅ"},
        // Bytes that are no UTF-8 count one each; a stray continuation byte
        // stays with the character before it.
        {std::string("\xFF\xFE") + "ab", 2, "\xFF\xFE"},
        {std::string("a\x85\x85") + "b", 1, "a\x85\x85"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(printable(c.text) + " " + std::to_string(c.count));
        EXPECT_EQ(utf8_head(c.text, c.count), c.head);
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
