/*
 * Turns a contest into its texts by indexing one table, reads a stored text back by comparing it
 * with the same table, and judges QTC batches by continent. contest_rule_doubt drives the judging:
 * it first returns a sentence for whatever keeps the rule from being checked, then hands both
 * continents to check_qtc_rule and words a refusal. Nothing is kept between calls; the caller
 * passes in the stations and the country file.
 */
#include "common/contest.h"

#include "common/strings.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace nordvane {

namespace {

struct ContestNames {
    std::string_view cabrillo;
    std::string_view mode;
    std::string_view display;
};

// Indexed by Contest.
constexpr ContestNames kNames[] = {
    {"DARC Hell Contest", "HE", "DARC Hell Contest"},
    {"DARC-WAEDC-CW", "CW", "WAE DX CW"},
    {"DARC-WAEDC-SSB", "PH", "WAE DX SSB"},
    {"DARC-WAEDC-RTTY", "RY", "WAE DX RTTY"},
};

// This compares only the lengths. The order of the rows must be kept equal to the enumerators by
// hand, because names() uses the contest's value as the index.
static_assert(std::size(kNames) == std::size(kContests));

const ContestNames& names(Contest contest) {
    return kNames[static_cast<std::size_t>(contest)];
}

// Any contest but RTTY gets the CW and SSB text, the Hell contest too, so that one must be ruled
// out before, as contest_rule_doubt does.
std::string_view rule_text(Contest contest) {
    return contest == Contest::WaeRtty
               ? "QTCs go only between stations on different continents"
               : "only stations outside Europe send QTCs, and only to stations in Europe";
}

std::string call_text(std::string_view call) {
    return printable(upper_ascii(trim_blanks(call)));
}

} // namespace

std::string_view cabrillo_contest_name(Contest contest) {
    return names(contest).cabrillo;
}

std::string_view cabrillo_mode(Contest contest) {
    return names(contest).mode;
}

std::string_view contest_display_name(Contest contest) {
    return names(contest).display;
}

// Case and blanks count: "DARC-WAEDC-CW " with a blank at the end gives nothing, which
// contest_or_hell then turns into the Hell contest.
std::optional<Contest> parse_contest_setting(std::string_view text) {
    for (const Contest contest : kContests) {
        if (cabrillo_contest_name(contest) == text) {
            return contest;
        }
    }
    return std::nullopt;
}

Contest contest_or_hell(const std::optional<std::string_view>& stored) {
    return stored ? parse_contest_setting(*stored).value_or(Contest::Hell) : Contest::Hell;
}

QtcRuleVerdict check_qtc_rule(Contest contest, std::optional<Continent> sending,
                              std::optional<Continent> receiving) {
    if (contest == Contest::Hell) {
        return QtcAllowed{};
    }
    // Must come before the comparison below, which dereferences both optionals. An unknown sender
    // and a receiver in EU give {true, false}.
    if (!sending || !receiving) {
        return QtcContinentUnknown{!sending, !receiving};
    }
    // EU to EU fails under CW and SSB because the sender must be outside Europe, NA to AS because
    // the receiver must be inside. Under RTTY NA to AS passes.
    const bool allowed = contest == Contest::WaeRtty
                             ? *sending != *receiving
                             : *sending != Continent::EU && *receiving == Continent::EU;
    if (allowed) {
        return QtcAllowed{};
    }
    return QtcForbiddenByContinents{*sending, *receiving};
}

// The views in the result point into calls, which must outlive it and stay unchanged. Calls on EU,
// EU and NA give two entries in found, for the first and the third call.
OwnContinents own_continents(const CountryFile& countries, const std::vector<std::string>& calls) {
    OwnContinents own;
    for (const std::string& call : calls) {
        const std::optional<Country> country = countries.look_up(call);
        if (!country) {
            own.without = own.without.empty() ? std::string_view(call) : own.without;
        } else if (std::none_of(own.found.begin(), own.found.end(),
                                [&](const auto& f) { return f.second == country->continent; })) {
            own.found.emplace_back(call, country->continent);
        }
    }
    return own;
}

std::optional<std::string> contest_rule_doubt(const ContestStations& stations,
                                              std::string_view partner, QtcDirection direction) {
    const Contest contest = stations.contest;
    if (contest == Contest::Hell) {
        return std::nullopt;
    }
    const std::string rule = "the " + std::string(contest_display_name(contest)) + " rule";
    const std::string unchecked = ", so " + rule + " cannot be checked for this batch.";
    if (stations.countries == nullptr) {
        return stations.country_file_error + unchecked;
    }
    if (!stations.own_calls_error.empty()) {
        return "The own call is unknown (" + stations.own_calls_error + ")" + unchecked;
    }
    if (stations.own_calls.empty()) {
        return "MixW's log has no contact in the contest window to give the own call" + unchecked;
    }
    const CountryFile& countries = *stations.countries;
    const auto continent_of = [&countries](std::string_view call) -> std::optional<Continent> {
        const std::optional<Country> country = countries.look_up(call);
        return country ? std::optional<Continent>(country->continent) : std::nullopt;
    };

    // The own station: one continent for all its calls, named by the first.
    const auto [found, without] = own_continents(countries, stations.own_calls);
    // Reported only when no own call lacks a continent; otherwise the branch further down names
    // the call without one instead.
    if (without.empty() && found.size() > 1) {
        std::string list;
        for (const auto& [call, continent] : found) {
            list += (list.empty() ? "" : ", ") + call_text(call) + " " +
                    std::string(continent_code(continent));
        }
        return "The own calls of MixW's log lie on different continents (" + list + ")" + unchecked;
    }
    const std::string other = call_text(partner);
    const std::optional<Continent> others = continent_of(partner);
    if (!without.empty() || !others) {
        std::string calls;
        if (!without.empty()) {
            calls = "the own call " + call_text(without);
        }
        if (!others) {
            calls += (calls.empty() ? "" : " and for ") + other;
        }
        return "The country file gives no continent for " + calls +
               " (unknown to it, or /MM, /AM)" + unchecked;
    }
    const std::string own = call_text(found.front().first);
    const Continent owns = found.front().second;
    const bool sent = direction == QtcDirection::Sent;
    // A received batch swaps the two, the partner being the sender. Both continents are known
    // here, so the verdict is either allowed or forbidden and one get_if settles it.
    const QtcRuleVerdict verdict =
        check_qtc_rule(contest, sent ? owns : *others, sent ? *others : owns);
    const auto* forbidden = std::get_if<QtcForbiddenByContinents>(&verdict);
    if (forbidden == nullptr) {
        return std::nullopt;
    }
    // substr(4) cuts the leading "the ", so "the WAE DX CW rule" can follow a capital "The" at the
    // start of the sentence.
    std::string text = "The " + rule.substr(4) + " forbids QTCs from " + (sent ? own : other) +
                       " (" + std::string(continent_code(forbidden->sending)) + ") to " +
                       (sent ? other : own) + " (" +
                       std::string(continent_code(forbidden->receiving)) +
                       "): " + std::string(rule_text(contest)) + ".";
    return text;
}

} // namespace nordvane
