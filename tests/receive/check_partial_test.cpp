#include "common/text_file.h"
#include "receive/check_partial.h"
#include "support/temp_env.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace nordvane {
namespace {
namespace fs = std::filesystem;

using Calls = std::vector<std::string>;

std::string fixture() {
    return NORDVANE_TEST_DATA_DIR "/check_partial.scp";
}

CheckPartialList list_of(const std::string& text) {
    return CheckPartialList::parse(text, "test.scp");
}

TEST(CheckPartial, callsAreCheckedWholeThenAsTheirHomeCall) {
    const CheckPartialList list = CheckPartialList::read(fixture());
    EXPECT_EQ(list.size(), 13U);
    struct Case {
        std::string call;
        CallStatus status;
        Calls near_calls;
    } const cases[] = {
        {"HA2OS", CallStatus::Known, {}},
        {"ha2os", CallStatus::Known, {}},
        {" HA2OS\t", CallStatus::Known, {}},
        {"", CallStatus::Empty, {}},
        {"  ", CallStatus::Empty, {}},
        // More than five near calls: the five best (see the ranking test).
        {"HA2OX", CallStatus::Unknown, {"HA2OS", "HA2OU", "HA2DX", "HA2RX", "HA9OX"}},
        {"ha2ox", CallStatus::Unknown, {"HA2OS", "HA2OU", "HA2DX", "HA2RX", "HA9OX"}},
        {"ZZ9ZZZ", CallStatus::Unknown, {}},
        // The portable call is in the list, its home call is not.
        {"5B/G3TXF", CallStatus::Known, {}},
        {"5b/g3txf", CallStatus::Known, {}},
        {"G3TXF", CallStatus::Unknown, {}},
        {"5B/G3TXE", CallStatus::Unknown, {"5B/G3TXF"}},
        // Known through the home call, whatever the prefix and suffix.
        {"OH0/DL5XYZ/P", CallStatus::Known, {}},
        {"oh0/dl5xyz/p", CallStatus::Known, {}},
        {"DL5XYZ/P", CallStatus::Known, {}},
        {"W1AW/KH6", CallStatus::Known, {}},
        {"KH6/W1AW", CallStatus::Known, {}},
        {"VP2E/K1AR", CallStatus::Known, {}},
        // Near calls of a home call keep the portable form.
        {"OH0/DL5XYA/P", CallStatus::Unknown, {"OH0/DL5XYZ/P", "OH0/DL5XY/P"}},
        {"DL5XYA/P", CallStatus::Unknown, {"DL5XYZ/P", "DL5XY/P"}},
        // An empty part is no portable form but a garbled call (DL5XYZ
        // decoded as DL5XY/), so DL5XY does not make it known.
        {"DL5XY/", CallStatus::Unknown, {"DL5XYZ", "DL5XY"}},
        {"dl5xy/", CallStatus::Unknown, {"DL5XYZ", "DL5XY"}},
        {"/DL5XYZ", CallStatus::Unknown, {"DL5XYZ"}},
        {"DL5XYZ//P", CallStatus::Unknown, {}},
        {"OH0/DL5XYZ/P/QRP", CallStatus::Unknown, {}},
    };
    for (const Case& c : cases) {
        const CallCheck check = list.check(c.call);
        EXPECT_EQ(check.status, c.status) << '"' << c.call << '"';
        EXPECT_EQ(check.near_calls, c.near_calls) << '"' << c.call << '"';
    }
}

// The order of near calls: look-alike changes (CW one element apart, RTTY one
// Baudot bit apart or the other shift), other changes, added, dropped; then
// nearer the end of the call; then alphabetical.
TEST(CheckPartial, nearCallsComeInTheOrderOfTheCommonestMistakes) {
    struct Case {
        std::string list;
        std::string call;
        Calls near_calls;
    } const cases[] = {
        // T/E and 1/2 are a dit for a dah; R is no look-alike of T.
        {"K1AR\nK1T\nK1ATZ\nK2AT\nK1AE\n", "K1AT", {"K1AE", "K2AT", "K1AR", "K1ATZ", "K1T"}},
        // S/Y: one Baudot bit apart.
        {"K1AN\nK1AY\n", "K1AS", {"K1AY", "K1AN"}},
        // T/5: the same Baudot code in the other shift.
        {"DLTXYA\nDL5XYZ\n", "DLTXYZ", {"DL5XYZ", "DLTXYA"}},
        // S/H: one dit more.
        {"DL1ABA\nDL1ABH\n", "DL1ABS", {"DL1ABH", "DL1ABA"}},
        // Changed, added (the nearer the end the better), dropped.
        {"G3X\nAG3TX\nG3TXF\nG3TA\n", "G3TX", {"G3TA", "G3TXF", "AG3TX", "G3X"}},
        // Alphabetical within a rank.
        {"HA2OU\nHA2OS\n", "HA2OX", {"HA2OS", "HA2OU"}},
        // A call reached by more than one edit is offered once.
        {"K1AA\n", "K1A", {"K1AA"}},
        {"5B/G3TXF\nG3TXF\n", "5B/G3TXE", {"5B/G3TXF"}},
        // One letter longer than the longest listed call.
        {"K1AR\n", "K1ARX", {"K1AR"}},
    };
    for (const Case& c : cases) {
        const CallCheck check = list_of(c.list).check(c.call);
        EXPECT_EQ(check.status, CallStatus::Unknown) << c.call;
        EXPECT_EQ(check.near_calls, c.near_calls) << c.call;
    }
}

TEST(CheckPartial, readSkipsCommentsBlankLinesAndLineEnds) {
    test::TempEnv env;
    const fs::path file = env.root() / "MASTER.SCP";
    test::spit(file, "#\r\n# Release 2023.05.02.00\r\n\r\nk1ar\r\n  W1AW \r\n\t\r\nK1AR\r\nHA2OS");
    const CheckPartialList list = CheckPartialList::read(from_path(file));
    EXPECT_EQ(list.size(), 3U);
    for (const char* call : {"K1AR", "W1AW", "HA2OS"}) {
        EXPECT_EQ(list.check(call).status, CallStatus::Known) << call;
    }
    EXPECT_EQ(list.check("# RELEASE 2023.05.02.00").status, CallStatus::Unknown);
}

TEST(CheckPartial, anEmptyListKnowsNoCall) {
    const CheckPartialList list;
    EXPECT_EQ(list.size(), 0U);
    EXPECT_EQ(list.check("K1AR").status, CallStatus::Unknown);
    EXPECT_TRUE(list.check("K1AR").near_calls.empty());
    EXPECT_EQ(list.check("").status, CallStatus::Empty);
}

TEST(CheckPartial, aListThatCannotBeUsedFailsNamingTheFileAndWhy) {
    test::TempEnv env;
    const fs::path missing = env.root() / "MASTER.SCP";
    EXPECT_EQ(test::failure_of([&] { CheckPartialList::read(from_path(missing)); }),
              "Unable to open file \"" + from_path(missing) +
                  "\": " + test::open_failure_reason(missing));

    struct Case {
        std::string content;
        std::string reason;
    } const cases[] = {
        {"K1AR\n# comment\nK1 AR\n",
         "line 3: \"K1 AR\" is not a call (letters, digits and \"/\" only)"},
        {"K1AR\r\nDL5XYZ-P\r\n",
         "line 2: \"DL5XYZ-P\" is not a call (letters, digits and \"/\" only)"},
        {"K1AR\x01\n", "line 1: \"K1AR\\x01\" is not a call (letters, digits and \"/\" only)"},
        {"#\n# Release 2023.05.02.00\n\n", "holds no calls"},
        {"", "holds no calls"},
    };
    for (const Case& c : cases) {
        const fs::path file = env.root() / "bad.scp";
        test::spit(file, c.content);
        EXPECT_EQ(test::failure_of([&] { CheckPartialList::read(from_path(file)); }),
                  "Super Check Partial list \"" + from_path(file) + "\" " + c.reason);
    }
}

TEST(CheckPartial, textsForTheMarkAndTheStatusLine) {
    EXPECT_EQ(not_in_check_list_text({}), "Not in the Super Check Partial list");
    EXPECT_EQ(not_in_check_list_text({"HA2OS"}), "Not in the Super Check Partial list: HA2OS");
    EXPECT_EQ(not_in_check_list_text({"HA2OS", "HA2OU", "HA2DX", "HA2RX", "HA9OX"}),
              "Not in the Super Check Partial list: HA2OS, HA2OU, HA2DX, HA2RX, HA9OX");
    EXPECT_EQ(unknown_calls_status_text(0), "");
    EXPECT_EQ(unknown_calls_status_text(1), "1 call not in the check list: ask AGN?");
    EXPECT_EQ(unknown_calls_status_text(2), "2 calls not in the check list: ask AGN?");
    EXPECT_EQ(unknown_calls_status_text(11), "11 calls not in the check list: ask AGN?");

    EXPECT_EQ(check_mark_text({}), "Not in the Super Check Partial list");
    EXPECT_EQ(check_mark_text({"K1AR", "K1AE"}),
              "Not in the Super Check Partial list: K1AR, K1AE\nF4 puts K1AR in");
    EXPECT_EQ(check_list_unread_text("Unable to open file \"MASTER.SCP\": No such file"),
              "The check list could not be read: Unable to open file \"MASTER.SCP\": No such file");

    struct Case {
        std::string unread;
        std::string paste;
        int unknown;
        std::string status;
    } const cases[] = {
        {"", "", 0, ""},
        {"", "1 QTC did not fit", 0, "1 QTC did not fit"},
        {"", "", 2, "2 calls not in the check list: ask AGN?"},
        {"", "1 pasted line skipped", 1,
         "1 pasted line skipped; 1 call not in the check list: ask AGN?"},
        {"The check list could not be read: x", "", 0, "The check list could not be read: x"},
        {"The check list could not be read: x", "1 QTC did not fit", 0,
         "The check list could not be read: x; 1 QTC did not fit"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(receive_status_text(c.unread, c.paste, c.unknown), c.status)
            << c.unread << "|" << c.paste << "|" << c.unknown;
    }
}

// A MASTER.SCP in the data folder is a newer list and wins; without one the
// packaged list is read: hamradio-files' on Linux, the one beside the
// program on Windows.
TEST(CheckPartial, theDataFolderListWinsOverThePackagedOne) {
    test::TempEnv env;
    const fs::path program = env.root() / "program";
    fs::create_directories(program);
#ifdef _WIN32
    const std::string packaged = from_path(program / "MASTER.SCP");
#else
    // The list Debian's hamradio-files installs, read by the test below.
    const std::string packaged = NORDVANE_MASTER_SCP;
#endif
    EXPECT_EQ(packaged_check_partial_list(from_path(program)), packaged);
    EXPECT_EQ(find_check_partial_list(from_path(program)), packaged);

    fs::create_directories(env.data());
    // A folder of that name is no list.
    fs::create_directories(env.data() / "MASTER.SCP");
    EXPECT_EQ(find_check_partial_list(from_path(program)), packaged);
    fs::remove(env.data() / "MASTER.SCP");

    const fs::path newer = env.data() / "MASTER.SCP";
    test::spit(newer, "K1AR\r\n");
    EXPECT_EQ(find_check_partial_list(from_path(program)), from_path(newer));
    EXPECT_EQ(CheckPartialList::read(find_check_partial_list(from_path(program))).size(), 1U);
}

// The list Debian's hamradio-files installs (under Wine: on drive Z:, which
// is the Linux file system's root): every call in it is known.
TEST(CheckPartial, thePackagedListIsFoundAndRead) {
    const CheckPartialList list = CheckPartialList::read(NORDVANE_MASTER_SCP);
    std::set<std::string> listed;
    for (const std::string& line : read_lines(NORDVANE_MASTER_SCP)) {
        if (!line.empty() && line.front() != '#') {
            listed.insert(line);
        }
    }
    EXPECT_GT(listed.size(), 50000U);
    EXPECT_EQ(list.size(), listed.size());
    for (const std::string& call : listed) {
        ASSERT_EQ(list.check(call).status, CallStatus::Known) << call;
    }
    for (const char* call : {"5B/G3TXF", "OH0/K3LR/P", "w1aw"}) {
        EXPECT_EQ(list.check(call).status, CallStatus::Known) << call;
    }
    EXPECT_EQ(list.check("K3LR/P/X/Y").status, CallStatus::Unknown);
}

} // namespace
} // namespace nordvane
