// The indexed export against the literal one on seeded random contests.

#include "cabrillo/cabrillo_export.h"
#include "cabrillo/cabrillo_fixture.h"
#include "cabrillo/literal_export.h"
#include "common/strings.h"
#include "common/text_file.h"
#include "settings/settings_store.h"
#include "store/data_store.h"
#include "support/temp_env.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace nordvane {
namespace {
namespace fs = std::filesystem;

// One batch file to lay out. Two of them may share a relative path; prepare then overwrites the
// first with the second.
struct BatchSpec {
    std::string relative; // under the data folder
    std::vector<std::string> lines;
    DateTimeParts when;
};

struct Scenario {
    std::vector<std::string> log;
    std::string window_start;
    std::string window_end;
    std::vector<BatchSpec> batches;
};

// Goes through the millisecond count, so carries and negative offsets need no care: 10 June 12:00
// less 3 * 86400 seconds is 7 June 12:00.
DateTimeParts plus_seconds(const DateTimeParts& base, std::int64_t seconds) {
    return split_timestamp(Timestamp{make_timestamp(base).ms + seconds * kMsPerSecond});
}

// Draws one contest per seed. Each choice takes the next numbers of rng_, so an added or dropped
// draw changes what follows it for that seed, and with it the totals checked at the end of the
// test.
class Generator {
  public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    Scenario make() {
        // q1aa and Q1AA differ only in case, and Q3CC/P has a slash that a file name cannot hold.
        static const char* const kPool[] = {"Q1AA", "Q2BB", "Q3CC/P", "Q4DD", "q1aa"};
        std::vector<std::string> stations;
        // Now and then one station worked very often.
        const bool busy = chance(4);
        const int station_count = busy ? 1 : 1 + pick(4);
        for (int i = 0; i < station_count; ++i) {
            stations.push_back(kPool[pick(5)]);
        }

        Scenario s;
        const DateTimeParts base = test::june(10, 12, 0, 0);
        std::vector<DateTimeParts> times;
        const int contacts = busy ? 40 + pick(20) : pick(21);
        for (int i = 0; i < contacts; ++i) {
            // An exact copy of an earlier line: check_later_qso in the literal export starts at
            // the first copy, so the indexed export has to treat doubles the same way.
            if (!s.log.empty() && chance(10)) {
                s.log.push_back(s.log[pick(static_cast<int>(s.log.size()))]);
                continue;
            }
            // Contacts cluster, so that several lie within a day of each
            // other; some fall on the very same second.
            const std::int64_t offset =
                chance(10) && !times.empty()
                    ? (make_timestamp(times[pick(static_cast<int>(times.size()))]).ms -
                       make_timestamp(base).ms) /
                          kMsPerSecond
                    : static_cast<std::int64_t>(pick(3 * 24 * 60)) * 60 + pick(60);
            const DateTimeParts when = plus_seconds(base, offset);
            times.push_back(when);
            static const char* const kFreq[] = {"3580500", "3580499", "14025000", "7040250"};
            s.log.push_back(test::mixw_contact(stations[pick(station_count)], when, kFreq[pick(4)],
                                               std::to_string(1 + pick(300))));
        }
        if (chance(50)) {
            std::sort(s.log.begin(), s.log.end(), [](const std::string& a, const std::string& b) {
                return a.substr(10, 14) < b.substr(10, 14);
            });
        }
        // Contacts start no earlier than 10 June 12:00, so the narrow start comes up to 12 hours
        // into them; the narrow end comes a day before their last possible time.
        s.window_start = chance(20) ? "2025-06-11 00:00" : "2025-06-01 00:00";
        s.window_end = chance(20) ? "2025-06-12 12:00" : "2025-06-30 23:59";

        std::vector<DateTimeParts> batch_times;
        const int batches = pick(17);
        for (int i = 0; i < batches; ++i) {
            // Q9XX is in no log, so its batches find no contact.
            std::string station = chance(10) ? "Q9XX" : stations[pick(station_count)];
            if (!chance(10)) {
                station = upper_ascii(station);
            }
            char number[16];
            // Nine numbers for up to 16 batches let equal names occur.
            std::snprintf(number, sizeof number, "%03d", 1 + pick(9));
            static const char* const kExt[] = {".txt", ".txt", ".txt", ".txt", ".txt",
                                               ".txt", ".TXT", ".Txt", ".doc"};
            // Without the number there is no underscore, and batch_file_station finds no station.
            // The repeated .txt entries are weights: six in nine.
            std::string name = (chance(5) ? std::string() : std::string(number) + "_") +
                               encode_call(station) + kExt[pick(9)];
            const char* kind = chance(50) ? "received" : "sent";
            // A batch that starts in used has to be taken back before it can be matched.
            const std::string relative =
                std::string(kind) + (chance(15) ? "/used/" : "/") + std::move(name);

            DateTimeParts when = base;
            if (!batch_times.empty() && chance(10)) {
                when = batch_times[pick(static_cast<int>(batch_times.size()))];
            } else if (!times.empty()) {
                const DateTimeParts& contact = times[pick(static_cast<int>(times.size()))];
                // The fixed offsets sit around the limit of a day: 86400 seconds after the contact
                // is still accepted, 86402 is not. Three days early passes that test, since the
                // limit is for late batches. The random offsets reach from an hour before to an
                // hour after, and one in five of them gets up to two days more.
                static const std::int64_t kOffsets[] = {
                    -3 * 86400, 86400 - 2, 86400 - 1, 86400, 86400 + 2, 25 * 3600, 120, -120, 0, 1};
                const std::int64_t offset =
                    chance(40) ? kOffsets[pick(static_cast<int>(std::size(kOffsets)))]
                               : static_cast<std::int64_t>(pick(7200)) - 3600 +
                                     (chance(20) ? pick(2 * 86400) : 0);
                when = plus_seconds(contact, offset);
            }
            batch_times.push_back(when);

            std::vector<std::string> lines;
            const std::string group = std::to_string(i + 1) + "/" + std::to_string(1 + pick(3));
            if (chance(5)) {
                // A file of one line has no group, so is_placeable_batch turns it down.
                lines = {"QTC from " + station};
            } else {
                lines = {"QTC from " + station, "QTC " + group, ""};
                const int summaries = 1 + pick(3);
                for (int k = 0; k < summaries; ++k) {
                    lines.push_back(chance(5) ? "1200-Q7ZZ"
                                              : "12" + std::to_string(10 + k) + "-Q7Z" +
                                                    std::to_string(k) + "-" +
                                                    std::to_string(1 + pick(99)));
                }
            }
            s.batches.push_back({relative, std::move(lines), when});
        }
        return s;
    }

  private:
    // n must be above zero, so the callers test a list for entries before they pick from it.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    bool chance(int percent) { return pick(100) < percent; }
    std::mt19937 rng_;
};

// What one export leaves behind. The test compares it field by field, so that a failure names the
// part that differs.
struct Outcome {
    std::string file;
    bool leftovers = false;
    std::vector<std::string> conflicts;
    std::vector<std::string> qso_lines;
    std::map<std::string, std::vector<std::string>> folders;

    bool operator==(const Outcome&) const = default;
};

class IndexedMatchingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        create_data_folders();
        log = env.root() / "mixw.log";
        out = env.root() / "contest.cbr";
        env.configure(from_path(log));
    }

    // Writes the scenario's log and window, and its batch files into a
    // stash from which each run takes fresh links (which keep the times).
    void prepare(const Scenario& s) {
        test::spit(log, join_lines_crlf(s.log));
        if (read_reg_string(kContestStart) != s.window_start) {
            write_reg_string(kContestStart, s.window_start);
        }
        if (read_reg_string(kContestEnd) != s.window_end) {
            write_reg_string(kContestEnd, s.window_end);
        }
        // Removing the stash drops its own names, while the last seed's links in the data folder
        // keep their contents until lay_out clears them. It also makes write_batch create new
        // files instead of writing through those links.
        fs::remove_all(stash());
        for (const BatchSpec& b : s.batches) {
            test::write_batch(stash() / b.relative, b.lines, b.when);
        }
    }

    void lay_out(const Scenario& s) {
        for (const char* sub : {"sent", "sent/used", "received", "received/used"}) {
            // An export moves files between the folders, so each is emptied; file_names returns a
            // finished list, and the removal does not disturb a running iterator.
            for (const std::string& name : test::file_names(env.data() / sub)) {
                fs::remove(env.data() / sub / name);
            }
        }
        fs::remove(out);
        for (const BatchSpec& b : s.batches) {
            std::error_code taken; // the same name twice: the last one written stays
            fs::create_hard_link(stash() / b.relative, env.data() / b.relative, taken);
        }
    }

    fs::path stash() const { return env.root() / "stash"; }

    Outcome outcome(const CbrResult& result, std::vector<std::string> lines) const {
        Outcome o;
        // Reads the disk, so it has to run before the next lay_out.
        o.file = test::slurp(out);
        o.leftovers = result.leftovers;
        for (const BatchConflict& conflict : result.conflicts) {
            o.conflicts.push_back(conflict.kind_file);
        }
        o.qso_lines = std::move(lines);
        o.folders = folders();
        return o;
    }

    std::map<std::string, std::vector<std::string>> folders() const {
        return test::batch_folder_names(env.data());
    }

    test::TempEnv env;
    fs::path log;
    fs::path out;
};

TEST_F(IndexedMatchingTest, sameResultsAsTheLiteralExportOnRandomContests) {
    int placed = 0;
    int left_over = 0;
    int stuck_in_used = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Batch times are instants: the PC's time zone changes nothing.
        const test::TimeZone& zone = test::kTestZones[seed % std::size(test::kTestZones)];
        SCOPED_TRACE(zone.name);
        const test::ScopedTimeZone in_zone(zone.tz);
        const Scenario s = Generator(seed).make();

        prepare(s);
        lay_out(s);
        // The check alone moves nothing and finds what the export's check
        // finds.
        const auto before = folders();
        const std::vector<std::string> checked = check_stored_qtcs();
        ASSERT_EQ(folders(), before);
        std::vector<std::string> qso_lines;
        const CbrResult indexed_result = save_log_cbr(from_path(out), {"HEADER"}, qso_lines);
        const Outcome indexed = outcome(indexed_result, qso_lines);
        // The export's own moves aside, which the check does not make.
        std::vector<std::string> placed_findings;
        for (const std::string& finding : indexed_result.findings) {
            if (finding.find(": placed in the log, but not moved into ") == std::string::npos) {
                placed_findings.push_back(finding);
            }
        }
        ASSERT_EQ(placed_findings, checked);

        // The first export moved batches and wrote the file; both are put back to the start so
        // that the literal one sees the same folders.
        lay_out(s);
        // A new object for each seed, because unmoved_ would carry over the batches of the last
        // export.
        test::LiteralExport literal;
        const CbrResult literal_result = literal.save_log_cbr(from_path(out), {"HEADER"});
        const Outcome expected = outcome(literal_result, literal.qso_lines);

        ASSERT_EQ(indexed.file, expected.file);
        ASSERT_EQ(indexed.folders, expected.folders);
        ASSERT_EQ(indexed.leftovers, expected.leftovers);
        ASSERT_EQ(indexed.conflicts, expected.conflicts);
        ASSERT_EQ(indexed.qso_lines, expected.qso_lines);

        for (const char* used : {"sent/used", "received/used"}) {
            placed += static_cast<int>(indexed.folders.at(used).size());
        }
        left_over += indexed.leftovers ? 1 : 0;
        for (const BatchSpec& b : s.batches) {
            // Counts a batch laid out in used that is there at the end with its own text. One
            // taken back and placed again counts too. The comparison of texts leaves out a batch
            // overwritten by a different one of the same name.
            stuck_in_used += b.relative.find("/used/") != std::string::npos &&
                             fs::exists(env.data() / b.relative) &&
                             test::slurp(env.data() / b.relative) == join_lines_crlf(b.lines);
        }
    }
    // The scenarios reach the interesting paths.
    EXPECT_GT(placed, 200);
    EXPECT_GT(left_over, 50);
    EXPECT_GT(stuck_in_used, 5);
}

} // namespace
} // namespace nordvane
