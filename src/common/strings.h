#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// Splits at every separator; empty pieces are kept ("a;;b;" gives a, "", b, "").
std::vector<std::string> split(std::string_view text, char separator);

// ASCII letters only; every other byte stays as it is.
std::string upper_ascii(std::string_view text);
std::string lower_ascii(std::string_view text);

// The text with every control byte (0x00 to 0x1F and 0x7F) written as \xNN
// ("\x00"), so a message shows it and goes on after it; other bytes stay.
std::string printable(std::string_view text);

// The text without the blanks and tabs around it.
std::string_view trim_blanks(std::string_view text);

std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

// Pads on the left with blanks to width; a longer text is returned whole.
std::string right_align(std::string_view text, std::size_t width);

// Strict 32-bit decimal conversion: optional sign, then one or more digits.
// Fails with: "<text>" is an invalid integer
int parse_int32(std::string_view text);

// The first count characters of UTF-8 text, each one whole: a character's
// continuation bytes stay with it (a byte that is no UTF-8 counts as one
// character). The whole text when it has no more.
std::string_view utf8_head(std::string_view text, std::size_t count);

// UTF-8 <-> UTF-16 (invalid UTF-8 bytes become U+FFFD).
std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

} // namespace nordvane
