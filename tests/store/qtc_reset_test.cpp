/*
 * Checks that a reset moves batch files and used.log out of the live folders into a folder under
 * reset, keeping their relative paths. Files are picked by a .txt ending in any letter case, in
 * sent and received and at any depth below them. Tests build a temporary tree, mostly pass a fixed
 * time so that the folder name is known, and then check both what left the live tree and what
 * arrived.
 */
#include "common/error.h"
#include "common/text_file.h"
#include "store/data_store.h"
#include "store/qtc_reset.h"
#include "support/temp_env.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace nordvane {
namespace {
namespace fs = std::filesystem;

// 2026-12-16 15:30:00 UTC.
const std::chrono::system_clock::time_point kWhen =
    std::chrono::sys_days(std::chrono::year(2026) / 12 / 16) + std::chrono::hours(15) +
    std::chrono::minutes(30);

TEST(QtcReset, folderNameIsTheUtcTime) {
    using namespace std::chrono;
    EXPECT_EQ(reset_folder_name(kWhen), "2026-12-16T153000Z");
    // Fractions of a second are cut off, not rounded: 5.999 seconds gives 05. Single digits are
    // padded with a zero.
    EXPECT_EQ(reset_folder_name(sys_days(year(2027) / 1 / 2) + hours(3) + minutes(4) + seconds(5) +
                                milliseconds(999)),
              "2027-01-02T030405Z");
}

TEST(QtcReset, movesEveryBatchFileAndUsedLogIntoTheDatedFolder) {
    test::TempEnv env;
    create_data_folders();
    const fs::path data = env.data();
    // The last entry is a file named just .txt. The standard path::extension() returns nothing for
    // such a name, so a check on that alone would leave the file behind.
    const char* const moved[] = {
        "sent/001_A.txt",      "sent/002_B.txt",          "sent/003_C.txt",
        "sent/004_D.txt",      "sent/005_E.txt",          "sent/used/006_F.txt",
        "sent/used/007_G.txt", "received/001_H.txt",      "received/002_I.txt",
        "received/003_J.txt",  "received/used/004_K.TXT", "received/used/deeper/x.Txt",
        "received/used/.txt",
    };
    // The first two end in .txt but lie directly in the data folder, outside sent and received.
    // The others have a different ending.
    const char* const kept[] = {
        "message.txt",     "notes.txt",       "sent/notes.doc",
        "sent/used/a.log", "received/x.txt~", "received/used/y.txt.bak",
    };
    for (const char* file : moved) {
        // Each file holds its own path, so files swapped during the move would show up.
        test::spit(data / file, std::string("QTC ") + file + "\r\n");
    }
    for (const char* file : kept) {
        test::spit(data / file, "keep\r\n");
    }
    // A folder whose name looks like a batch file must stay where it is.
    fs::create_directories(data / "sent" / "folder.txt");
    test::spit(data / "used.log", "line one\r\nline two\r\n");

    const fs::path folder = to_path(reset_qtc_data(kWhen));

    EXPECT_EQ(folder, data / "reset" / "2026-12-16T153000Z");
    for (const char* file : moved) {
        EXPECT_FALSE(fs::exists(data / file)) << file;
        EXPECT_EQ(test::slurp(folder / file), std::string("QTC ") + file + "\r\n") << file;
    }
    for (const char* file : kept) {
        EXPECT_EQ(test::slurp(data / file), "keep\r\n") << file;
    }
    for (const char* folder_name : {"sent", "sent/used", "received", "received/used",
                                    "sent/folder.txt", "received/used/deeper"}) {
        EXPECT_TRUE(fs::is_directory(data / folder_name)) << folder_name;
    }
    // The log must be there and empty, not missing, because loading a missing log fails.
    EXPECT_EQ(fs::file_size(data / "used.log"), 0u);
    EXPECT_EQ(test::slurp(folder / "used.log"), "line one\r\nline two\r\n");
    // What is still counted is what was kept: the reset folder holds no batch
    // the program reads, and the numbering starts again.
    EXPECT_EQ(count_files("sent") + count_files("sent/used"), 2);
    EXPECT_EQ(count_files("received") + count_files("received/used"), 2);
    // notes.doc and a.log are still counted in sent and sent/used, so the next number is 2 + 1 =
    // 3. The directory folder.txt adds nothing.
    EXPECT_EQ(next_batch_number(BatchKind::Sent), 3);
}

TEST(QtcReset, aSecondResetOfTheSameSecondGetsAFolderOfItsOwn) {
    test::TempEnv env;
    create_data_folders();
    test::spit(env.data() / "sent" / "001_A.txt", "first\r\n");
    test::spit(env.data() / "used.log", "first\r\n");
    const fs::path first = to_path(reset_qtc_data(kWhen));
    test::spit(env.data() / "sent" / "001_A.txt", "second\r\n");
    // The same time gives the same name, which is taken, so -2 is added and the first folder keeps
    // its contents.
    const fs::path second = to_path(reset_qtc_data(kWhen));
    EXPECT_EQ(second, env.data() / "reset" / "2026-12-16T153000Z-2");
    EXPECT_EQ(test::slurp(first / "sent" / "001_A.txt"), "first\r\n");
    EXPECT_EQ(test::slurp(first / "used.log"), "first\r\n");
    EXPECT_EQ(test::slurp(second / "sent" / "001_A.txt"), "second\r\n");
    // The first reset left an empty live log, and that is what the second one moves.
    EXPECT_EQ(fs::file_size(second / "used.log"), 0u);
    EXPECT_FALSE(fs::exists(env.data() / "sent" / "001_A.txt"));
}

TEST(QtcReset, missingFoldersAreNoFailureButAnUnwritableUsedLogIs) {
    test::TempEnv env;
    create_data_folders();
    fs::remove_all(env.data() / "sent");
    EXPECT_NO_THROW(reset_qtc_data());
    // Now the whole data folder is gone, not just one subfolder, and the reset must throw.
    fs::remove_all(env.data());
    EXPECT_THROW(reset_qtc_data(), Error);
}

} // namespace
} // namespace nordvane
