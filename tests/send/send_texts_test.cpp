/*
 * Pins the exact text that goes on air and into sent files. A logged contact becomes a
 * time-call-number row, and a batch header plus its rows, starting with the "--" title row, then
 * becomes either one transmit line or the lines of a file. The expected strings are compared
 * character by character, so blanks count.
 */
#include "mixw/mixw_log.h"
#include "send/send_texts.h"

#include <gtest/gtest.h>

namespace nordvane {
namespace {

TEST(SendTexts, rowOfAContactKeepsCallAndNumberAsLogged) {
    const QSO qso = parse_qso("Q9ME;q1abc/p;20250614091559;x;x;x;14025000;x;x;x;599;599;001;017;");
    const BatchRow row = batch_row(qso);
    // Hour and minute are cut from 20250614091559; the seconds 59 are dropped, not rounded up.
    EXPECT_EQ(row.utc, "0915");
    EXPECT_EQ(row_text(row), "0915-q1abc/p-017");
    EXPECT_EQ(row_text({"0005", "Q2X", "1"}), "0005-Q2X-1");
    // An empty row leaves just its two separators, which is the title row used below.
    EXPECT_EQ(row_text({}), "--");
}

TEST(SendTexts, headerHasTwoLinesWithNumberAndSizeTwice) {
    // Unlike a row, the header puts the call in upper case.
    EXPECT_EQ(batch_header("q1abc/p", 5, 10), "QTC for Q1ABC/P\r\nQTC 5/10 5/10");
    EXPECT_EQ(batch_header("Q2XYZ", 1000, 0), "QTC for Q2XYZ\r\nQTC 1000/0 1000/0");
    EXPECT_EQ(found_in_log_text(25), "QSOs (25 found in log)");
}

TEST(SendTexts, oneLineGoesOutThreeTimes) {
    EXPECT_EQ(send_qso_text(3, "0915-Q1ABC-017"),
              "*** #3: 0915-Q1ABC-017 * 0915-Q1ABC-017 * 0915-Q1ABC-017  ***");
    EXPECT_EQ(send_qso_text(10, "--"), "*** #10: -- * -- * --  ***");
}

TEST(SendTexts, itemsWithBlanksOrControlCharactersAreWrappedWithBlanksDoubled) {
    struct Case {
        std::vector<std::string> items;
        std::string joined;
    } const cases[] = {
        {{"a", "b"}, "a b"},
        {{"******", "x y", "******"}, "******  x  y  ******"},
        {{"a  b"}, " a    b "},
        {{"tab\there", "cr\rx"}, " tab\there   cr\rx "},
        {{std::string("\x01") + "z", "\x1f"}, " \x01z   \x1f "},
        {{"\x7f!*"}, "\x7f!*"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(join_blank_quoted(c.items), c.joined);
    }
}

TEST(SendTexts, sendAllIsOneLineOfHeaderAndRowsFromTheTitleRow) {
    const std::string header = batch_header("Q1ABC", 1, 2);
    // Three blanks before "***" are one item's closing blank, the separator and the next item's
    // opening blank; the header's line break becomes ten blanks.
    EXPECT_EQ(send_all_text(header, {"--", "1432-Q1ABC-017", "1433-Q2B-5"}),
              "******  QTC  for  Q1ABC          QTC  1/2  1/2   ***  --   ***  1432-Q1ABC-017"
              "   ***  1433-Q2B-5  ******");
    // A blank inside a row is doubled like every other.
    EXPECT_EQ(send_all_text(batch_header("Q1ABC", 2, 0), {"--", "1432-Q1 A-1"}),
              "******  QTC  for  Q1ABC          QTC  2/0  2/0   ***  --   ***  1432-Q1  A-1  "
              "******");
}

TEST(SendTexts, sentFileHoldsTheHeaderLinesThenEveryRowFromTheTitleRow) {
    // A "--" after the title row is kept, not filtered out.
    EXPECT_EQ(
        sent_batch_lines(batch_header("Q1ABC", 7, 2), {"--", "1432-Q1ABC-017", "--"}),
        (std::vector<std::string>{"QTC for Q1ABC", "QTC 7/2 7/2", "--", "1432-Q1ABC-017", "--"}));
    EXPECT_EQ(sent_batch_lines(batch_header("Q1ABC", 1, 0), {"--"}),
              (std::vector<std::string>{"QTC for Q1ABC", "QTC 1/0 1/0", "--"}));
}

} // namespace
} // namespace nordvane
