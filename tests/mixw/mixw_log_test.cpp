/*
 * Runs read_mixw_log() against log files written to a temporary environment and compares the raw
 * lines it returns, in log order. The fixture stores the log's path and a two-hour window in the
 * settings; a test then writes the log, may add lines to used.log with append_used_log(), and
 * reads. Passing true leaves out contacts found in used.log, while false returns those in the
 * window whether used or not. Malformed lines and unreadable files must throw an Error whose exact
 * text is checked. The last test calls parse_qso() directly and needs no fixture.
 */
#include "common/error.h"
#include "common/strings.h"
#include "common/text_file.h"
#include "mixw/mixw_log.h"
#include "settings/settings_store.h"
#include "store/data_store.h"
#include "support/temp_env.h"

#include <gtest/gtest.h>
#include <random>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace nordvane {
namespace {

// Builds a 15-field line, one more than the minimum of 14. Counting from 0, the call is field 1,
// the time 2, the frequency in Hz 6 and the received serial 13; the x fields and the tail are
// filler.
std::string contact(const std::string& call, const std::string& when, const std::string& nr = "001",
                    const std::string& freq = "14025000") {
    return "Q9ME;" + call + ";" + when + ";x;x;x;" + freq + ";x;x;x;599;599;001;" + nr + ";tail";
}

class MixwLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        create_data_folders();
        log = env.root() / "mixw.log";
        env.configure(from_path(log), "2025-06-14 18:00", "2025-06-14 20:00");
    }
    void write_log(const std::vector<std::string>& lines) {
        test::spit(log, join_lines_crlf(lines));
    }
    test::TempEnv env;
    std::filesystem::path log;
};

// The bounds are given in minutes but mean second 00 of each: 18:00:00 and 20:00:00 are kept,
// while 17:59:59 and 20:00:01 fall outside. The header has no semicolon and is passed over without
// an error.
TEST_F(MixwLogTest, windowIsInclusiveToTheSecond) {
    const std::vector<std::string> lines = {
        "MixW log header",
        contact("Q1AA", "20250614175959"),
        contact("Q1AB", "20250614180000"),
        contact("Q1AC", "20250614200000"),
        contact("Q1AD", "20250614200001"),
        "",
    };
    write_log(lines);
    EXPECT_EQ(read_mixw_log(false), (std::vector<std::string>{lines[2], lines[3]}));
}

TEST_F(MixwLogTest, usedTestIsACaseSensitiveSubstringAndDropsDuplicates) {
    const std::string a = contact("Q1AA", "20250614181000");
    const std::string b = contact("Q1BB", "20250614181100");
    const std::string c = contact("Q1CC", "20250614181200");
    write_log({a, b, a, c, b});
    // Upper-casing c changes its x fields and its tail, so c no longer matches and stays unused.
    // Both copies of a go, since each is tested by itself, and both copies of b stay.
    append_used_log({"prefix " + a + " suffix", upper_ascii(c)});
    EXPECT_EQ(read_mixw_log(true), (std::vector<std::string>{b, c, b}));
    EXPECT_EQ(read_mixw_log(false).size(), 5u);
}

TEST_F(MixwLogTest, usedTestMatchesWithinOneUsedLineOnly) {
    const std::string a = contact("Q1AA", "20250614181000", "007");
    // The same call and time with another serial: the indexed part of the
    // line agrees, the rest does not.
    const std::string other_nr = contact("Q1AA", "20250614181000", "008");
    // The line split over two lines of used.log is not a use of it.
    const std::string b = contact("Q1BB", "20250614181100");
    // Byte 30 is the semicolon before the frequency, so the call and time of b stay whole in the
    // head and only the rest moves to the next line.
    const std::string b_head = b.substr(0, 30);
    const std::string b_tail = b.substr(30);
    // Used as the very end of used.log.
    const std::string c = contact("Q1CC", "20250614181200");
    write_log({a, b, c});
    append_used_log({other_nr, "x " + b_head, b_tail + " y", "ends with " + c});
    EXPECT_EQ(read_mixw_log(true), (std::vector<std::string>{a, b}));
}

TEST_F(MixwLogTest, usedTestAgreesWithAPlainSubstringSearch) {
    // Few calls and times, so many lines agree in their first bytes; used.log
    // holds whole lines, lines inside others, cut and altered lines and
    // lines run together.
    std::mt19937 random(20250614);
    // Gives 0 to n - 1; n must be positive. The fixed seed makes a given build draw the same data
    // on each run, so a failure can be repeated.
    auto pick = [&random](int n) { return static_cast<int>(random() % n); };
    std::vector<std::string> lines;
    // There are 3 calls, 3 times and 40 serials, so at most 360 different lines: among 400, some
    // must repeat. The times run from 18:10 to 18:12, inside the window.
    for (int i = 0; i < 400; ++i) {
        lines.push_back(contact("Q1A" + std::string(1, static_cast<char>('A' + pick(3))),
                                "2025061418" + std::to_string(10 + pick(3)) + "00",
                                std::to_string(pick(40))));
    }
    std::vector<std::string> used;
    for (int i = 0; i < 300; ++i) {
        std::string line = lines[pick(400)];
        switch (pick(5)) {
        case 0:
            line = "x;" + line + ";y";
            break;
        case 1:
            // Cuts 1 to 10 bytes, so at least part of the closing tail is lost and the entry no
            // longer holds the line.
            line.resize(line.size() - 1 - pick(10));
            break;
        case 2:
            // Flips the case of a letter, or turns a digit or semicolon into a control character.
            // It cannot produce CR or LF, which would split the entry in two.
            line[pick(static_cast<int>(line.size()))] ^= 0x20;
            break;
        case 3:
            // One entry now holds two whole lines, and both count as used.
            line += lines[pick(400)];
            break;
        default:
            break;
        }
        used.push_back(line);
    }
    write_log(lines);
    append_used_log(used);

    std::vector<std::string> unused;
    // The slow reference answer: each log line is searched for in each used entry, keeping log
    // order and repeats.
    for (const std::string& line : lines) {
        bool found = false;
        for (const std::string& u : used) {
            found = found || u.find(line) != std::string::npos;
        }
        if (!found) {
            unused.push_back(line);
        }
    }
    // Guards against data so lopsided that a reader dropping nearly everything or nearly nothing
    // could still agree.
    ASSERT_GT(unused.size(), 20u);
    ASSERT_LT(unused.size(), 380u);
    EXPECT_EQ(read_mixw_log(true), unused);
}

TEST_F(MixwLogTest, usedLogIsSearchedWholeWhenItSpansManyBlocks) {
    std::vector<std::string> lines;
    // Minutes run from 10 to 49 and the hour changes at i = 20, so i = 0 is 18:10 and i = 39 is
    // 19:49. The times keep the lines distinct although the calls repeat after 26.
    for (int i = 0; i < 40; ++i) {
        lines.push_back(
            contact("Q1A" + std::string(1, static_cast<char>('A' + i % 26)),
                    "202506141" + std::to_string(8 + i / 20) + std::to_string(10 + i) + "00"));
    }
    write_log(lines);
    // used.log of about 400 KB: the used contacts sit at its start, among
    // the filler, and at its very end.
    std::vector<std::string> used = {lines[0]};
    for (int i = 0; i < 5000; ++i) {
        used.push_back(contact("Q9FILL", "20250614181000", std::to_string(i)));
        if (i % 1000 == 999) {
            used.push_back("x" + lines[static_cast<std::size_t>(i / 1000 + 1)]);
        }
    }
    used.push_back(lines[39]);
    append_used_log(used);
    std::vector<std::string> unused(lines.begin() + 6, lines.end() - 1);
    EXPECT_EQ(read_mixw_log(true), unused);
}

TEST_F(MixwLogTest, bytesOfAnyEncodingGoThroughUsedLogUnchanged) {
    // Latin-1 and stray bytes that are no UTF-8, in fields the reader only
    // passes on.
    const std::string latin1 = contact("Q1\xC4\xD6", "20250614181000") + "\xFF\x80 \xE9t\xE9";
    const std::string plain = contact("Q1BB", "20250614181100");
    write_log({latin1, plain});
    const std::vector<std::string> first = read_mixw_log(true);
    ASSERT_EQ(first, (std::vector<std::string>{latin1, plain}));

    // Feeds back the line as the reader returned it, so a byte changed on reading or on writing
    // would show in the comparison of used.log or stop the match.
    append_used_log({first[0]});
    EXPECT_EQ(test::slurp(env.data() / "used.log"), latin1 + "\r\n");
    EXPECT_EQ(read_mixw_log(true), (std::vector<std::string>{plain}));
    EXPECT_EQ(read_mixw_log(false), first);
}

TEST_F(MixwLogTest, logWithoutContactsGivesNothing) {
    for (const std::string& content :
         {std::string(), std::string("\r\n\n"), std::string("MixW log\r\nno contacts here\r\n")}) {
        test::spit(log, content);
        EXPECT_TRUE(read_mixw_log(true).empty());
        EXPECT_TRUE(read_mixw_log(false).empty());
    }
}

TEST_F(MixwLogTest, malformedLineAnywhereFailsTheWholeReadNamingFileAndLine) {
    // The damaged part of each line decides the message: in "2025061418x000" the minutes are "x0",
    // and a 12-digit time leaves the seconds empty. The 2020 contact lies outside the window, yet
    // its frequency, one above the largest 32-bit int, must still fail. The literals with escapes
    // are split so that the digits after them are not read as part of the escape.
    struct Case {
        std::string line;
        std::string message_end;
    } const cases[] = {
        {contact("Q1AA", "2025061418x000"), "line 2: \"x0\" is an invalid integer"},
        {contact("Q1AA", "202506141800"), "line 2: \"\" is an invalid integer"},
        {contact("Q1AA", "20250230180000"),
         "line 2: \"20250230180000\" is not a valid date and time: 2025-2-30 18:0:0"},
        {contact("Q1AA", "20200614180000", "1", "2147483648"),
         "line 2: \"2147483648\" is an invalid integer"},
        {"a;b;c;d;e;f;g;h;i", "line 2: the line has 9 fields; a contact line has at least 14"},
        // Bytes that cannot be shown are escaped, and the message goes on.
        {contact("Q1AA", std::string("2025061\0"
                                     "180000",
                                     14)),
         "line 2: \"1\\x00\" is an invalid integer"},
        {contact("Q1AA", "20250230\x01\x7f"
                         "0000"),
         "line 2: \"\\x01\\x7f\" is an invalid integer"},
    };
    for (const Case& c : cases) {
        write_log({contact("Q1OK", "20250614181000"), c.line});
        try {
            read_mixw_log(false);
            ADD_FAILURE() << c.line;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "MixW log \"" + from_path(log) + "\" " + c.message_end);
        }
    }
}

TEST_F(MixwLogTest, unreadableFilesFailInBothModesNamingThePath) {
    auto message_of = [](bool exclude_used) {
        try {
            read_mixw_log(exclude_used);
        } catch (const Error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    write_log({contact("Q1AA", "20250614181000")});
    const std::string used = from_path(env.data() / "used.log");
    std::filesystem::remove(used);
    // The reason text depends on the platform, so it is obtained at run time. It also serves for
    // the missing log below.
    const std::string missing = test::open_failure_reason(used);
#ifndef _WIN32
    EXPECT_EQ(missing, "No such file or directory");
#endif
    // A missing used.log is an error even when used contacts are not to be left out.
    EXPECT_EQ(message_of(false), "Unable to open file \"" + used + "\": " + missing);
    EXPECT_EQ(message_of(true), "Unable to open file \"" + used + "\": " + missing);

    // Puts used.log back, so that the next failure can only come from the log itself.
    create_data_folders();
    std::filesystem::remove(log);
    EXPECT_EQ(message_of(true), "Unable to open file \"" + from_path(log) + "\": " + missing);
    write_reg_string(kMixWlog, "");
    EXPECT_EQ(message_of(false), "Unable to open file \"\": " + test::open_failure_reason(""));

#ifndef _WIN32
    // Not a file at all: a FIFO without a writer, an endless device, a
    // folder, as MixW's log or as used.log. Each fails at once by name.
    const std::filesystem::path fifo = env.root() / "fifo";
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end, so a
    // reader that did not check the file type first would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& odd :
         {from_path(fifo), std::string("/dev/zero"), from_path(env.root())}) {
        write_reg_string(kMixWlog, odd);
        EXPECT_EQ(message_of(false), "Unable to open file \"" + odd + "\": not a regular file");
    }
    write_reg_string(kMixWlog, from_path(log));
    write_log({contact("Q1AA", "20250614181000")});
    // mkfifo() fails if the path exists, so the regular used.log has to go first.
    std::filesystem::remove(used);
    ASSERT_EQ(::mkfifo(used.c_str(), 0600), 0);
    EXPECT_EQ(message_of(true), "Unable to open file \"" + used + "\": not a regular file");
#endif
}

TEST(ParseQso, fieldsAndFrequency) {
    const QSO q = parse_qso("Q9ME;Q1ABC;20231116184503;3;4;5;3510500;7;8;9;579;589;012;034;x;y");
    EXPECT_EQ(q.my_call, "Q9ME");
    EXPECT_EQ(q.call, "Q1ABC");
    EXPECT_EQ(format_date_time_minutes(q.date_time), "2023-11-16 18:45");
    // The minutes format leaves the seconds out, so they are checked separately.
    EXPECT_EQ(split_timestamp(q.date_time).second, 3);
    EXPECT_EQ(q.freq_text, "3510500");
    EXPECT_DOUBLE_EQ(q.freq_khz, 3510.5);
    EXPECT_EQ(q.rst_sent, "579");
    EXPECT_EQ(q.rst_rcvd, "589");
    EXPECT_EQ(q.nr_sent, "012");
    EXPECT_EQ(q.nr_rcvd, "034");
    // Exactly 14 fields, with the reports and serials empty, is enough. The frequency is the
    // largest 32-bit int, and dividing by 1000 must keep its last three digits as decimals.
    EXPECT_DOUBLE_EQ(parse_qso("a;b;20231116184503;;;;2147483647;;;;;;;").freq_khz, 2147483.647);
}

} // namespace
} // namespace nordvane
