#include "common/error.h"
#include "store/data_store.h"
#include "store/qtc_reset.h"
#include "support/temp_env.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace nordvane {
namespace {
namespace fs = std::filesystem;

TEST(QtcReset, deletesEveryBatchFileAndEmptiesUsedLogOnly) {
    test::TempEnv env;
    create_data_folders();
    const fs::path data = env.data();
    const char* const doomed[] = {
        "sent/001_A.txt",      "sent/002_B.txt",          "sent/003_C.txt",
        "sent/004_D.txt",      "sent/005_E.txt",          "sent/used/006_F.txt",
        "sent/used/007_G.txt", "received/001_H.txt",      "received/002_I.txt",
        "received/003_J.txt",  "received/used/004_K.TXT", "received/used/deeper/x.Txt",
        "received/used/.txt",
    };
    const char* const kept[] = {
        "message.txt",     "notes.txt",       "sent/notes.doc",
        "sent/used/a.log", "received/x.txt~", "received/used/y.txt.bak",
    };
    for (const char* file : doomed) {
        test::spit(data / file, "QTC\r\n");
    }
    for (const char* file : kept) {
        test::spit(data / file, "keep\r\n");
    }
    fs::create_directories(data / "sent" / "folder.txt");
    test::spit(data / "used.log", "line one\r\nline two\r\n");

    reset_qtc_data();

    for (const char* file : doomed) {
        EXPECT_FALSE(fs::exists(data / file)) << file;
    }
    for (const char* file : kept) {
        EXPECT_EQ(test::slurp(data / file), "keep\r\n") << file;
    }
    for (const char* folder : {"sent", "sent/used", "received", "received/used", "sent/folder.txt",
                               "received/used/deeper"}) {
        EXPECT_TRUE(fs::is_directory(data / folder)) << folder;
    }
    EXPECT_EQ(fs::file_size(data / "used.log"), 0u);
    // What is still counted is what was kept.
    EXPECT_EQ(count_files("sent") + count_files("sent/used"), 2);
    EXPECT_EQ(count_files("received") + count_files("received/used"), 2);
}

TEST(QtcReset, missingFoldersAreNoFailureButAnUnwritableUsedLogIs) {
    test::TempEnv env;
    create_data_folders();
    fs::remove_all(env.data() / "sent");
    EXPECT_NO_THROW(reset_qtc_data());
    fs::remove_all(env.data());
    EXPECT_THROW(reset_qtc_data(), Error);
}

} // namespace
} // namespace nordvane
