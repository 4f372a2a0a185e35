#pragma once

#include "common/contest.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// The own calls (own_calls) of raw MixW log lines.
std::vector<std::string> own_calls_of_lines(std::span<const std::string_view> lines);
// The own calls of the contacts of MixW's log in the contest window. Fails
// as read_mixw_log_lines does.
std::vector<std::string> mixw_own_calls();

// What the contest's rule needs, as the program has it: the Contest setting
// and, under a WAE contest only, the program's country file and the own
// calls, which own_calls gives (its failure is kept in own_calls_error).
ContestStations
program_contest_stations(const std::function<std::vector<std::string>()>& own_calls);

} // namespace nordvane
