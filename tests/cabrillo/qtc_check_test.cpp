// The check of the stored QTCs: through the export, through the check alone,
// and through the -export and -check commands.

#include "cabrillo/cabrillo_export.h"
#include "cabrillo/cabrillo_fixture.h"
#include "cabrillo/qtc_check.h"
#include "common/text_file.h"
#include "settings/settings_store.h"
#include "store/data_store.h"
#include "support/temp_env.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace nordvane {
namespace {
namespace fs = std::filesystem;
using test::june;

using Lines = std::vector<std::string>;

// A batch file by its place under the data folder, its group and summaries,
// saved at a minute past noon on 14 June unless given.
struct BatchFile {
    // Begins with the kind folder, and the file name carries the station with "/" written as %2F,
    // so the path alone decides the direction and the partner.
    std::string relative;
    std::string group;
    Lines summaries;
    // One minute after the contacts laid out at noon, which is well inside the one-day limit, so a
    // batch is placed unless its station or time is changed.
    DateTimeParts when = june(14, 12, 1);
};

// The findings are the complete expected list, compared for wording and order. An empty list means
// that the check must stay silent and exit with 0.
struct CheckCase {
    const char* name;
    Lines calls; // one contact each at noon on 14 June
    std::vector<BatchFile> batches;
    Lines findings;
};

// numbered(3) gives 1110-Q5AA-1, 1111-Q5AA-2 and 1112-Q5AA-3. The summaries differ within a batch,
// but two batches built this way share theirs; in the case of eleven QTCs one is sent and the
// other received, which does not count as sending a contact twice. Up to 50 the minutes stay below
// 60.
Lines numbered(int count) {
    Lines summaries;
    for (int i = 0; i < count; ++i) {
        summaries.push_back("11" + std::to_string(10 + i) + "-Q5AA-" + std::to_string(i + 1));
    }
    return summaries;
}

// Gives each test a configured data folder, a log path and an export path. SetUp only prepares the
// surroundings; a test calls lay_out before each run that needs fresh batches, because an export
// moves the files it places.
class QtcCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        create_data_folders();
        log = env.root() / "mixw.log";
        out = env.root() / "contest.cbr";
        // The contest window covers June 2025, so the contacts of 14 June fall inside it.
        env.configure(from_path(log), "2025-06-01 00:00", "2025-06-30 23:59");
    }
    // Rebuilds the log and both kind folders from one case. The folders are deleted together with
    // "used", since batches placed by an earlier export would otherwise turn up in the next case.
    void lay_out(const CheckCase& c) {
        for (const char* sub : {"sent", "received"}) {
            fs::remove_all(env.data() / sub);
            fs::create_directories(env.data() / sub / "used");
        }
        Lines contacts;
        for (const std::string& call : c.calls) {
            // The contacts share time, frequency and number and differ by call alone, so the call
            // is what ties a batch to its contact.
            contacts.push_back(test::mixw_contact(call, june(14, 12, 0)));
        }
        test::spit(log, join_lines_crlf(contacts));
        for (const BatchFile& b : c.batches) {
            test::write_batch(env.data() / b.relative, test::batch_lines(b.group, b.summaries),
                              b.when);
        }
    }
    // A snapshot of the names in the four batch folders. Comparing two of them shows whether a run
    // moved, added or removed a file; the contents are not compared.
    std::map<std::string, std::vector<std::string>> folders() const {
        return test::batch_folder_names(env.data());
    }

    test::TempEnv env;
    fs::path log;
    fs::path out;
};

TEST_F(QtcCheckTest, eachFindingThroughTheExportTheCheckAndTheCommands) {
    const CheckCase cases[] = {
        {"clean: sent and received, a station at exactly ten",
         {"Q1ABC", "Q2XYZ"},
         {{"sent/001_Q1ABC.txt", "1/2 1/2", {"1100-Q5AA-5", "1101-Q6BB-6"}},
          {"received/001_Q1ABC.txt", "4/1", {"1000-Q2XYZ-7"}},
          {"sent/002_Q2XYZ.txt", "2/10 2/10", numbered(10)}},
         {}},
        {"a contact sent in two batches; another number is another contact",
         {"Q1ABC", "Q2XYZ"},
         {{"sent/001_Q1ABC.txt", "1/1 1/1", {"1100-Q5AA-5"}},
          {"sent/002_Q2XYZ.txt", "2/2 2/2", {"1100-Q5AA-6", "1100-Q5AA-5"}}},
         {"QTC 1100-Q5AA-5 is sent more than once: sent/001_Q1ABC.txt line 4, "
          "sent/002_Q2XYZ.txt line 5"}},
        {"a sent QTC reporting the contact back to its station",
         {"Q1ABC/P"},
         {{"sent/001_Q1ABC%2FP.txt", "1/2 1/2", {"1100-Q5AA-5", "1130-q1abc/p-9"}}},
         {"sent/001_Q1ABC%2FP.txt line 5: QTC 1130-q1abc/p-9 reports the contact with Q1ABC/P "
          "back to Q1ABC/P"}},
        {"a received QTC naming its sender; a portable call is another station",
         {"DL5XYZ", "DL5XYZ/P"},
         {{"received/001_DL5XYZ.txt", "3/3", {"1202-DL5XY-1", "1203-dl5xyz-12", "1204-DL5XYZ/P-3"}},
          {"received/002_DL5XYZ%2FP.txt", "1/2", {"1205-DL5XYZ-4", "1206- dl5xyz/p -5"}}},
         {"received/001_DL5XYZ.txt line 5: QTC 1203-dl5xyz-12 names the sending station DL5XYZ "
          "itself",
          "received/002_DL5XYZ%2FP.txt line 5: QTC 1206- dl5xyz/p -5 names the sending station "
          "DL5XYZ/P itself"}},
        {"eleven QTCs with one station",
         {"Q1ABC"},
         {{"sent/001_Q1ABC.txt", "1/6 1/6", numbered(6)},
          {"received/001_Q1ABC.txt", "3/5", numbered(5)}},
         {"Q1ABC: 11 QTCs exchanged (6 sent, 5 received), more than 10"}},
        {"a header count unlike the lines",
         {"Q1ABC"},
         {{"received/001_Q1ABC.txt", "3/10", numbered(8)}},
         {"received/001_Q1ABC.txt: the header counts 10 QTCs, the batch holds 8"}},
        {"placeholder lines",
         {"Q1ABC"},
         {{"sent/001_Q1ABC.txt", "1/4 1/4", {"1100-Q5AA-5", "--", "", "1101-Q6BB-6"}}},
         {"sent/001_Q1ABC.txt: placeholder (\"--\" or empty) in place of a QTC, lines 5, 6"}},
        {"no group number",
         {"Q1ABC"},
         {{"received/001_Q1ABC.txt", "x/1", {"1100-Q5AA-5"}}},
         {"received/001_Q1ABC.txt line 2: no QTC group number of the form k/n"}},
        {"left over batches by name, after the other findings' files",
         {"Q1ABC"},
         {{"received/001_Q1ABC.txt", "1/1", {"1100-Q5AA-5"}},
          {"received/002_Q1ABC.txt", "2/1", {"1101-Q6BB-6"}, june(15, 13, 0)}, // 25 h late
          {"sent/001_Q7ZZ.txt", "1/1 1/1", {"1102-Q6BB-7"}},                   // no contact
          {"sent/notes.doc", "", {}}},
         {"received/002_Q1ABC.txt: placed under no contact, so it is not in the log",
          "sent/001_Q7ZZ.txt: placed under no contact, so it is not in the log",
          "sent/notes.doc: placed under no contact, so it is not in the log"}},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string printed;
        for (const std::string& finding : c.findings) {
            printed += finding + "\n";
        }

        // The check alone: nothing moves, the command says what it finds.
        lay_out(c);
        // Taken before the check runs, so that the comparison below proves that checking leaves
        // the batches where they were.
        const auto laid_out = folders();
        EXPECT_EQ(check_stored_qtcs(), c.findings);
        std::ostringstream check_out;
        std::ostringstream check_err;
        // The exit status separates a silent check (0) from one with findings (1). A check that
        // could not be made gives 2, as the tests further down show.
        EXPECT_EQ(run_check_command({"-check"}, check_out, check_err), c.findings.empty() ? 0 : 1);
        EXPECT_EQ(check_out.str(), printed);
        EXPECT_EQ(check_err.str(), "");
        EXPECT_EQ(folders(), laid_out);
        // Holds in every round only because the export file is removed at the end of the previous
        // one.
        EXPECT_FALSE(fs::exists(out));

        // The export finds the same after writing the file.
        std::vector<std::string> qso_lines;
        // This run moves the placed batches into "used", which is why the case is laid out again
        // before the export command gets its turn.
        const CbrResult result = save_log_cbr(from_path(out), {}, qso_lines);
        EXPECT_EQ(result.findings, c.findings);
        EXPECT_EQ(read_lines(from_path(out)).back(), "END-OF-LOG:");

        // The command prints them after the closing text and still succeeds.
        lay_out(c);
        std::ostringstream export_out;
        std::ostringstream export_err;
        // Findings do not make an export fail: the status stays 0, the closing text goes to the
        // first stream and the findings to the second. The direct export above ran on the same
        // layout, so its result supplies the closing text to expect.
        EXPECT_EQ(run_export_command({"-export", from_path(out)}, export_out, export_err), 0);
        EXPECT_EQ(export_out.str(), std::string(closing_text(result)) + "\n");
        EXPECT_EQ(export_err.str(), printed);
        fs::remove(out);
    }
}

TEST_F(QtcCheckTest, findingsComeInOneOrderAndUnreadableFilesAreNamed) {
    // The leftovers first, then each file's own findings by kind and name,
    // then repeats, then stations; a file that cannot be read is named.
    const auto batch = [](BatchKind kind, const char* name, bool placed, Lines lines,
                          const char* error = "") {
        // Built in memory, without a file on disk, so placement and read errors can be set freely
        // instead of being provoked.
        StoredBatch b;
        b.file.kind = kind;
        b.file.name = name;
        b.placed = placed;
        b.file.set_lines(std::move(lines));
        b.read_error = error;
        return b;
    };
    // The order is deliberately unsorted: sent before received, and 002 before 001. The expected
    // list has received before sent and 001 before 002, so the check has to sort for itself.
    const std::vector<StoredBatch> stored = {
        batch(BatchKind::Sent, "002_Q2XYZ.txt", true,
              test::batch_lines("2/2 2/2", {"1100-Q5AA-5", "--"})),
        batch(BatchKind::Sent, "001_Q1ABC.txt", true,
              test::batch_lines("1/1 1/1", {"1100-Q5AA-5"})),
        batch(BatchKind::Received, "001_Q1ABC.txt", false, test::batch_lines("1/10", numbered(10))),
        batch(BatchKind::Received, "003_Q1ABC.txt", true, {}, "Unable to open file"),
    };
    // A batch that was not placed still counts towards its station's total: one sent QTC and the
    // ten of the left over batch make 11 for Q1ABC. The unreadable batch adds nothing to the total
    // and gets no finding about its header.
    EXPECT_EQ(check_stored_batches(stored),
              (Lines{"received/001_Q1ABC.txt: placed under no contact, so it is not in the log",
                     "received/003_Q1ABC.txt: cannot be read: Unable to open file",
                     "sent/002_Q2XYZ.txt: placeholder (\"--\" or empty) in place of a QTC, line 5",
                     "QTC 1100-Q5AA-5 is sent more than once: sent/001_Q1ABC.txt line 4, "
                     "sent/002_Q2XYZ.txt line 4",
                     "Q1ABC: 11 QTCs exchanged (1 sent, 10 received), more than 10"}));
}

// The contest's rule over the stored batches, with a small country file in
// the data folder: a sent batch goes from the own station (field 0 of MixW's
// log) to the batch's station, a received one the other way.
struct RuleCase {
    const char* name;
    Contest contest;
    std::vector<std::pair<std::string, std::string>> contacts; // call, own call
    std::vector<std::string> batches;                          // under the data folder
    Lines findings;
};

// Adds what the contest rules depend on to the base fixture: an own call for each contact, the
// contest setting and a country file. The batches themselves are kept free of other faults, so
// that the findings come from the rule or from placement.
class ContestRuleCheckTest : public QtcCheckTest {
  protected:
    void lay_out_rules(const RuleCase& c) {
        for (const char* sub : {"sent", "received"}) {
            fs::remove_all(env.data() / sub);
            fs::create_directories(env.data() / sub / "used");
        }
        Lines contacts;
        for (const auto& [call, own] : c.contacts) {
            // Frequency and number repeat the defaults of mixw_contact; they are spelled out only
            // because the own call is its last parameter.
            contacts.push_back(test::mixw_contact(call, june(14, 12, 0), "14025000", "001", own));
        }
        test::spit(log, join_lines_crlf(contacts));
        // Runs on across the batches of a case: the first gets 1110-Q5AA-1, the next 1111-Q5AA-1.
        // With equal summaries, two sent batches would add a finding about a repeated contact.
        int n = 0;
        for (const std::string& relative : c.batches) {
            // Each its own contact: the summaries differ.
            const std::string summary = "11" + std::to_string(10 + n++) + "-Q5AA-1";
            // The group "1/1" promises one QTC and the batch holds one, so the header count raises
            // no finding either. The doubled form serves received batches here as well.
            test::write_batch(env.data() / relative, test::batch_lines("1/1 1/1", {summary}),
                              june(14, 12, 1));
        }
        // The setting outlives a case, so it is written each time; otherwise a case would run
        // under the contest of the one before.
        write_reg_string(kContest, std::string(cabrillo_contest_name(c.contest)));
    }
    void put_countries(const std::string& text) { test::spit(env.data() / "cty.dat", text); }
};

TEST_F(ContestRuleCheckTest, everyForbiddenBatchAndEveryMissingContinentIsNamed) {
    // These three texts end the findings about forbidden batches. CW and SSB share the rule about
    // Europe and differ in the contest's name, while RTTY looks at whether the two continents
    // differ.
    const std::string cw = "which the WAE DX CW rule forbids: only stations outside Europe send "
                           "QTCs, and only to stations in Europe";
    const std::string ssb = "which the WAE DX SSB rule forbids: only stations outside Europe "
                            "send QTCs, and only to stations in Europe";
    const std::string rtty = "which the WAE DX RTTY rule forbids: QTCs go only between stations "
                             "on different continents";
    // Under the CW rule DL1AA in Europe may receive from K1ABC but not send to it, so only the
    // sent batch is named. "k1abc " is read as K1ABC, and DL0USA counts as NA whatever its prefix
    // suggests. With own calls on two continents the message gives one call for each, so DL1AA/P
    // adds nothing beside DL1AA. Where neither Q9ME nor K1ABC/MM has a continent, Q9ME, the first,
    // is named.
    const RuleCase cases[] = {
        {"the Hell contest: everyone to everyone, continents or not",
         Contest::Hell,
         {{"DL2BB", "DL1AA"}, {"Q1XYZ", "DL1AA"}, {"K1ABC", "DL1AA"}},
         {"sent/001_DL2BB.txt", "received/001_DL2BB.txt", "sent/002_Q1XYZ.txt",
          "received/002_K1ABC.txt"},
         {}},
        {"CW from Europe: only received from outside Europe is allowed",
         Contest::WaeCw,
         {{"DL2BB", "DL1AA"}, {"K1ABC", "DL1AA"}, {"IG9XX", "DL1AA"}},
         {"sent/001_K1ABC.txt", "received/001_K1ABC.txt", "received/002_DL2BB.txt",
          "sent/002_DL2BB.txt", "received/003_IG9XX.txt"},
         {"received/002_DL2BB.txt: QTCs from DL2BB (EU) to DL1AA (EU), " + cw,
          "sent/001_K1ABC.txt: QTCs from DL1AA (EU) to K1ABC (NA), " + cw,
          "sent/002_DL2BB.txt: QTCs from DL1AA (EU) to DL2BB (EU), " + cw}},
        {"SSB from outside Europe: only sent to Europe is allowed",
         Contest::WaeSsb,
         {{"DL2BB", "K1ABC"}, {"JA1XX", "K1ABC"}, {"DL0USA", "k1abc "}},
         {"sent/001_DL2BB.txt", "sent/002_JA1XX.txt", "received/001_DL2BB.txt",
          "sent/003_DL0USA.txt"},
         {"received/001_DL2BB.txt: QTCs from DL2BB (EU) to K1ABC (NA), " + ssb,
          "sent/002_JA1XX.txt: QTCs from K1ABC (NA) to JA1XX (AS), " + ssb,
          "sent/003_DL0USA.txt: QTCs from K1ABC (NA) to DL0USA (NA), " + ssb}},
        {"RTTY: both ways, only between continents; African Italy is Africa",
         Contest::WaeRtty,
         {{"DL2BB", "I1AAA"}, {"K1ABC", "I1AAA"}, {"IG9XX", "I1AAA"}, {"PY1AB", "I1AAA"}},
         {"sent/001_DL2BB.txt", "received/001_K1ABC.txt", "sent/002_IG9XX.txt",
          "received/002_DL2BB.txt", "sent/003_PY1AB.txt"},
         {"received/002_DL2BB.txt: QTCs from DL2BB (EU) to I1AAA (EU), " + rtty,
          "sent/001_DL2BB.txt: QTCs from I1AAA (EU) to DL2BB (EU), " + rtty}},
        {"calls without a continent: unknown prefix, /MM, /AM",
         Contest::WaeCw,
         {{"Q1XYZ", "K1ABC"}, {"DL2BB/MM", "K1ABC"}, {"DL3CC/AM", "K1ABC"}},
         {"received/001_Q1XYZ.txt", "sent/001_DL2BB%2FMM.txt", "sent/002_DL3CC%2FAM.txt"},
         {"received/001_Q1XYZ.txt: the country file gives no continent for Q1XYZ (unknown to "
          "it, or /MM, /AM), so the WAE DX CW rule cannot be checked for it",
          "sent/001_DL2BB%2FMM.txt: the country file gives no continent for DL2BB/MM (unknown "
          "to it, or /MM, /AM), so the WAE DX CW rule cannot be checked for it",
          "sent/002_DL3CC%2FAM.txt: the country file gives no continent for DL3CC/AM (unknown "
          "to it, or /MM, /AM), so the WAE DX CW rule cannot be checked for it"}},
        {"own calls on two continents: said once; the calls without one still named",
         Contest::WaeRtty,
         {{"DL2BB", "DL1AA"}, {"Q1XYZ", "DL1AA"}, {"JA1XX", "K1ABC"}, {"PY1AB", "DL1AA/P"}},
         {"sent/001_DL2BB.txt", "sent/002_Q1XYZ.txt", "received/001_JA1XX.txt"},
         {"The WAE DX RTTY rule was not checked for the own station: the own calls of MixW's "
          "log lie on different continents (DL1AA EU, K1ABC NA)",
          "sent/002_Q1XYZ.txt: the country file gives no continent for Q1XYZ (unknown to it, or "
          "/MM, /AM), so the WAE DX RTTY rule cannot be checked for it"}},
        {"an own call without a continent",
         Contest::WaeSsb,
         {{"DL2BB", "Q9ME"}, {"K1ABC", "K1ABC/MM"}},
         {"sent/001_DL2BB.txt"},
         {"The WAE DX SSB rule was not checked for the own station: the country file gives no "
          "continent for Q9ME (unknown to it, or /MM, /AM)"}},
        {"no contact in the contest window",
         Contest::WaeCw,
         {},
         {"sent/001_DL2BB.txt"},
         {"sent/001_DL2BB.txt: placed under no contact, so it is not in the log",
          "The WAE DX CW rule was not checked for the own station: MixW's log has no contact "
          "in the contest window to give the own call"}},
    };
    // Copied once for the whole loop: lay_out_rules clears the two batch folders and leaves the
    // country file alone.
    test::spit(env.data() / "cty.dat", test::slurp(to_path(NORDVANE_CONTEST_COUNTRIES)));
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string printed;
        for (const std::string& finding : c.findings) {
            printed += finding + "\n";
        }
        // One layout serves both runs because the check comes first and moves nothing. With the
        // order reversed, the check would find the batches already in "used".
        lay_out_rules(c);
        EXPECT_EQ(check_stored_qtcs(), c.findings);
        std::ostringstream check_out;
        std::ostringstream check_err;
        EXPECT_EQ(run_check_command({"-check"}, check_out, check_err), c.findings.empty() ? 0 : 1);
        EXPECT_EQ(check_out.str(), printed);
        EXPECT_EQ(check_err.str(), "");

        // The export finds the same after writing the log.
        std::vector<std::string> qso_lines;
        const CbrResult result = save_log_cbr(from_path(out), {}, qso_lines);
        EXPECT_EQ(result.findings, c.findings);
        EXPECT_EQ(read_lines(from_path(out)).back(), "END-OF-LOG:");
        fs::remove(out);
    }
}

// Without its country file a WAE contest's rule cannot be checked: -check
// fails naming the file and the reason; the export writes the log (it needs
// no continent) and names the failure among its findings. The Hell contest
// never reads the file.
TEST_F(ContestRuleCheckTest, aCountryFileThatCannotBeLoadedFailsTheCheckNotTheExport) {
    // The expected errors quote the full path, so it is taken from the same data folder that the
    // program reads.
    const std::string own = from_path(env.data() / "cty.dat");
    const struct {
        const char* name;
        std::function<void()> put;
        std::string error;
    } cases[] = {
        {"malformed", [&] { put_countries("Germany: 14: 28: EU: 51.0: -10.0: -1.0: DL:\n"); },
         "Country file \"" + own + "\" line 1: no \";\" at the end of the prefixes of Germany"},
        {"a folder in its place", [&] { fs::create_directories(env.data() / "cty.dat"); },
         "\"" + own + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all deletes a file as well as a folder. The second case needs this, since a
        // folder cannot be created while the malformed file of the first still has its name.
        fs::remove_all(env.data() / "cty.dat");
        c.put();
        // DL1AA sending to DL2BB would break the CW rule, but without continents that cannot be
        // judged, so the failure to load the file is what gets reported.
        RuleCase rules{"", Contest::WaeCw, {{"DL2BB", "DL1AA"}}, {"sent/001_DL2BB.txt"}, {}};
        lay_out_rules(rules);
        std::ostringstream check_out;
        std::ostringstream check_err;
        // Status 2 rather than 1, with nothing on the first stream: a rule that could not be
        // checked must not look like a list of findings.
        EXPECT_EQ(run_check_command({"-check"}, check_out, check_err), 2);
        EXPECT_EQ(check_out.str(), "");
        EXPECT_NE(check_err.str().find(c.error), std::string::npos) << check_err.str();

        std::ostringstream export_out;
        std::ostringstream export_err;
        // The same country file is no obstacle here. The log is written to its last line, and the
        // reason appears on the second stream behind the words that the rule was not checked.
        EXPECT_EQ(run_export_command({"-export", from_path(out)}, export_out, export_err), 0);
        EXPECT_EQ(export_out.str(), std::string(kCbrSavedText) + "\n");
        EXPECT_TRUE(export_err.str().starts_with("The WAE DX CW rule was not checked: "))
            << export_err.str();
        EXPECT_NE(export_err.str().find(c.error), std::string::npos) << export_err.str();
        EXPECT_EQ(read_lines(from_path(out)).back(), "END-OF-LOG:");
        fs::remove(out);

        // The Hell contest checks no continent.
        rules.contest = Contest::Hell;
        // Laying out again brings back the batch that the export moved. The unusable country file
        // is still in place, so status 0 shows that this contest gets by without it.
        lay_out_rules(rules);
        std::ostringstream hell_out;
        std::ostringstream hell_err;
        EXPECT_EQ(run_check_command({"-check"}, hell_out, hell_err), 0) << hell_err.str();
    }
}

TEST(FindingsText, showsTwentyAndCountsTheRest) {
    // At most twenty findings are listed. Twenty with the title make 21 lines and need no count;
    // 21 findings make 22 lines, the last counting one in the singular; 45 also make 22, with 45 -
    // 20 = 25 left to count.
    const struct {
        int findings;
        int lines; // the title, the findings shown and the count of the rest
        const char* last;
    } cases[] = {
        {1, 2, "finding 1"},
        {20, 21, "finding 20"},
        {21, 22, "... and 1 more finding."},
        {45, 22, "... and 25 more findings."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.findings);
        Lines findings;
        for (int i = 1; i <= c.findings; ++i) {
            findings.push_back("finding " + std::to_string(i));
        }
        const std::string text = findings_text(findings);
        Lines lines;
        std::istringstream in(text);
        // getline yields no extra empty line for a line feed at the very end, so the line count is
        // the same whether or not the text ends with one.
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.lines));
        EXPECT_EQ(lines.front(), "A log checker will question the stored QTCs:");
        EXPECT_EQ(lines.back(), c.last);
    }
}

TEST(CheckCommand, failuresAndUsageExitWithTwo) {
    test::TempEnv env;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run_check_command({"-check"}, out, err), 2);
    EXPECT_EQ(err.str(), "Nordvane is not configured.\n");
    // A check is no start: a machine never configured is left as it is.
    EXPECT_FALSE(data_folders_exist());

    // The program is now configured, but with a log that does not exist, so the next calls get
    // past the first error and reach the others.
    env.configure(from_path(env.root() / "missing.log"));
    std::ostringstream err2;
    // The extra argument is answered with the usage text and not with the missing log, so the
    // arguments are judged first.
    EXPECT_EQ(run_check_command({"-check", "extra"}, out, err2), 2);
    EXPECT_EQ(err2.str(), "Usage: nordvane -check\n");
    std::ostringstream err3;
    EXPECT_EQ(run_check_command({"-check"}, out, err3), 2);
    EXPECT_NE(err3.str().find("missing.log"), std::string::npos) << err3.str();
    // The three calls share this stream while each has its own for errors, so one comparison shows
    // that none of the failures printed anything as a result.
    EXPECT_EQ(out.str(), "");
}

} // namespace
} // namespace nordvane
