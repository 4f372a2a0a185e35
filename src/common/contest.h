#pragma once

#include "common/country_file.h"

#include <optional>
#include <string_view>
#include <variant>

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

} // namespace nordvane
