// Where the program finds its country file: a cty.dat in the data folder
// wins over the packaged one.
#include "common/text_file.h"
#include "store/country_file_location.h"
#include "store/data_store.h"
#include "support/temp_env.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace nordvane {
namespace {
namespace fs = std::filesystem;

TEST(CountryFileLocation, thePackagedFileIsFound) {
    test::TempEnv env;
    create_data_folders();
    const std::string packaged = packaged_country_file_path();
#ifdef _WIN32
    // Beside the program that runs.
    EXPECT_TRUE(packaged.ends_with("\\cty.dat")) << packaged;
    EXPECT_TRUE(to_path(packaged).is_absolute()) << packaged;
#else
    // Debian's hamradio-files.
    EXPECT_EQ(packaged, "/usr/share/hamradio-files/cty.dat");
    const LoadedCountryFile loaded = load_country_file();
    EXPECT_EQ(loaded.path, packaged);
    // Stops the test on a failed load, since the next check goes through the file pointer.
    ASSERT_TRUE(loaded.file) << loaded.error;
    EXPECT_EQ(loaded.file->look_up("DL1ABC")->name, "Fed. Rep. of Germany");
#endif
    // Nothing has put a cty.dat into the data folder here, so the choice falls to the packaged
    // path.
    EXPECT_EQ(country_file_path(), packaged);
}

TEST(CountryFileLocation, aFileInTheDataFolderWinsAndIsReadOncePerChange) {
    test::TempEnv env;
    create_data_folders();
    const fs::path own = env.data() / "cty.dat";
    test::spit(own, "Testland:  14:  28:  EU:  51.00:  -10.00:  -1.0:  TL:\n    TL;\n");
    EXPECT_EQ(country_file_path(), from_path(own));
    const LoadedCountryFile& first = program_country_file();
    ASSERT_TRUE(first.file) << first.error;
    EXPECT_EQ(first.path, from_path(own));
    EXPECT_EQ(first.file->look_up("TL1A")->name, "Testland");
    // The bare address is kept only for comparison: if the next call gives the same object, the
    // unchanged file was not parsed again.
    const CountryFile* const kept = first.file.get();
    EXPECT_EQ(program_country_file().file.get(), kept) << "read once";

    // Malformed: the message names the file and the line.
    test::spit(own, "Testland:  14:  28:  EU:  51.00:  -10.00:  -1.0:  TL:\n    TL,\n");
    // Both texts have the same length and may be written within one clock tick, so moving the time
    // five seconds on makes the change visible whatever the file system's time resolution.
    fs::last_write_time(own, fs::last_write_time(own) + std::chrono::seconds(5));
    const LoadedCountryFile& broken = program_country_file();
    // The comma in place of the semicolon leaves the prefix list unended, and a failed load holds
    // no file, not even the earlier good one.
    EXPECT_FALSE(broken.file);
    EXPECT_TRUE(broken.error.starts_with("Country file \"" + from_path(own) + "\" line"))
        << broken.error;
}

} // namespace
} // namespace nordvane
