#pragma once

#include "mixw/mixw_log.h"

#include <string>

namespace nordvane {

// The kHz value rounded to a whole number, a value exactly halfway rounding
// up, right-aligned in 5 columns; a longer number is written whole.
std::string format_frequency(double freq_khz);

// "QSO: " line of one contact; 81 characters when every value fits its width.
std::string qso_line(const QSO& q);

// The pieces of one QTC: line that do not come from the contact.
struct QtcPieces {
    std::string receiving; // receiving station's call
    std::string group;     // QTC group number, e.g. 3/10
    std::string sending;   // sending station's call
    std::string utc;       // the summary's time
    std::string call;      // the summary's call
    std::string nr;        // the summary's number
};

// "QTC: " line standing under contact q (its frequency, date and time); 92
// characters when every value fits its width.
std::string qtc_line(const QSO& q, const QtcPieces& pieces);

} // namespace nordvane
