/*
 * Checks how a form of received QTCs is judged before it is stored. The cases are tables of rows
 * with the answer expected; form() lays a few numbered rows into a full-size form, and
 * check_received_batch turns the sender's call, the QTC number and the rows into either an error
 * with its rule and place, or the lines to store plus the questions to ask. The count already
 * exchanged and the contest's stations reach the check through the callbacks of a ReceiveContext,
 * so the tests answer from lambdas and note in local variables whether and how often they were
 * asked.
 */
#include "receive/receive_rules.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace nordvane {

// GoogleTest prints a failed place comparison with this operator. It stands in nordvane itself,
// since argument-dependent lookup would not find it in the unnamed namespace below. The field's
// integer value is the index into names, so the array must keep the enum's order and grow with it:
// a value without a name would read past the end.
std::ostream& operator<<(std::ostream& out, const ReceivePlace& place) {
    static const char* const names[] = {"none", "call", "QTC no.", "UTC", "row call", "NR"};
    return out << names[static_cast<int>(place.field)] << " of row " << place.row;
}

namespace {

// The UTC is judged by its length: 930 and 15120 are faulty, while 2599 passes. A row with nothing
// in it has a result of its own, because an unused row of the form is not a mistake, whereas a
// single filled field makes the row faulty.
TEST(ReceiveRules, rowIsEmptyCompleteOrFaulty) {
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
    for (const Case& c : cases) {
        EXPECT_EQ(check_row(c.row), c.check) << c.row.utc << "|" << c.row.call << "|" << c.row.nr;
    }
}

// Row numbers count from 1 up to kReceivedRows, and rows not listed stay empty: form({{4, no_nr}})
// fills rows[3]. The number is not checked, so callers must keep it within the form. Of two rows
// with the same number the later one stands.
std::vector<ReceivedRow> form(std::initializer_list<std::pair<int, ReceivedRow>> filled) {
    std::vector<ReceivedRow> rows(kReceivedRows);
    for (const auto& [number, row] : filled) {
        rows[number - 1] = row;
    }
    return rows;
}

// The first failing check gives its message, its rule and the field the
// operator must look at: the header's fields, or the first field of the
// faulty row that keeps it from being complete.
TEST(ReceiveRules, theFirstFailureIsReportedWithItsRuleAndField) {
    const ReceivedRow ok{"1512", "Q3AB", "123"};
    const ReceivedRow no_nr{"1514", "Q4XX", ""};
    using F = ReceiveField;
    using R = ReceiveRule;
    // Places in the header carry row 0, places in the form a row from 1. With call and number both
    // missing the call is reported, and of two faulty rows, 4 and 6, the upper one is named.
    struct Case {
        std::string call, qtc_no;
        std::vector<ReceivedRow> rows;
        std::string error;
        ReceiveRule rule;
        ReceivePlace place;
    } const cases[] = {
        {"", "3/10", form({{1, ok}}), "Enter callsign", R::NoCall, {F::Call, 0}},
        {"", "", form({}), "Enter callsign", R::NoCall, {F::Call, 0}},
        {"Q2XYZ", "", form({{1, ok}}), "Enter QTC no.", R::NoQtcNo, {F::QtcNo, 0}},
        {"Q2XYZ", "3/10", form({{2, ok}}), "Enter at least 1 QTC", R::NoQtc, {F::RowUtc, 1}},
        {"Q2XYZ", "3/10", {}, "Enter at least 1 QTC", R::NoQtc, {F::RowUtc, 1}},
        // Row 1 empty comes before a faulty row below it.
        {"Q2XYZ", "3/10", form({{3, no_nr}}), "Enter at least 1 QTC", R::NoQtc, {F::RowUtc, 1}},
        {"Q2XYZ",
         "3/10",
         form({{1, {"930", "Q3AB", "1"}}}),
         "Check QTC #1",
         R::FaultyRow,
         {F::RowUtc, 1}},
        {"Q2XYZ",
         "3/10",
         form({{1, ok}, {2, ok}, {3, ok}, {4, no_nr}}),
         "Check QTC #4",
         R::FaultyRow,
         {F::RowNr, 4}},
        {"Q2XYZ",
         "3/10",
         form({{1, ok}, {4, no_nr}, {6, {"1", "", ""}}}),
         "Check QTC #4",
         R::FaultyRow,
         {F::RowNr, 4}},
        {"Q2XYZ",
         "3/10",
         form({{1, ok}, {5, {"1520", "", "7"}}}),
         "Check QTC #5",
         R::FaultyRow,
         {F::RowCall, 5}},
        {"Q2XYZ",
         "3/10",
         form({{1, ok}, {10, {"", "", "7"}}}),
         "Check QTC #10",
         R::FaultyRow,
         {F::RowUtc, 10}},
    };
    for (const Case& c : cases) {
        bool asked = false;
        // The callback answers 0 and notes that it was called. A check that asked the store too
        // early would return the same result, so the flag is what gives it away.
        const ReceiveContext context{[&](std::string_view) {
            asked = true;
            return 0;
        }};
        const ReceivedBatchCheck result = check_received_batch(c.call, c.qtc_no, c.rows, context);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.rule, c.rule) << c.error;
        EXPECT_EQ(result.place, c.place) << c.error;
        EXPECT_TRUE(result.lines.empty()) << c.error;
        EXPECT_TRUE(result.questions.empty()) << c.error;
        // The store is not read for a form that cannot be saved anyway.
        EXPECT_FALSE(asked) << c.error;
    }
}

TEST(ReceiveRules, completeRowsAreWrittenInOrderWithoutGaps) {
    const ReceivedBatchCheck result = check_received_batch("Q2XYZ", "3/10 ",
                                                           form({{1, {"1512", "Q3AB", "123"}},
                                                                 {2, {"1514", "Q4XX", "45"}},
                                                                 {5, {"2599", "Q5/P", "007"}}}));
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.rule, ReceiveRule::None);
    EXPECT_EQ(result.place, ReceivePlace{});
    EXPECT_TRUE(result.questions.empty());
    // Rows 1, 2 and 5 were filled and their lines follow one another. The number keeps the blank
    // typed after it, and the third line stays empty, which puts the first QTC at index 3.
    EXPECT_EQ(result.lines,
              (std::vector<std::string>{"QTC from Q2XYZ", "QTC 3/10 ", "", "1512-Q3AB-123",
                                        "1514-Q4XX-45", "2599-Q5/P-007"}));
}

// A batch that may be saved comes with the questions to ask first, in order:
// the rows naming the sender (pointing at the first one's call), then the
// limit of QTCs per station (pointing at the UTC of the first row past it).
TEST(ReceiveRules, doubtfulBatchesComeWithTheirQuestionsAndFields) {
    using F = ReceiveField;
    using R = ReceiveRule;
    const ReceivedRow other{"1200", "Q3AB", "1"};
    // Small letters still count as naming Q2XYZ, and the question gives the call in capitals.
    const ReceivedRow sender{"1201", "q2xyz", "2"};
    struct Question {
        ReceiveRule rule;
        ReceivePlace place;
        std::string text;
    };
    // The limit of 10 counts the batch in: 8 stored and 2 rows make 10 and pass. With 9 stored and
    // rows 1, 4 and 7 filled, row 1 is the tenth QTC and row 4 the eleventh, so the question
    // points at row 4 and names the total, 9 + 3 = 12. With 12 stored the first filled row is
    // already past the limit.
    struct Case {
        const char* name;
        int exchanged; // stored for Q2XYZ
        std::vector<ReceivedRow> rows;
        std::vector<Question> questions;
    } const cases[] = {
        {"nothing in doubt", 0, form({{1, other}, {2, other}}), {}},
        {"up to the limit", 8, form({{1, other}, {4, other}}), {}},
        {"a row naming the sender",
         0,
         form({{1, other}, {3, sender}, {6, sender}}),
         {{R::NamesSender,
           {F::RowCall, 3},
           "QTCs #3 and #6 name the sending station Q2XYZ itself. Save anyway?"}}},
        {"past the limit at the second row saved",
         9,
         form({{1, other}, {4, other}, {7, other}}),
         {{R::OverLimit,
           {F::RowUtc, 4},
           "This batch takes the QTCs exchanged with Q2XYZ to 12 (the rules allow 10). Save "
           "anyway?"}}},
        {"past the limit before the batch",
         12,
         form({{1, other}}),
         {{R::OverLimit,
           {F::RowUtc, 1},
           "This batch takes the QTCs exchanged with Q2XYZ to 13 (the rules allow 10). Save "
           "anyway?"}}},
        {"both, in turn",
         10,
         form({{1, sender}}),
         {{R::NamesSender,
           {F::RowCall, 1},
           "QTC #1 names the sending station Q2XYZ itself. Save anyway?"},
          {R::OverLimit,
           {F::RowUtc, 1},
           "This batch takes the QTCs exchanged with Q2XYZ to 11 (the rules allow 10). Save "
           "anyway?"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        const ReceiveContext context{[&](std::string_view call) {
            asked.emplace_back(call);
            return c.exchanged;
        }};
        const ReceivedBatchCheck result = check_received_batch("Q2XYZ", "1/1", c.rows, context);
        EXPECT_EQ(result.error, "") << c.name;
        // The store is asked once, for the sender's call, also when nothing turns out to be in
        // doubt.
        EXPECT_EQ(asked, std::vector<std::string>{"Q2XYZ"}) << c.name;
        // ASSERT ends the test on a different count, so the loop below cannot index past the
        // shorter list.
        ASSERT_EQ(result.questions.size(), c.questions.size()) << c.name;
        for (std::size_t i = 0; i < c.questions.size(); ++i) {
            EXPECT_EQ(result.questions[i].rule, c.questions[i].rule) << c.name;
            EXPECT_EQ(result.questions[i].place, c.questions[i].place) << c.name;
            EXPECT_EQ(result.questions[i].text, c.questions[i].text) << c.name;
        }
        // Questions do not hold the lines back: the three header lines and at least one QTC are
        // already there, to be stored after a Yes.
        EXPECT_GT(result.lines.size(), 3u) << c.name;
    }
}

// A received line that names the station sending the batch: found in the
// rows that will be saved, letter case and surrounding blanks ignored, a
// portable call (Q2XYZ/P) another station.
TEST(ReceiveRules, rowsNamingTheSenderAreFound) {
    // The numbers returned are positions in the list from 1, with unsaved rows still counted. In
    // the last case row 2 is empty and row 3 faulty for its two-character UTC, and the rows found
    // are 4 and 5, not 2 and 3.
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
    for (const auto& c : cases) {
        EXPECT_EQ(rows_naming_sender(c.sender, c.rows), c.naming) << c.name;
    }
}

// The contest's rule is asked last, about the sender's batch to the own
// station, and points at the call; the Hell contest asks nothing.
TEST(ReceiveRules, theContestsRuleIsAskedLastAtTheCall) {
    // Two countries are enough: DL puts DL2XYZ in Europe, and K puts the own call K1ABC in North
    // America.
    const CountryFile countries =
        CountryFile::parse("Fed. Rep. of Germany: 14: 28: EU: 51.00: -10.00: -1.0: DL:\n    DL;\n"
                           "United States: 05: 08: NA: 37.53: 91.67: 5.0: K:\n    K;\n",
                           "cty.dat");
    // Row 1 names the sender, and 9 stored plus 2 rows make 11. Both earlier questions therefore
    // come up in every contest, and the contest's own one has to land behind them.
    const std::vector<ReceivedRow> rows = {{"1312", "DL2XYZ", "1"}, {"1313", "Q7A", "2"}};
    for (const Contest contest : kContests) {
        SCOPED_TRACE(std::string(contest_display_name(contest)));
        int asked = 0; // how often the contest was asked for
        ReceiveContext context;
        context.exchanged = [](std::string_view) { return 9; };
        // The callback hands out a pointer to countries, which has to outlive the check. The
        // stations are to be fetched a single time per check, also where no question follows from
        // them.
        context.contest = [&] {
            ++asked;
            return ContestStations{contest, &countries, {}, {"K1ABC"}, {}};
        };
        const ReceivedBatchCheck check = check_received_batch("DL2XYZ", "1/2", rows, context);
        ASSERT_TRUE(check.error.empty()) << check.error;
        EXPECT_EQ(asked, 1);
        // Europe to North America: only the RTTY weekend allows it.
        const bool forbids = contest == Contest::WaeCw || contest == Contest::WaeSsb;
        ASSERT_EQ(check.questions.size(), forbids ? 3U : 2U);
        EXPECT_EQ(check.questions[0].rule, ReceiveRule::NamesSender);
        EXPECT_EQ(check.questions[1].rule, ReceiveRule::OverLimit);
        if (forbids) {
            EXPECT_EQ(check.questions[2].rule, ReceiveRule::ContestRule);
            EXPECT_EQ(check.questions[2].place, (ReceivePlace{ReceiveField::Call, 0}));
            EXPECT_EQ(check.questions[2].text,
                      "The " + std::string(contest_display_name(contest)) +
                          " rule forbids QTCs from DL2XYZ (EU) to K1ABC (NA): only stations "
                          "outside Europe send QTCs, and only to stations in Europe. Save "
                          "anyway?");
        }
    }
}

} // namespace
} // namespace nordvane
