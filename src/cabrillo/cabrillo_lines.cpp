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

// The kHz value rounded to a whole number, right-aligned in 5 columns; at
// least 32 bytes of room. Returns the length.
std::size_t put_frequency(char* text, double freq_khz) {
    // Rounded here rather than by printf, which takes a half to the even
    // neighbour. The fraction of a double is exact, so a kHz value from a
    // frequency in Hz ending in 500 is exactly one half.
    double whole = std::floor(freq_khz);
    if (freq_khz - whole >= 0.5) {
        whole += 1.0;
    }
    // A frequency from MixW's log lies far inside; this keeps the conversion
    // defined for any value.
    whole = std::clamp(whole, -1e15, 1e15);
    char digits[24];
    const std::size_t size = static_cast<std::size_t>(
        std::to_chars(digits, digits + sizeof digits, static_cast<long long>(whole)).ptr - digits);
    const std::size_t pad = size < 5 ? 5 - size : 0;
    std::memset(text, ' ', pad);
    std::memcpy(text + pad, digits, size);
    return pad + size;
}

constexpr std::size_t kPrefixSize = 64;

// "ffff HE yyyy-mm-dd hhnn", the mode being the contest's; returns the length.
std::size_t put_prefix(char* text, const QSO& q, Contest contest) {
    char* at = text + put_frequency(text, q.freq_khz);
    const DateTimeParts p = split_timestamp(q.date_time);
    const std::string_view mode = cabrillo_mode(contest); // two letters
    *at++ = ' ';
    std::memcpy(at, mode.data(), mode.size());
    at += mode.size();
    *at++ = ' ';
    at = put_digits(at, p.year, 4);
    *at++ = '-';
    at = put_digits(at, p.month, 2);
    *at++ = '-';
    at = put_digits(at, p.day, 2);
    *at++ = ' ';
    at = put_digits(at, p.hour, 2);
    at = put_digits(at, p.minute, 2);
    return static_cast<std::size_t>(at - text);
}

} // namespace

std::string format_frequency(double freq_khz) {
    char text[32];
    return std::string(text, put_frequency(text, freq_khz));
}

std::string contact_prefix(const QSO& q, Contest contest) {
    char text[kPrefixSize];
    return std::string(text, put_prefix(text, q, contest));
}

std::string qso_line(const QSO& q, Contest contest) {
    char prefix[kPrefixSize];
    return lay_out({{"QSO: "},
                    {std::string_view(prefix, put_prefix(prefix, q, contest))},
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

std::string qtc_line(const QSO& q, const QtcPieces& p, Contest contest) {
    char prefix[kPrefixSize];
    return qtc_line(std::string_view(prefix, put_prefix(prefix, q, contest)), p);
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
