/*
 * Parses a country file into two indexes, exact calls and prefixes, and finds the country of a
 * call in them. parse drives CountryFileParser in a fixed order: next_record, then header, then
 * item until it reports the last one. An entry holds its own continent and zones plus the number
 * of its country in entities_, so an override on one prefix leaves the rest of the country alone.
 * Input that fails a check ends the parse with an Error naming the file and line. look_up tries
 * the whole call first and looser readings of it afterwards.
 */
#include "common/country_file.h"

#include "common/error.h"
#include "common/strings.h"
#include "common/text_file.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace nordvane {

namespace {

// The position is the value of the Continent enumerator: continent_code indexes with it and
// parse_continent casts it back. A change of order here needs the same change in the enum.
constexpr std::string_view kContinentCodes[] = {"AF", "AN", "AS", "EU", "NA", "OC", "SA"};

// The carriage return counts as a blank, so files with CRLF line ends parse like those with LF.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_call_char(char c) {
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '/';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string quoted_view(std::string_view text) {
    return quoted(std::string(text));
}

// A whole number of digits only, within [low, high].
std::optional<int> to_int(std::string_view text, int low, int high) {
    int value = 0;
    // The digit test is needed because from_chars alone would take a minus sign. "05" gives 5,
    // "+5" and an empty text give nothing, and a number too large for int comes back from
    // from_chars as an error.
    if (text.empty() || !std::all_of(text.begin(), text.end(), is_digit)) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// A decimal number with an optional sign ("-14.00", "+5", "10.0"), within [low, high].
std::optional<double> to_number(std::string_view text, double low, double high) {
    // from_chars accepts a leading minus but not a plus, so the plus is taken off first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    if (text.empty() || text.front() == '+') {
        return std::nullopt;
    }
    // With the fixed format an exponent is not read: "1e1" stops after the "1", and the test of
    // end then refuses it.
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

bool has_digit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), is_digit);
}

// Pieces after a call that tell how the station operates, not where.
bool is_operating_suffix(std::string_view piece) {
    // A single digit is kept because it names a call area, which look_up handles itself; any other
    // single character, such as P, says nothing of the place.
    if (piece.size() == 1) {
        return !is_digit(piece[0]);
    }
    return piece == "QRP" || piece == "QRPP" || piece == "LH" || piece == "LGT";
}

} // namespace

std::string_view continent_code(Continent continent) {
    return kContinentCodes[static_cast<std::size_t>(continent)];
}

std::optional<Continent> parse_continent(std::string_view code) {
    for (std::size_t i = 0; i < std::size(kContinentCodes); ++i) {
        if (kContinentCodes[i] == code) {
            return static_cast<Continent>(i);
        }
    }
    return std::nullopt;
}

// Reads the records one after the other: a line of eight fields ended by
// ':', then the prefixes and calls separated by ',' up to a ';'.
class CountryFileParser {
  public:
    // The parser keeps a view of the text and a reference to the path, so both must outlive it.
    CountryFileParser(std::string_view text, const std::string& path) : text_(text), path_(path) {}

    struct Header {
        std::string name;
        std::string primary_prefix;
        bool wae_only = false;
        Continent continent = Continent::EU;
        int cq_zone = 0;
        int itu_zone = 0;
    };
    // An optional without a value means that the item has no override, and parse then takes the
    // value of the country's header.
    struct Item {
        std::string key; // the prefix or call, in capitals
        bool exact = false;
        std::optional<int> cq_zone;
        std::optional<int> itu_zone;
        std::optional<Continent> continent;
    };

    // Skips blanks and blank lines; false at the end of the text.
    bool next_record() {
        skip_blanks();
        return at_ < text_.size();
    }

    int line() const { return line_; }

    Header header() {
        const std::size_t end = std::min(text_.find('\n', at_), text_.size());
        const std::string_view line = text_.substr(at_, end - at_);
        // Stops at the line break, not after it: the skip_blanks of the first item steps over the
        // break and counts it, which keeps line_ right.
        at_ = end;
        std::vector<std::string_view> fields;
        std::size_t from = 0;
        for (std::size_t colon = line.find(':'); colon != std::string_view::npos;
             colon = line.find(':', from)) {
            fields.push_back(trim(line.substr(from, colon - from)));
            from = colon + 1;
        }
        // What follows the last colon. On a full line it is empty, since the eighth field ends
        // with a colon too.
        const std::string_view rest = trim(line.substr(from));
        if (fields.size() != 8) {
            fail(line_, "a country's line has 8 fields each ended by \":\" (name, CQ zone, ITU "
                        "zone, continent, latitude, longitude, time offset, primary prefix), "
                        "this one has " +
                            std::to_string(fields.size()) + ": " + quoted_view(trim(line)));
        }
        if (!rest.empty()) {
            fail(line_, "text after the primary prefix: " + quoted_view(rest));
        }
        Header header;
        if (fields[0].empty()) {
            fail(line_, "the country's name is empty");
        }
        header.name = std::string(fields[0]);
        header.cq_zone = zone(fields[1], "CQ zone", 40);
        header.itu_zone = zone(fields[2], "ITU zone", 90);
        header.continent = continent(fields[3]);
        // Latitude, longitude and time offset are only checked; Header has no place for them.
        number(fields[4], "latitude", 90);
        number(fields[5], "longitude", 180);
        number(fields[6], "time offset", 24);
        std::string_view prefix = fields[7];
        // A star before the primary prefix marks the country as wae_only and is not part of the
        // prefix: "*AB" gives wae_only and "AB".
        header.wae_only = !prefix.empty() && prefix.front() == '*';
        if (header.wae_only) {
            prefix.remove_prefix(1);
        }
        if (prefix.empty() || !std::all_of(prefix.begin(), prefix.end(), is_call_char)) {
            fail(line_, "the primary prefix " + quoted_view(fields[7]) +
                            " is not letters, digits and \"/\"");
        }
        header.primary_prefix = std::string(prefix);
        return header;
    }

    // The next prefix or call of the record whose line is header_line; sets
    // last when a ';' ends it.
    Item item(const Header& header, int header_line, bool& last) {
        // Blanks go first so that line is the one the item starts on, even when the list runs over
        // several lines.
        skip_blanks();
        const int line = line_;
        const std::size_t end = text_.find_first_of(",;", at_);
        if (end == std::string_view::npos) {
            fail(header_line, "no \";\" at the end of the prefixes of " + header.name);
        }
        const std::string_view raw = text_.substr(at_, end - at_);
        // A colon here means that the search for a separator ran into the header of the next
        // country, because this record lacks its ";". The message therefore names this record's
        // header line.
        if (raw.find(':') != std::string_view::npos) {
            fail(header_line, "no \";\" at the end of the prefixes of " + header.name);
        }
        // Counts the line breaks within and after the item, such as one between a prefix and its
        // comma; skip_blanks has counted only those before it.
        for (const char c : raw) {
            line_ += c == '\n' ? 1 : 0;
        }
        at_ = end + 1;
        last = text_[end] == ';';
        const std::string_view token = trim(raw);
        // Two separators in a row, or a comma right before the ";", end up here, so a record needs
        // at least one prefix or call.
        if (token.empty()) {
            fail(line,
                 "an empty prefix before \"" + std::string(1, text_[end]) + "\" in " + header.name);
        }
        return parse_item(token, line);
    }

  private:
    [[noreturn]] void fail(int line, const std::string& what) const {
        throw Error("Country file " + quoted(path_) + " line " + std::to_string(line) + ": " +
                    what);
    }

    void skip_blanks() {
        while (at_ < text_.size() && is_blank(text_[at_])) {
            line_ += text_[at_] == '\n' ? 1 : 0;
            ++at_;
        }
    }

    int zone(std::string_view text, const char* what, int high) const {
        const std::optional<int> value = to_int(text, 1, high);
        if (!value) {
            fail(line_, std::string(what) + " " + quoted_view(text) +
                            " is not a number from 1 to " + std::to_string(high));
        }
        return *value;
    }

    Continent continent(std::string_view text) const {
        const std::optional<Continent> value = parse_continent(text);
        if (!value) {
            fail(line_,
                 "continent " + quoted_view(text) + " is not one of AF, AN, AS, EU, NA, OC, SA");
        }
        return *value;
    }

    void number(std::string_view text, const char* what, double limit) const {
        if (!to_number(text, -limit, limit)) {
            fail(line_, std::string(what) + " " + quoted_view(text) + " is not a number from -" +
                            std::to_string(static_cast<int>(limit)) + " to " +
                            std::to_string(static_cast<int>(limit)));
        }
    }

    Item parse_item(std::string_view token, int line) {
        // zone, continent and number report line_, which item has already moved past the token. It
        // is set back for the time of this call and restored at the end.
        const int saved_line = line_;
        line_ = line; // the messages below name the item's own line
        Item item;
        std::size_t i = 0;
        item.exact = token[0] == '=';
        i += item.exact ? 1 : 0;
        while (i < token.size() && is_call_char(token[i])) {
            ++i;
        }
        // For "=R4CDO/9(17)" i starts at 1 and stops at 8, on the "(", so the key is "R4CDO/9",
        // exact is true and the loop below reads 17 as the CQ zone.
        item.key = upper_ascii(token.substr(item.exact ? 1 : 0, i - (item.exact ? 1 : 0)));
        if (item.key.empty()) {
            fail(line, quoted_view(token) + " has no prefix or call");
        }
        while (i < token.size()) {
            const char open = token[i];
            const char close = open == '('   ? ')'
                               : open == '[' ? ']'
                               : open == '{' ? '}'
                               : open == '<' ? '>'
                               : open == '~' ? '~'
                                             : '\0';
            if (close == '\0') {
                fail(line, quoted_view(token) + ": " + quoted_view(token.substr(i, 1)) +
                               " is not allowed in a prefix or call");
            }
            // The search starts after the opening character because "~" closes itself and would
            // otherwise be found at once.
            const std::size_t end = token.find(close, i + 1);
            if (end == std::string_view::npos) {
                fail(line, quoted_view(token) + " has no \"" + std::string(1, close) +
                               "\" after \"" + std::string(1, open) + "\"");
            }
            // The overrides may come in any order; if the same kind is given twice, the later
            // value wins.
            const std::string_view value = token.substr(i + 1, end - i - 1);
            switch (open) {
            case '(':
                item.cq_zone = zone(value, "CQ zone", 40);
                break;
            case '[':
                item.itu_zone = zone(value, "ITU zone", 90);
                break;
            case '{':
                item.continent = continent(value);
                break;
            case '<': {
                const std::size_t slash = value.find('/');
                if (slash == std::string_view::npos) {
                    fail(line, quoted_view(token) + ": the position " + quoted_view(value) +
                                   " is not latitude/longitude");
                }
                number(value.substr(0, slash), "latitude", 90);
                number(value.substr(slash + 1), "longitude", 180);
                break;
            }
            default: // '~'
                number(value, "time offset", 24);
                break;
            }
            i = end + 1;
        }
        line_ = saved_line;
        return item;
    }

    std::string_view text_;
    const std::string& path_;
    std::size_t at_ = 0;
    int line_ = 1;
};

CountryFile CountryFile::load(const std::string& path) {
    // The bytes must stay alive until parse returns, as the parser works on a view of them.
    const FileBytes bytes = read_file_bytes(path);
    return parse(bytes.view(), path);
}

CountryFile CountryFile::parse(std::string_view text, const std::string& path) {
    CountryFile file;
    CountryFileParser parser(text, path);
    while (parser.next_record()) {
        const int header_line = parser.line();
        const CountryFileParser::Header header = parser.header();
        // Entries store the country's number in 16 bits. The test runs before the number is taken,
        // so 65536 countries fit, numbered 0 to 65535, and the next one is refused.
        if (file.entities_.size() > std::numeric_limits<std::uint16_t>::max()) {
            throw Error("Country file " + quoted(path) + " line " + std::to_string(header_line) +
                        ": more countries than Nordvane can hold");
        }
        const auto entity = static_cast<std::uint16_t>(file.entities_.size());
        // Must come before the items are read, because add looks up wae_only in entities_ by the
        // entry's number.
        file.entities_.push_back({header.name, header.primary_prefix, header.wae_only});
        bool last = false;
        while (!last) {
            CountryFileParser::Item item = parser.item(header, header_line, last);
            // The narrowing to 8 bits loses nothing: zone has limited the values to 40 and 90.
            const Entry entry{entity, item.continent.value_or(header.continent),
                              static_cast<std::uint8_t>(item.cq_zone.value_or(header.cq_zone)),
                              static_cast<std::uint8_t>(item.itu_zone.value_or(header.itu_zone))};
            if (item.exact) {
                file.add(file.calls_, std::move(item.key), entry);
            } else {
                // Has to be done before the key is moved away in the next statement. Exact calls
                // do not count, as find_longest_prefix never searches them.
                file.longest_prefix_ = std::max(file.longest_prefix_, item.key.size());
                file.add(file.prefixes_, std::move(item.key), entry);
            }
        }
    }
    return file;
}

void CountryFile::add(Index& index, std::string key, const Entry& entry) {
    const auto [at, added] = index.try_emplace(std::move(key), entry);
    // The first entry for a key stays, except that one of a wae_only country replaces one of a
    // country that is not. Between two such countries the result is thus the same whichever comes
    // first in the file.
    if (!added && !entities_[at->second.entity].wae_only && entities_[entry.entity].wae_only) {
        at->second = entry;
    }
}

// The pointer leads into the index, so it is good only while the index lives and the entry stays
// in it.
const CountryFile::Entry* CountryFile::find_exact(const std::string& call) const {
    const auto at = calls_.find(call);
    return at != calls_.end() ? &at->second : nullptr;
}

const CountryFile::Entry* CountryFile::find_longest_prefix(std::string_view text) const {
    // A key longer than longest_prefix_ cannot exist, so the search starts there. With a longest
    // prefix of 4, "R4CDO" is tried as "R4CD", "R4C", "R4" and "R", and the first hit is the most
    // specific.
    std::string prefix(text.substr(0, std::min(text.size(), longest_prefix_)));
    for (; !prefix.empty(); prefix.pop_back()) {
        const auto at = prefixes_.find(prefix);
        if (at != prefixes_.end()) {
            return &at->second;
        }
    }
    return nullptr;
}

Country CountryFile::country(const Entry& entry) const {
    const Entity& entity = entities_[entry.entity];
    return {entity.name,     entity.primary_prefix, entity.wae_only,
            entry.continent, entry.cq_zone,         entry.itu_zone};
}

std::optional<Country> CountryFile::look_up(std::string_view call) const {
    // The pieces below are views into this string, so it must not change while they are in use.
    const std::string text = upper_ascii(trim(call));
    std::vector<std::string_view> pieces;
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t slash = std::min(text.find('/', from), text.size());
        // Empty pieces, from a slash at either end or two in a row, are dropped. The loop ends
        // because from passes the size after the last piece.
        if (slash > from) {
            pieces.emplace_back(text.data() + from, slash - from);
        }
        from = slash + 1;
    }
    // A station at sea or in the air has no country. This comes before the exact search, so an
    // entry in the file for such a call has no effect.
    if (pieces.empty() || pieces.back() == "MM" || pieces.back() == "AM") {
        return std::nullopt;
    }
    if (const Entry* entry = find_exact(text)) {
        return country(*entry);
    }
    const auto drop_operating_suffixes = [&pieces] {
        const std::size_t before = pieces.size();
        // The first piece is never dropped, so pieces[0] stays valid for all the steps below.
        while (pieces.size() > 1 && is_operating_suffix(pieces.back())) {
            pieces.pop_back();
        }
        return pieces.size() != before;
    };
    if (drop_operating_suffixes()) {
        // R4CDO/9/P as the file's =R4CDO/9.
        std::string rest(pieces[0]);
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            rest += '/';
            rest += pieces[i];
        }
        if (const Entry* entry = find_exact(rest)) {
            return country(*entry);
        }
    }
    std::optional<char> area;
    // For "R4CDO/9" area becomes '9' and "R4CDO" remains. Suffixes are dropped once more for a
    // call like "R4CDO/P/9", where one stood before the digit.
    if (pieces.size() > 1 && pieces.back().size() == 1 && is_digit(pieces.back()[0])) {
        area = pieces.back()[0];
        pieces.pop_back();
        drop_operating_suffixes();
    }
    const Entry* entry = nullptr;
    if (pieces.size() > 1) {
        // A shorter first piece is the prefix of the place, as in "DL/R4CDO". If no prefix fits it
        // the answer is nothing, not the country of the home call.
        if (pieces[0].size() < pieces[1].size()) {
            entry = find_longest_prefix(pieces[0]);
            return entry != nullptr ? std::optional(country(*entry)) : std::nullopt;
        }
        // A second piece counts as a place only if it has a digit or is itself a listed prefix.
        // Otherwise, or if no prefix fits it, the base call decides.
        if (has_digit(pieces[1]) || prefixes_.contains(std::string(pieces[1]))) {
            entry = find_longest_prefix(pieces[1]);
        }
    }
    if (entry == nullptr) {
        std::string base(pieces[0]);
        const std::size_t digit = base.find_last_of("0123456789");
        // The area digit replaces the last digit of the call: "R4CDO" with '9' is sought as
        // "R9CDO". Only prefixes are searched, and a call without a digit skips this step.
        if (area && digit != std::string::npos) {
            std::string moved = base;
            moved[digit] = *area;
            entry = find_longest_prefix(moved);
        }
        if (entry == nullptr) { // no call area digit, or no prefix for the moved call
            // An exact entry outranks the prefixes here too, since it may carry a zone or
            // continent that differs from theirs.
            entry = find_exact(base);
            entry = entry != nullptr ? entry : find_longest_prefix(base);
        }
    }
    return entry != nullptr ? std::optional(country(*entry)) : std::nullopt;
}

} // namespace nordvane
