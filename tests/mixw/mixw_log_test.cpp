#include "common/error.h"
#include "common/strings.h"
#include "common/text_file.h"
#include "mixw/mixw_log.h"
#include "store/data_store.h"
#include "support/temp_env.h"

#include <gtest/gtest.h>

namespace nordvane {
namespace {

std::string contact(const std::string& call, const std::string& when, const std::string& nr = "001",
                    const std::string& freq = "14025000") {
    return "Q9ME;" + call + ";" + when + ";x;x;x;" + freq + ";x;x;x;599;599;001;" + nr + ";tail";
}

class MixwLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        create_data_folders();
        log = env.root() / "mixw.log";
        env.configure(from_path(log), "2025-06-14 18:00", "2025-06-14 20:00");
    }
    void write_log(const std::vector<std::string>& lines) {
        test::spit(log, join_lines_crlf(lines));
    }
    test::TempEnv env;
    std::filesystem::path log;
};

TEST_F(MixwLogTest, windowIsInclusiveToTheSecond) {
    const std::vector<std::string> lines = {
        "MixW log header",
        contact("Q1AA", "20250614175959"),
        contact("Q1AB", "20250614180000"),
        contact("Q1AC", "20250614200000"),
        contact("Q1AD", "20250614200001"),
        "",
    };
    write_log(lines);
    EXPECT_EQ(read_mixw_log(false), (std::vector<std::string>{lines[2], lines[3]}));
}

TEST_F(MixwLogTest, usedTestIsACaseSensitiveSubstringAndDropsDuplicates) {
    const std::string a = contact("Q1AA", "20250614181000");
    const std::string b = contact("Q1BB", "20250614181100");
    const std::string c = contact("Q1CC", "20250614181200");
    write_log({a, b, a, c, b});
    append_used_log({"prefix " + a + " suffix", upper_ascii(c)});
    EXPECT_EQ(read_mixw_log(true), (std::vector<std::string>{b, c, b}));
    EXPECT_EQ(read_mixw_log(false).size(), 5u);
}

TEST_F(MixwLogTest, malformedLineAnywhereFailsTheWholeReadNamingFileAndLine) {
    struct Case {
        std::string line;
        std::string message_end;
    } const cases[] = {
        {contact("Q1AA", "2025061418x000"), "line 2: \"x0\" is an invalid integer"},
        {contact("Q1AA", "202506141800"), "line 2: \"\" is an invalid integer"},
        {contact("Q1AA", "20250230180000"),
         "line 2: \"20250230180000\" is not a valid date and time: 2025-2-30 18:0:0"},
        {contact("Q1AA", "20200614180000", "1", "2147483648"),
         "line 2: \"2147483648\" is an invalid integer"},
        {"a;b;c;d;e;f;g;h;i", "line 2: the line has 9 fields; a contact line has at least 14"},
    };
    for (const Case& c : cases) {
        write_log({contact("Q1OK", "20250614181000"), c.line});
        try {
            read_mixw_log(false);
            ADD_FAILURE() << c.line;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "MixW log \"" + from_path(log) + "\" " + c.message_end);
        }
    }
}

TEST_F(MixwLogTest, unreadableFilesFailInBothModes) {
    write_log({contact("Q1AA", "20250614181000")});
    std::filesystem::remove(env.data() / "used.log");
    EXPECT_THROW(read_mixw_log(false), Error);
    create_data_folders();
    std::filesystem::remove(log);
    EXPECT_THROW(read_mixw_log(true), Error);
}

TEST(ParseQso, fieldsAndFrequency) {
    const QSO q = parse_qso("Q9ME;Q1ABC;20231116184503;3;4;5;3510500;7;8;9;579;589;012;034;x;y");
    EXPECT_EQ(q.my_call, "Q9ME");
    EXPECT_EQ(q.call, "Q1ABC");
    EXPECT_EQ(format_date_time_minutes(q.date_time), "2023-11-16 18:45");
    EXPECT_EQ(split_timestamp(q.date_time).second, 3);
    EXPECT_EQ(q.freq_text, "3510500");
    EXPECT_DOUBLE_EQ(q.freq_khz, 3510.5);
    EXPECT_EQ(q.rst_sent, "579");
    EXPECT_EQ(q.rst_rcvd, "589");
    EXPECT_EQ(q.nr_sent, "012");
    EXPECT_EQ(q.nr_rcvd, "034");
    EXPECT_DOUBLE_EQ(parse_qso("a;b;20231116184503;;;;2147483647;;;;;;;").freq_khz, 2147483.647);
}

} // namespace
} // namespace nordvane
