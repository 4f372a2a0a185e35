/*
 * Writes a table of odd batch files to disk and checks that the separate readers agree on them:
 * the folder listing, the QTC counts, the stored batches, the export lines and the check's
 * findings. The table holds the expected result for each file and line, and the tests derive from
 * it what their own reader should give. A change to how one reader splits or counts a line
 * therefore fails here until the table and the other readers agree. The last test builds batches
 * straight from lines and needs no files.
 */
#include "cabrillo/cabrillo_lines.h"
#include "cabrillo/qtc_check.h"
#include "cabrillo/qtc_matching.h"
#include "series/stored_series.h"
#include "store/batch_file.h"
#include "store/data_store.h"
#include "store/qtc_count.h"
#include "support/temp_env.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nordvane {
namespace {
namespace fs = std::filesystem;

// What every reader must make of one QTC line.
struct Row {
    // One line of the file without its line ending. It is cut at the dashes into time, call and
    // number; pieces are not trimmed, a missing one is empty, and a fourth is dropped, so
    // "1512-Q3-AB-123" gives Q3 and AB.
    const char* text;
    const char* utc;
    const char* call;
    const char* nr;
    // Not the opposite of blank: "  -  -  " is neither empty nor "--", so it is counted, yet its
    // pieces hold only blanks, so the check also reports it.
    bool counted; // the counts count it (neither empty nor "--")
    bool blank;   // the check reports it as a placeholder
};

// One file in "received" and what it is to every reader.
struct OddFile {
    const char* name;
    std::string text;
    bool listed;                      // a batch file: listed, counted, placed, shown
    // nullptr covers two cases: a listed file whose name holds no station, such as notes.txt, and
    // a file that is not listed at all.
    const char* station;              // of a batch file, from its name; nullptr: none
    std::optional<const char*> group; // the export's group; nothing: no line 2
    std::vector<Row> rows;
};

// Built once on first use and shared by the tests, which only read it. A new listed entry needs
// one row for each line of its text after the three header lines; rows stay empty for a file that
// is not listed.
const std::vector<OddFile>& odd_files() {
    static const std::vector<OddFile> files = {
        {"001_Q2XYZ.txt",
         "QTC from Q2XYZ\r\nQTC 3/10\r\n\r\n"
         "1512-Q3AB-123\r\n"
         "1512-Q3-AB-123\r\n" // an extra dash: the fourth piece is no field
         "1513-Q3AB\r\n"      // a missing dash: no number
         "1514\r\n"
         "--\r\n"
         "\r\n"
         " 1516 - Q4XX - 7 \r\n" // blanks stay as typed
         "  -  -  \r\n"
         "1517-Q2XYZ-5\r\n"            // names the sender
         "1518-Q5YY-8\r1519-Q6ZZ-9\n", // a CR alone ends a line too
         true,
         "Q2XYZ",
         "3/10",
         {
             {"1512-Q3AB-123", "1512", "Q3AB", "123", true, false},
             {"1512-Q3-AB-123", "1512", "Q3", "AB", true, false},
             {"1513-Q3AB", "1513", "Q3AB", "", true, false},
             {"1514", "1514", "", "", true, false},
             {"--", "", "", "", false, true},
             {"", "", "", "", false, true},
             {" 1516 - Q4XX - 7 ", " 1516 ", " Q4XX ", " 7 ", true, false},
             {"  -  -  ", "  ", "  ", "  ", true, true},
             {"1517-Q2XYZ-5", "1517", "Q2XYZ", "5", true, false},
             {"1518-Q5YY-8", "1518", "Q5YY", "8", true, false},
             {"1519-Q6ZZ-9", "1519", "Q6ZZ", "9", true, false},
         }},
        // The ending in any letter case; the station is the same.
        {"002_Q2XYZ.Txt",
         "QTC from Q2XYZ\nQTC 4/1\n\n1520-Q7AA-1",
         true,
         "Q2XYZ",
         "4/1",
         {{"1520-Q7AA-1", "1520", "Q7AA", "1", true, false}}},
        {"003_Q1ABC%2FP.TXT",
         "QTC from Q1ABC/P\r\nQTC QTC 5/1\r\n\r\n1521-Q8BB-2\r\n",
         true,
         "Q1ABC/P",
         "5/1",
         {{"1521-Q8BB-2", "1521", "Q8BB", "2", true, false}}},
        // A header without a group: one line only, or line 2 without "QTC ".
        {"004_Q7.txt", "QTC from Q7\r\n", true, "Q7", std::nullopt, {}},
        {"005_Q8.txt",
         "QTC from Q8\r\nQTC\r\n\r\n1522-Q9CC-3\r\n",
         true,
         "Q8",
         "QTC",
         {{"1522-Q9CC-3", "1522", "Q9CC", "3", true, false}}},
        {"006_Q9.txt", "", true, "Q9", std::nullopt, {}},
        // Files that are no batch.
        {"notes.txt",
         "QTC from Q2XYZ\r\nQTC 1/1\r\n\r\n1523-Q1DD-4\r\n",
         true,
         nullptr,
         "1/1",
         {{"1523-Q1DD-4", "1523", "Q1DD", "4", true, false}}},
        {"007_Q2XYZ.doc",
         "QTC from Q2XYZ\r\nQTC 1/1\r\n\r\n1524-Q1EE-5\r\n",
         false,
         nullptr, // no batch file, so no station
         "1/1",
         {}},
    };
    return files;
}

// The names of the files every reader takes for batch files, in name order.
std::vector<std::string> listed_names() {
    std::vector<std::string> names;
    for (const OddFile& f : odd_files()) {
        if (f.listed) {
            names.push_back(f.name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Puts the whole table into received for each test, plus a directory named like a batch file,
// which must appear in no listing, count or finding.
class OddBatchFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        create_data_folders();
        for (const OddFile& f : odd_files()) {
            test::spit(to_path(data_file_path("received/" + std::string(f.name))), f.text);
        }
        // A folder with a batch file's name is no batch file.
        fs::create_directory(to_path(data_file_path("received/008_Q2XYZ.txt")));
    }

    test::TempEnv env;
};

TEST_F(OddBatchFiles, theListingTakesTxtFilesOfAnyCaseAndReadsTheStationFromTheName) {
    const std::vector<BatchFile> listed = list_batch_folder(BatchKind::Received, false);
    std::vector<std::string> names;
    for (const BatchFile& b : listed) {
        names.push_back(b.name);
        EXPECT_TRUE(b.time) << b.name;
        EXPECT_EQ(b.kind, BatchKind::Received);
        EXPECT_FALSE(b.used);
    }
    // The names are compared unsorted, so the listing itself must come in name order.
    EXPECT_EQ(names, listed_names());
    for (const BatchFile& b : listed) {
        const OddFile& f = *std::find_if(odd_files().begin(), odd_files().end(),
                                         [&b](const OddFile& o) { return o.name == b.name; });
        SCOPED_TRACE(f.name);
        const std::optional<std::string>& station = b.station;
        // The name alone must give the same station as the listing. An escaped slash is decoded:
        // 003_Q1ABC%2FP.TXT belongs to Q1ABC/P.
        EXPECT_EQ(batch_file_station(f.name), b.station);
        EXPECT_EQ(station.has_value(), f.station != nullptr);
        if (f.station != nullptr) {
            EXPECT_EQ(*station, f.station);
        }
    }
}

TEST_F(OddBatchFiles, theCountsAndStoredQtcsCountTheSameRows) {
    std::map<std::string, int> want; // by station key
    std::map<std::string, int> per_file;
    for (const OddFile& f : odd_files()) {
        const int counted = static_cast<int>(
            std::count_if(f.rows.begin(), f.rows.end(), [](const Row& r) { return r.counted; }));
        per_file[f.name] = counted;
        // The two files for Q2XYZ add up: 9 counted rows in 001 and 1 in 002 make 10. Files
        // without rows still create an entry with 0, so Q7 and Q9 must also appear among the
        // counted stations.
        if (f.listed && f.station != nullptr) {
            want[station_key(f.station)] += counted;
        }
    }
    const StoredQtcCounts counts = count_stored_qtcs();
    ASSERT_EQ(counts.stations.size(), want.size());
    for (const auto& [key, qtcs] : want) {
        EXPECT_EQ(counts.of(key).received, qtcs) << key;
        EXPECT_EQ(count_stored_qtcs(key).received, qtcs) << key;
    }

    std::vector<SeriesBatch> batches = list_stored_batches();
    std::vector<std::string> names;
    for (SeriesBatch& b : batches) {
        SCOPED_TRACE(b.name);
        names.push_back(b.name);
        read_batch_contents(b);
        // Here notes.txt counts its one row: it is a batch file even though no station's total
        // includes it.
        EXPECT_EQ(b.qtc_count, per_file[b.name]);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, listed_names());
    for (const auto& [key, qtcs] : want) {
        EXPECT_EQ(station_count(batches, key).received, qtcs) << key;
    }
}

TEST_F(OddBatchFiles, theExportAndStoredQtcsReadTheSamePieces) {
    // One contact serves all files. Its calls are expected even in the lines of 005_Q8.txt, so the
    // calls come from the contact and not from the file's name or first line.
    const QSO q = parse_qso("Q1ABCD;Q2XYZ;20250614091502;x;x;x;3580000;x;x;x;579;589;12;345;z");
    for (const OddFile& f : odd_files()) {
        if (!f.listed) {
            continue;
        }
        SCOPED_TRACE(f.name);
        const std::string path = data_file_path("received/" + std::string(f.name));
        std::vector<std::string> want;
        for (const Row& r : f.rows) {
            want.push_back(
                qtc_line(q, {"Q1ABCD", f.group.value_or(""), "Q2XYZ", r.utc, r.call, r.nr}));
        }
        if (!f.group) {
            want.clear(); // never placed
        }
        EXPECT_EQ(qtc_to_cbr(path, BatchKind::Received, q), want);

        // The window shows the rows as the export reads them.
        BatchFile batch;
        batch.path = path;
        batch.read();
        ASSERT_EQ(batch.rows.size(), f.rows.size());
        EXPECT_EQ(batch.has_group_line(), f.group.has_value());
        for (std::size_t i = 0; i < f.rows.size(); ++i) {
            const Row& r = f.rows[i];
            SCOPED_TRACE(r.text);
            EXPECT_EQ(batch.rows[i].text(), r.text);
            EXPECT_EQ(batch.rows[i].is_counted(), r.counted);
            EXPECT_EQ(batch.rows[i].is_blank(), r.blank);
            const ReceivedRow shown = split_qtc_line(batch.rows[i].text());
            EXPECT_EQ(shown.utc, r.utc);
            EXPECT_EQ(shown.call, r.call);
            EXPECT_EQ(shown.nr, r.nr);
        }
    }
}

TEST_F(OddBatchFiles, theCheckReportsWhatTheOtherReadersSee) {
    // No contact is offered to the matcher before the stored batches are taken, so each file is
    // still unplaced and must be reported as such.
    QtcMatcher matcher(false);
    const std::vector<StoredBatch> stored = matcher.take_stored_batches();
    const std::vector<std::string> findings = check_stored_batches(stored);
    const auto has = [&findings](const std::string& text) {
        return std::find(findings.begin(), findings.end(), text) != findings.end();
    };
    for (const OddFile& f : odd_files()) {
        SCOPED_TRACE(f.name);
        const std::string label = "received/" + std::string(f.name);
        // Every file of the folder is left over, batch or not.
        EXPECT_TRUE(has(label + ": placed under no contact, so it is not in the log"));
        if (!f.listed || f.station == nullptr) {
            continue;
        }
        std::string blanks;
        int count = 0;
        for (std::size_t i = 0; i < f.rows.size(); ++i) {
            const std::string line = std::to_string(i + kBatchHeaderLines + 1);
            if (f.rows[i].blank) {
                blanks += (blanks.empty() ? "" : ", ") + line;
                ++count;
            } else if (station_key(f.rows[i].call) == station_key(f.station)) {
                EXPECT_TRUE(has(label + " line " + line + ": QTC " + f.rows[i].text +
                                " names the sending station " + f.station + " itself"));
            }
        }
        if (count > 0) {
            EXPECT_TRUE(has(label + ": placeholder (\"--\" or empty) in place of a QTC, " +
                            (count == 1 ? "line " : "lines ") + blanks));
        }
        if (!f.group) {
            EXPECT_TRUE(has(label +
                            " line 2: no QTC group number of the form k/n (the file has fewer "
                            "lines)"));
        }
    }
    // The directory 008_Q2XYZ.txt must not be reported, not even as left over.
    EXPECT_EQ(std::count_if(findings.begin(), findings.end(),
                            [](const std::string& s) { return s.find("008_") != s.npos; }),
              0);
}

TEST(BatchFile, aRewriteFromItsLinesLosesNothing) {
    // Three header lines and four rows, the last of them empty. Dropping that last empty line on
    // the way in or out would lose a row.
    const std::vector<std::string> lines = {"QTC from Q2XYZ",    "QTC 3/10", "", "1512-Q3-AB-123",
                                            " 1516 - Q4XX - 7 ", "--",       ""};
    const BatchFile batch = batch_of_lines(lines);
    EXPECT_EQ(batch.header.size(), kBatchHeaderLines);
    EXPECT_EQ(batch.rows.size(), 4u);
    EXPECT_EQ(batch.lines(), lines);
    EXPECT_EQ(batch_of_text(join_lines_crlf(lines)).lines(), lines);
    // A batch shorter than its header is not padded: one line in gives one line out.
    EXPECT_EQ(batch_of_lines({"QTC for Q1ABC"}).lines(), std::vector<std::string>{"QTC for Q1ABC"});
    EXPECT_EQ(batch.group(), "3/10");
    // A group typed twice is read once, just as the doubled "QTC" in 003_Q1ABC%2FP.TXT still gives
    // 5/1.
    EXPECT_EQ(batch_of_lines({"QTC for Q1ABC", "QTC 3/10 3/10", "--"}).group(), "3/10");
}

} // namespace
} // namespace nordvane
