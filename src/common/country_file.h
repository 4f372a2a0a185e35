#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nordvane {

// The continents of the country file, by their two-letter codes.
enum class Continent : std::uint8_t { AF, AN, AS, EU, NA, OC, SA };

// "AF", "AN", "AS", "EU", "NA", "OC", "SA".
std::string_view continent_code(Continent continent);
// The continent of a two-letter code in capitals, or nothing.
std::optional<Continent> parse_continent(std::string_view code);

// What the country file says of a call.
struct Country {
    std::string name;           // the file's own: "United States of America"
    std::string primary_prefix; // "K", "IG9" (without the file's '*')
    // The file marks the entities of the DARC's WAE list that are no DXCC
    // entity with '*' (African Italy, European Turkey, Sicily, Shetland...):
    // they count as entities of their own with their own continent.
    bool wae_only = false;
    Continent continent = Continent::EU;
    int cq_zone = 0;
    int itu_zone = 0;
    bool operator==(const Country&) const = default;
};

// Country Files' cty.dat, read whole into an index: the entities, their
// prefixes and their exact calls ("=CALL"), each entry with the CQ zone
// "(nn)", ITU zone "[nn]" and continent "{XX}" it overrides; "<lat/long>"
// and "~offset~" are checked and left out (nothing here uses them).
//
// An exact call listed under two entities (the file lists the calls of
// Shetland and of the Vienna International Centre under Scotland and
// Austria too) belongs to the '*' entity when one of them is one, and to
// the first one listed otherwise; so does a prefix listed twice.
class CountryFile {
  public:
    // Reads the file. Fails with the reason of read_file (Unable to open file
    // "<path>": <the system's reason>), or with Country file "<path>" line
    // <n>: <what is wrong> for the first malformed record.
    static CountryFile load(const std::string& path);
    // The same from text already read; path names it in the messages.
    static CountryFile parse(std::string_view text, const std::string& path);

    // The country of a call, or nothing when the file knows none.
    // Blanks around it are ignored, lower case is read as upper case.
    //  - /MM (maritime mobile) and /AM (aeronautical mobile) as the last
    //    piece: no country, even where the file lists such a call (the WAE
    //    counts them in no country, and so with no continent).
    //  - Then the whole call as an exact call (=W1AW/KG4, =GB2ELH/LH).
    //  - Pieces at the end that say how the station operates are left off:
    //    any single letter (/P, /M, /A, /B, /J), QRP, QRPP, LH, LGT; what is
    //    left is again looked up as an exact call (R4CDO/9/P as =R4CDO/9).
    //  - A single digit at the end (after that, operating pieces before it
    //    are left off too): the call area changes, the call's last digit is
    //    replaced (W1ABC/4 is looked up as W4ABC, still USA; UA3ABC/9 as
    //    UA9ABC, Asiatic Russia; the file lists the exceptions, such as
    //    =KH6DLK/0 under USA); a call whose moved form has no prefix in the
    //    file is looked up as it is (JD1BNN/3 as JD1BNN).
    //  - Of the two pieces left, a first piece shorter than the second is a
    //    prefix that names the country (OH0/DL5XYZ, EA8/DL5XYZ/P, KH6/K1ABC;
    //    the call area digit is then ignored); else a second piece with a
    //    digit in it or which is itself one of the file's prefixes does
    //    (K1ABC/KH6, DL5XYZ/VE), other second pieces (/YOTA) are left off.
    //    A third piece and more are left off.
    //  - The call (or the piece that names the country) is then looked up
    //    by its longest prefix in the file; a call alone as an exact call
    //    first (AA1UQ/P belongs to Mariana Islands as =AA1UQ does).
    std::optional<Country> look_up(std::string_view call) const;

    std::size_t entity_count() const { return entities_.size(); }

  private:
    struct Entity {
        std::string name;
        std::string primary_prefix;
        bool wae_only = false;
    };
    // One prefix or exact call with its entity and the values that hold for it.
    struct Entry {
        std::uint16_t entity = 0;
        Continent continent = Continent::EU;
        std::uint8_t cq_zone = 0;
        std::uint8_t itu_zone = 0;
    };
    using Index = std::unordered_map<std::string, Entry>;

    const Entry* find_exact(const std::string& call) const;
    const Entry* find_longest_prefix(std::string_view text) const;
    Country country(const Entry& entry) const;
    void add(Index& index, std::string key, const Entry& entry);

    std::vector<Entity> entities_;
    Index prefixes_;
    Index calls_;
    std::size_t longest_prefix_ = 0;
};

} // namespace nordvane
