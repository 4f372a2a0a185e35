#include "common/text_file.h"
#include "send/send_texts.h"
#include "send/sent_contacts.h"
#include "store/data_store.h"
#include "support/temp_env.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace nordvane {
namespace {
namespace fs = std::filesystem;

// Contacts Q1AA, Q1AB, ... at 18:00, 18:01, ... with numbers 001, 002, ...
std::vector<std::string> contacts(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        char line[96];
        std::snprintf(line, sizeof line,
                      "Q9ME;Q1A%c;2025061418%02d30;x;x;x;14025000;x;x;x;599;599;001;%03d;tail",
                      'A' + i, i, i + 1);
        lines.emplace_back(line);
    }
    return lines;
}

// A data folder and a MixW log of 12 contacts, with Send's two steps: what
// it offers, and its Save of the first n offered contacts.
class SentContactsTest : public ::testing::Test {
  protected:
    test::TempEnv env;
    fs::path log = env.root() / "mixw.log";
    std::vector<std::string> lines = contacts(12);

    void SetUp() override {
        create_data_folders();
        test::spit(log, join_lines_crlf(lines));
        env.configure(from_path(log), "2025-06-14 00:00", "2025-06-14 23:59", 5);
    }

    static std::vector<std::string> offered() { return read_unsent_contacts().strings(); }

    // Save of the first n contacts of what a Send offered, as the dialog
    // stores them.
    static SentBatchSave save(const std::string& call, const std::vector<std::string>& offer,
                              std::size_t n = 5) {
        const std::vector<std::string> raw(offer.begin(), offer.begin() + n);
        std::vector<std::string> rows{"--"};
        for (const std::string& line : raw) {
            rows.push_back(contact_row_text(line));
        }
        const std::string header =
            batch_header(call, next_batch_number(BatchKind::Sent), static_cast<int>(n));
        return save_unsent_batch(call, sent_batch_lines(header, rows), raw);
    }

    std::vector<std::string> slice(std::size_t from, std::size_t count) const {
        return {lines.begin() + from, lines.begin() + from + count};
    }
    std::vector<std::string> used_log() const { return read_lines(used_log_path()); }
};

// What Send offers leaves out every contact of a stored sent batch, whatever
// happened to used.log, and used.log lists those contacts again.
TEST_F(SentContactsTest, storedBatchKeepsItsContactsOutWhateverHappenedToUsedLog) {
    struct Case {
        const char* what;
        std::function<void(const std::string& batch)> after_save;
    } const cases[] = {
        {"used.log deleted, made again empty at start",
         [](const std::string&) {
             fs::remove(to_path(used_log_path()));
             create_data_folders();
         }},
        {"used.log emptied", [](const std::string&) { test::spit(to_path(used_log_path()), ""); }},
        {"Save killed between the batch and used.log",
         [](const std::string&) { test::spit(to_path(used_log_path()), ""); }},
        {"batch placed by an export, used.log emptied",
         [](const std::string& batch) {
             const fs::path path = to_path(batch);
             fs::rename(path, to_path(used_folder_path(BatchKind::Sent)) / path.filename());
             test::spit(to_path(used_log_path()), "");
         }},
        {"used.log left as Save wrote it", [](const std::string&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(env.data());
        create_data_folders();
        ASSERT_EQ(offered(), lines);
        const SentBatchSave first = save("Q2XYZ", offered());
        ASSERT_TRUE(first.sent_meanwhile.empty());
        c.after_save(first.path);

        EXPECT_EQ(offered(), slice(5, 7));
        EXPECT_EQ(used_log(), slice(0, 5));
        // The next Save goes on from there; every contact is marked once.
        EXPECT_TRUE(save("Q3AA", offered()).sent_meanwhile.empty());
        EXPECT_EQ(used_log(), slice(0, 10));
        EXPECT_EQ(offered(), slice(10, 2));
    }
}

// Two Send windows read the same contacts; the second Save is refused,
// storing nothing, and after a new read both batches stand apart with every
// contact marked.
TEST_F(SentContactsTest, secondOfTwoSendsAtOnceIsRefusedAndNothingIsLost) {
    const std::vector<std::string> window_a = offered();
    const std::vector<std::string> window_b = offered();
    ASSERT_EQ(window_a, window_b);

    const SentBatchSave a = save("Q2XYZ", window_a);
    ASSERT_TRUE(a.sent_meanwhile.empty());
    const std::string used_after_a = test::slurp(to_path(used_log_path()));

    const SentBatchSave refused = save("Q3AA", window_b);
    std::vector<std::string> rows;
    for (const std::string& line : slice(0, 5)) {
        rows.push_back(contact_row_text(line));
    }
    EXPECT_EQ(refused.sent_meanwhile, rows);
    EXPECT_TRUE(refused.path.empty());
    EXPECT_EQ(test::slurp(to_path(used_log_path())), used_after_a);
    EXPECT_EQ(count_files("sent"), 1);

    const std::vector<std::string> again = offered();
    EXPECT_EQ(again, slice(5, 7));
    const SentBatchSave b = save("Q3AA", again);
    ASSERT_TRUE(b.sent_meanwhile.empty());
    EXPECT_EQ(used_log(), slice(0, 10));
    EXPECT_EQ(stored_sent_qtcs().size(), 10u);
}

// A contact marked in used.log by the time of Save (its batch file gone, or
// marked by another tool) is refused too; only that one is named.
TEST_F(SentContactsTest, contactMarkedInUsedLogMeanwhileIsRefused) {
    const std::vector<std::string> window = offered();
    append_used_log({lines[2]});
    const SentBatchSave refused = save("Q2XYZ", window);
    EXPECT_EQ(refused.sent_meanwhile, std::vector<std::string>{contact_row_text(lines[2])});
    EXPECT_EQ(count_files("sent"), 0);
    EXPECT_EQ(used_log(), std::vector<std::string>{lines[2]});
}

// The batch lines that count: those after the header in "sent" and
// "sent/used", any letter case of ".txt", without placeholders; received
// batches and other files play no part.
TEST_F(SentContactsTest, storedSentQtcsAreTheLinesOfSentBatchesOnly) {
    test::spit(env.data() / "sent" / "001_Q1ABC.txt",
               "QTC for Q1ABC\r\nQTC 1/2 1/2\r\n--\r\n1800-Q1AA-001\r\n--\r\n\r\n"
               "1801-Q1AB-002\r\n");
    test::spit(env.data() / "sent" / "used" / "002_Q2XYZ.TXT",
               "QTC for Q2XYZ\r\nQTC 2/1 2/1\r\n--\r\n1802-Q1AC-003\r\n");
    test::spit(env.data() / "sent" / "notes.doc", "x\r\ny\r\nz\r\n1803-Q1AD-004\r\n");
    test::spit(env.data() / "received" / "001_Q1ABC.txt",
               "QTC from Q1ABC\r\nQTC 3/1\r\n\r\n1804-Q1AE-005\r\n");
    const std::unordered_set<std::string> qtcs = stored_sent_qtcs();
    EXPECT_EQ(qtcs,
              (std::unordered_set<std::string>{"1800-Q1AA-001", "1801-Q1AB-002", "1802-Q1AC-003"}));
    EXPECT_EQ(offered(), slice(3, 9));
    EXPECT_EQ(used_log(), slice(0, 3));
}

} // namespace
} // namespace nordvane
