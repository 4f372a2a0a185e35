/*
 * Runs the Cabrillo export against a temporary data folder. A typical test writes a MixW log and
 * some batch files with chosen modification times, exports, and then checks the written lines, the
 * reported leftovers or findings, and which batches ended up in the "used" folders. A batch finds
 * its contact through the call in its file name and its modification time, so the times in the
 * test data decide each result. An export also changes the folders it reads, which is why tests
 * that loop over cases clear them before each round.
 */
#include "cabrillo/cabrillo_export.h"
#include "cabrillo/cabrillo_fixture.h"
#include "cabrillo/qtc_matching.h"
#include "common/error.h"
#include "common/strings.h"
#include "common/text_file.h"
#include "settings/settings_store.h"
#include "store/batch_file.h"
#include "store/data_store.h"
#include "support/raw_settings.h"
#include "support/temp_env.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace nordvane {
namespace {
namespace fs = std::filesystem;
using test::june;

// GoogleTest builds a new object for each TEST_F, so no test sees the files or settings of
// another. Loops inside one test get no such reset and have to clean up themselves.
class CabrilloExportTest : public ::testing::Test {
  protected:
    // The empty log lets a test export without writing contacts first, since an export whose log
    // cannot be read throws. The window covers June 2025, so a contact from another month or year
    // is not exported.
    void SetUp() override {
        create_data_folders();
        log = env.root() / "mixw.log";
        out = env.root() / "contest.cbr";
        env.configure(from_path(log), "2025-06-01 00:00", "2025-06-30 23:59");
        test::spit(log, "");
    }
    void write_log(const std::vector<std::string>& lines) {
        test::spit(log, join_lines_crlf(lines));
    }
    fs::path folder(const std::string& relative) const { return env.data() / relative; }
    // A batch whose group number identifies it in the output.
    void batch(const std::string& relative, const std::string& group, const DateTimeParts& when) {
        test::write_batch(folder(relative), test::batch_lines(group), when);
    }
    // Replaces out and also fills qso_lines, so a check of either must come after this call.
    // Batches that were placed have moved into "used" by the time it returns.
    CbrResult run(const std::vector<std::string>& header = {}) {
        return save_log_cbr(from_path(out), header, qso_lines);
    }
    std::vector<std::string> output() const { return read_lines(from_path(out)); }
    // The group numbers standing under each contact, in order.
    std::vector<std::vector<std::string>> groups_by_contact() const {
        // One entry for each QSO: line, empty when no QTC: line follows it. A batch of several
        // QTCs gives its group once per line, so tests using this helper keep to one QTC per
        // batch.
        std::vector<std::vector<std::string>> groups;
        for (const std::string& line : output()) {
            if (line.rfind("QSO: ", 0) == 0) {
                groups.emplace_back();
            } else if (line.rfind("QTC: ", 0) == 0 && !groups.empty()) {
                // The group is right-aligned in six columns starting at offset 44: "  3/10" is cut
                // out and becomes "3/10" once the leading blanks are erased.
                std::string group = line.substr(44, 6);
                group.erase(0, group.find_first_not_of(' '));
                groups.back().push_back(group);
            }
        }
        return groups;
    }

    test::TempEnv env;
    fs::path log;
    fs::path out;
    std::vector<std::string> qso_lines;
};

using Groups = std::vector<std::vector<std::string>>;

// Each case: the contacts (call and UTC time, in log order), the batches
// (file under the data folder, group number, modification time), the groups
// expected under each contact and whether batches are left over.
struct MatchCase {
    const char* name;
    // Log order need not be time order; one case lists 14:00 before 12:00 to show that the search
    // looks at the times.
    std::vector<std::pair<std::string, DateTimeParts>> contacts;
    std::vector<std::tuple<std::string, std::string, DateTimeParts>> batches;
    // Holds one entry per contact, so a contact that gets no batch needs an empty list and not a
    // gap.
    Groups expected;
    bool leftovers;
};

TEST_F(CabrilloExportTest, placesEachBatchUnderTheNearestContact) {
    // Together the cases give the rules. A batch may be days older than its contact but not more
    // than 24 hours younger, and the nearest contact within that limit wins. A contact takes one
    // batch of each kind. In the passed-over case the 12:20 batch is 20 minutes from the first
    // contact and 10 from the second, so the first leaves it; the second then takes the 12:29
    // batch, 1 minute away, and the 12:20 one is left over.
    const MatchCase cases[] = {
        {"batch two minutes after the second of two contacts 30 minutes apart",
         {{"Q1ABC", june(14, 12, 0)}, {"Q1ABC", june(14, 12, 30)}},
         {{"received/001_Q1ABC.txt", "1/1", june(14, 12, 32)}},
         {{}, {"1/1"}},
         false},
        {"batch two minutes after the first",
         {{"Q1ABC", june(14, 12, 0)}, {"Q1ABC", june(14, 12, 30)}},
         {{"received/001_Q1ABC.txt", "1/1", june(14, 12, 2)}},
         {{"1/1"}, {}},
         false},
        {"25 hours after the only contact",
         {{"Q1ABC", june(14, 12, 0)}},
         {{"received/001_Q1ABC.txt", "1/1", june(15, 13, 0)}},
         {{}},
         true},
        {"three days before the only contact",
         {{"Q1ABC", june(14, 12, 0)}},
         {{"sent/001_Q1ABC.txt", "1/1", june(11, 12, 0)}},
         {{"1/1"}},
         false},
        {"two batches for one contact: the nearer one",
         {{"Q1ABC", june(14, 12, 0)}},
         {{"received/001_Q1ABC.txt", "1/1", june(14, 12, 20)},
          {"received/002_Q1ABC.txt", "2/1", june(14, 12, 5)}},
         {{"2/1"}},
         true},
        {"lower-case call in the log is never matched",
         {{"q1abc", june(14, 12, 0)}},
         {{"received/001_Q1ABC.txt", "1/1", june(14, 12, 2)}},
         {{}},
         true},
        {"received lines before sent lines",
         {{"Q1ABC", june(14, 12, 0)}},
         {{"sent/001_Q1ABC.txt", "5/1 5/1", june(14, 12, 1)},
          {"received/001_Q1ABC.txt", "9/1", june(14, 12, 3)}},
         {{"9/1", "5/1"}},
         false},
        {"equal distance: the file listed first",
         {{"Q1ABC", june(14, 12, 0)}},
         {{"received/002_Q1ABC.txt", "2/1", june(14, 12, 10)},
          {"received/001_Q1ABC.txt", "1/1", june(14, 11, 50)}},
         {{"1/1"}},
         true},
        {"equal distance: the earlier contact",
         {{"Q1ABC", june(14, 12, 0)}, {"Q1ABC", june(14, 12, 20)}},
         {{"received/001_Q1ABC.txt", "1/1", june(14, 12, 10)}},
         {{"1/1"}, {}},
         false},
        {"24 hours less 2 seconds after is still a candidate",
         {{"Q1ABC", june(14, 12, 0)}},
         {{"received/001_Q1ABC.txt", "1/1", june(15, 11, 59, 58)}},
         {{"1/1"}},
         false},
        {"24 hours and 2 seconds after is not",
         {{"Q1ABC", june(14, 12, 0)}},
         {{"received/001_Q1ABC.txt", "1/1", june(15, 12, 0, 2)}},
         {{}},
         true},
        {"batch time rounded down to an even second",
         // Written at 12:00:03, taken as 12:00:02: 2 s from the first
         // contact, 3 s from the second.
         {{"Q1ABC", june(14, 12, 0, 0)}, {"Q1ABC", june(14, 12, 0, 5)}},
         {{"received/001_Q1ABC.txt", "1/1", june(14, 12, 0, 3)}},
         {{"1/1"}, {}},
         false},
        {"a later contact in the log that is earlier in time and nearer",
         {{"Q1ABC", june(14, 14, 0)}, {"Q1ABC", june(14, 12, 0)}},
         {{"received/001_Q1ABC.txt", "1/1", june(14, 12, 5)}},
         {{}, {"1/1"}},
         false},
        {"a nearer contact more than a day later does not hold the batch back",
         {{"Q1ABC", june(14, 12, 0)}, {"Q1ABC", june(15, 12, 0, 2)}},
         {{"received/001_Q1ABC.txt", "1/1", june(15, 12, 0)}},
         {{"1/1"}, {}},
         false},
        {"a batch passed over for a later contact that takes another stays unplaced",
         {{"Q1ABC", june(14, 12, 0)}, {"Q1ABC", june(14, 12, 30)}},
         {{"received/001_Q1ABC.txt", "1/1", june(14, 12, 20)},
          {"received/002_Q1ABC.txt", "2/1", june(14, 12, 29)}},
         {{}, {"2/1"}},
         true},
        {"each station keeps to its own batches; calls are decoded from the name, its .txt "
         "ending of any letter case left out",
         {{"Q1ABC/P", june(14, 12, 0)}, {"Q2XYZ", june(14, 12, 1)}},
         {{"received/001_Q1ABC%2FP.txt", "1/1", june(14, 12, 1)},
          {"received/002_Q2XYZ.TXT", "2/1", june(14, 12, 0)},
          {"received/003_Q2XYZ.Txt", "3/1", june(14, 12, 1)},
          {"received/Q2XYZ.txt", "4/1", june(14, 12, 1)}},
         {{"1/1"}, {"3/1"}},
         true},
        {"a file of another extension is never placed but is left over",
         {{"Q1ABC", june(14, 12, 0)}},
         {{"received/001_Q1ABC.txt", "1/1", june(14, 12, 1)},
          {"sent/002_Q1ABC.doc", "2/1", june(14, 12, 1)}},
         {{"1/1"}},
         true},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* sub : {"sent", "received"}) {
            // Also clears "used", because batches placed in the previous case lie there and the
            // next export would bring them back as candidates.
            fs::remove_all(folder(sub));
            fs::create_directories(folder(sub) / "used");
        }
        std::vector<std::string> lines;
        for (const auto& [call, when] : c.contacts) {
            lines.push_back(test::mixw_contact(call, when));
        }
        write_log(lines);
        // Written in the order of the table, which in the first equal-distance case is 002 before
        // 001. That case expects 001, so the tie is settled by the file name and not by which file
        // was created first.
        for (const auto& [file, group, when] : c.batches) {
            batch(file, group, when);
        }
        const CbrResult result = run();
        EXPECT_EQ(groups_by_contact(), c.expected);
        EXPECT_EQ(result.leftovers, c.leftovers);
        // The export hands back the log's own lines, unchanged and in log order, and not the
        // Cabrillo text made from them.
        EXPECT_EQ(qso_lines, lines);
    }
}

TEST_F(CabrilloExportTest, batchesArePlacedByTheirInstantInUtcWhateverTheTimeZone) {
    // MixW logs in UTC. A batch saved at 10:02 UTC belongs to the 10:00
    // contact on 40 m, one saved at 10:48 to the 10:50 contact on 20 m: also
    // on a PC whose clock shows 12:02 (Berlin) or 06:02 (New York).
    for (const test::TimeZone& zone : test::kTestZones) {
        SCOPED_TRACE(zone.name);
        // Stays in force for the rest of this round, so writing the files, exporting and checking
        // all happen under the same zone.
        const test::ScopedTimeZone in_zone(zone.tz);
        for (const char* sub : {"sent", "received"}) {
            fs::remove_all(folder(sub));
            fs::create_directories(folder(sub) / "used");
        }
        // The two bands make the contacts distinguishable in the output, as a QTC: line repeats
        // the frequency of its contact. 7040250 Hz is written as 7040 and 14025000 Hz as 14025.
        write_log({test::mixw_contact("Q1ABC", june(14, 10, 0), "7040250"),
                   test::mixw_contact("Q1ABC", june(14, 10, 50), "14025000")});
        batch("sent/001_Q1ABC.txt", "1/1", june(14, 10, 2));
        batch("sent/002_Q1ABC.txt", "2/1", june(14, 10, 48));
        EXPECT_FALSE(run().leftovers);
        EXPECT_EQ(groups_by_contact(), (Groups{{"1/1"}, {"2/1"}}));
        const std::vector<std::string> lines = output();
        // Two contacts, one QTC under each and END-OF-LOG:, with no header lines. The ASSERT keeps
        // the indexing below within the vector.
        ASSERT_EQ(lines.size(), 5u);
        // The time is the contact's 1000 and not the batch's 1002, so the line proves which
        // contact was chosen. An offset of one or two hours applied to the batch time would move
        // it to the other contact or leave it unplaced.
        EXPECT_EQ(lines[1].substr(0, 30), "QTC:  7040 HE 2025-06-14 1000 ");
        EXPECT_EQ(lines[3].substr(0, 30), "QTC: 14025 HE 2025-06-14 1050 ");
    }
}

TEST(BatchTime, isTheModificationInstantInUtcToEvenSeconds) {
    // Odd seconds go down to the even second below, also before 1970: 1 becomes 0, while -1
    // becomes -2, which is 23:59:58 on the last day of 1969. The last two rows are the final
    // second of the year 9999, which still has a time, and the second after it, which has none.
    const struct {
        std::time_t modified;
        std::optional<DateTimeParts> expected;
    } cases[] = {
        {0, DateTimeParts{1970, 1, 1, 0, 0, 0, 0}},
        {1, DateTimeParts{1970, 1, 1, 0, 0, 0, 0}},
        {-1, DateTimeParts{1969, 12, 31, 23, 59, 58, 0}},
        {1749895323, DateTimeParts{2025, 6, 14, 10, 2, 2, 0}}, // summer
        {1737115322, DateTimeParts{2025, 1, 17, 12, 2, 2, 0}}, // winter
        {1743296400, DateTimeParts{2025, 3, 30, 1, 0, 0, 0}},  // Berlin's clocks go forward
        {253402300799, DateTimeParts{9999, 12, 31, 23, 59, 58, 0}},
        {253402300800, std::nullopt},
    };
    for (const test::TimeZone& zone : test::kTestZones) {
        SCOPED_TRACE(zone.name);
        const test::ScopedTimeZone in_zone(zone.tz);
        // The zone is in force: 10:02 UTC in June is another hour locally
        // (Windows' C library knows its own daylight-saving rules).
        if (zone.june_offset_hours == 0) {
            ASSERT_EQ(test::local_hour(1749895323), 10);
        } else {
            ASSERT_NE(test::local_hour(1749895323), 10);
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(c.modified);
            const std::optional<Timestamp> t = batch_time_of(c.modified);
            // An ASSERT because the comparison below dereferences both sides; after it, t holding
            // a value means that expected holds one too.
            ASSERT_EQ(t.has_value(), c.expected.has_value());
            if (t) {
                EXPECT_EQ(*t, make_timestamp(*c.expected));
            }
        }
    }
}

TEST_F(CabrilloExportTest, aRepeatedLogLineLooksForLaterContactsFromItsFirstPlace) {
    // A at 12:00, B at 12:30, then A's line again: a batch at 12:29 is B's
    // (60 s), also when the repeated line asks first. Stations worked many
    // times are looked up through a table, so both sizes are tried.
    for (const int fillers : {0, 40}) {
        SCOPED_TRACE(fillers);
        const std::string a = test::mixw_contact("Q1ABC", june(14, 12, 0));
        std::vector<std::string> lines = {a, test::mixw_contact("Q1ABC", june(14, 12, 30))};
        for (int i = 0; i < fillers; ++i) {
            // The day repeats after 10 steps and the hour after 24, so 40 fillers never give the
            // same time twice. The earliest is 20 June 00:00, more than five days after the batch,
            // so none of them can be the nearest contact.
            lines.push_back(test::mixw_contact("Q1ABC", june(20 + i % 10, i % 24, 0)));
        }
        lines.push_back(a);
        std::vector<QSO> contacts;
        for (const std::string& line : lines) {
            // contacts and lines must match index for index, since the matcher is given both and
            // is later asked by index as well as by contact and line.
            contacts.push_back(parse_qso(line));
        }
        // The first round leaves the batch in received/used. Were it not removed, the second round
        // would start with the same name in both folders.
        for (const char* sub : {"received", "received/used"}) {
            for (const std::string& name : test::file_names(folder(sub))) {
                fs::remove(folder(sub) / name);
            }
        }
        batch("received/001_Q1ABC.txt", "1/1", june(14, 12, 29));

        QtcMatcher matcher;
        matcher.set_contacts(lines, contacts);
        const Timestamp batch_time = make_timestamp(june(14, 12, 29));
        // From the first place of a, the 12:30 contact comes later in the log and is 60 s from the
        // batch, nearer than the 29 minutes (1740 s) of a itself.
        EXPECT_TRUE(matcher.check_later_qso(a, 29 * 60, batch_time));
        // After the 12:30 line come the fillers and the repeat of a, all further from the batch
        // than 60 s, so nothing later takes it away.
        EXPECT_FALSE(matcher.check_later_qso(lines[1], 60, batch_time));
        // Seen from the last index nothing follows, so a search starting there would give the
        // batch to the repeated line. The empty result shows that the search starts at the line's
        // first place. The overload taking contact and line has to agree.
        EXPECT_TRUE(matcher.get_matching_qtc(lines.size() - 1, BatchKind::Received).empty());
        EXPECT_TRUE(matcher.get_matching_qtc(contacts.back(), a, BatchKind::Received).empty());
        // Asked last on purpose: the two refusals above must have left the batch available for the
        // contact it belongs to.
        EXPECT_EQ(matcher.get_matching_qtc(contacts[1], lines[1], BatchKind::Received).size(), 1u);
        matcher.complete_returns();
        EXPECT_EQ(test::file_names(folder("received/used")),
                  std::vector<std::string>{"001_Q1ABC.txt"});
    }
}

TEST_F(CabrilloExportTest, fileHeaderQsoAndQtcLinesWithCrLf) {
    const std::string used = test::mixw_contact("Q2XYZ", june(14, 12, 0), "3580500", "12");
    // Two of these lines must not reach the output: the first is no contact, and the last lies a
    // year before the contest window.
    write_log({"MixW header line", used, test::mixw_contact("Q3AA", june(14, 12, 5)),
               test::mixw_contact("Q4BB", {2024, 6, 14, 12, 0, 0, 0})});
    append_used_log({used}); // already passed on in a QTC: still in the log
    // The first two lines and the separator give no QTC: lines; those start with the fourth line.
    // The group announces ten QTCs while two follow, which affects neither leftovers nor the
    // closing text.
    test::write_batch(folder("received/001_Q2XYZ.txt"),
                      {"QTC from Q2XYZ", "QTC 3/10", "", "1150-Q5AA-123", "1151-Q5BB-4"},
                      june(14, 12, 3));
    test::write_batch(folder("sent/001_Q2XYZ.txt"),
                      {"QTC for Q2XYZ", "QTC 1/1 1/1", "--", "1140-Q6CC-77"}, june(14, 12, 4));
    // The blank line and the trailing space after Q9ME are there to show that header lines are
    // copied without trimming.
    const CbrResult result = run({"START-OF-LOG: 3.0", "", "CALLSIGN: Q9ME "});
    EXPECT_FALSE(result.leftovers);
    EXPECT_EQ(closing_text(result), std::string("CBR log file saved."));
    // Received QTCs come before sent ones. The station that received the QTC stands first: Q9ME
    // for the received batch, Q2XYZ for the sent one. 3580500 Hz is halfway between two kilohertz
    // and is rounded up to 3581. Each QTC: line has the contact's 1200 in front and the time of
    // the QTC itself, such as 1150, further right.
    const std::string expected =
        "START-OF-LOG: 3.0\r\n"
        "\r\n"
        "CALLSIGN: Q9ME \r\n"
        "QSO:  3581 HE 2025-06-14 1200          Q9ME 599    007         Q2XYZ 589     12 0\r\n"
        "QTC:  3581 HE 2025-06-14 1200          Q9ME   3/10             Q2XYZ 1150          Q5AA  "
        "123\r\n"
        "QTC:  3581 HE 2025-06-14 1200          Q9ME   3/10             Q2XYZ 1151          Q5BB  "
        "  4\r\n"
        "QTC:  3581 HE 2025-06-14 1200         Q2XYZ    1/1              Q9ME 1140          Q6CC  "
        " 77\r\n"
        "QSO: 14025 HE 2025-06-14 1205          Q9ME 599    007          Q3AA 589    001 0\r\n"
        "END-OF-LOG:\r\n";
    EXPECT_EQ(test::slurp(out), expected);
    EXPECT_EQ(test::file_names(folder("received/used")), std::vector<std::string>{"001_Q2XYZ.txt"});
    EXPECT_EQ(test::file_names(folder("sent/used")), std::vector<std::string>{"001_Q2XYZ.txt"});
}

// The contest set gives every QSO: and QTC: line its mode and the
// template its CONTEST: line; a header the operator wrote stays as written.
// The Hell contest's log is the bytes it always was.
TEST_F(CabrilloExportTest, theLogFollowsTheContest) {
    // The last row is a value that names no known contest; it gives the same mode and CONTEST:
    // line as the Hell contest.
    const struct {
        const char* stored; // the Contest value; nullptr: none
        const char* mode;
        const char* contest_line;
    } cases[] = {
        {nullptr, "HE", "CONTEST: DARC Hell Contest"},
        {"DARC Hell Contest", "HE", "CONTEST: DARC Hell Contest"},
        {"DARC-WAEDC-CW", "CW", "CONTEST: DARC-WAEDC-CW"},
        {"DARC-WAEDC-SSB", "PH", "CONTEST: DARC-WAEDC-SSB"},
        {"DARC-WAEDC-RTTY", "RY", "CONTEST: DARC-WAEDC-RTTY"},
        {"WAE DX RTTY", "HE", "CONTEST: DARC Hell Contest"},
    };
    // The body for mode HE. The other modes are derived from it, so apart from the mode column
    // every contest must give exactly the same bytes.
    const std::string hell =
        "QSO:  3581 HE 2025-06-14 1200          Q9ME 599    007         Q2XYZ 589    007 0\r\n"
        "QTC:  3581 HE 2025-06-14 1200          Q9ME   3/10             Q2XYZ 1150          Q5AA  "
        "123\r\n"
        "QTC:  3581 HE 2025-06-14 1200         Q2XYZ    1/1              Q9ME 1140          Q6CC  "
        " 77\r\n"
        "END-OF-LOG:\r\n";
    const fs::path header = env.root() / "header.txt";
    test::spit(header, "START-OF-LOG: 3.0\r\nCONTEST: MY OWN\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        if (c.stored) {
            write_reg_string(kContest, c.stored);
        } else {
            env.configure(from_path(log), "2025-06-01 00:00", "2025-06-30 23:59");
            test::put_raw_setting(kContest, {kRegSz, ""});
        }
        // The blanks around HE limit the replacement to the mode column; for DARC-WAEDC-CW each "
        // HE " becomes " CW " and the columns keep their width.
        const std::string body = replace_all(hell, " HE ", " " + std::string(c.mode) + " ");
        // Each case exports three times and every export moves the batches, so this puts log and
        // folders back to the same start before each one.
        const auto lay_out = [&] {
            for (const char* sub : {"sent", "received"}) {
                fs::remove_all(folder(sub));
                fs::create_directories(folder(sub) / "used");
            }
            write_log({test::mixw_contact("Q2XYZ", june(14, 12, 0), "3580500", "007", "Q9ME")});
            test::write_batch(folder("received/001_Q2XYZ.txt"),
                              {"QTC from Q2XYZ", "QTC 3/10", "", "1150-Q5AA-123"}, june(14, 12, 3));
            test::write_batch(folder("sent/001_Q2XYZ.txt"),
                              {"QTC for Q2XYZ", "QTC 1/1 1/1", "", "1140-Q6CC-77"},
                              june(14, 12, 4));
        };

        // Save CBR's lines, under the header the dialog gives.
        lay_out();
        // The header has no CONTEST: line and none may be added, since the expected text goes
        // straight from CALLSIGN: to the contacts.
        run({"CALLSIGN: Q9ME"});
        EXPECT_EQ(test::slurp(out), "CALLSIGN: Q9ME\r\n" + body);

        // -export without a header: the template names the contest.
        lay_out();
        std::ostringstream out_text;
        std::ostringstream err_text;
        ASSERT_EQ(run_export_command({"-export", from_path(out)}, out_text, err_text), 0)
            << err_text.str();
        std::string expected;
        // Starts from the Hell template and swaps one line, so this also checks that the templates
        // of the contests differ in nothing but CONTEST:.
        for (std::string line : cabrillo_header_template()) {
            expected +=
                (line.starts_with("CONTEST: ") ? std::string(c.contest_line) : line) + "\r\n";
        }
        EXPECT_EQ(test::slurp(out), expected + body);

        // -export with a HEADER_FILE: its CONTEST: line as written.
        lay_out();
        ASSERT_EQ(
            run_export_command({"-export", from_path(out), from_path(header)}, out_text, err_text),
            0);
        // Even here, where the header names another contest, the mode in the body still comes from
        // the setting.
        EXPECT_EQ(test::slurp(out), "START-OF-LOG: 3.0\r\nCONTEST: MY OWN\r\n" + body);
    }
    // The rows of the setting give each its template.
    for (const Contest contest : kContests) {
        // Index 2 fixes CONTEST: as the third line of every template.
        EXPECT_EQ(cabrillo_header_template(contest)[2],
                  "CONTEST: " + std::string(cabrillo_contest_name(contest)));
    }
    EXPECT_EQ(cabrillo_header_template(), cabrillo_header_template(Contest::Hell));
}

TEST_F(CabrilloExportTest, emptyLogAndEmptyHeader) {
    // No contacts and no batches is a plain success: the closing line is still written and nothing
    // counts as left over.
    EXPECT_FALSE(run().leftovers);
    EXPECT_EQ(test::slurp(out), "END-OF-LOG:\r\n");
    EXPECT_FALSE(run(cabrillo_header_template()).leftovers);
    std::vector<std::string> expected = cabrillo_header_template();
    expected.push_back("END-OF-LOG:");
    EXPECT_EQ(output(), expected);
    // With no contact in the log the batch has nowhere to go, which makes leftovers true and
    // selects the longer closing text.
    batch("sent/001_Q1ABC.txt", "1/1", june(14, 12, 0));
    const CbrResult result = run();
    EXPECT_TRUE(result.leftovers);
    EXPECT_EQ(std::string(closing_text(result)),
              "CBR log has been saved, but some of the QTCs could not be matched to QSOs and "
              "were not included in the output log. Review not included QTCs manually. For more "
              "info please refer to documentation.");

    write_log({test::mixw_contact("Q1ABC", june(14, 12, 0))});
    run();
    // An empty header must add nothing, not even a blank line, so the file opens with the contact.
    EXPECT_EQ(output().front().substr(0, 5), "QSO: ");
}

TEST_F(CabrilloExportTest, twoExportsInARowAreIdenticalAndReturnLastPlacements) {
    write_log({test::mixw_contact("Q1ABC", june(14, 12, 0)),
               test::mixw_contact("Q2XYZ", june(14, 12, 10)),
               test::mixw_contact("Q1ABC", june(14, 12, 40))});
    // 001 and 002 are each one minute from a Q1ABC contact, at 12:00 and 12:40. 003 comes two days
    // and 31 minutes after the Q2XYZ contact, past the 24-hour limit, and stays in received
    // through every run here.
    batch("received/001_Q1ABC.txt", "1/1", june(14, 12, 1));
    batch("received/002_Q1ABC.txt", "2/1", june(14, 12, 41));
    batch("received/003_Q2XYZ.txt", "3/1", june(16, 12, 41)); // too late
    batch("sent/001_Q2XYZ.txt", "4/1", june(14, 12, 11));
    EXPECT_TRUE(run().leftovers);
    const std::string first = test::slurp(out);
    const auto used_rx = test::file_names(folder("received/used"));
    const auto used_tx = test::file_names(folder("sent/used"));
    EXPECT_EQ(used_rx, (std::vector<std::string>{"001_Q1ABC.txt", "002_Q1ABC.txt"}));
    EXPECT_EQ(used_tx, std::vector<std::string>{"001_Q2XYZ.txt"});

    // At this point the placed batches lie in "used". The second run can write the same file only
    // if it takes them back as candidates first and then places them again.
    EXPECT_TRUE(run().leftovers);
    EXPECT_EQ(test::slurp(out), first);
    EXPECT_EQ(test::file_names(folder("received/used")), used_rx);
    EXPECT_EQ(test::file_names(folder("sent/used")), used_tx);
    EXPECT_EQ(test::file_names(folder("received")), std::vector<std::string>{"003_Q2XYZ.txt"});

    // A contact gone from the log (window narrowed) frees its batch.
    write_reg_string(kContestEnd, "2025-06-14 12:30");
    run();
    EXPECT_EQ(test::file_names(folder("received/used")), std::vector<std::string>{"001_Q1ABC.txt"});
    EXPECT_EQ(test::file_names(folder("received")),
              (std::vector<std::string>{"002_Q1ABC.txt", "003_Q2XYZ.txt"}));
}

TEST_F(CabrilloExportTest, aFileThatCannotMoveIsNeverReplacedAndIsPlacedOnce) {
    write_log({test::mixw_contact("Q1ABC", june(14, 12, 0)),
               test::mixw_contact("Q1ABC", june(14, 12, 30))});
    // Last export's 001_Q1ABC.txt cannot come back: a new file took its name.
    batch("received/used/001_Q1ABC.txt", "9/9", june(13, 12, 0));
    // This one can return, as its name is free in received, but the log has no Q2XYZ contact to
    // place it under.
    batch("received/used/005_Q2XYZ.txt", "5/5", june(13, 12, 0));
    batch("received/001_Q1ABC.txt", "1/1", june(14, 12, 2));
    // Not a batch name, so it stays in "used" during the export. It also serves below as a target
    // name that is already taken.
    test::spit(folder("received/used/notes.doc"), "x");
    const CbrResult result = run();
    EXPECT_TRUE(result.leftovers); // 005_Q2XYZ.txt
    // The new file cannot move into "used" either: its lines stand under the
    // first contact only, and the finding says so with the system's reason.
    EXPECT_EQ(groups_by_contact(), (Groups{{"1/1"}, {}}));
    // Provokes the same failure to learn the system's wording, which differs between platforms and
    // so cannot be written into the expected text.
    const FileResult taken =
        rename_no_replace(folder("received/005_Q2XYZ.txt"), folder("received/used/notes.doc"));
    // Had the rename succeeded, 005_Q2XYZ.txt would have left received and the checks below would
    // be looking at a changed folder.
    ASSERT_FALSE(taken.ok);
    // The failed move comes first, then the findings about stored batches. The group 5/5 announces
    // five QTCs and the file holds one, hence the last entry.
    EXPECT_EQ(result.findings,
              (std::vector<std::string>{
                  "received/001_Q1ABC.txt: placed in the log, but not moved into received/used: " +
                      taken.reason,
                  "received/005_Q2XYZ.txt: placed under no contact, so it is not in the log",
                  "received/005_Q2XYZ.txt: the header counts 5 QTCs, the batch holds 1"}));
    // The check moves nothing and agrees on what the log holds.
    EXPECT_EQ(check_stored_qtcs(),
              std::vector<std::string>(result.findings.begin() + 1, result.findings.end()));
    EXPECT_EQ(test::file_names(folder("received")),
              (std::vector<std::string>{"001_Q1ABC.txt", "005_Q2XYZ.txt"}));
    EXPECT_EQ(test::file_names(folder("received/used")),
              (std::vector<std::string>{"001_Q1ABC.txt", "notes.doc"}));
    EXPECT_EQ(read_lines(from_path(folder("received/used/001_Q1ABC.txt")))[1], "QTC 9/9");
}

TEST_F(CabrilloExportTest, malformedBatchFilesDoNotStopTheExport) {
    write_log({test::mixw_contact("Q1ABC", june(14, 12, 0)),
               test::mixw_contact("Q2XYZ", june(14, 12, 0))});
    // One line only: no group, so never placed and reported.
    test::write_batch(folder("received/001_Q1ABC.txt"), {"1201-Q5AA-1"}, june(14, 12, 1));
    // An empty file has the right name and a time one minute from the contact, yet is treated like
    // the one-line file: not placed and still in received.
    test::write_batch(folder("received/002_Q1ABC.txt"), {}, june(14, 12, 1));
    // Short summaries keep what they have.
    test::write_batch(folder("received/003_Q2XYZ.txt"), {"QTC from Q2XYZ", "QTC 4/2", "", "1201"},
                      june(14, 12, 1));
    EXPECT_TRUE(run().leftovers);
    EXPECT_EQ(groups_by_contact(), (Groups{{}, {"4/2"}}));
    const std::vector<std::string> lines = output();
    ASSERT_GE(lines.size(), 2u);
    // From offset 68 on stands what belongs to the single QTC. The batch line gave just the time
    // 1201, so the columns for call and number are filled with blanks and the line keeps its full
    // length.
    EXPECT_EQ(lines[lines.size() - 2].substr(68), " 1201                   ");
    EXPECT_EQ(lines.back(), "END-OF-LOG:");
    EXPECT_EQ(test::file_names(folder("received")),
              (std::vector<std::string>{"001_Q1ABC.txt", "002_Q1ABC.txt"}));
}

TEST_F(CabrilloExportTest, failuresStopTheExportWithTheGivenSideEffects) {
    write_log({test::mixw_contact("Q1ABC", june(14, 12, 0))});
    test::spit(out, "good old log\r\n");
    // Both start in "used", as if placed by an earlier export, so that their return to received
    // can be seen.
    batch("received/used/001_Q1ABC.txt", "1/1", june(14, 12, 1));
    batch("received/used/002_Q2XYZ.txt", "2/1", june(14, 12, 1));

    // MixW's log unreadable: the batches have returned, no file is written.
    fs::remove(log);
    EXPECT_THROW(run(), Error);
    EXPECT_EQ(test::file_names(folder("received")),
              (std::vector<std::string>{"001_Q1ABC.txt", "002_Q2XYZ.txt"}));
    EXPECT_TRUE(test::file_names(folder("received/used")).empty());
    // Gives the second failure a rival for 001_Q1ABC.txt: 003 is two minutes from the contact and
    // 001 one minute, so 001 is placed and 003 ends up in received.
    batch("received/used/003_Q1ABC.txt", "3/1", june(14, 12, 2));
    EXPECT_EQ(test::slurp(out), "good old log\r\n");

    // Output cannot be written: the placed batch is already in "used", the
    // old file is untouched and no temporary file is left beside it.
    write_log({test::mixw_contact("Q1ABC", june(14, 12, 0))});
    // A folder under the output's name makes the final write fail while everything before it
    // succeeds.
    fs::create_directories(out.parent_path() / "blocked.cbr");
    try {
        save_log_cbr(from_path(out.parent_path() / "blocked.cbr"), {}, qso_lines);
        // Reached when nothing was thrown; without it the test would pass even if the export
        // reported success.
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("blocked.cbr"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::file_names(folder("received/used")), std::vector<std::string>{"001_Q1ABC.txt"});
    EXPECT_EQ(test::file_names(folder("received")),
              (std::vector<std::string>{"002_Q2XYZ.txt", "003_Q1ABC.txt"}));
    EXPECT_EQ(test::slurp(out), "good old log\r\n");
    for (const auto& entry : fs::directory_iterator(env.root())) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}

TEST_F(CabrilloExportTest, commandLineExport) {
    write_log({test::mixw_contact("Q1ABC", june(14, 12, 0))});
    batch("received/001_Q1ABC.txt", "1/1", june(14, 12, 1));
    const fs::path header = env.root() / "header.txt";
    // One line ends in LF and the other in CRLF. Both must be read as whole lines, which the count
    // of five below confirms: two header lines, contact, QTC and END-OF-LOG:.
    test::spit(header, "START-OF-LOG: 3.0\nCALLSIGN: Q9ME\r\n");
    std::ostringstream out_text;
    std::ostringstream err_text;
    EXPECT_EQ(
        run_export_command({"-export", from_path(out), from_path(header)}, out_text, err_text), 0);
    EXPECT_EQ(out_text.str(), "CBR log file saved.\n");
    EXPECT_EQ(err_text.str(), "");
    const std::vector<std::string> lines = output();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "CALLSIGN: Q9ME");
    EXPECT_EQ(lines[4], "END-OF-LOG:");

    // A missing header file fails before anything moves.
    std::ostringstream none;
    std::ostringstream err2;
    EXPECT_EQ(run_export_command({"-export", from_path(out), from_path(env.root() / "missing")},
                                 none, err2),
              1);
    EXPECT_EQ(none.str(), "");
    EXPECT_NE(err2.str().find("missing"), std::string::npos);
    // The batch is still where the first export put it. Had the failing command begun its work,
    // the batch would have been returned to received and not placed again.
    EXPECT_EQ(test::file_names(folder("received/used")), std::vector<std::string>{"001_Q1ABC.txt"});

    std::ostringstream err3;
    // Without an output name the command prints its usage to the error stream and gives the same
    // exit code, 1, as for other failures.
    EXPECT_EQ(run_export_command({"-export"}, none, err3), 1);
    EXPECT_EQ(err3.str(), "Usage: nordvane -export OUTPUT [HEADER_FILE]\n");
}

TEST_F(CabrilloExportTest, aByteOrderMarkOpeningTheHeaderFileIsDropped) {
    write_log({test::mixw_contact("Q1ABC", june(14, 12, 0))});
    const fs::path header = env.root() / "header.txt";
    // Only the mark at the very start goes; the same bytes later are text.
    test::spit(header, "\xEF\xBB\xBFSTART-OF-LOG: 3.0\r\nSOAPBOX: \xEF\xBB\xBFx\r\n");
    std::ostringstream out_text;
    std::ostringstream err_text;
    ASSERT_EQ(
        run_export_command({"-export", from_path(out), from_path(header)}, out_text, err_text), 0)
        << err_text.str();
    const std::string written = test::slurp(out);
    // Running on to "QSO: " checks the whole header at once: no mark in front, the second mark
    // kept inside SOAPBOX:, and nothing between the header and the first contact.
    EXPECT_TRUE(written.starts_with("START-OF-LOG: 3.0\r\nSOAPBOX: \xEF\xBB\xBFx\r\nQSO: "))
        << written;
}

TEST(CabrilloCommand, unconfiguredCreatesTheDataFolderAndFails) {
    // A plain TEST, so the fixture's SetUp does not run and no log or contest window is
    // configured.
    test::TempEnv env;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run_export_command({"-export", from_path(env.root() / "x.cbr")}, out, err), 1);
    EXPECT_EQ(err.str(), "Nordvane is not configured.\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(data_folders_exist());
    EXPECT_FALSE(fs::exists(env.root() / "x.cbr"));
}

// A batch name in both a kind folder and its "used": the same bytes are one
// batch (one copy goes, the older time stays); different bytes are both kept
// and named as a conflict, and the copy in "used" stays out of the log.
TEST_F(CabrilloExportTest, doubledBatchIsMendedOrNamedAsAConflict) {
    write_log({test::mixw_contact("Q1ABC", june(14, 10, 0)),
               test::mixw_contact("Q1ABC", june(14, 12, 0))});
    struct Case {
        const char* what;
        // When set, used_time and used_group are not used: both names lead to one file, which has
        // one content and one modification time.
        bool hard_link;
        DateTimeParts kind_time, used_time;
        const char* used_group; // the copy's group; another group = other bytes
        std::vector<std::vector<std::string>> groups;
        std::vector<std::string> conflicts;
    };
    // The contacts at 10:00 and 12:00 reveal which time survived. A batch dated 10:01 goes under
    // the first, one dated 12:01 under the second, so {{"1/1"}, {}} means the older time was kept
    // whichever folder it came from. In the last case the file in sent is dated 12:01 and goes
    // under the second contact, and 9/9 appears nowhere.
    const Case cases[] = {
        {"one file under two names",
         true,
         june(14, 10, 1),
         june(14, 10, 1),
         "1/1",
         {{"1/1"}, {}},
         {}},
        {"copies, the one in used older",
         false,
         june(14, 12, 1),
         june(14, 10, 1),
         "1/1",
         {{"1/1"}, {}},
         {}},
        {"copies, the one in the kind folder older",
         false,
         june(14, 10, 1),
         june(14, 12, 1),
         "1/1",
         {{"1/1"}, {}},
         {}},
        {"different batches",
         false,
         june(14, 12, 1),
         june(14, 10, 1),
         "9/9",
         {{}, {"1/1"}},
         {"sent/001_Q1ABC.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* sub : {"sent", "sent/used"}) {
            for (const auto& entry : fs::directory_iterator(folder(sub))) {
                // Listing "sent" also yields its subfolder "used", which has to stay because the
                // next case writes into it.
                if (entry.is_regular_file()) {
                    fs::remove(entry.path());
                }
            }
        }
        batch("sent/001_Q1ABC.txt", "1/1", c.kind_time);
        if (c.hard_link) {
            fs::create_hard_link(folder("sent/001_Q1ABC.txt"), folder("sent/used/001_Q1ABC.txt"));
        } else {
            batch("sent/used/001_Q1ABC.txt", c.used_group, c.used_time);
        }
        const CbrResult result = run();
        EXPECT_EQ(groups_by_contact(), c.groups);
        std::vector<std::string> conflicts;
        for (const BatchConflict& conflict : result.conflicts) {
            conflicts.push_back(conflict.kind_file);
        }
        EXPECT_EQ(conflicts, c.conflicts);
        // Counted over both folders, since a mended batch may end up in either: one copy is left
        // after mending, two after a conflict.
        const std::size_t copies =
            test::file_names(folder("sent")).size() + test::file_names(folder("sent/used")).size();
        EXPECT_EQ(copies, c.conflicts.empty() ? 1u : 2u);
        if (!c.conflicts.empty()) {
            // A conflict is added as its own paragraph after the usual closing text and names both
            // files relative to the data folder.
            EXPECT_EQ(closing_message(result),
                      std::string(closing_text(result)) +
                          "\n\nConflict: \"sent/001_Q1ABC.txt\" and \"sent/used/001_Q1ABC.txt\" "
                          "are different batches under one name. Both were kept and the one in "
                          "\"used\" was left out of the log; keep the right one and export again.");
        }
    }
}

#ifndef _WIN32
// A FIFO among the batches stops the export at once with its name, and the
// batches are left where they were.
TEST_F(CabrilloExportTest, fifoAsBatchFileIsANamedErrorAtOnce) {
    write_log({test::mixw_contact("Q1ABC", june(14, 10, 0))});
    const fs::path fifo = folder("sent/001_Q1ABC.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Without a matching time the FIFO would simply be left over and never be opened for its
    // lines.
    test::set_utc_mtime(fifo, june(14, 10, 1)); // the contact's batch by its time
    // Opening a FIFO for reading normally blocks until a writer appears. Run on a second thread,
    // such a hang becomes a failure after 20 seconds instead of stopping the whole test program.
    auto done = std::async(std::launch::async, [&] { return test::failure_of([&] { run(); }); });
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Opening the write end releases a blocked reader; otherwise done.get() below would wait
        // for ever. With O_NONBLOCK this open fails at once when nobody is reading, so it cannot
        // hang itself, and the descriptor has to be checked before it is closed.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); // let the reader end
        if (fd >= 0) {
            ::close(fd);
        }
        ADD_FAILURE() << "the export blocked on a FIFO";
    }
    EXPECT_EQ(done.get(), "Unable to open file \"" + from_path(fifo) + "\": not a regular file");
    EXPECT_EQ(test::file_names(folder("sent")), std::vector<std::string>{"001_Q1ABC.txt"});
}
#endif

} // namespace
} // namespace nordvane
