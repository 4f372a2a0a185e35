/*
 * Checks the text of Cabrillo QSO and QTC lines, the reading of batch lines and the helpers that
 * match batches to contacts. The layout tests parse a semicolon-separated log line into a contact,
 * format it and cut the result at 1-based column ranges, so a field that moves by one character
 * fails with the line printed. Expected texts are literals, padding blanks included.
 */
#include "cabrillo/cabrillo_export.h"
#include "cabrillo/cabrillo_lines.h"
#include "cabrillo/qtc_matching.h"
#include "mixw/mixw_log.h"

#include <gtest/gtest.h>
#include <limits>

namespace nordvane {
namespace {

// 1-based columns, as the Cabrillo layout counts them.
std::string columns(const std::string& line, std::size_t first, std::size_t last) {
    return line.substr(first - 1, last - first + 1);
}

// Counting from 0, field 0 is the own call, 1 the other station's, 2 the time and 6 the frequency
// in Hz. Fields 10 and 12 come out beside the own call, 11 and 13 beside the other; the x fields
// are filler.
QSO contact(const std::string& freq_hz = "3580000") {
    return parse_qso("Q1ABCD;Q2XY;20250614091502;x;x;x;" + freq_hz + ";x;x;x;579;589;12;345;z");
}

TEST(CabrilloLines, qsoLineColumns) {
    const std::string line = qso_line(contact());
    // substr throws when a start lies past the end, so a line that is too short must stop the test
    // before columns are cut.
    ASSERT_EQ(line.size(), 81u) << line;
    const struct {
        std::size_t first, last;
        const char* text;
    } fields[] = {
        {1, 5, "QSO: "},
        {6, 10, " 3580"},
        {11, 14, " HE "},
        {15, 24, "2025-06-14"},
        {25, 25, " "},
        {26, 29, "0915"},
        {30, 43, "        Q1ABCD"},
        {44, 47, " 579"},
        {48, 54, "     12"},
        {55, 68, "          Q2XY"},
        {69, 72, " 589"},
        {73, 79, "    345"},
        {80, 81, " 0"},
    };
    for (const auto& f : fields) {
        EXPECT_EQ(columns(line, f.first, f.last), f.text) << f.first << ": " << line;
    }
}

TEST(CabrilloLines, qtcLineColumns) {
    const std::string line =
        qtc_line(contact("14025499"), {"Q2XY", "3/10", "Q1ABCD", "1512", "Q3AB", "45"});
    ASSERT_EQ(line.size(), 92u) << line;
    const struct {
        std::size_t first, last;
        const char* text;
    } fields[] = {
        {1, 5, "QTC: "},
        {6, 10, "14025"},
        {11, 14, " HE "},
        {15, 29, "2025-06-14 0915"},
        {30, 43, "          Q2XY"},
        {44, 50, "   3/10"},
        {51, 55, "     "},
        {56, 68, "       Q1ABCD"},
        {69, 73, " 1512"},
        {74, 87, "          Q3AB"},
        {88, 92, "   45"},
    };
    for (const auto& f : fields) {
        EXPECT_EQ(columns(line, f.first, f.last), f.text) << f.first << ": " << line;
    }
}

TEST(CabrilloLines, frequencyRoundsHalfUpAndLongValuesShiftTheLine) {
    // 3580.5 kHz giving 3581 tells half-up from rounding to even, which would give 3580. Short
    // results are padded on the left to five characters, while 99999.5 kHz becomes the six digits
    // of 100000.
    const struct {
        const char* hz;
        const char* text;
    } cases[] = {
        {"3580500", " 3581"},   {"3580499", " 3580"},      {"3581500", " 3582"},
        {"14025000", "14025"},  {"500", "    1"},          {"499", "    0"},
        {"99999500", "100000"}, {"2147483647", "2147484"}, {"0", "    0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_frequency(
                      parse_qso(std::string("a;b;20250614000000;;;;") + c.hz + ";;;;;;;").freq_khz),
                  c.text)
            << c.hz;
    }
    EXPECT_EQ(qso_line(contact("100000000")).size(), 82u);
    EXPECT_EQ(columns(qso_line(contact("100000000")), 6, 11), "100000");

    QSO long_call = contact();
    long_call.call = "Q2XYZ/P/MM/QRP"; // 14 characters, written whole
    const std::string line = qso_line(long_call);
    // The call field has room for 13 characters after its blank in column 55. The fourteenth ends
    // in column 69, so what follows moves one column right and the line grows from 81 to 82.
    EXPECT_EQ(line.size(), 82u);
    EXPECT_EQ(columns(line, 56, 69), "Q2XYZ/P/MM/QRP");
    EXPECT_EQ(columns(line, 70, 82), " 589    345 0");
}

TEST(QtcToCbr, rolesGroupAndSummaries) {
    const QSO q = contact();
    const std::vector<std::string> sent = {"QTC for Q2XY", "QTC 7/3 7/3",  "--", "0901-Q5AA-12",
                                           "0902-Q5BB",    "0903-Q5-CC-9", ""};
    // Summaries begin at index 3, after the two header lines and the separator, so seven lines
    // give four QTC lines, the last from an empty summary.
    const std::vector<std::string> lines = qtc_to_cbr(sent, BatchKind::Sent, q);
    ASSERT_EQ(lines.size(), 4u);
    // Sent: the other station receives, this station sends.
    EXPECT_EQ(columns(lines[0], 30, 92),
              "          Q2XY    7/3            Q1ABCD 0901          Q5AA   12");
    // Missing pieces are empty; a fourth piece is ignored.
    EXPECT_EQ(columns(lines[1], 69, 92), " 0902          Q5BB     ");
    EXPECT_EQ(columns(lines[2], 69, 92), " 0903            Q5   CC");
    EXPECT_EQ(columns(lines[3], 69, 92), std::string(24, ' '));

    const std::vector<std::string> received = {"QTC from Q2XY", "QTC 3/10", "", "1512-Q3AB-123"};
    const std::vector<std::string> rx = qtc_to_cbr(received, BatchKind::Received, q);
    ASSERT_EQ(rx.size(), 1u);
    EXPECT_EQ(columns(rx[0], 30, 68), "        Q1ABCD   3/10              Q2XY");

    EXPECT_TRUE(qtc_to_cbr(std::vector<std::string>{"QTC from Q2XY", "QTC 3/10", ""},
                           BatchKind::Received, q)
                    .empty());
    EXPECT_FALSE(is_placeable_batch({"QTC from Q2XY"}));
    EXPECT_TRUE(is_placeable_batch({"QTC from Q2XY", "QTC 3/10"}));
}

TEST(QtcMatchingParts, stationFromFileName) {
    // The station follows the last underscore, so 1_2_Q4Z gives Q4Z and an underscore inside a
    // call has to be written as %5F. The extension matches in either case, but the call keeps its
    // own.
    const struct {
        const char* name;
        const char* station; // nullptr: none
    } cases[] = {
        {"003_Q1ABC.txt", "Q1ABC"},       {"003_Q1ABC.TXT", "Q1ABC"}, {"003_Q1ABC.Txt", "Q1ABC"},
        {"003_Q1ABC%2FP.txt", "Q1ABC/P"}, {"003_Q1%5FX.txt", "Q1_X"}, {"1_2_Q4Z.txt", "Q4Z"},
        {"003_q1abc.txt", "q1abc"},       {"Q1ABC.txt", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> station = batch_file_station(c.name);
        if (c.station == nullptr) {
            EXPECT_FALSE(station) << c.name;
        } else {
            EXPECT_EQ(station.value_or("<none>"), c.station) << c.name;
        }
    }
}

TEST(QtcMatchingParts, distanceAndArrayMinimum) {
    const Timestamp t{1'000'000'000};
    // Part seconds are dropped and direction is ignored. 40000 days are 3,456,000,000 s, above the
    // 32-bit maximum of 2,147,483,647, so the result stops there instead of wrapping.
    EXPECT_EQ(distance_seconds(t, Timestamp{t.ms + 1999}), 1);
    EXPECT_EQ(distance_seconds(Timestamp{t.ms + 2000}, t), 2);
    EXPECT_EQ(distance_seconds(Timestamp{0}, Timestamp{kMsPerDay * 40000}),
              std::numeric_limits<std::int32_t>::max());

    // Ties go to the first index. A table holding nothing but the maximum still gives 0, so a
    // caller has to look at what slot 0 holds before using it.
    EXPECT_EQ(ArrayMinimum({}), -1);
    EXPECT_EQ(ArrayMinimum({5}), 0);
    EXPECT_EQ(ArrayMinimum({5, 3, 7, 3}), 1);
    EXPECT_EQ(ArrayMinimum({2147483647, 2147483647}), 0);
}

TEST(CabrilloHeader, templateLines) {
    const std::vector<std::string> header = cabrillo_header_template();
    ASSERT_EQ(header.size(), 18u);
    EXPECT_EQ(header.front(), "START-OF-LOG: 3.0");
    EXPECT_EQ(header[3], "CALLSIGN: ");
    EXPECT_EQ(header[6], "CATEGORY-OPERATOR:");
    EXPECT_EQ(header.back(), "SOAPBOX: ");
    int with_blank = 0;
    for (const std::string& line : header) {
        with_blank += line.back() == ' ' ? 1 : 0;
    }
    // Trailing blanks are part of the template: "CALLSIGN: " has one, "CATEGORY-OPERATOR:" has
    // none, and the total fails if they are stripped.
    EXPECT_EQ(with_blank, 9);
}

} // namespace
} // namespace nordvane
