#pragma once

#include "common/contest.h"
#include "mixw/mixw_log.h"

#include <string>
#include <string_view>

namespace nordvane {

// The kHz value rounded to a whole number, a value exactly halfway rounding
// up, right-aligned in 5 columns; a longer number is written whole.
std::string format_frequency(double freq_khz);

// "QSO: " line of one contact, with the contest's mode (cabrillo_mode); 81
// characters when every value fits its width.
std::string qso_line(const QSO& q, Contest contest = Contest::Hell);

// The pieces of one QTC: line that do not come from the contact.
struct QtcPieces {
    std::string_view receiving; // receiving station's call
    std::string_view group;     // QTC group number, e.g. 3/10
    std::string_view sending;   // sending station's call
    std::string_view utc;       // the summary's time
    std::string_view call;      // the summary's call
    std::string_view nr;        // the summary's number
};

// "QTC: " line standing under contact q (its frequency, date and time); 92
// characters when every value fits its width.
std::string qtc_line(const QSO& q, const QtcPieces& pieces, Contest contest = Contest::Hell);

// The part of a contact's lines between the keyword and the calls:
// frequency, the contest's mode, date and time ("ffff HE yyyy-mm-dd hhnn").
// A batch's lines under one contact share it.
std::string contact_prefix(const QSO& q, Contest contest = Contest::Hell);
std::string qtc_line(std::string_view contact_prefix, const QtcPieces& pieces);

} // namespace nordvane
