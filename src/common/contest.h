#pragma once

#include "common/country_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace nordvane {

// The contests Nordvane keeps QTCs for.
enum class Contest { Hell, WaeCw, WaeSsb, WaeRtty };

// In the order of the drop-down; the Hell contest, the default, first.
inline constexpr Contest kContests[] = {Contest::Hell, Contest::WaeCw, Contest::WaeSsb,
                                        Contest::WaeRtty};

// The text of the Cabrillo CONTEST: line, which is also the stored text of
// the setting: "DARC Hell Contest", "DARC-WAEDC-CW", "DARC-WAEDC-SSB",
// "DARC-WAEDC-RTTY".
std::string_view cabrillo_contest_name(Contest contest);
// The mode of every QSO: and QTC: line: "HE", "CW", "PH", "RY".
std::string_view cabrillo_mode(Contest contest);
// The entry of the drop-down: "DARC Hell Contest", "WAE DX CW", "WAE DX SSB",
// "WAE DX RTTY".
std::string_view contest_display_name(Contest contest);

// The contest whose stored text this is, exactly as cabrillo_contest_name
// gives it, or nothing for any other text.
std::optional<Contest> parse_contest_setting(std::string_view text);
// The contest of a stored value: no value, or a text parse_contest_setting
// does not know, is the Hell contest.
Contest contest_or_hell(const std::optional<std::string_view>& stored);

// What a contest's rule says of a batch of QTCs from one station to another.
struct QtcAllowed {
    bool operator==(const QtcAllowed&) const = default;
};
// The rule forbids a batch between these continents.
struct QtcForbiddenByContinents {
    Continent sending;
    Continent receiving;
    bool operator==(const QtcForbiddenByContinents&) const = default;
};
// The rule needs a continent the country file does not give (the call is
// unknown to it, or /MM, /AM); at least one of the two is true.
struct QtcContinentUnknown {
    bool sending = false;
    bool receiving = false;
    bool operator==(const QtcContinentUnknown&) const = default;
};
using QtcRuleVerdict = std::variant<QtcAllowed, QtcForbiddenByContinents, QtcContinentUnknown>;

// The contest's rule for a batch from the sending station to the receiving
// station, by their continents (nothing where the country file gives none):
//  - DARC Hell Contest: every batch is allowed, continents or not.
//  - WAE DX CW and SSB: only from a station outside Europe to one in Europe.
//  - WAE DX RTTY: only between stations on different continents.
// A missing continent is reported before the continents are compared.
// The limit of 10 QTCs between two stations is not checked here: it holds
// in every contest, and in every contest (RTTY too, where QTCs go both
// ways) the QTCs sent and received between the two count together.
QtcRuleVerdict check_qtc_rule(Contest contest, std::optional<Continent> sending,
                              std::optional<Continent> receiving);

// Which way a batch goes: a sent batch from the own station to the partner,
// a received one from the partner to the own station.
enum class QtcDirection { Sent, Received };

// What the contest's rule needs to know of the own station.
struct ContestStations {
    Contest contest = Contest::Hell;
    // The country file; null when it could not be loaded, and
    // country_file_error then names the file and the reason.
    const CountryFile* countries = nullptr;
    std::string country_file_error;
    // The own calls of MixW's log (field 0 of the contacts in the contest
    // window), distinct, in capitals; own_calls_error says why they could
    // not be read, when they could not.
    std::vector<std::string> own_calls;
    std::string own_calls_error;
};

// The continents the own station's calls lie on, by the country file: each
// continent once, with the first of the calls on it, in the calls' order;
// and the first call the file gives no continent (empty when every call has
// one).
struct OwnContinents {
    std::vector<std::pair<std::string_view, Continent>> found;
    std::string_view without;
};
OwnContinents own_continents(const CountryFile& countries, const std::vector<std::string>& calls);

// Why the operator is asked before a batch goes between the own station and
// the partner, in one sentence, or nothing when the contest's rule allows it:
//  - the DARC Hell Contest asks nothing;
//  - under a WAE contest: the country file could not be loaded, the own
//    calls could not be read, there is no own call, the own calls lie on
//    different continents, the country file gives no continent for the own
//    call or the partner's (unknown to it, /MM, /AM), or the rule forbids
//    the batch between their continents (both named, with the contest).
// Send, Receive and Stored QTCs add their question to it.
std::optional<std::string> contest_rule_doubt(const ContestStations& stations,
                                              std::string_view partner, QtcDirection direction);

} // namespace nordvane
