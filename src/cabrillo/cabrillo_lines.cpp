#include "cabrillo/cabrillo_lines.h"

#include <cmath>

namespace nordvane {
namespace {

// "%*s": blanks on the left up to width; a longer text is written whole.
void append_right(std::string& out, std::string_view text, std::size_t width) {
    if (text.size() < width) {
        out.append(width - text.size(), ' ');
    }
    out.append(text);
}

void append_digits(std::string& out, int value, int digits) {
    char buf[8];
    for (int i = digits - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(buf, static_cast<std::size_t>(digits));
}

// "ffff HE yyyy-mm-dd hhnn": what every line of a contact starts with after
// its keyword.
void append_contact_prefix(std::string& out, const QSO& q) {
    out += format_frequency(q.freq_khz);
    out += " HE ";
    const DateTimeParts p = split_timestamp(q.date_time);
    append_digits(out, p.year, 4);
    out += '-';
    append_digits(out, p.month, 2);
    out += '-';
    append_digits(out, p.day, 2);
    out += ' ';
    append_digits(out, p.hour, 2);
    append_digits(out, p.minute, 2);
}

} // namespace

std::string format_frequency(double freq_khz) {
    // Rounded here rather than by printf, which takes a half to the even
    // neighbour. The fraction of a double is exact, so a kHz value from a
    // frequency in Hz ending in 500 is exactly one half.
    double whole = std::floor(freq_khz);
    if (freq_khz - whole >= 0.5) {
        whole += 1.0;
    }
    std::string out;
    append_right(out, std::to_string(static_cast<long long>(whole)), 5);
    return out;
}

std::string qso_line(const QSO& q) {
    std::string line;
    line.reserve(96);
    line += "QSO: ";
    append_contact_prefix(line, q);
    line += ' ';
    append_right(line, q.my_call, 13);
    line += ' ';
    append_right(line, q.rst_sent, 3);
    line += ' ';
    append_right(line, q.nr_sent, 6);
    line += ' ';
    append_right(line, q.call, 13);
    line += ' ';
    append_right(line, q.rst_rcvd, 3);
    line += ' ';
    append_right(line, q.nr_rcvd, 6);
    line += " 0";
    return line;
}

std::string qtc_line(const QSO& q, const QtcPieces& p) {
    std::string prefix;
    append_contact_prefix(prefix, q);
    return qtc_line(prefix, p);
}

std::string qtc_line(std::string_view contact_prefix, const QtcPieces& p) {
    std::string line;
    line.reserve(104);
    line += "QTC: ";
    line += contact_prefix;
    line += ' ';
    append_right(line, p.receiving, 13);
    line += ' ';
    append_right(line, p.group, 6);
    line += "     ";
    append_right(line, p.sending, 13);
    line += ' ';
    append_right(line, p.utc, 4);
    line += ' ';
    append_right(line, p.call, 13);
    line += ' ';
    append_right(line, p.nr, 4);
    return line;
}

std::string contact_prefix(const QSO& q) {
    std::string prefix;
    append_contact_prefix(prefix, q);
    return prefix;
}

} // namespace nordvane
