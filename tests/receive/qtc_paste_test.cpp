/*
 * Checks the functions that turn pasted text into received rows, on plain values and without a
 * dialog. Single lines come first: a line is read as a QTC line, as a header, as a garbled QTC
 * line or as noise. Then whole texts go through paste_into_form, where those distinctions decide
 * which rows are filled, marked or left alone, and a UTC of two digits gets its hour from the rows
 * above. The last tests pin the status wording and the lone header. The tests share no changing
 * state, so their order does not matter.
 */
#include "receive/qtc_paste.h"

#include <gtest/gtest.h>

namespace nordvane {
namespace {

// Joins the fields with "|" so that a failed comparison prints a readable row. An empty row comes
// out as "||", which is how the expected lists below spell it.
std::string shown(const ReceivedRow& row) {
    return row.utc + "|" + row.call + "|" + row.nr;
}

// Order and length are kept, so comparing with a list of ten strings also proves that the paste
// added or dropped no row.
std::vector<std::string> shown(const std::vector<ReceivedRow>& rows) {
    std::vector<std::string> out;
    for (const ReceivedRow& row : rows) {
        out.push_back(shown(row));
    }
    return out;
}

// Each line goes through both parsers, so a case also proves that what one accepts the other
// refuses: "1209/9A1HA/035" gives no header and "3 / 10" gives no QTC. In "1209/q1abc/p/7" the
// middle slash belongs to the call, which leaves Q1ABC/P and the number 7. Leading zeros such as
// 0007 stay, since the fields are text.
TEST(QtcPaste, lineFormsAndHeaders) {
    struct Case {
        const char* line;
        const char* qtc; // "UTC|CALL|NR", or "" for no QTC line
        const char* header;
    } const cases[] = {
        {"1209 9A1HA 035", "1209|9A1HA|035", ""},
        {"1209/9A1HA/035", "1209|9A1HA|035", ""},
        {"1209-9A1HA-035", "1209|9A1HA|035", ""},
        {"  1209  /  9a1ha -035 ", "1209|9A1HA|035", ""},
        {"\t09\t9a1ha\t35", "09|9A1HA|35", ""},
        {"1209/q1abc/p/7", "1209|Q1ABC/P|7", ""},
        {"1209 Q1ABC/P 0007", "1209|Q1ABC/P|0007", ""},
        // Not a QTC line.
        {"12099A1HA35", "", ""},     // no separators
        {"1209 9A1HA035", "", ""},   // number glued to the call
        {"120 9A1HA 035", "", ""},   // three-digit UTC
        {"12090 9A1HA 035", "", ""}, // five-digit UTC
        {"1209 9A1HA", "", ""},
        {"1209 9A1HA 03A", "", ""},
        {"55 GL 599", "", ""},     // a call holds a digit
        {"1209 1234 035", "", ""}, // and a letter
        {"1209 9A1-HA 035", "", ""},
        {"1209 9A1HA 035 73", "", ""},
        {"599 599", "", ""},
        {"1209", "", ""},
        {"RRR TU", "", ""},
        // Headers fill QTC no.; the call in them is not a QTC.
        {"QTC 3/10", "", "3/10"},
        {"de Q2XYZ QTC 3/10 QTC 3/10", "", "3/10"},
        {"qtc3 / 10 k", "", "3/10"},
        {" 3/10 ", "", "3/10"},
        {"3 / 10", "", "3/10"},
        {"QTC 3", "", ""},
        {"3/10 QRV", "", ""},
        {"Q2QTC 3/10", "", ""},
    };
    for (const Case& c : cases) {
        const auto qtc = parse_qtc_line(c.line);
        EXPECT_EQ(qtc ? shown(*qtc) : "", c.qtc) << c.line;
        EXPECT_EQ(parse_qtc_header(c.line).value_or(""), c.header) << c.line;
    }
}

// Lines the paste counts as garbled QTC lines, keeping their rows, and
// lines of noise it skips.
TEST(QtcPaste, garbledLinesAreToldFromNoise) {
    // A garbled line has a UTC, a call and something more, but does not parse. The noise below
    // holds the near misses: "1209 9A1HA" has nothing after the call, and "1209 1234 035" has no
    // call.
    for (const char* garbled : {"2561 OK1ABC 12A", "1209 9A1-HA 035", "1209 9A1HA 035 73",
                                "1209 9A1HA 03A5", " 12 Q1A/P - 7x ", "1209 / 9A1HA / 0O5"}) {
        EXPECT_TRUE(looks_like_qtc_line(garbled)) << garbled;
        // A sample that parsed would be a good line and would prove nothing about marking, so both
        // answers are checked.
        EXPECT_FALSE(parse_qtc_line(garbled).has_value()) << garbled;
    }
    for (const char* noise : {"RRR TU", "73 DE Q2XYZ", "599 001", "599 599", "1209 9A1HA",
                              "12099A1HA35", "1209 1234 035", "QTC 3", "TU 73", "", "5NN 001 TU"}) {
        EXPECT_FALSE(looks_like_qtc_line(noise)) << noise;
    }
}

// The minutes and numbers run with the position, so an expected row tells which pasted line landed
// in it: pasted into row 4, the fourth row shows "1201|Q1AA|1".
const char* const kTen[] = {"1201 Q1AA 1", "1202 Q1AB 2", "1203 Q1AC 3", "1204 Q1AD 4",
                            "1205 Q1AE 5", "1206 Q1AF 6", "1207 Q1AG 7", "1208 Q1AH 8",
                            "1209 Q1AI 9", "1210 Q1AJ 10"};

// The end follows the last line too, so more text can be appended directly, as the case with
// twelve lines does.
std::string joined(std::initializer_list<std::string> lines, const std::string& end) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + end;
    }
    return text;
}

// A form whose rows are empty but for the given ones ("UTC|CALL|NR").
std::vector<ReceivedRow> form_with(std::initializer_list<std::pair<int, ReceivedRow>> filled) {
    std::vector<ReceivedRow> rows(kReceivedRows);
    for (const auto& [number, row] : filled) {
        // Callers count rows from 1 and the vector from 0, so {4, kept} lands at index 3. A number
        // outside 1 to kReceivedRows would write outside the vector.
        rows[number - 1] = row;
    }
    return rows;
}

// Good lines take the rows in turn from first_row on, replacing what stands there. A garbled line
// takes a row too but leaves it empty and marked, and noise takes none. What runs past row 10 is
// counted in left_out: twelve lines from row 1 leave 12 - 10 = 2, and ten lines from row 4 leave
// 10 - 7 = 3.
TEST(QtcPaste, pastedTextFillsRowsFromTheFieldsRow) {
    // Stands in row 4 before each paste, so a short paste at row 1 must leave it alone, while one
    // that reaches row 4 must replace it.
    const ReceivedRow kept{"1100", "Q9KEEP", "99"};
    const std::string all_ten = joined(
        {kTen[0], kTen[1], kTen[2], kTen[3], kTen[4], kTen[5], kTen[6], kTen[7], kTen[8], kTen[9]},
        "\r\n");
    // In the case with the header twice, 14 below 1512 becomes 1514, and 05 is less than 14, so
    // the hour moves on to 1605. Its skipped count is 2, for RRR and BK; headers and blank lines
    // are not counted.
    struct Case {
        const char* name;
        std::string text;
        std::size_t first_row;         // 0 for row 1
        std::vector<std::string> rows; // the ten rows after the paste
        std::string qtc_no;
        int skipped;
        int left_out;
        std::vector<std::string> unread; // per row: the garbled line left there, "" for none
    } const cases[] = {
        {"clean, CR LF",
         "1512 Q3AB 123\r\n1514/q4xx/45\r\n",
         0,
         {"1512|Q3AB|123", "1514|Q4XX|45", "||", "1100|Q9KEEP|99", "||", "||", "||", "||", "||",
          "||"},
         "",
         0,
         0,
         {}},
        {"LF ends",
         "1512 Q3AB 123\n1514-Q4XX-45",
         0,
         {"1512|Q3AB|123", "1514|Q4XX|45", "||", "1100|Q9KEEP|99", "||", "||", "||", "||", "||",
          "||"},
         "",
         0,
         0,
         {}},
        {"CR ends and blank lines between",
         "\r1512 Q3AB 123\r\r  \r1514 Q4XX 45\r",
         0,
         {"1512|Q3AB|123", "1514|Q4XX|45", "||", "1100|Q9KEEP|99", "||", "||", "||", "||", "||",
          "||"},
         "",
         0,
         0,
         {}},
        {"header twice, noise, minutes only",
         "de Q2XYZ QTC 3/10 QTC 3/10\r\nRRR\r\n1512 Q3AB 123\r\n14 Q4XX 45\r\n"
         "BK\r\n05 Q5Y 7\r\n",
         0,
         {"1512|Q3AB|123", "1514|Q4XX|45", "1605|Q5Y|7", "1100|Q9KEEP|99", "||", "||", "||", "||",
          "||", "||"},
         "3/10",
         2,
         0,
         {}},
        {"into row 4, over the row there",
         "QTC 2/3\n0930 Q7A 11\n31 Q7B 12\n0931 Q7C 13\n",
         3,
         {"||", "||", "||", "0930|Q7A|11", "0931|Q7B|12", "0931|Q7C|13", "||", "||", "||", "||"},
         "2/3",
         0,
         0,
         {}},
        {"ten lines fill the form",
         all_ten,
         0,
         {"1201|Q1AA|1", "1202|Q1AB|2", "1203|Q1AC|3", "1204|Q1AD|4", "1205|Q1AE|5", "1206|Q1AF|6",
          "1207|Q1AG|7", "1208|Q1AH|8", "1209|Q1AI|9", "1210|Q1AJ|10"},
         "",
         0,
         0,
         {}},
        {"twelve lines: two left out",
         all_ten + "1211 Q1AK 11\r\n1212 Q1AL 12\r\n",
         0,
         {"1201|Q1AA|1", "1202|Q1AB|2", "1203|Q1AC|3", "1204|Q1AD|4", "1205|Q1AE|5", "1206|Q1AF|6",
          "1207|Q1AG|7", "1208|Q1AH|8", "1209|Q1AI|9", "1210|Q1AJ|10"},
         "",
         0,
         2,
         {}},
        {"ten lines into row 4: seven fit",
         "QTC 1/10\r\n" + all_ten,
         3,
         {"||", "||", "||", "1201|Q1AA|1", "1202|Q1AB|2", "1203|Q1AC|3", "1204|Q1AD|4",
          "1205|Q1AE|5", "1206|Q1AF|6", "1207|Q1AG|7"},
         "1/10",
         0,
         3,
         {}},
        {"one QTC line",
         "1209 9a1ha 035",
         9,
         {"||", "||", "||", "1100|Q9KEEP|99", "||", "||", "||", "||", "||", "1209|9A1HA|035"},
         "",
         0,
         0,
         {}},
        {"a header and nothing else",
         "QTC 3/10\r\nQTC 3/10\r\n",
         0,
         {"||", "||", "||", "1100|Q9KEEP|99", "||", "||", "||", "||", "||", "||"},
         "3/10",
         0,
         0,
         {}},
        // A garbled QTC line keeps its row, so "AGN #1" asks for the line
        // the sender numbered 1; noise lines are skipped as before.
        {"a garbled first line keeps row 1",
         "2561 OK1ABC 12A\r\n1203 Q1AC 3\r\n1204 Q1AD 4\r\n",
         0,
         {"||", "1203|Q1AC|3", "1204|Q1AD|4", "1100|Q9KEEP|99", "||", "||", "||", "||", "||", "||"},
         "",
         0,
         0,
         {"2561 OK1ABC 12A", "", "", "", "", "", "", "", "", ""}},
        {"garbled lines among good ones and noise, into row 4",
         "QTC 5/5\nRRR\n1201 Q1AA 1\n  1209 9A1-HA 035 \n1203/Q1AC\n1204 Q1AD 4 73\nTU 73\n"
         "05 Q1AE 5\n",
         3,
         {"||", "||", "||", "1201|Q1AA|1", "||", "||", "1205|Q1AE|5", "||", "||", "||"},
         "5/5",
         3, // RRR, TU 73 and 1203/Q1AC, which has no number
         0,
         {"", "", "", "", "1209 9A1-HA 035", "1204 Q1AD 4 73", "", "", "", ""}},
        {"a garbled line below row 10 is left out",
         "1209 Q1AI 9\n1210 Q1AJ 10\n1211 Q1AK 1X\n",
         8,
         {"||", "||", "||", "1100|Q9KEEP|99", "||", "||", "||", "||", "1209|Q1AI|9",
          "1210|Q1AJ|10"},
         "",
         0,
         1,
         {}},
        {"only garbled lines",
         "1201 Q1AA 1A\r\n1202 Q1AB 2B\r\n",
         0,
         {"||", "||", "||", "1100|Q9KEEP|99", "||", "||", "||", "||", "||", "||"},
         "",
         0,
         0,
         {"1201 Q1AA 1A", "1202 Q1AB 2B", "", "", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto form = paste_into_form(c.text, form_with({{4, kept}}), c.first_row);
        // The form is dereferenced below, so a missing one has to end the test here. The trace
        // names the case.
        ASSERT_TRUE(form.has_value());
        EXPECT_EQ(shown(form->rows), c.rows);
        EXPECT_EQ(form->qtc_no, c.qtc_no);
        EXPECT_EQ(form->skipped, c.skipped);
        EXPECT_EQ(form->left_out, c.left_out);
        std::vector<std::string> unread(kReceivedRows);
        int garbled = 0;
        for (std::size_t row = 0; row < form->marks.size(); ++row) {
            unread[row] = form->marks[row].value_or("");
            garbled += unread[row].empty() ? 0 : 1;
        }
        // An empty list in the table stands for ten rows without a mark, so that clean cases can
        // write {}. The mark holds the line without its outer blanks: "  1209 9A1-HA 035 " is
        // expected as "1209 9A1-HA 035".
        EXPECT_EQ(unread, c.unread.empty() ? std::vector<std::string>(kReceivedRows) : c.unread);
        // The count has to agree with the marks. A garbled line below row 10 has no row to mark,
        // so it counts in left_out and not here.
        EXPECT_EQ(form->unread, garbled);
    }
}

// What holds no QTC is pasted into the one field as before.
TEST(QtcPaste, ordinaryPastesStayInTheirField) {
    // One header or one garbled line alone gives no form and is left to the field, while two
    // headers or two garbled lines are taken as a batch in the test above.
    for (const char* text :
         {"q2xyz", "q2xyz\r\n", "3/10", "QTC 3/10\r\n", "1512", "\r1512", "12\n3", "q3ab\t",
          "RRR\r\nTU\r\n", "", "\r\n\r\n", "2561 OK1ABC 12A"}) {
        EXPECT_FALSE(paste_into_form(text, form_with({}), 0).has_value()) << text;
    }
}

// The hour comes from the nearest full UTC above, and smaller minutes mean the next hour. For
// 1940, 50, 05 the row with 50 is passed over, and 05 against 1940 gives 2005. After 2359 the hour
// wraps to 00.
TEST(QtcPaste, hourFill) {
    struct Case {
        const char* name;
        std::vector<std::string> utcs; // rows 1 to n
        std::string filled;            // the last row's UTC after the fill
    } const cases[] = {
        {"same hour", {"1209", "15"}, "1215"},
        {"same minute", {"1209", "09"}, "1209"},
        {"smaller minutes: next hour", {"1259", "01"}, "1301"},
        {"hour wrap", {"2359", "01"}, "0001"},
        {"nearest above wins", {"0810", "0920", "25"}, "0925"},
        {"empty row between", {"1940", "", "45"}, "1945"},
        {"empty rows and a wrap between", {"2350", "", "", "10"}, "0010"},
        {"a faulty UTC above is passed over", {"1940", "930", "45"}, "1945"},
        {"minutes-only rows above are passed over", {"1940", "50", "05"}, "2005"},
        {"row 1 as typed", {"09"}, "09"},
        {"nothing above to take", {"", "07"}, "07"},
        {"four digits as typed", {"1209", "1100"}, "1100"},
        {"one digit as typed", {"1209", "5"}, "5"},
        {"three digits as typed", {"1209", "930"}, "930"},
        {"empty as typed", {"1209", ""}, ""},
    };
    for (const Case& c : cases) {
        std::vector<ReceivedRow> rows;
        for (const std::string& utc : c.utcs) {
            // The call and number are filler, since the cases differ in their UTCs alone.
            rows.push_back({utc, "Q1A", "1"});
        }
        // Fills the last row, so a case needs at least one UTC; with none, size() - 1 would wrap
        // around.
        EXPECT_EQ(hour_filled_utc(rows, rows.size() - 1), c.filled) << c.name;
    }
}

TEST(QtcPaste, statusText) {
    EXPECT_EQ(paste_status_text(0, 0), "");
    EXPECT_EQ(paste_status_text(1, 0), "1 pasted line skipped");
    EXPECT_EQ(paste_status_text(3, 0), "3 pasted lines skipped");
    EXPECT_EQ(paste_status_text(0, 1), "1 QTC did not fit");
    EXPECT_EQ(paste_status_text(2, 5), "2 pasted lines skipped; 5 QTCs did not fit");
    EXPECT_EQ(paste_status_text(0, 0, 1), "1 garbled QTC line left its row empty");
    // The arguments are skipped, left out and garbled, but the text names the garbled lines before
    // those that did not fit. Three different counts make a mix-up show.
    EXPECT_EQ(paste_status_text(1, 2, 3), "1 pasted line skipped; 3 garbled QTC lines left their "
                                          "rows empty; 2 QTCs did not fit");
    EXPECT_EQ(unread_line_text("2561 OK1ABC 12A"), "Pasted line not read: 2561 OK1ABC 12A");
}

// A header alone, as the sender's "QTC 3/10" is copied, is its number.
TEST(QtcPaste, loneHeader) {
    const struct {
        const char* text;
        const char* qtc_no; // "" for none
    } cases[] = {
        {"QTC 3/10", "3/10"},
        {" qtc 3 / 10 \r\n", "3/10"},
        {"3/10", "3/10"},
        {"QTC QTC 3/10", "3/10"},
        {"de Q2XYZ QTC 3/10 QTC 3/10", "3/10"},
        {"QTC 3/10\r\n1201 Q1AA 1", ""},
        {"QTC 3", ""},
        {"3/10 QRV", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The text must be a header and nothing more: a QTC line below it, or QRV behind the
        // number, gives no value. Blanks around the slash are dropped, so " qtc 3 / 10 " gives
        // 3/10.
        EXPECT_EQ(lone_qtc_header(c.text).value_or(""), c.qtc_no) << c.text;
    }
}

} // namespace
} // namespace nordvane
