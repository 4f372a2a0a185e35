#include "cabrillo/cabrillo_lines.h"

#include "common/strings.h"

#include <cmath>

namespace nordvane {

std::string format_frequency(double freq_khz) {
    // Rounded here rather than by printf, which takes a half to the even
    // neighbour. The fraction of a double is exact, so a kHz value from a
    // frequency in Hz ending in 500 is exactly one half.
    double whole = std::floor(freq_khz);
    if (freq_khz - whole >= 0.5) {
        whole += 1.0;
    }
    return right_align(std::to_string(static_cast<long long>(whole)), 5);
}

std::string qso_line(const QSO& q) {
    std::string line = "QSO: ";
    line += format_frequency(q.freq_khz);
    line += " HE ";
    line += format_cabrillo_date_time(q.date_time);
    line += ' ';
    line += right_align(q.my_call, 13);
    line += ' ';
    line += right_align(q.rst_sent, 3);
    line += ' ';
    line += right_align(q.nr_sent, 6);
    line += ' ';
    line += right_align(q.call, 13);
    line += ' ';
    line += right_align(q.rst_rcvd, 3);
    line += ' ';
    line += right_align(q.nr_rcvd, 6);
    line += " 0";
    return line;
}

std::string qtc_line(const QSO& q, const QtcPieces& p) {
    std::string line = "QTC: ";
    line += format_frequency(q.freq_khz);
    line += " HE ";
    line += format_cabrillo_date_time(q.date_time);
    line += ' ';
    line += right_align(p.receiving, 13);
    line += ' ';
    line += right_align(p.group, 6);
    line += "     ";
    line += right_align(p.sending, 13);
    line += ' ';
    line += right_align(p.utc, 4);
    line += ' ';
    line += right_align(p.call, 13);
    line += ' ';
    line += right_align(p.nr, 4);
    return line;
}

} // namespace nordvane
