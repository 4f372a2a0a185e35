/*
 * Checks the contest names, the reading of the stored contest setting and the rule on which
 * stations may exchange QTCs, mostly by looping over tables of cases. The rule is tested at two
 * levels: check_qtc_rule on bare continents, whose verdict describe turns into text, and
 * contest_rule_doubt on call signs, which looks up continents in a country file and returns the
 * operator's question or nothing. SCOPED_TRACE and streamed messages name the table row in a
 * failure, since the loops share one expectation.
 */
#include "common/contest.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace nordvane {
namespace {

TEST(Contest, namesOfEachContest) {
    struct Case {
        Contest contest;
        const char* cabrillo;
        const char* mode;
        const char* display;
    };
    // The rows must stand in the order of kContests, because the loop compares the two by index. A
    // new contest needs a row here at the same position.
    const Case cases[] = {
        {Contest::Hell, "DARC Hell Contest", "HE", "DARC Hell Contest"},
        {Contest::WaeCw, "DARC-WAEDC-CW", "CW", "WAE DX CW"},
        {Contest::WaeSsb, "DARC-WAEDC-SSB", "PH", "WAE DX SSB"},
        {Contest::WaeRtty, "DARC-WAEDC-RTTY", "RY", "WAE DX RTTY"},
    };
    // An ASSERT and not an EXPECT: with unequal sizes the loop below could index past the end of
    // kContests.
    ASSERT_EQ(std::size(kContests), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.cabrillo);
        EXPECT_EQ(kContests[i], c.contest); // the drop-down's order, Hell first
        EXPECT_EQ(cabrillo_contest_name(c.contest), c.cabrillo);
        EXPECT_EQ(cabrillo_mode(c.contest), c.mode);
        EXPECT_EQ(contest_display_name(c.contest), c.display);
        // The setting is stored as the Cabrillo name, so that text must lead back to the same
        // contest through both functions.
        EXPECT_EQ(parse_contest_setting(c.cabrillo), c.contest);
        EXPECT_EQ(contest_or_hell(std::string_view(c.cabrillo)), c.contest);
    }
}

// The match is exact. A display name, lower case, a space before or after, a trailing carriage
// return, a shortened name and a bare mode code are all refused by parse_contest_setting, and
// contest_or_hell then falls back to Hell.
TEST(Contest, anyOtherStoredTextOrNoneIsTheHellContest) {
    for (const char* text : {"", "WAE DX CW", "darc-waedc-cw", "DARC-WAEDC-CW ", " DARC-WAEDC-RTTY",
                             "DARC-WAEDC", "DARC-WAEDC-CW\r", "HE"}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        EXPECT_FALSE(parse_contest_setting(text));
        EXPECT_EQ(contest_or_hell(std::string_view(text)), Contest::Hell);
    }
    // No stored value at all takes the same fallback as an unknown text.
    EXPECT_EQ(contest_or_hell(std::nullopt), Contest::Hell);
}

// Turns a verdict into one string, so that a single comparison covers both which alternative it
// holds and what is in it. A ban from Europe to North America reads "forbidden EU to NA".
std::string describe(const QtcRuleVerdict& verdict) {
    if (std::holds_alternative<QtcAllowed>(verdict)) {
        return "allowed";
    }
    if (const auto* forbidden = std::get_if<QtcForbiddenByContinents>(&verdict)) {
        return "forbidden " + std::string(continent_code(forbidden->sending)) + " to " +
               std::string(continent_code(forbidden->receiving));
    }
    // The third alternative is the one left; std::get would throw if the variant ever gained a
    // fourth that is not handled above.
    const auto& unknown = std::get<QtcContinentUnknown>(verdict);
    // Both flags can be set at once, which gives "unknown sending receiving".
    return std::string("unknown") + (unknown.sending ? " sending" : "") +
           (unknown.receiving ? " receiving" : "");
}

// Every pair of continents, both ways: a row is the sending station's
// continent, a column the receiving station's; '+' allowed, '-' forbidden.
// The own station sends along its row and receives down its column.
TEST(QtcRule, everyContestOverEveryPairOfContinents) {
    // Gives the meaning of the positions in the table strings, for rows and columns alike.
    // Reordering it means reordering the rows and the characters within them.
    constexpr Continent kOrder[] = {Continent::AF, Continent::AN, Continent::AS, Continent::EU,
                                    Continent::NA, Continent::OC, Continent::SA};
    struct Table {
        Contest contest;
        const char* rows[7];
    };
    // For CW and SSB the one open column is EU and the EU row is closed throughout, so Europe
    // receives but does not send. For RTTY just the diagonal is closed, where both stations share
    // a continent.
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
                // The expected text is derived from the character. For RTTY with from 3 and to 3
                // the character is '-', which gives "forbidden EU to EU"; with to 4 it is '+',
                // which gives "allowed".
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
    // A continent without a value stands for a call whose continent is not known.
    struct Case {
        Contest contest;
        std::optional<Continent> sending;
        std::optional<Continent> receiving;
        const char* expected;
    };
    // Hell allows even two missing continents, because it has no rule that would need them. The
    // WAE contests report the missing side, or both, instead of giving a verdict.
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

// The rule as Send, Receive and Stored QTCs ask it, against a small country
// file: DL, DK and I in Europe, IG9 (African Italy, a WAE entity) in Africa,
// K, W and N in North America, JA in Asia, PY in South America.
TEST(Contest, theRuleAsksWhereItForbidsOrCannotBeChecked) {
    // The directory macro must be a string literal, as it is joined to the file name at compile
    // time. The calls in the cases below rely on the prefixes this file holds.
    const CountryFile countries =
        CountryFile::load(NORDVANE_TEST_DATA_DIR "/contest_countries.dat");
    constexpr QtcDirection kSent = QtcDirection::Sent;
    constexpr QtcDirection kReceived = QtcDirection::Received;
    const std::string cw_rule = "only stations outside Europe send QTCs, and only to stations in "
                                "Europe.";
    const std::string rtty_rule = "QTCs go only between stations on different continents.";
    // Builds the ending shared by the questions where the rule could not be applied. For "WAE DX
    // CW" it gives ", so the WAE DX CW rule cannot be checked for this batch."
    const auto unchecked = [](const char* contest) {
        return std::string(", so the ") + contest + " rule cannot be checked for this batch.";
    };
    // own holds the own calls found in the log, of which there may be none or several; partner is
    // the other station of the batch.
    struct Case {
        Contest contest;
        std::vector<std::string> own;
        const char* partner;
        QtcDirection direction;
        std::optional<std::string> doubt; // nothing: allowed, no question
    };
    // The direction decides who counts as the sender: for kSent the own call sends to the partner,
    // for kReceived the partner sends to the own call. With own call K1ABC, partner DL1XYZ and
    // kReceived, the QTCs run from EU to NA, which CW forbids, so the text names DL1XYZ first. The
    // partner " i1xyz " shows that spaces and lower case are cleaned up before the lookup and in
    // the message.
    const Case cases[] = {
        // The Hell contest asks nothing, whatever the stations.
        {Contest::Hell, {"DL1ABC"}, "DL2XYZ", kSent, std::nullopt},
        {Contest::Hell, {"DL1ABC"}, "Q1ABC", kReceived, std::nullopt},
        {Contest::Hell, {}, "K1ABC/MM", kSent, std::nullopt},
        // CW and SSB: only from outside Europe into Europe.
        {Contest::WaeCw, {"K1ABC"}, "DL1XYZ", kSent, std::nullopt},
        {Contest::WaeCw, {"DL1XYZ"}, "K1ABC", kReceived, std::nullopt},
        {Contest::WaeCw,
         {"DL1XYZ"},
         "K1ABC",
         kSent,
         "The WAE DX CW rule forbids QTCs from DL1XYZ (EU) to K1ABC (NA): " + cw_rule},
        {Contest::WaeCw,
         {"K1ABC"},
         "DL1XYZ",
         kReceived,
         "The WAE DX CW rule forbids QTCs from DL1XYZ (EU) to K1ABC (NA): " + cw_rule},
        {Contest::WaeCw,
         {"K1ABC"},
         "W1XYZ",
         kSent,
         "The WAE DX CW rule forbids QTCs from K1ABC (NA) to W1XYZ (NA): " + cw_rule},
        {Contest::WaeSsb,
         {"DL1ABC"},
         "I1XYZ",
         kReceived,
         "The WAE DX SSB rule forbids QTCs from I1XYZ (EU) to DL1ABC (EU): " + cw_rule},
        {Contest::WaeSsb, {"JA1ABC"}, "I1XYZ", kSent, std::nullopt},
        {Contest::WaeSsb, {"IG9ABC"}, "I1XYZ", kSent, std::nullopt},
        {Contest::WaeSsb,
         {"I1XYZ"},
         "IG9ABC",
         kSent,
         "The WAE DX SSB rule forbids QTCs from I1XYZ (EU) to IG9ABC (AF): " + cw_rule},
        // RTTY: both ways, between different continents.
        {Contest::WaeRtty, {"DL1ABC"}, "K1ABC", kSent, std::nullopt},
        {Contest::WaeRtty, {"DL1ABC"}, "K1ABC", kReceived, std::nullopt},
        {Contest::WaeRtty, {"K1ABC"}, "PY1AB", kSent, std::nullopt},
        {Contest::WaeRtty,
         {"DL1ABC"},
         " i1xyz ",
         kSent,
         "The WAE DX RTTY rule forbids QTCs from DL1ABC (EU) to I1XYZ (EU): " + rtty_rule},
        {Contest::WaeRtty,
         {"DL1ABC"},
         "I1XYZ",
         kReceived,
         "The WAE DX RTTY rule forbids QTCs from I1XYZ (EU) to DL1ABC (EU): " + rtty_rule},
        {Contest::WaeRtty,
         {"K1ABC"},
         "W1XYZ",
         kReceived,
         "The WAE DX RTTY rule forbids QTCs from W1XYZ (NA) to K1ABC (NA): " + rtty_rule},
        // Own calls on one continent count as one station, the first named.
        {Contest::WaeCw,
         {"DL1ABC", "I1ABC"},
         "K1ABC",
         kSent,
         "The WAE DX CW rule forbids QTCs from DL1ABC (EU) to K1ABC (NA): " + cw_rule},
        // A call without a continent.
        {Contest::WaeCw,
         {"DL1ABC"},
         "Q1ABC",
         kReceived,
         "The country file gives no continent for Q1ABC (unknown to it, or /MM, /AM)" +
             unchecked("WAE DX CW")},
        {Contest::WaeRtty,
         {"DL1ABC"},
         "K1ABC/MM",
         kSent,
         "The country file gives no continent for K1ABC/MM (unknown to it, or /MM, /AM)" +
             unchecked("WAE DX RTTY")},
        {Contest::WaeSsb,
         {"Q9ME"},
         "DL1ABC",
         kSent,
         "The country file gives no continent for the own call Q9ME (unknown to it, or /MM, "
         "/AM)" +
             unchecked("WAE DX SSB")},
        {Contest::WaeSsb,
         {"DL1ABC", "DL1ABC/AM"},
         "Q1ABC",
         kSent,
         "The country file gives no continent for the own call DL1ABC/AM and for Q1ABC (unknown "
         "to it, or /MM, /AM)" +
             unchecked("WAE DX SSB")},
        // No own call, or own calls on two continents.
        {Contest::WaeRtty,
         {},
         "K1ABC",
         kSent,
         "MixW's log has no contact in the contest window to give the own call" +
             unchecked("WAE DX RTTY")},
        {Contest::WaeCw,
         {"DL1ABC", "DK2AB", "K1ABC", "W1AW"},
         "JA1XYZ",
         kReceived,
         "The own calls of MixW's log lie on different continents (DL1ABC EU, K1ABC NA)" +
             unchecked("WAE DX CW")},
    };
    // Own calls are weighed together. DL1ABC and I1ABC are both in Europe, so the first speaks for
    // them; one call without a continent, such as DL1ABC/AM, is enough to stop the check; and with
    // two continents the text names the first call of each, DL1ABC and K1ABC, passing over DK2AB
    // and W1AW.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(contest_display_name(c.contest)) + " " + c.partner +
                     (c.direction == kSent ? " sent" : " received"));
        // The two empty braces are the error texts for the country file and for the own calls;
        // empty means that both were read. The country file is passed by pointer, so countries
        // must outlive stations.
        ContestStations stations{c.contest, &countries, {}, c.own, {}};
        // The whole sentence is compared, so a change of wording in the rule's messages has to be
        // repeated in the table. An empty optional means that the operator is not asked.
        EXPECT_EQ(contest_rule_doubt(stations, c.partner, c.direction), c.doubt);
    }
}

TEST(Contest, theRuleAsksWithoutItsCountryFileOrOwnCalls) {
    const CountryFile countries =
        CountryFile::load(NORDVANE_TEST_DATA_DIR "/contest_countries.dat");
    // Just a text handed in as the reason the country file is absent; the test does not open that
    // path.
    const std::string missing = "Unable to open file \"/x/cty.dat\": No such file or directory";
    for (const Contest contest : kContests) {
        SCOPED_TRACE(std::string(contest_display_name(contest)));
        const std::string unchecked = ", so the " + std::string(contest_display_name(contest)) +
                                      " rule cannot be checked for this batch.";
        // Hell raises no question even when its country file or own calls are missing, while the
        // other three contests do.
        const bool asks = contest != Contest::Hell;
        // A null country file: the error text itself opens the question, followed by the usual
        // ending, although the own call K1ABC is known.
        EXPECT_EQ(contest_rule_doubt({contest, nullptr, missing, {"K1ABC"}, {}}, "DL1ABC",
                                     QtcDirection::Sent),
                  asks ? std::optional(missing + unchecked) : std::nullopt);
        // The country file is there, but reading the own calls failed. The reason goes into
        // brackets after "The own call is unknown", unlike an empty list without an error, which
        // the test above reports as a log with no contact in the window.
        EXPECT_EQ(contest_rule_doubt({contest, &countries, {}, {}, "Unable to open file \"m.log\""},
                                     "DL1ABC", QtcDirection::Received),
                  asks ? std::optional("The own call is unknown (Unable to open file \"m.log\")" +
                                       unchecked)
                       : std::nullopt);
    }
}

} // namespace
} // namespace nordvane
