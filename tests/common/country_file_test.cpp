/*
 * Checks that CountryFile finds the right country, zones and continent for a call, and that its
 * parser names the place of a mistake. Look-ups go through expect_cases, which compares a table of
 * calls with their expected results field by field. One group of tests shares the packaged data
 * file, loaded on first use behind a test class that checks it exists; the others use a small
 * fixture file or text written in the test. Failure tests compare whole messages, so new wording
 * in the parser has to be repeated here.
 */
#include "common/country_file.h"
#include "common/error.h"
#include "common/text_file.h"
#include "support/temp_env.h"

#include <gtest/gtest.h>
#include <string>

namespace nordvane {
namespace {

namespace fs = std::filesystem;

// The country file of Debian's hamradio-files, read once for all cases.
const CountryFile& packaged() {
    // A function-local static is set up on the first call, so the file is read only after SetUp
    // has found it on disk. If load throws, the next call tries again.
    static const CountryFile file = CountryFile::load(NORDVANE_PACKAGED_CTY_DAT);
    return file;
}

// A row without a country can stop after its nullptr name. A row with one must give prefix,
// continent and zones, since the defaults would be compared as they stand.
struct LookUpCase {
    const char* call;
    // The expected country, or name nullptr for none.
    const char* name;
    const char* primary_prefix = "";
    const char* continent = "";
    int cq_zone = 0;
    int itu_zone = 0;
    bool wae_only = false;
};

// The ASSERT in here returns from this function alone: a missing country skips the rest of its
// table, and the calling test goes on with its next statement.
void expect_cases(const CountryFile& file, std::initializer_list<LookUpCase> cases) {
    for (const LookUpCase& c : cases) {
        SCOPED_TRACE(std::string("call \"") + c.call + "\"");
        const std::optional<Country> found = file.look_up(c.call);
        if (c.name == nullptr) {
            // The streamed name is evaluated only when the expectation fails, which is just when
            // found holds a country.
            EXPECT_FALSE(found) << found->name;
            continue;
        }
        // Must be fatal, because the lines below dereference found.
        ASSERT_TRUE(found);
        EXPECT_EQ(found->name, c.name);
        EXPECT_EQ(found->primary_prefix, c.primary_prefix);
        EXPECT_EQ(continent_code(found->continent), c.continent);
        EXPECT_EQ(found->cq_zone, c.cq_zone);
        EXPECT_EQ(found->itu_zone, c.itu_zone);
        EXPECT_EQ(found->wae_only, c.wae_only);
    }
}

class PackagedCountryFile : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so an absent file
    // gives this install hint and not a load error.
    void SetUp() override {
        ASSERT_TRUE(fs::exists(to_path(NORDVANE_PACKAGED_CTY_DAT)))
            << NORDVANE_PACKAGED_CTY_DAT << " is missing: install Debian's hamradio-files";
    }
};

TEST_F(PackagedCountryFile, ordinaryPrefixesAndZoneOverrides) {
    // The count belongs to the installed data, so an update of the package can change it; the
    // look-ups below still run when it differs.
    EXPECT_EQ(packaged().entity_count(), 346u);
    // Letter case and surrounding blanks don't matter. The longest matching prefix decides: OH0ABC
    // fits both OH and OH0 and belongs to OH0, while OH2ABC falls back to OH. Zones can differ
    // within one country: K1ABC has 5 and 8, W0ABC has 4 and 7.
    expect_cases(packaged(), {
                                 {"DL5XYZ", "Fed. Rep. of Germany", "DL", "EU", 14, 28},
                                 {"dl5xyz", "Fed. Rep. of Germany", "DL", "EU", 14, 28},
                                 {" K1ABC\t", "United States of America", "K", "NA", 5, 8},
                                 // W0 overrides the zones: (4)[7]
                                 {"W0ABC", "United States of America", "K", "NA", 4, 7},
                                 {"OH2ABC", "Finland", "OH", "EU", 15, 18},
                                 {"OH0ABC", "Aland Islands", "OH0", "EU", 15, 18},
                                 {"UA3ABC", "European Russia", "UA", "EU", 16, 29},
                                 {"UA9ABC", "Asiatic Russia", "UA9", "AS", 17, 30},
                                 {"VE3ABC", "Canada", "VE", "NA", 4, 4},
                                 {"KH6ABC", "Hawaii", "KH6", "OC", 31, 61},
                                 {"TA2ABC", "Asiatic Turkey", "TA", "AS", 20, 39},
                             });
}

TEST_F(PackagedCountryFile, exactCallsWinOverPrefixes) {
    // RA3TND/9 shows which rule ran: by the area digit alone it would get CQ zone 17, as UA3ABC/9
    // does, but its own entry says 18. That entry names no ITU zone, so 30 stays. The rows ending
    // in /P and /QRP show that an exact entry is still found once such suffixes are taken off.
    expect_cases(packaged(),
                 {
                     // =7O/DL7ZM(37)[48]: the exact call's own zones
                     {"7O/DL7ZM", "Yemen", "7O", "AS", 37, 48},
                     {"W1AW/KG4", "Guantanamo Bay", "KG4", "NA", 8, 11},
                     {"AA1UQ", "Mariana Islands", "KH0", "OC", 27, 64},
                     {"AA1UQ/P", "Mariana Islands", "KH0", "OC", 27, 64},
                     {"AA1UQ/P/QRP", "Mariana Islands", "KH0", "OC", 27, 64},
                     // =GB2ELH/LH: the whole call first, though /LH is left off otherwise
                     {"GB2ELH/LH", "Shetland Islands", "GM/s", "EU", 14, 27, true},
                     // =RA3TND/9(18): the exact call, not the call area's prefix
                     {"RA3TND/9", "Asiatic Russia", "UA9", "AS", 18, 30},
                     {"RA3TND/9/P", "Asiatic Russia", "UA9", "AS", 18, 30},
                     // =KH6DLK/0(4)[7]: listed under USA, not moved to KH0 (Mariana Islands)
                     {"KH6DLK/0", "United States of America", "K", "NA", 4, 7},
                 });
}

TEST_F(PackagedCountryFile, waeEntitiesCountWithTheirOwnContinent) {
    // Close pairs tell a WAE entity from its neighbour: TA1ABC is European Turkey in EU, where
    // TA2ABC in the first table is Asiatic Turkey in AS, and IT9ABC is Sicily where I2ABC is
    // Italy. Only the WAE side carries the flag.
    expect_cases(packaged(),
                 {
                     {"IG9ABC", "African Italy", "IG9", "AF", 33, 37, true},
                     {"IH9ABC", "African Italy", "IG9", "AF", 33, 37, true},
                     {"IT9ABC", "Sicily", "IT9", "EU", 15, 28, true},
                     {"I2ABC", "Italy", "I", "EU", 15, 28},
                     {"TA1ABC", "European Turkey", "TA1", "EU", 20, 39, true},
                     {"TC1ABC", "European Turkey", "TA1", "EU", 20, 39, true},
                     // Listed under Austria too; the WAE's own entity wins, whichever comes first.
                     {"4U1A", "Vienna Intl Ctr", "4U1V", "EU", 15, 28, true},
                     // Listed under Scotland too, which comes first in the file.
                     {"GB3LER", "Shetland Islands", "GM/s", "EU", 14, 27, true},
                     {"GM3ABC", "Scotland", "GM", "EU", 14, 27},
                 });
}

TEST_F(PackagedCountryFile, portablePrefixesAndSuffixes) {
    // A country prefix counts on either side of the slash, so KH6/K1ABC and K1ABC/KH6 agree. With
    // a prefix in front, a trailing digit changes nothing, as in EA8/DL5XYZ/4. Otherwise the digit
    // goes into the call: W1ABC/0 is looked up as W0ABC and gets zones 4 and 7, and UA3ABC/9
    // crosses into Asiatic Russia. An unknown suffix such as YOTA leaves the call's own country.
    expect_cases(packaged(),
                 {
                     {"OH0/DL5XYZ/P", "Aland Islands", "OH0", "EU", 15, 18},
                     {"oh0/dl5xyz", "Aland Islands", "OH0", "EU", 15, 18},
                     {"EA8/DL5XYZ", "Canary Islands", "EA8", "AF", 33, 36},
                     {"EA8/DL5XYZ/4", "Canary Islands", "EA8", "AF", 33, 36},
                     {"F/DL5XYZ", "France", "F", "EU", 14, 27},
                     {"KH6/K1ABC", "Hawaii", "KH6", "OC", 31, 61},
                     {"K1ABC/KH6", "Hawaii", "KH6", "OC", 31, 61},
                     {"K1ABC/KH6/P", "Hawaii", "KH6", "OC", 31, 61},
                     {"DL5XYZ/VE", "Canada", "VE", "NA", 5, 9},
                     {"DL5XYZ/P", "Fed. Rep. of Germany", "DL", "EU", 14, 28},
                     {"DL5XYZ/M", "Fed. Rep. of Germany", "DL", "EU", 14, 28},
                     {"DL5XYZ/QRP", "Fed. Rep. of Germany", "DL", "EU", 14, 28},
                     {"DL5XYZ/YOTA", "Fed. Rep. of Germany", "DL", "EU", 14, 28},
                     // LH and M are prefixes of Norway and England, but not as these suffixes
                     {"DL5XYZ/LH", "Fed. Rep. of Germany", "DL", "EU", 14, 28},
                     {"TA1ABC/M", "European Turkey", "TA1", "EU", 20, 39, true},
                     // A call area digit: the call's digit is replaced
                     {"W1ABC/4", "United States of America", "K", "NA", 5, 8},
                     {"W1ABC/0", "United States of America", "K", "NA", 4, 7},
                     {"W1ABC/0/P", "United States of America", "K", "NA", 4, 7},
                     {"UA3ABC/9", "Asiatic Russia", "UA9", "AS", 17, 30},
                     {"UA9ABC/3", "European Russia", "UA", "EU", 16, 29},
                     // JD3 is no prefix: the call as it is
                     {"JD1BNN/3", "Ogasawara", "JD/o", "AS", 27, 45},
                 });
}

TEST_F(PackagedCountryFile, maritimeAeronauticalAndUnknownCallsHaveNoCountry) {
    // MM and AM take precedence over exact entries, or N2NL/MM would come out as USA. QQ/DL5XYZ
    // has no country because an unknown prefix in front doesn't fall back to the call behind it,
    // unlike an unknown suffix. The last rows hold no call at all and must give an empty result,
    // not an exception.
    expect_cases(packaged(), {
                                 {"DL5XYZ/MM", nullptr},
                                 {"dl5xyz/mm", nullptr},
                                 {"DL5XYZ/AM", nullptr},
                                 {"RX3BP/9/MM", nullptr},
                                 // listed in the file (=N2NL/MM(7), =NQ4I/AM) under USA
                                 {"N2NL/MM", nullptr},
                                 {"NQ4I/AM", nullptr},
                                 {"Q1ABC", nullptr},
                                 {"QQ/DL5XYZ", nullptr},
                                 {"", nullptr},
                                 {"  ", nullptr},
                                 {"/", nullptr},
                                 {"/P", nullptr},
                             });
}

TEST(CountryFile, overridesOfTheFixture) {
    const CountryFile file = CountryFile::load(NORDVANE_COUNTRY_FIXTURE);
    EXPECT_EQ(file.entity_count(), 5u);
    // An override replaces only what it names: LB2AB has (40) alone, so ITU zone 18 and continent
    // EU remain Norway's. LA4XYZ depends on the order of the records in the fixture file, so they
    // can't be rearranged freely.
    expect_cases(file, {
                           {"LB5XX", "Norway", "LA", "EU", 14, 18},
                           // =LA2AB/JW(40)[18]{EU}
                           {"LA2AB/JW", "Norway", "LA", "EU", 40, 18},
                           // =LB2AB<78.22/-15.65>~-1.0~(40): position and time parsed past
                           {"LB2AB", "Norway", "LA", "EU", 40, 18},
                           {"UA9ABC", "Asiatic Russia", "UA9", "AS", 17, 30},
                           {"UA0ABC", "Asiatic Russia", "UA9", "AS", 19, 34},
                           // UA9F{EU}(16)[29]: a prefix's own continent
                           {"UA9FAB", "Asiatic Russia", "UA9", "EU", 16, 29},
                           {"UA3XYZ/9", "Asiatic Russia", "UA9", "EU", 17, 30},
                           {"UA3XYZ/9/P", "Asiatic Russia", "UA9", "EU", 17, 30},
                           {"UA3ABC/9", "Asiatic Russia", "UA9", "AS", 17, 30},
                           {"JW0BEAR", "Bear Island", "JW/b", "EU", 40, 18, true},
                           // Exact calls listed twice: the '*' entity, whichever comes
                           // first, else the first one
                           {"LA1ABC", "Bear Island", "JW/b", "EU", 40, 18, true},
                           {"LA3XYZ", "Bear Island", "JW/b", "EU", 40, 18, true},
                           {"LA4XYZ", "Svalbard", "JW", "EU", 40, 18},
                           // No DL in this file
                           {"DL5XYZ", nullptr},
                       });
}

TEST(CountryFile, readsCrLfAndFinalLineWithoutEnd) {
    // LB1A is found only if the line break inside Norway's list, \r included, stays out of the
    // next prefix. JW1A is found only if the last record closes at its ";" without needing a line
    // end.
    const CountryFile file = CountryFile::parse(
        "Norway:  14:  18:  EU:  61.00:  -9.00:  -1.0:  LA:\r\n    LA,\r\n    LB;\r\n"
        "\r\nSvalbard:  40:  18:  EU:  78.00:  -16.00:  -1.0:  JW:\r\n    JW;",
        "crlf.dat");
    expect_cases(file, {
                           {"LB1A", "Norway", "LA", "EU", 14, 18},
                           {"JW1A", "Svalbard", "JW", "EU", 40, 18},
                       });
}

TEST(CountryFile, malformedRecordsAreNamedByFileAndLine) {
    // Correct country lines with their line ends, so that a case can spoil the prefixes alone and
    // its line number can be counted from the pieces.
    const std::string norway = "Norway:  14:  18:  EU:  61.00:  -9.00:  -1.0:  LA:\n";
    const std::string svalbard = "Svalbard:  40:  18:  EU:  78.00:  -16.00:  -1.0:  JW:\n";
    struct Case {
        std::string text;
        std::string message; // after Country file "bad.dat" line
    };
    const Case cases[] = {
        {"Norway:  14:  18:  EU:  61.00:  -9.00:  LA:\n  LA;\n",
         "1: a country's line has 8 fields each ended by \":\" (name, CQ zone, ITU zone, "
         "continent, latitude, longitude, time offset, primary prefix), this one has 7: "
         "\"Norway:  14:  18:  EU:  61.00:  -9.00:  LA:\""},
        {"\n\n" + norway + "  LA;\nSvalbard: 40: 18: EU: 78.00: -16.00: -1.0: JW: JX\n  JW;\n",
         "5: text after the primary prefix: \"JX\""},
        {":  14:  18:  EU:  61.00:  -9.00:  -1.0:  LA:\n  LA;\n", "1: the country's name is empty"},
        {"Norway:  41:  18:  EU:  61.00:  -9.00:  -1.0:  LA:\n  LA;\n",
         "1: CQ zone \"41\" is not a number from 1 to 40"},
        {"Norway:  14:  x:  EU:  61.00:  -9.00:  -1.0:  LA:\n  LA;\n",
         "1: ITU zone \"x\" is not a number from 1 to 90"},
        {"Norway:  14:  18:  EX:  61.00:  -9.00:  -1.0:  LA:\n  LA;\n",
         "1: continent \"EX\" is not one of AF, AN, AS, EU, NA, OC, SA"},
        {"Norway:  14:  18:  EU:  91.00:  -9.00:  -1.0:  LA:\n  LA;\n",
         "1: latitude \"91.00\" is not a number from -90 to 90"},
        {"Norway:  14:  18:  EU:  61.00:  -9.00:  one:  LA:\n  LA;\n",
         "1: time offset \"one\" is not a number from -24 to 24"},
        {"Norway:  14:  18:  EU:  61.00:  -9.00:  -1.0:  L-A:\n  LA;\n",
         "1: the primary prefix \"L-A\" is not letters, digits and \"/\""},
        {norway + "  LA,\n  LB\n", "1: no \";\" at the end of the prefixes of Norway"},
        {norway + "  LA,\n  LB\n" + svalbard + "  JW;\n",
         "1: no \";\" at the end of the prefixes of Norway"},
        {norway + "  LA,,LB;\n", "2: an empty prefix before \",\" in Norway"},
        {norway + "  LA,\n  LB,\n  ;\n", "4: an empty prefix before \";\" in Norway"},
        {norway + "  LA,\n  L%B;\n", "3: \"L%B\": \"%\" is not allowed in a prefix or call"},
        {norway + "  LA,\n  LB LC;\n", "3: \"LB LC\": \" \" is not allowed in a prefix or call"},
        {norway + "  LA,\n\n  =LA1A(14;\n", "4: \"=LA1A(14\" has no \")\" after \"(\""},
        {norway + "  LA,=(14);\n", "2: \"=(14)\" has no prefix or call"},
        {norway + "  LA,\n  LB(41);\n", "3: CQ zone \"41\" is not a number from 1 to 40"},
        {norway + "  LA,\n  LB[0];\n", "3: ITU zone \"0\" is not a number from 1 to 90"},
        {norway + "  LA,\n  LB{XX};\n",
         "3: continent \"XX\" is not one of AF, AN, AS, EU, NA, OC, SA"},
        {norway + "  LA,\n  LB<61.0>;\n",
         "3: \"LB<61.0>\": the position \"61.0\" is not latitude/longitude"},
        {norway + "  LA,\n  LB<61.0/190>;\n",
         "3: longitude \"190\" is not a number from -180 to 180"},
        {norway + "  LA,\n  LB~x~;\n", "3: time offset \"x\" is not a number from -24 to 24"},
        {norway + "  LA;\n" + svalbard + "  JW,\n  JX(4O);\n",
         "5: CQ zone \"4O\" is not a number from 1 to 40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // parse works on the given text; "bad.dat" only goes into the message, and no such file
        // has to exist.
        EXPECT_EQ(test::failure_of([&] { CountryFile::parse(c.text, "bad.dat"); }),
                  "Country file \"bad.dat\" line " + c.message);
    }
}

TEST(CountryFile, loadNamesTheFileAndTheSystemsReason) {
    test::TempEnv env;
    const fs::path missing = env.root() / "cty.dat";
    // The system's reason is fetched for the same path and not written out, because its wording
    // differs between platforms.
    EXPECT_EQ(test::failure_of([&] { CountryFile::load(from_path(missing)); }),
              "Unable to open file \"" + from_path(missing) +
                  "\": " + test::open_failure_reason(missing));
    const fs::path bad = env.root() / "bad.dat";
    // This file opens but its list lacks the ";", so the parser's message must come through load
    // with the full path as the file's name.
    test::spit(bad, "Norway:  14:  18:  EU:  61.00:  -9.00:  -1.0:  LA:\n  LA\n");
    EXPECT_EQ(test::failure_of([&] { CountryFile::load(from_path(bad)); }),
              "Country file \"" + from_path(bad) +
                  "\" line 1: no \";\" at the end of the prefixes of Norway");
}

TEST(Continent, codesRoundTrip) {
    for (const char* code : {"AF", "AN", "AS", "EU", "NA", "OC", "SA"}) {
        const std::optional<Continent> continent = parse_continent(code);
        ASSERT_TRUE(continent) << code;
        EXPECT_EQ(continent_code(*continent), code);
    }
    // A code must match whole and in capitals, although calls are accepted in either case.
    for (const char* code : {"", "eu", "E", "EUR", "XX"}) {
        EXPECT_FALSE(parse_continent(code)) << code;
    }
}

} // namespace
} // namespace nordvane
