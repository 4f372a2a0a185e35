#include "cabrillo/cabrillo_lines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace nordvane {
namespace {

// One piece of a line: its text right-aligned in width columns ("%*s": blanks
// on the left, a longer text written whole). A literal has width 0.
struct Piece {
    std::string_view text;
    std::size_t width = 0;
};

std::string lay_out(std::initializer_list<Piece> pieces) {
    std::size_t size = 0;
    for (const Piece& p : pieces) {
        size += std::max(p.width, p.text.size());
    }
    std::string line(size, ' ');
    char* at = line.data();
    for (const Piece& p : pieces) {
        const std::size_t columns = std::max(p.width, p.text.size());
        if (!p.text.empty()) {
            std::memcpy(at + (columns - p.text.size()), p.text.data(), p.text.size());
        }
        at += columns;
    }
    return line;
}

char* put_digits(char* at, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + digits;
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
    char digits[32];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, static_cast<long long>(whole)).ptr;
    return lay_out({{std::string_view(digits, static_cast<std::size_t>(end - digits)), 5}});
}

std::string contact_prefix(const QSO& q) {
    const DateTimeParts p = split_timestamp(q.date_time);
    char text[24]; // " HE yyyy-mm-dd hhnn"
    char* at = text;
    std::memcpy(at, " HE ", 4);
    at = put_digits(at + 4, p.year, 4);
    *at++ = '-';
    at = put_digits(at, p.month, 2);
    *at++ = '-';
    at = put_digits(at, p.day, 2);
    *at++ = ' ';
    at = put_digits(at, p.hour, 2);
    at = put_digits(at, p.minute, 2);
    return format_frequency(q.freq_khz).append(text, static_cast<std::size_t>(at - text));
}

std::string qso_line(const QSO& q) {
    return lay_out({{"QSO: "},
                    {contact_prefix(q)},
                    {" "},
                    {q.my_call, 13},
                    {" "},
                    {q.rst_sent, 3},
                    {" "},
                    {q.nr_sent, 6},
                    {" "},
                    {q.call, 13},
                    {" "},
                    {q.rst_rcvd, 3},
                    {" "},
                    {q.nr_rcvd, 6},
                    {" 0"}});
}

std::string qtc_line(const QSO& q, const QtcPieces& p) {
    return qtc_line(contact_prefix(q), p);
}

std::string qtc_line(std::string_view contact_prefix, const QtcPieces& p) {
    return lay_out({{"QTC: "},
                    {contact_prefix},
                    {" "},
                    {p.receiving, 13},
                    {" "},
                    {p.group, 6},
                    {"     "},
                    {p.sending, 13},
                    {" "},
                    {p.utc, 4},
                    {" "},
                    {p.call, 13},
                    {" "},
                    {p.nr, 4}});
}

} // namespace nordvane
