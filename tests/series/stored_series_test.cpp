/*
 * Runs the stored-batch functions against real files in a temporary data tree. Tests write batch
 * files with chosen names, contents and times, list them with list_stored_batches, and then have
 * read_batch_contents or read_batch_lines look inside. The expected sending texts come from the
 * functions that Send itself uses, so sending again is held to the same wording. The correction
 * tests go through split_qtc_line, check_corrected_batch and save_corrected_batch, and check that
 * a save either replaces the text under the same name and time or fails and leaves the file's
 * bytes alone.
 */
#include "common/text_file.h"
#include "send/send_texts.h"
#include "series/stored_series.h"
#include "store/data_store.h"
#include "store/qtc_count.h"
#include "support/temp_env.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace nordvane {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono;

// 2025-06-14 09:15:02 UTC plus minutes.
fs::file_time_type at(int minutes) {
    // Built on the system clock and converted, because file times use a clock of their own. The
    // offset decides the order of the listing: at(30) is 09:45:02 and comes before at(10), which
    // is 09:25:02.
    return file_clock::from_sys(sys_days(year(2025) / June / 14) + hours(9) +
                                std::chrono::minutes(15) + seconds(2) +
                                std::chrono::minutes(minutes));
}

// A batch file of the data folder with the given lines and time.
fs::path place(const std::string& relative, const std::vector<std::string>& lines,
               fs::file_time_type time) {
    const fs::path path = to_path(data_file_path(relative));
    test::spit(path, join_lines_crlf(lines));
    // Set after the write, since writing stamps the file with the current time.
    fs::last_write_time(path, time);
    return path;
}

// Row 0 is the "--" that opens the rows of a sent batch, so QTC k stands at index k. Three entries
// make a batch of two QTCs.
const std::vector<std::string> kSentRows = {"--", "0915-Q1AB-017", "0917-Q2CD-018"};

// The count in the header leaves out row 0: kSentRows has three entries, so batch 1 gets the group
// "1/2".
std::vector<std::string> sent_lines(const std::string& call, int number,
                                    const std::vector<std::string>& rows) {
    return sent_batch_lines(batch_header(call, number, static_cast<int>(rows.size()) - 1), rows);
}

// Three header lines, then the QTCs from index 3 on. The group says 10 but only two QTCs follow;
// the listing must count the two rows and still show the group as "3/10".
const std::vector<std::string> kReceived = {"QTC from Q2XYZ", "QTC 3/10", "", "1512-Q3AB-123",
                                            "1514-Q4XX-45"};

// The whole data tree: every file's bytes and time.
std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot() {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(to_path(data_path()))) {
        // Folders are left out, so two snapshots compare equal even if an empty folder was added
        // between them.
        if (entry.is_regular_file()) {
            files[from_path(entry.path())] = {test::slurp(entry.path()),
                                              fs::last_write_time(entry.path())};
        }
    }
    return files;
}

// GoogleTest builds a new fixture for each test, so a test starts with an empty data tree of its
// own. The environment is a member and therefore stands before SetUp creates the folders in it.
struct StoredSeries : ::testing::Test {
    test::TempEnv temp;
    void SetUp() override { create_data_folders(); }
};

TEST_F(StoredSeries, listsEveryBatchNewestFirstWithWhatTheNameAndHeaderTell) {
    place("sent/001_Q1ABC.txt", sent_lines("Q1ABC", 1, kSentRows), at(0));
    // A '/' cannot stand in a file name, so the name carries %2F while the station must come back
    // as Q1ABC/P.
    place("sent/used/002_Q1ABC%2FP.txt", sent_lines("Q1ABC/P", 2, {"--", "0920-Q5AA-001"}), at(30));
    place("received/001_Q2XYZ.txt", kReceived, at(10));
    // Lower-case call, upper-case ending and a four-digit number: the file must still be listed,
    // with the call spelled as it stands here.
    place("received/used/1000_q1abc.TXT",
          {"QTC from q1abc", "QTC 7/3", "", "1600-Q7A-9", "1601-Q7B-10", "1602-Q7C-11"}, at(20));
    // Not batches: another ending, a folder.
    place("sent/notes.log", {"x"}, at(40));
    // The name alone would pass for a batch, so the listing has to look at what kind of entry it
    // is.
    fs::create_directory(to_path(data_file_path("received/009_Q9X.txt")));
    const auto before = snapshot();

    std::vector<SeriesBatch> batches = list_stored_batches();
    // By reference, because read_batch_contents fills in the listed batch itself.
    for (SeriesBatch& batch : batches) {
        read_batch_contents(batch);
    }

    ASSERT_EQ(batches.size(), 4u);
    struct Want {
        BatchKind kind;
        bool placed;
        const char* name;
        int number;
        const char* station;
        int qtcs;
        const char* group;
        const char* saved;
    };
    // In the order the listing must have, newest first: minutes 30, 20, 10 and 0. The files were
    // placed in another order, so neither the folder nor the number can explain a match.
    const Want wants[] = {
        {BatchKind::Sent, true, "002_Q1ABC%2FP.txt", 2, "Q1ABC/P", 1, "2/1", "2025-06-14 09:45:02"},
        {BatchKind::Received, true, "1000_q1abc.TXT", 1000, "q1abc", 3, "7/3",
         "2025-06-14 09:35:02"},
        {BatchKind::Received, false, "001_Q2XYZ.txt", 1, "Q2XYZ", 2, "3/10", "2025-06-14 09:25:02"},
        {BatchKind::Sent, false, "001_Q1ABC.txt", 1, "Q1ABC", 2, "1/2", "2025-06-14 09:15:02"},
    };
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const SeriesBatch& b = batches[i];
        const Want& w = wants[i];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(b.kind, w.kind);
        EXPECT_EQ(b.used, w.placed);
        EXPECT_EQ(b.name, w.name);
        // The batch's number is an optional; compared with a plain int, an empty one fails here as
        // well.
        EXPECT_EQ(b.number, w.number);
        EXPECT_EQ(b.station, w.station);
        EXPECT_EQ(b.qtc_count, w.qtcs);
        EXPECT_EQ(b.group(), w.group);
        EXPECT_EQ(b.saved_utc, w.saved);
        EXPECT_EQ(b.problem, "");
        // Compares the files the two paths lead to, not their spelling, so a different separator
        // makes no difference.
        EXPECT_TRUE(fs::equivalent(
            to_path(b.path),
            to_path(data_file_path(std::string(w.kind == BatchKind::Sent ? "sent/" : "received/") +
                                   (w.placed ? "used/" : "") + w.name))));
    }
    // Listing changes no file.
    EXPECT_EQ(snapshot(), before);

    // The counts per station are the ones Send and Receive go by.
    const StoredQtcCounts counts = stored_counts(batches);
    const StoredQtcCounts stored = count_stored_qtcs();
    // The loop below goes through one side only; equal sizes make sure the other side holds no
    // extra station.
    ASSERT_EQ(counts.stations.size(), stored.stations.size());
    for (const auto& [key, count] : stored.stations) {
        EXPECT_EQ(counts.of(key).sent, count.sent) << key;
        EXPECT_EQ(counts.of(key).received, count.received) << key;
    }
    // Two QTCs sent in 001_Q1ABC.txt and three received in 1000_q1abc.TXT: upper and lower case
    // count as one station. Q1ABC/P is a station of its own and has just its one QTC.
    EXPECT_EQ(counts.of("Q1ABC").exchanged(), 5);
    EXPECT_EQ(counts.of("q1abc/p").exchanged(), 1);
    EXPECT_EQ(station_count(batches, "q1abc").received, 3);
    EXPECT_EQ(station_count(batches, "Q1ABC").sent, 2);
}

TEST_F(StoredSeries, filterNarrowsToStationsHoldingTheText) {
    // Only the station is set, as the filter needs neither a file nor the other fields.
    SeriesBatch batch;
    batch.station = "Q1ABC/P";
    // The filter may stand anywhere in the call and in either case; an empty one matches.
    for (const char* filter : {"", "q1", "ABC", "c/p", "Q1ABC/P"}) {
        EXPECT_TRUE(station_matches(batch, filter)) << filter;
    }
    // A blank is not trimmed away, so it matches no call without one. A filter longer than the
    // call cannot match either.
    for (const char* filter : {"Q2", "Q1ABC/PX", " "}) {
        EXPECT_FALSE(station_matches(batch, filter)) << filter;
    }
}

TEST_F(StoredSeries, malformedBatchFilesStillListAsUnreadable) {
    struct Case {
        const char* relative;
        std::string content;
        const char* problem; // what the problem text holds besides the path
    };
    const Case cases[] = {
        {"sent/001_Q1A.txt", "", "line 1: not \"QTC for <call>\""},
        {"sent/002_Q1B.txt", "hello\r\n", "line 1: not \"QTC for <call>\""},
        {"sent/003_Q1C.txt", "QTC from Q1C\r\nQTC 1/1 1/1\r\n--\r\n", "line 1: not \"QTC for"},
        {"received/001_Q2A.txt", "QTC from Q2A\r\n", "line 2: not \"QTC <group>\""},
        {"received/002_Q2B.txt", "QTC from Q2B\r\nQTX 3\r\n\r\n1512-Q3AB-1\r\n",
         "line 2: not \"QTC <group>\""},
        {"received/003_Q2C.txt", "QTC from Q2C\r\nQTC 3\r\n", "no line 3"},
        {"received/used/004_Q2D.txt", std::string("\xff\xfe\0\x01QTC", 7),
         "line 1: not \"QTC from <call>\""},
        {"received/notes.txt", "QTC from Q2E\r\nQTC 1\r\n\r\n1512-Q3AB-1\r\n",
         "no call after a '_' in its name"},
    };
    int minute = 0;
    for (const Case& c : cases) {
        const fs::path path = to_path(data_file_path(c.relative));
        test::spit(path, c.content);
        fs::last_write_time(path, at(minute++));
    }
    // Keyed by the bare file name, which works because no two cases share a name across the
    // folders.
    std::map<std::string, std::string> wanted;
    for (const Case& c : cases) {
        wanted[from_path(to_path(data_file_path(c.relative)).filename())] = c.problem;
    }
#ifndef _WIN32
    // A FIFO under a batch name must not hang the listing.
    const fs::path fifo = to_path(data_file_path("sent/009_Q1F.txt"));
    // Opening a FIFO for reading blocks until a writer turns up, so the kind of file has to be
    // known before it is opened.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    wanted["009_Q1F.txt"] = "not a regular file";
#endif
    place("sent/010_Q1OK.txt", sent_lines("Q1OK", 10, kSentRows), at(50));

    std::vector<SeriesBatch> batches = list_stored_batches();
    // One more than the faulty ones, for the good batch 010: with the FIFO that makes ten.
    ASSERT_EQ(batches.size(), wanted.size() + 1);
    for (SeriesBatch& b : batches) {
        read_batch_contents(b);
        // Faulty neighbours must not spoil a good batch.
        if (b.name == "010_Q1OK.txt") {
            EXPECT_EQ(b.problem, "");
            continue;
        }
        SCOPED_TRACE(b.name);
        // Checked first, because looking up an absent name with [] would add an empty text, and an
        // empty text is found in every problem.
        ASSERT_TRUE(wanted.count(b.name));
        EXPECT_NE(b.problem.find(wanted[b.name]), std::string::npos) << b.problem;
        // Named by its file, so the operator can find it.
        EXPECT_NE(b.problem.find(b.path), std::string::npos) << b.problem;
    }
}

TEST_F(StoredSeries, sendAgainTransmitsWhatSendAllAndSendLineDid) {
    const std::vector<std::vector<std::string>> row_sets = {
        kSentRows,
        // Saved after the size was raised: rows past the batch read "--".
        {"--", "1800-Q1AA-001", "--", "--"},
        // A call with blanks goes out quoted, as Send ALL quoted it.
        {"--", "1800-Q1 A-001"},
    };
    int number = 0;
    for (const auto& rows : row_sets) {
        // Numbers start at 1, so batch n holds row_sets[n - 1]. The loop below relies on this to
        // find the rows of a batch.
        ++number;
        const std::string header = batch_header("q1abc", number, static_cast<int>(rows.size()) - 1);
        place("sent/00" + std::to_string(number) + "_Q1ABC.txt", sent_batch_lines(header, rows),
              at(number));
    }
    // Newest first, so the sets come back as 3, 2, 1 and batches[0] is number 3.
    const std::vector<SeriesBatch> batches = list_stored_batches();
    ASSERT_EQ(batches.size(), row_sets.size());
    for (const SeriesBatch& batch : batches) {
        SCOPED_TRACE(batch.name);
        // Looked up by number and not by position, since the listing turns the order round.
        const auto& rows = row_sets[static_cast<std::size_t>(*batch.number - 1)];
        const std::string header =
            batch_header("q1abc", *batch.number, static_cast<int>(rows.size()) - 1);
        const std::vector<std::string> lines = read_batch_lines(batch);
        EXPECT_EQ(send_again_text(batch, lines), send_all_text(header, rows));
        // Starts at 1, as row 0 is the "--" and no QTC.
        for (int k = 1; k < static_cast<int>(rows.size()); ++k) {
            EXPECT_EQ(send_line_text(batch, lines, k),
                      send_qso_text(k, rows[static_cast<std::size_t>(k)]));
        }
        EXPECT_EQ(
            test::failure_of([&] { send_line_text(batch, lines, static_cast<int>(rows.size())); }),
            "Batch file \"" + batch.path + "\" has no line " + std::to_string(rows.size() + 3));
    }
    // The text itself, as Send ALL puts a one-row batch on the air.
    EXPECT_EQ(send_again_text(batches[0], {"QTC for Q1ABC", "QTC 3/1 3/1", "--", "1800-Q1AA-001"}),
              "******  QTC  for  Q1ABC          QTC  3/1  3/1   ***  --   ***  1800-Q1AA-001  "
              "******");
}

TEST_F(StoredSeries, qtcLinesSplitIntoTheFieldsTheExportWrites) {
    // UTC, call and number are the first three pieces between '-', as in the
    // log; what follows a third '-' is no field.
    const std::pair<const char*, ReceivedRow> cases[] = {
        {"1512-Q3AB-123", {"1512", "Q3AB", "123"}},
        {"1512-Q3-AB-123", {"1512", "Q3", "AB"}},
        {"1512--", {"1512", "", ""}},
        {"1512-Q3AB", {"1512", "Q3AB", ""}},
        {"1512", {"1512", "", ""}},
        {"", {"", "", ""}},
    };
    // An absent piece becomes an empty field instead of an error, so a damaged line can still be
    // shown and corrected.
    for (const auto& [line, row] : cases) {
        const ReceivedRow got = split_qtc_line(line);
        EXPECT_EQ(got.utc, row.utc) << line;
        EXPECT_EQ(got.call, row.call) << line;
        EXPECT_EQ(got.nr, row.nr) << line;
    }
    // The way back holds only for lines with exactly two '-'. "1512" splits into the same fields
    // as "1512--" and would come back as the latter.
    for (const char* line : {"1512-Q3AB-123", "1512--"}) {
        EXPECT_EQ(received_row_line(split_qtc_line(line)), line);
    }
}

TEST_F(StoredSeries, correctionsAreCheckedAsTheReceiveDialogChecksRows) {
    const std::vector<std::string> header = {"QTC from Q2XYZ", "QTC 3/10", ""};
    // The rows as typed, the error expected, and the lines that must follow the header when there
    // is no error.
    struct Case {
        std::vector<ReceivedRow> rows;
        const char* error;
        std::vector<std::string> added;
    };
    // The number in "Check QTC #2" is the row's place in the table, counted from 1. Rows left
    // wholly empty are dropped, but a row with some fields filled and others empty is an error.
    const Case cases[] = {
        {{{"1512", "Q3AB", "124"}, {"1514", "Q4XX", "45"}}, "", {"1512-Q3AB-124", "1514-Q4XX-45"}},
        // An emptied row leaves the batch; the header stays as it was.
        {{{"", "", ""}, {"1514", "Q4XX", "45"}}, "", {"1514-Q4XX-45"}},
        {{{"1512", "Q3AB", "124"}, {"151", "Q4XX", "45"}}, "Check QTC #2", {}},
        {{{"1512", "", "124"}}, "Check QTC #1", {}},
        {{{"", "", ""}, {"", "", ""}}, "Enter at least 1 QTC", {}},
        // A call never holds a '-': it would split the call in the file.
        {{{"1512", "Q3-AB", "124"}}, "Check QTC #1", {}},
        {{{"1512", "Q3AB", "124"}, {"1514", "-", "45"}}, "Check QTC #2", {}},
    };
    for (const Case& c : cases) {
        // The lines passed in are the header alone, so there is no old row to keep and the result
        // is written from the fields.
        const ReceivedBatchCheck check = check_corrected_batch(header, c.rows);
        EXPECT_EQ(check.error, c.error);
        if (check.error.empty()) {
            std::vector<std::string> want = header;
            want.insert(want.end(), c.added.begin(), c.added.end());
            EXPECT_EQ(check.lines, want);
        } else {
            // A refused correction gives no lines at all, so there is no half-checked batch to
            // save.
            EXPECT_TRUE(check.lines.empty());
        }
    }
}

TEST_F(StoredSeries, aCorrectionKeepsTheTextOfTheRowsLeftAsShown) {
    // The table shows a line's three fields; a row left as shown keeps its
    // line whole, pieces past the third and blanks included, and only a row
    // changed is written from its fields.
    const std::vector<std::string> lines = {"QTC from Q2XYZ", "QTC 3/10",     "",
                                            "1512-Q3-AB-123", "1514-Q4XX-45", "1516-Q5YY-7-x"};
    std::vector<ReceivedRow> rows;
    // The QTCs start at index 3, after the header, so rows[0] belongs to lines[3].
    for (std::size_t i = 3; i < lines.size(); ++i) {
        rows.push_back(split_qtc_line(lines[i]));
    }
    // The split has lost "123" from "1512-Q3-AB-123". Written from its fields the row would become
    // "1512-Q3-AB", which is why an unchanged row must keep its old line.
    ASSERT_EQ(rows[0].call, "Q3");
    rows[1].nr = "46";
    const ReceivedBatchCheck check = check_corrected_batch(lines, rows);
    EXPECT_EQ(check.error, "");
    EXPECT_EQ(check.lines,
              (std::vector<std::string>{"QTC from Q2XYZ", "QTC 3/10", "", "1512-Q3-AB-123",
                                        "1514-Q4XX-46", "1516-Q5YY-7-x"}));
    // A row typed where the file had none is written from its fields.
    rows.push_back({"1518", "Q6ZZ", "8"});
    // The fourth row would belong to lines[6], which does not exist, so there is no old text to
    // compare it with.
    EXPECT_EQ(check_corrected_batch(lines, rows).lines.back(), "1518-Q6ZZ-8");
}

TEST_F(StoredSeries, aCorrectionKeepsTheNameAndTheTime) {
    for (const char* relative : {"received/001_Q2XYZ.txt", "received/used/002_Q2XYZ.txt"}) {
        SCOPED_TRACE(relative);
        const fs::path path = place(relative, kReceived, at(5));
        SeriesBatch batch;
        // Found by file and not by station, since on the second pass both batches are from Q2XYZ.
        for (const SeriesBatch& b : list_stored_batches()) {
            if (fs::equivalent(to_path(b.path), path)) {
                batch = b;
            }
        }
        // Still empty if the loop found no match; saving such a batch would test nothing.
        ASSERT_FALSE(batch.path.empty());
        const std::vector<std::string> corrected = {"QTC from Q2XYZ", "QTC 3/10", "",
                                                    "1512-Q3AB-124", "1514-Q4XX-45"};
        save_corrected_batch(batch, corrected);
        EXPECT_EQ(test::slurp(path), join_lines_crlf(corrected));
        // The time must stay too: the listing sorts by it and shows it as the time of saving.
        EXPECT_EQ(fs::last_write_time(path), at(5));
        // "received/" is nine characters long, so index 9 is the 'u' of "used" on the second pass.
        // By then both files are there and two batches are expected.
        EXPECT_EQ(list_stored_batches().size(), 1u + (relative[9] == 'u' ? 1u : 0u));
    }
    // Nothing left behind by the write.
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(to_path(data_path()))) {
        names.push_back(fs::relative(entry.path(), to_path(data_path())).generic_string());
    }
    // Directory iteration has no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"received", "received/001_Q2XYZ.txt",
                                               "received/used", "received/used/002_Q2XYZ.txt",
                                               "sent", "sent/used", "used.log"}));
}

TEST_F(StoredSeries, aCorrectionOfABatchMovedOrChangedMeanwhileWritesNothing) {
    const fs::path path = place("received/001_Q2XYZ.txt", kReceived, at(5));
    // Listed while the file's time is at(5); the saves below are measured against what was read
    // here.
    const SeriesBatch batch = list_stored_batches().at(0);
    const std::vector<std::string> corrected = {"QTC from Q2XYZ", "QTC 3/10", "", "1512-Q3AB-124"};

    // Changed by another hand since it was listed.
    fs::last_write_time(path, at(6));
    EXPECT_NE(test::failure_of([&] {
                  save_corrected_batch(batch, corrected);
              }).find("has been moved or changed since the list was read"),
              std::string::npos);
    EXPECT_EQ(test::slurp(path), join_lines_crlf(kReceived));

    // Moved by an export: no new file at the old name.
    fs::last_write_time(path, at(5));
    const fs::path used = to_path(data_file_path("received/used/001_Q2XYZ.txt"));
    fs::rename(path, used);
    EXPECT_NE(test::failure_of([&] { save_corrected_batch(batch, corrected); }).find(batch.path),
              std::string::npos);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(test::slurp(used), join_lines_crlf(kReceived));

    // What went on the air stays as it was.
    const fs::path sent = place("sent/001_Q1ABC.txt", sent_lines("Q1ABC", 1, kSentRows), at(9));
    // at(9) is newer than the received batch's at(5), so the sent batch comes first.
    const SeriesBatch sent_batch = list_stored_batches().at(0);
    ASSERT_EQ(sent_batch.kind, BatchKind::Sent);
    EXPECT_NE(test::failure_of([&] {
                  save_corrected_batch(sent_batch, corrected);
              }).find("is a sent batch"),
              std::string::npos);
    EXPECT_EQ(test::slurp(sent), join_lines_crlf(sent_lines("Q1ABC", 1, kSentRows)));
}

} // namespace
} // namespace nordvane
