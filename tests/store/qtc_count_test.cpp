#include "store/data_store.h"
#include "store/qtc_count.h"
#include "support/temp_env.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace nordvane {
namespace {
namespace fs = std::filesystem;

TEST(QtcCount, linesAfterTheHeaderCountExceptPlaceholders) {
    struct Case {
        const char* text;
        int qtcs;
    };
    const Case cases[] = {
        {"", 0},
        {"QTC for Q1ABC\r\nQTC 1/2 1/2\r\n", 0},
        {"QTC for Q1ABC\r\nQTC 1/2 1/2\r\n--\r\n", 0},
        {"QTC for Q1ABC\r\nQTC 1/2 1/2\r\n--\r\n1800-Q1AA-001\r\n1801-Q1AB-002\r\n", 2},
        // Rows past the generated ones, saved after the size was raised.
        {"QTC for Q1ABC\r\nQTC 1/1 1/1\r\n--\r\n1800-Q1AA-001\r\n--\r\n--\r\n", 1},
        {"QTC from Q2XYZ\r\nQTC 3/10\r\n\r\n1512-Q3AB-123\r\n1514-Q4XX-45\r\n", 2},
        // Line ends of any kind; the last line without one still counts.
        {"QTC from Q2XYZ\nQTC 3/10\n\n1512-Q3AB-123\r1514-Q4XX-45", 2},
        // The third line is header whatever it holds; empty lines hold no QTC.
        {"a\r\nb\r\n1512-Q3AB-123\r\n\r\n1514-Q4XX-45\r\n", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(count_qtc_lines(c.text), c.qtcs) << c.text;
    }
}

TEST(QtcCount, stationComesFromTheFileName) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"003_Q1ABC.txt", "Q1ABC"}, {"1000_Q1ABC.TXT", "Q1ABC"}, {"004_Q1ABC%2FP.txt", "Q1ABC/P"},
        {"001_q1abc.txt", "q1abc"}, {"x_y_Q2XYZ.txt", "Q2XYZ"},  {"notes.txt", std::nullopt},
    };
    for (const auto& [name, station] : cases) {
        EXPECT_EQ(batch_file_station(name), station) << name;
    }
    EXPECT_EQ(station_key("q1abc/p"), "Q1ABC/P");
    EXPECT_EQ(qtcs_exchanged_text("q1abc", {3, 1}), "Q1ABC: 4 of 10 QTCs exchanged");
    EXPECT_EQ((QtcCount{7, 6}).left(), 0);
    EXPECT_EQ((QtcCount{7, 0}).left(), 3);
}

// The count line names the station's country and continent as the country
// file names them, or says it has none.
TEST(QtcCount, theCountLineNamesTheCountry) {
    const std::string path = NORDVANE_TEST_DATA_DIR "/contest_countries.dat";
    const LoadedCountryFile loaded{
        path, std::make_shared<const CountryFile>(CountryFile::load(path)), {}};
    const LoadedCountryFile broken{path, nullptr, "Unable to open file"};
    struct Case {
        const char* call;
        const LoadedCountryFile* countries;
        QtcCount count;
        const char* text;
    };
    const Case cases[] = {
        {"k1abc", &loaded, {2, 1}, "K1ABC (United States, NA): 3 of 10 QTCs exchanged"},
        {"IG9XYZ", &loaded, {0, 0}, "IG9XYZ (African Italy, AF): 0 of 10 QTCs exchanged"},
        {"EA8/DL1ABC/P",
         &loaded,
         {10, 0},
         "EA8/DL1ABC/P (Canary Islands, AF): 10 of 10 QTCs exchanged"},
        {"Q1ABC", &loaded, {4, 0}, "Q1ABC (country unknown): 4 of 10 QTCs exchanged"},
        {"DL1ABC/MM", &loaded, {0, 1}, "DL1ABC/MM (country unknown): 1 of 10 QTCs exchanged"},
        {"DL1ABC", &broken, {0, 1}, "DL1ABC (country unknown): 1 of 10 QTCs exchanged"},
        // Before the country file is loaded the line leaves the country out.
        {"q1abc", nullptr, {3, 1}, "Q1ABC: 4 of 10 QTCs exchanged"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qtcs_exchanged_text(c.call, c.count, c.countries), c.text) << c.call;
    }
}

// A data folder of many batches for a few stations, in all four folders, with
// the QTC lines each station got written down as the batches are made.
struct GeneratedStore {
    std::map<std::string, QtcCount> plain; // by upper-cased call

    explicit GeneratedStore(const fs::path& data) {
        const char* const calls[] = {"Q1ABC", "Q1ABC/P", "Q2XYZ", "q3low", "Q4_UNDER", "Q5%41"};
        const char* const folders[] = {"sent", "sent/used", "received", "received/used"};
        std::mt19937 random(14);
        for (int i = 0; i < 300; ++i) {
            const std::string call = calls[random() % std::size(calls)];
            const std::string folder = folders[random() % std::size(folders)];
            const bool sent = folder.rfind("sent", 0) == 0;
            const int qtcs = static_cast<int>(random() % 11);
            const int placeholders = static_cast<int>(random() % 3);
            std::string text = sent ? "QTC for " + call + "\r\nQTC 1/9 1/9\r\n--\r\n"
                                    : "QTC from " + call + "\r\nQTC 7/9\r\n\r\n";
            for (int q = 0; q < qtcs; ++q) {
                text += "1800-Q9Q" + std::to_string(q) + "-00" + std::to_string(q) + "\r\n";
            }
            for (int p = 0; p < placeholders; ++p) {
                text += "--\r\n";
            }
            char number[16];
            std::snprintf(number, sizeof number, "%03d_", i + 1);
            const std::string name = number + encode_call(call) + (i % 7 == 0 ? ".TXT" : ".txt");
            test::spit(data / folder / name, text);
            // The name holds the call encoded, so it comes back whole; letter
            // case is ignored.
            std::string station = call;
            for (char& c : station) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            QtcCount& count = plain[station];
            (sent ? count.sent : count.received) += qtcs;
        }
        // Not batches: other endings, a name without a station, a folder.
        test::spit(data / "sent" / "001_Q1ABC.txt~", "QTC for Q1ABC\r\nx\r\n--\r\n1-2-3\r\n");
        test::spit(data / "received" / "notes.txt", "a\r\nb\r\n\r\n1-2-3\r\n");
        fs::create_directories(data / "received" / "used" / "009_Q1ABC.txt");
        // A batch deeper down is not one of the four folders.
        test::spit(data / "sent" / "used" / "old" / "001_Q1ABC.txt", "a\r\nb\r\n--\r\n1-2-3\r\n");
    }
};

TEST(QtcCount, storedCountsMatchAPlainCountOfAGeneratedStore) {
    test::TempEnv env;
    create_data_folders();
    const GeneratedStore store(env.data());

    const StoredQtcCounts counts = count_stored_qtcs();
    ASSERT_EQ(counts.stations.size(), store.plain.size());
    for (const auto& [call, plain] : store.plain) {
        const QtcCount all = counts.of(call);
        EXPECT_EQ(all.sent, plain.sent) << call;
        EXPECT_EQ(all.received, plain.received) << call;
        const QtcCount one = count_stored_qtcs(call);
        EXPECT_EQ(one.sent, plain.sent) << call;
        EXPECT_EQ(one.received, plain.received) << call;
    }
    EXPECT_EQ(count_stored_qtcs("q1abc").exchanged(), store.plain.at("Q1ABC").exchanged());
    EXPECT_EQ(count_stored_qtcs("Q7NONE").exchanged(), 0);
    EXPECT_EQ(counts.of("Q7NONE").exchanged(), 0);
}

TEST(QtcCount, missingFoldersCountNothingAndAnUnreadableBatchIsNamed) {
    test::TempEnv env;
    create_data_folders();
    test::spit(env.data() / "received" / "001_Q2XYZ.txt", "a\r\nb\r\n\r\n1-2-3\r\n");
    fs::remove_all(env.data() / "sent");
    EXPECT_EQ(count_stored_qtcs("Q2XYZ").received, 1);
    EXPECT_EQ(count_stored_qtcs().stations.size(), 1u);
#ifndef _WIN32
    const fs::path dangling = env.data() / "received" / "used" / "002_Q2XYZ.txt";
    fs::create_symlink(env.data() / "nowhere", dangling);
    const std::string failure = test::failure_of([] { count_stored_qtcs("Q2XYZ"); });
    EXPECT_NE(failure.find("002_Q2XYZ.txt"), std::string::npos) << failure;
    // Another station's files are not read.
    EXPECT_EQ(count_stored_qtcs("Q1ABC").exchanged(), 0);
#endif
}

} // namespace
} // namespace nordvane
