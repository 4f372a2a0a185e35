/*
 * Calls the receive side's check and text functions directly, without a window or a file. Rows are
 * first classed as empty, complete or faulty; the batch check takes the call, the QTC number and
 * the rows and gives back either one error text or the lines to store, so a failing case must come
 * with no lines. The remaining tests pin the wording of requests to the sender and of the question
 * asked when a row names the sending station. Row numbers count from 1, as the operator sees them,
 * while the vectors count from 0.
 */
#include "receive/receive_texts.h"

#include <gtest/gtest.h>

namespace nordvane {
namespace {

TEST(ReceiveTexts, rowIsEmptyCompleteOrFaulty) {
    struct Case {
        ReceivedRow row;
        RowCheck check;
    } const cases[] = {
        {{"", "", ""}, RowCheck::Empty},
        {{"1512", "Q3AB", "123"}, RowCheck::Complete},
        {{"2599", "X", "0"}, RowCheck::Complete}, // the time itself is not checked
        {{"930", "Q3AB", "123"}, RowCheck::Faulty},
        {{"15120", "Q3AB", "123"}, RowCheck::Faulty},
        {{"1512", "Q3AB", ""}, RowCheck::Faulty},
        {{"1512", "", "123"}, RowCheck::Faulty},
        {{"", "", "1"}, RowCheck::Faulty},
        {{"1512", "", ""}, RowCheck::Faulty},
    };
    // The time must have four characters, so 930 and 15120 are faulty while 2599 passes. A row
    // with one or two fields filled is faulty, not empty.
    for (const Case& c : cases) {
        EXPECT_EQ(check_row(c.row), c.check) << c.row.utc << "|" << c.row.call << "|" << c.row.nr;
    }
}

std::vector<ReceivedRow> form(std::initializer_list<std::pair<int, ReceivedRow>> filled) {
    std::vector<ReceivedRow> rows(kReceivedRows);
    for (const auto& [number, row] : filled) {
        // The number given is the row's number on the form, from 1 to kReceivedRows; rows left out
        // stay blank.
        rows[number - 1] = row;
    }
    return rows;
}

TEST(ReceiveTexts, checksRunInOrderAndTheFirstFailureIsReported) {
    const ReceivedRow ok{"1512", "Q3AB", "123"};
    const ReceivedRow no_nr{"1514", "Q4XX", ""};
    struct Case {
        std::string call, qtc_no;
        std::vector<ReceivedRow> rows;
        std::string error;
    } const cases[] = {
        {"", "3/10", form({{1, ok}}), "Enter callsign"},
        {"", "", form({}), "Enter callsign"},
        {"Q2XYZ", "", form({{1, ok}}), "Enter QTC no."},
        {"Q2XYZ", "3/10", form({{2, ok}}), "Enter at least 1 QTC"},
        {"Q2XYZ", "3/10", form({{1, {"930", "Q3AB", "1"}}}), "Check QTC #1"},
        {"Q2XYZ", "3/10", form({{1, ok}, {2, ok}, {3, ok}, {4, no_nr}}), "Check QTC #4"},
        {"Q2XYZ", "3/10", form({{1, ok}, {4, no_nr}, {6, {"1", "", ""}}}), "Check QTC #4"},
        {"Q2XYZ", "3/10", form({{1, ok}, {10, no_nr}}), "Check QTC #10"},
    };
    // Cases with several faults fix the order: call, QTC number, at least one row, then rows from
    // the top. With row 4 and row 6 both faulty, the text names 4.
    for (const Case& c : cases) {
        const ReceivedBatchCheck result = check_received_batch(c.call, c.qtc_no, c.rows);
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(result.lines.empty()) << c.error;
    }
}

TEST(ReceiveTexts, completeRowsAreWrittenInOrderWithoutGaps) {
    // The blank after 3/10 must come through to the second line. Rows 1, 2 and 5 are filled, and 5
    // follows 2 directly in the result.
    const ReceivedBatchCheck result = check_received_batch("Q2XYZ", "3/10 ",
                                                           form({{1, {"1512", "Q3AB", "123"}},
                                                                 {2, {"1514", "Q4XX", "45"}},
                                                                 {5, {"2599", "Q5/P", "007"}}}));
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.lines,
              (std::vector<std::string>{"QTC from Q2XYZ", "QTC 3/10 ", "", "1512-Q3AB-123",
                                        "1514-Q4XX-45", "2599-Q5/P-007"}));
}

TEST(ReceiveTexts, requestTexts) {
    EXPECT_EQ(agn_text(3), "AGN #3??? AGN #3???");
    EXPECT_EQ(agn_text(10), "AGN #10??? AGN #10???");
    EXPECT_EQ(cfm_text(1), "CFM #1 *** CFM #1");
    EXPECT_EQ(cfm_text(3), "CFM #3 *** CFM #3");
    EXPECT_EQ(row_error_text(10), "Check QTC #10");
}

// A received line that names the station sending the batch: found in the
// rows that will be saved, letter case and surrounding blanks ignored, a
// portable call (Q2XYZ/P) another station.
TEST(ReceiveTexts, rowsNamingTheSenderAreFound) {
    const struct {
        const char* name;
        const char* sender;
        std::vector<ReceivedRow> rows;
        std::vector<int> naming;
    } cases[] = {
        {"none", "Q2XYZ", {{"1200", "Q3AB", "1"}, {"1201", "Q2XY", "2"}}, {}},
        {"row 2, other case", "q2xyz", {{"1200", "Q3AB", "1"}, {"1203", "Q2XYZ", "12"}}, {2}},
        {"blanks around the call", "Q2XYZ", {{"1200", " q2xyz ", "1"}}, {1}},
        {"portable is another station",
         "Q2XYZ",
         {{"1200", "Q2XYZ/P", "1"}, {"1201", "Q2XYZ", "2"}},
         {2}},
        {"portable sender", "Q2XYZ/P", {{"1200", "Q2XYZ", "1"}, {"1201", "q2xyz/p", "2"}}, {2}},
        {"faulty and empty rows are not saved, so not asked about",
         "Q2XYZ",
         {{"1200", "Q3AB", "1"},
          {},
          {"12", "Q2XYZ", "3"},
          {"1204", "Q2XYZ", "4"},
          {"1205", "Q2XYZ", "5"}},
         {4, 5}},
    };
    // Skipped rows still count in the numbering: in the last case rows 2 and 3 are passed over,
    // and the two hits are reported as 4 and 5.
    for (const auto& c : cases) {
        EXPECT_EQ(rows_naming_sender(c.sender, c.rows), c.naming) << c.name;
    }
    EXPECT_EQ(names_sender_text("q2xyz", {3}),
              "QTC #3 names the sending station Q2XYZ itself. Save anyway?");
    EXPECT_EQ(names_sender_text("Q2XYZ", {3, 5}),
              "QTCs #3 and #5 name the sending station Q2XYZ itself. Save anyway?");
    EXPECT_EQ(names_sender_text("Q2XYZ", {1, 3, 5}),
              "QTCs #1, #3 and #5 name the sending station Q2XYZ itself. Save anyway?");
}

} // namespace
} // namespace nordvane
