#include "common/contest.h"

#include <gtest/gtest.h>
#include <string>

namespace nordvane {
namespace {

TEST(Contest, namesOfEachContest) {
    struct Case {
        Contest contest;
        const char* cabrillo;
        const char* mode;
        const char* display;
    };
    const Case cases[] = {
        {Contest::Hell, "DARC Hell Contest", "HE", "DARC Hell Contest"},
        {Contest::WaeCw, "DARC-WAEDC-CW", "CW", "WAE DX CW"},
        {Contest::WaeSsb, "DARC-WAEDC-SSB", "PH", "WAE DX SSB"},
        {Contest::WaeRtty, "DARC-WAEDC-RTTY", "RY", "WAE DX RTTY"},
    };
    ASSERT_EQ(std::size(kContests), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.cabrillo);
        EXPECT_EQ(kContests[i], c.contest); // the drop-down's order, Hell first
        EXPECT_EQ(cabrillo_contest_name(c.contest), c.cabrillo);
        EXPECT_EQ(cabrillo_mode(c.contest), c.mode);
        EXPECT_EQ(contest_display_name(c.contest), c.display);
        EXPECT_EQ(parse_contest_setting(c.cabrillo), c.contest);
        EXPECT_EQ(contest_or_hell(std::string_view(c.cabrillo)), c.contest);
    }
}

TEST(Contest, anyOtherStoredTextOrNoneIsTheHellContest) {
    for (const char* text : {"", "WAE DX CW", "darc-waedc-cw", "DARC-WAEDC-CW ", " DARC-WAEDC-RTTY",
                             "DARC-WAEDC", "DARC-WAEDC-CW\r", "HE"}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        EXPECT_FALSE(parse_contest_setting(text));
        EXPECT_EQ(contest_or_hell(std::string_view(text)), Contest::Hell);
    }
    EXPECT_EQ(contest_or_hell(std::nullopt), Contest::Hell);
}

std::string describe(const QtcRuleVerdict& verdict) {
    if (std::holds_alternative<QtcAllowed>(verdict)) {
        return "allowed";
    }
    if (const auto* forbidden = std::get_if<QtcForbiddenByContinents>(&verdict)) {
        return "forbidden " + std::string(continent_code(forbidden->sending)) + " to " +
               std::string(continent_code(forbidden->receiving));
    }
    const auto& unknown = std::get<QtcContinentUnknown>(verdict);
    return std::string("unknown") + (unknown.sending ? " sending" : "") +
           (unknown.receiving ? " receiving" : "");
}

// Every pair of continents, both ways: a row is the sending station's
// continent, a column the receiving station's; '+' allowed, '-' forbidden.
// The own station sends along its row and receives down its column.
TEST(QtcRule, everyContestOverEveryPairOfContinents) {
    constexpr Continent kOrder[] = {Continent::AF, Continent::AN, Continent::AS, Continent::EU,
                                    Continent::NA, Continent::OC, Continent::SA};
    struct Table {
        Contest contest;
        const char* rows[7];
    };
    const Table tables[] = {
        //                  to: AF         AN         AS         EU         NA         OC         SA
        {Contest::Hell,
         {"+++++++", "+++++++", "+++++++", "+++++++", "+++++++", "+++++++", "+++++++"}},
        {Contest::WaeCw,
         {"---+---", "---+---", "---+---", "-------", "---+---", "---+---", "---+---"}},
        {Contest::WaeSsb,
         {"---+---", "---+---", "---+---", "-------", "---+---", "---+---", "---+---"}},
        {Contest::WaeRtty,
         {"-++++++", "+-+++++", "++-++++", "+++-+++", "++++-++", "+++++-+", "++++++-"}},
    };
    for (const Table& table : tables) {
        for (std::size_t from = 0; from < 7; ++from) {
            for (std::size_t to = 0; to < 7; ++to) {
                const Continent sending = kOrder[from];
                const Continent receiving = kOrder[to];
                const std::string expected =
                    table.rows[from][to] == '+'
                        ? "allowed"
                        : "forbidden " + std::string(continent_code(sending)) + " to " +
                              std::string(continent_code(receiving));
                EXPECT_EQ(describe(check_qtc_rule(table.contest, sending, receiving)), expected)
                    << cabrillo_contest_name(table.contest) << ": " << continent_code(sending)
                    << " to " << continent_code(receiving);
            }
        }
    }
}

// The cases an operator meets, and calls without a continent.
TEST(QtcRule, casesByName) {
    using C = Continent;
    struct Case {
        Contest contest;
        std::optional<Continent> sending;
        std::optional<Continent> receiving;
        const char* expected;
    };
    const Case cases[] = {
        {Contest::Hell, C::EU, C::EU, "allowed"},
        {Contest::Hell, std::nullopt, std::nullopt, "allowed"},
        {Contest::Hell, C::NA, std::nullopt, "allowed"},
        {Contest::WaeCw, C::NA, C::EU, "allowed"},
        {Contest::WaeCw, C::EU, C::NA, "forbidden EU to NA"},
        {Contest::WaeCw, C::EU, C::EU, "forbidden EU to EU"},
        {Contest::WaeCw, C::NA, C::AS, "forbidden NA to AS"},
        {Contest::WaeSsb, C::AF, C::EU, "allowed"},
        {Contest::WaeSsb, C::EU, C::AF, "forbidden EU to AF"},
        {Contest::WaeRtty, C::EU, C::NA, "allowed"},
        {Contest::WaeRtty, C::NA, C::EU, "allowed"},
        {Contest::WaeRtty, C::NA, C::AS, "allowed"},
        {Contest::WaeRtty, C::EU, C::EU, "forbidden EU to EU"},
        {Contest::WaeRtty, C::OC, C::OC, "forbidden OC to OC"},
        // A missing continent is named before anything is compared.
        {Contest::WaeCw, std::nullopt, C::EU, "unknown sending"},
        {Contest::WaeCw, C::EU, std::nullopt, "unknown receiving"},
        {Contest::WaeSsb, std::nullopt, std::nullopt, "unknown sending receiving"},
        {Contest::WaeRtty, std::nullopt, C::EU, "unknown sending"},
        {Contest::WaeRtty, C::AS, std::nullopt, "unknown receiving"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(cabrillo_contest_name(c.contest)) + " " +
                     (c.sending ? std::string(continent_code(*c.sending)) : "?") + " to " +
                     (c.receiving ? std::string(continent_code(*c.receiving)) : "?"));
        EXPECT_EQ(describe(check_qtc_rule(c.contest, c.sending, c.receiving)), c.expected);
    }
}

} // namespace
} // namespace nordvane
