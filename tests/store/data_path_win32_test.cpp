// The data folder on Windows: the profile folder, read as a wide string of any
// length, + \AppData\Roaming\Nordvane, and every path below it with
// backslashes.
#include "common/strings.h"
#include "common/text_file.h"
#include "store/data_store.h"
#include "support/temp_env.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <windows.h>

namespace nordvane {
namespace {
namespace fs = std::filesystem;

std::string utf8(const std::wstring& text) {
    return utf16_to_utf8(std::u16string(text.begin(), text.end()));
}

// Points the profile at a path given in UTF-16, as Windows holds it.
void set_profile(const std::wstring& path) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"USERPROFILE", path.c_str()));
}

TEST(DataPathWin32, nonAsciiProfileComesThroughWhole) {
    test::TempEnv env;
    // Latin, Greek, Cyrillic and a character outside the Basic Multilingual Plane.
    const fs::path profile = env.root() / L"J\u00f6rg \u03a9\u03bc\u03ad\u03b3\u03b1 "
                                          L"\u0416\u0443\u043a \U0001F4FB";
    fs::create_directories(profile);
    set_profile(profile.wstring());
    EXPECT_EQ(data_path(), utf8(profile.wstring()) + "\\AppData\\Roaming\\Nordvane");

    fs::create_directories(profile / "AppData" / "Roaming");
    EXPECT_FALSE(data_folders_exist());
    create_data_folders();
    EXPECT_TRUE(data_folders_exist());
    const fs::path data = profile / "AppData" / "Roaming" / "Nordvane";
    EXPECT_TRUE(fs::is_directory(data / "received" / "used"));
    EXPECT_EQ(fs::file_size(data / "used.log"), 0u);
    save_batch_file(BatchKind::Received, "Q1ABC", {"QTC from Q1ABC"});
    EXPECT_EQ(test::slurp(data / "received" / "001_Q1ABC.txt"), "QTC from Q1ABC\r\n");
}

TEST(DataPathWin32, profileLongerThan255CharactersComesThroughWhole) {
    test::TempEnv env;
    std::wstring profile = L"C:\\Users\\";
    while (profile.size() < 300) {
        profile += L"\u00e9tag\u00e8re-";
    }
    profile += L"end";
    set_profile(profile);
    const std::string expected = utf8(profile) + "\\AppData\\Roaming\\Nordvane";
    EXPECT_EQ(data_path(), expected);
    EXPECT_EQ(used_log_path(), expected + "\\used.log");
}

TEST(DataPathWin32, pathsBelowTheDataFolderUseBackslashes) {
    test::TempEnv env;
    set_profile(L"C:\\Users\\op");
    EXPECT_EQ(data_path(), "C:\\Users\\op\\AppData\\Roaming\\Nordvane");
    EXPECT_EQ(used_log_path(), "C:\\Users\\op\\AppData\\Roaming\\Nordvane\\used.log");
    EXPECT_EQ(data_file_path("received/used"),
              "C:\\Users\\op\\AppData\\Roaming\\Nordvane\\received\\used");
    EXPECT_EQ(used_folder_path(BatchKind::Sent),
              "C:\\Users\\op\\AppData\\Roaming\\Nordvane\\sent\\used");
}

// Without a profile folder there is no place for the data: the failure names
// the variable, and no tree is made at the root of the drive.
TEST(DataPathWin32, missingProfileNamesTheVariableAndCreatesNothing) {
    test::TempEnv env;
    const std::string message =
        "The environment variable USERPROFILE is not set or empty, so Nordvane cannot find the "
        "folder for its settings and data. Nothing was created.";
    ASSERT_TRUE(SetEnvironmentVariableW(L"USERPROFILE", nullptr));
    EXPECT_EQ(test::failure_of([] { create_data_folders(); }), message);
    ASSERT_TRUE(SetEnvironmentVariableW(L"USERPROFILE", L""));
    EXPECT_EQ(test::failure_of([] { data_path(); }), message);
    EXPECT_FALSE(fs::exists("\\AppData\\Roaming\\Nordvane"));
}

} // namespace
} // namespace nordvane
