/*
 * Text helpers that keep no state between calls. Most work byte by byte; the ASCII-only ones leave
 * multi-byte UTF-8 characters intact, since those consist of bytes from 0x80 up. parse_int32
 * reports bad input by throwing an Error whose message goes through quoted and printable, so
 * control bytes show. utf8_head and trim_blanks return views into their argument, which must
 * outlive the result.
 */
#include "common/strings.h"

#include "common/error.h"

#include <charconv>
#include <system_error>

namespace nordvane {

Error missing_home_error(const std::string& variable) {
    return Error("The environment variable " + variable +
                 " is not set or empty, so Nordvane cannot find the folder for its settings and "
                 "data. Nothing was created.");
}

std::string quoted(const std::string& text) {
    return "\"" + printable(text) + "\"";
}

std::string printable(std::string_view text) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up would be negative, pass the test below as a
        // control byte and index kHex out of range.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // The rest after the last separator, empty when the text ends in one. Empty text thus
            // gives one empty piece, never an empty vector.
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // A plain range test does not depend on the locale, as toupper would.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    // An empty search text matches everywhere with length 0, so start would never advance and the
    // loop would not end.
    if (from.empty()) {
        return std::string(text);
    }
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(from, start);
        if (at == std::string_view::npos) {
            out.append(text.substr(start));
            return out;
        }
        out.append(text.substr(start, at - start));
        out.append(to);
        // The search goes on behind the match in the source, so inserted text is not searched
        // again: "a" to "aa" turns "aa" into "aaaa".
        start = at + from.size();
    }
}

std::string right_align(std::string_view text, std::size_t width) {
    std::string out;
    // The sizes are unsigned, so without this test the subtraction would wrap for a longer text.
    if (text.size() < width) {
        out.assign(width - text.size(), ' ');
    }
    out.append(text);
    return out;
}

int parse_int32(std::string_view text) {
    // from_chars takes a '-' but no '+': a '+' is dropped first, and a sign
    // after it is then refused as a second sign.
    std::string_view digits = text;
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
    }
    int value = 0;
    const char* const end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    // The error covers text without digits and values beyond int, such as 2147483648; stop != end
    // catches a tail, as in "12x". The last test refuses "+-5", whose remaining "-5" from_chars
    // accepts.
    if (error != std::errc() || stop != end ||
        (digits.size() < text.size() && digits.starts_with('-'))) {
        throw Error(quoted(std::string(text)) + " is an invalid integer");
    }
    return value;
}

std::string_view utf8_head(std::string_view text, std::size_t count) {
    // Counts character starts seen so far. The cut falls at the start after count of them: in "é1"
    // with count 1, the "1" at byte 2 is that start, so both bytes of "é" are returned.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each byte but a continuation byte (10xxxxxx) starts a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == count) {
            return text.substr(0, i);
        }
    }
    return text;
}

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < text.size()) {
        const unsigned char c = byte(i);
        // These defaults stay for a byte that cannot start a character, which becomes one U+FFFD.
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            // Checked first, so a sequence cut off by the end of the text is not read past it.
            bool ok = i + len <= text.size();
            for (std::size_t k = 1; ok && k < len; ++k) {
                ok = (byte(i + k) & 0xC0) == 0x80;
            }
            if (ok) {
                // The shifted mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths
                // 2, 3 and 4. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
                cp = c & (0x7F >> len);
                for (std::size_t k = 1; k < len; ++k) {
                    cp = (cp << 6) | (byte(i + k) & 0x3F);
                }
            } else {
                cp = 0xFFFD;
                // Only the lead byte is consumed; the next ones are examined afresh, so C3 41
                // gives U+FFFD and then "A".
                len = 1;
            }
        }
        // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, which splits
        // into D83D and DE00.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            // Four bytes can encode values above 0x10FFFF, which UTF-16 cannot hold; they end here
            // as U+FFFD.
            out.push_back(static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp));
        }
        i += len;
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Reverses the split in utf8_to_utf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which
            // is U+1F600. The low half is then skipped, or it would be taken for a lone one.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string_view trim_blanks(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) {
        return {};
    }
    // Some other character exists at this point, so the search from the end must succeed.
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

} // namespace nordvane
