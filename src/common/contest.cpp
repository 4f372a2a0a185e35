#include "common/contest.h"

#include <iterator>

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

static_assert(std::size(kNames) == std::size(kContests));

const ContestNames& names(Contest contest) {
    return kNames[static_cast<std::size_t>(contest)];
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
    if (!sending || !receiving) {
        return QtcContinentUnknown{!sending, !receiving};
    }
    const bool allowed = contest == Contest::WaeRtty
                             ? *sending != *receiving
                             : *sending != Continent::EU && *receiving == Continent::EU;
    if (allowed) {
        return QtcAllowed{};
    }
    return QtcForbiddenByContinents{*sending, *receiving};
}

} // namespace nordvane
