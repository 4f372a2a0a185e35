/*
 * Checks the data folder on disk: making and repairing its tree, counting files, naming and
 * numbering batch files, and appending to used.log. The fixture creates the tree before each of
 * its tests; the plain tests either start without a tree or need no disk. Tests place files
 * directly and compare what the store returns with what is on disk. A batch number comes from the
 * files in a kind folder and its used subfolder, so unrelated files put there also shift the next
 * number.
 */
#include "common/error.h"
#include "common/strings.h"
#include "common/text_file.h"
#include "store/data_store.h"
#include "support/temp_env.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace nordvane {
namespace {
namespace fs = std::filesystem;

class DataStoreTest : public ::testing::Test {
  protected:
    // Runs after the fixture object is complete, so env is already in place when the tree is
    // created, even though it is declared last.
    void SetUp() override { create_data_folders(); }
    // The fixed line "x" lets later checks show that a file was not overwritten.
    void touch(const std::string& relative) { test::spit(env.data() / relative, "x\r\n"); }
    test::TempEnv env;
};

TEST(DataFolders, createdOnceWithEmptyUsedLog) {
    test::TempEnv env;
    EXPECT_FALSE(data_folders_exist());
    create_data_folders();
    EXPECT_TRUE(data_folders_exist());
    for (const char* sub : {"sent", "sent/used", "received", "received/used"}) {
        EXPECT_TRUE(fs::is_directory(env.data() / sub)) << sub;
    }
    EXPECT_EQ(fs::file_size(env.data() / "used.log"), 0u);
    EXPECT_TRUE(load_used_log().empty());
    EXPECT_EQ(used_log_path(), from_path(env.data() / "used.log"));
}

TEST_F(DataStoreTest, missingSubfolderCountsZeroAndCannotBeSavedInto) {
    // The folder check does not look at subfolders, so the tree still counts as existing. Saving
    // into the missing folder throws and does not create it.
    fs::remove_all(env.data() / "sent");
    EXPECT_TRUE(data_folders_exist());
    EXPECT_EQ(count_files("sent"), 0);
    EXPECT_THROW(save_batch_file(BatchKind::Sent, "Q1ABC", {"x"}), Error);
    // A missing used.log is an error that names the file; it is not treated as an empty log.
    fs::remove(env.data() / "used.log");
    try {
        load_used_log();
        // Without this the test would pass when load_used_log() returns normally.
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("used.log"), std::string::npos);
    }
}

TEST_F(DataStoreTest, countFilesCountsOnlyFilesDirectlyInside) {
    for (int i = 0; i < 3; ++i) {
        touch("received/00" + std::to_string(i) + "_A.txt");
    }
    for (int i = 0; i < 5; ++i) {
        touch("received/used/10" + std::to_string(i) + "_B.txt");
    }
    touch("received/notes.doc");
    touch("received/noextension");
    // Three _A files, notes.doc and noextension make 5. The used folder itself would make it 6 if
    // folders counted.
    EXPECT_EQ(count_files("received"), 5);
    // Both kinds of slash must lead to the same subfolder.
    EXPECT_EQ(count_files("received\\used"), 5);
    EXPECT_EQ(count_files("received/used"), 5);
    EXPECT_EQ(count_files("nowhere"), 0);
    // Five files in received and five in received/used make 10, so the next number is 11.
    EXPECT_EQ(next_batch_number(BatchKind::Received), 11);
}

// Numbers are padded to at least three digits and grow beyond that. Letters are upper-cased, and
// an underscore in the call becomes %5F, so the first underscore in a name is the one after the
// number. Dots, slashes and colons are encoded too, which keeps a call from forming a path.
TEST(BatchFileName, table) {
    struct Case {
        int number;
        const char* call;
        const char* name;
    } const cases[] = {
        {3, "Q1ABC", "003_Q1ABC.txt"},
        {42, "q1abc", "042_Q1ABC.txt"},
        {1000, "Q1ABC", "1000_Q1ABC.txt"},
        {4, "Q1ABC/P", "004_Q1ABC%2FP.txt"},
        {5, "..\\X:Y", "005_%2E%2E%5CX%3AY.txt"},
        {6, "OH-2", "006_OH-2.txt"},
        {7, " Q1 ", "007_%20Q1%20.txt"},
        {8, "Q\xC3\xA9", "008_Q%C3%A9.txt"},
        {9, "", "009_.txt"},
        {10, "A_B", "010_A%5FB.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(batch_file_name(c.number, c.call), c.name);
        // Cuts off the number with its underscore and the four characters of .txt: 010_A%5FB.txt
        // leaves A%5FB, which decodes to A_B. For 009_.txt nothing is left, matching the empty
        // call.
        const std::string encoded = std::string(c.name).substr(std::string(c.name).find('_') + 1);
        EXPECT_EQ(decode_call(encoded.substr(0, encoded.size() - 4)), upper_ascii(c.call));
    }
}

TEST_F(DataStoreTest, savedBatchesGetRunningNumbersAndCrLfLines) {
    const std::string first = save_batch_file(BatchKind::Sent, "q1abc", {"QTC for Q1ABC", "x"});
    EXPECT_EQ(first, from_path(env.data() / "sent" / "001_Q1ABC.txt"));
    EXPECT_EQ(test::slurp(env.data() / "sent" / "001_Q1ABC.txt"), "QTC for Q1ABC\r\nx\r\n");
    // Not a batch file, but it counts: two files are now in the folder, so the next batch gets 003
    // and 002 is skipped.
    touch("sent/whatever.bin");
    EXPECT_EQ(save_batch_file(BatchKind::Sent, "Q1ABC/P", {"y"}),
              from_path(env.data() / "sent" / "003_Q1ABC%2FP.txt"));
    // No temporary file is left in a kind folder or the data folder.
    EXPECT_EQ(count_files("sent"), 3);
    EXPECT_EQ(count_files(""), 1); // used.log
}

TEST_F(DataStoreTest, numbersCountUsedBatchesAndNeverReplaceAFile) {
    // An export moved 001 and 002 into "used"; the next batch is 004 with
    // 003 still in the folder, and 001 is never given again.
    touch("received/used/001_Q1ABC.txt");
    touch("received/used/002_Q2XYZ.txt");
    // Two files in used and one here make three, hence 004.
    touch("received/003_Q1ABC.txt");
    EXPECT_EQ(save_batch_file(BatchKind::Received, "Q1ABC", {"new"}),
              from_path(env.data() / "received" / "004_Q1ABC.txt"));
    // A name already taken (another instance saved at the same moment) moves on.
    touch("received/006_Q1ABC.txt");
    touch("received/used/x.txt"); // next number would be 006
    EXPECT_EQ(save_batch_file(BatchKind::Received, "Q1ABC", {"newer"}),
              from_path(env.data() / "received" / "007_Q1ABC.txt"));
    EXPECT_EQ(test::slurp(env.data() / "received" / "006_Q1ABC.txt"), "x\r\n");
}

TEST_F(DataStoreTest, usedLogGrowsInBatchOrderAndKeepsBytes) {
    append_used_log({"a;1", "b;2", "c;3"});
    // The last two bytes of the first entry are not valid UTF-8. They must come back unchanged, so
    // the log may not be converted on its way in or out.
    append_used_log({"d;\xE9\xFF", "e;5"});
    EXPECT_EQ(load_used_log(),
              (std::vector<std::string>{"a;1", "b;2", "c;3", "d;\xE9\xFF", "e;5"}));
    EXPECT_EQ(test::slurp(env.data() / "used.log"), "a;1\r\nb;2\r\nc;3\r\nd;\xE9\xFF\r\ne;5\r\n");
}

TEST_F(DataStoreTest, secondCreateEmptiesNothingWhenStartUpSeesTheFolder) {
    append_used_log({"kept"});
    EXPECT_TRUE(data_folders_exist()); // start-up then creates nothing
    EXPECT_EQ(load_used_log().size(), 1u);
}

// Every start repairs what is missing of the tree and leaves the rest alone.
TEST_F(DataStoreTest, createRepairsAPartialTreeAndKeepsWhatExists) {
    append_used_log({"kept"});
    touch("sent/001_Q1ABC.txt");
    // fs::remove deletes a directory only when it is empty, which both used folders are here.
    fs::remove(env.data() / "received" / "used");
    fs::remove(env.data() / "sent" / "used");
    create_data_folders();
    for (const char* sub : {"sent/used", "received/used"}) {
        EXPECT_TRUE(fs::is_directory(env.data() / sub)) << sub;
    }
    EXPECT_EQ(load_used_log(), std::vector<std::string>{"kept"});
    EXPECT_EQ(test::slurp(env.data() / "sent" / "001_Q1ABC.txt"), "x\r\n");

    fs::remove(env.data() / "used.log");
    create_data_folders();
    EXPECT_EQ(fs::file_size(env.data() / "used.log"), 0u);
    // 001 is still in sent and sent/used is empty, so the new batch is 002.
    EXPECT_EQ(save_sent_batch("Q1ABC", {"QTC for Q1ABC"}, {"a;1"}),
              from_path(env.data() / "sent" / "002_Q1ABC.txt"));
    // The earlier entry went with the removed log, so only the new one is found.
    EXPECT_EQ(load_used_log(), std::vector<std::string>{"a;1"});
}

#ifndef _WIN32
// Without a home the program has no place for its files: it says which
// variable is missing and creates nothing, at the root or anywhere else.
TEST(DataFolders, noHomeNamesTheVariableAndCreatesNothing) {
    test::TempEnv env;
    // Copied into a string because the pointer from getenv may become invalid once the environment
    // is changed below.
    const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    ::unsetenv("XDG_DATA_HOME");
    // The null pointer stands for a variable that is not set, the empty string for one set to
    // nothing. Both must give the same message.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        if (value == nullptr) {
            ::unsetenv("HOME");
        } else {
            ::setenv("HOME", value, 1);
        }
        EXPECT_EQ(test::failure_of([] { create_data_folders(); }),
                  "The environment variable HOME is not set or empty, so Nordvane cannot find "
                  "the folder for its settings and data. Nothing was created.");
    }
    ::setenv("HOME", home.c_str(), 1);
    EXPECT_FALSE(fs::exists("/.local/share/Nordvane"));
}
#endif

// A Save marks its contacts or stores nothing: when used.log cannot be
// written the new batch goes again, and the failure names used.log.
TEST_F(DataStoreTest, sentBatchIsTakenBackWhenUsedLogCannotBeWritten) {
    fs::remove(env.data() / "used.log");
    fs::create_directory(env.data() / "used.log"); // cannot be read or replaced
    const std::string message = test::failure_of([] {
        save_sent_batch("Q1ABC", {"QTC for Q1ABC", "x"}, {"a;1"});
    });
    EXPECT_NE(message.find(from_path(env.data() / "used.log")), std::string::npos) << message;
    EXPECT_EQ(count_files("sent"), 0);
    // With the batch file gone the count is zero again, so a failed save uses up no number.
    EXPECT_EQ(next_batch_number(BatchKind::Sent), 1);
}

} // namespace
} // namespace nordvane
