#pragma once

#include "receive/receive_texts.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// Text copied from MixW's receive window and pasted into the Receive form.
//
// A QTC line is UTC, call and number separated by blanks, "/" or "-", with
// blanks around the pieces allowed: "1209 9A1HA 035", "1209/9A1HA/035",
// "1209 - 9A1HA - 035". The UTC is four digits, or two when the sender gave
// only the minutes ("09 9A1HA 035"); the number is digits; the call holds
// letters, digits and "/" and at least one letter and one digit. The call is
// upper-cased.
std::optional<ReceivedRow> parse_qtc_line(std::string_view line);

// The QTC number of a header line: "QTC" followed by n/m anywhere in the
// line ("de Q2XYZ QTC 3/10 QTC 3/10" gives "3/10"), or n/m alone.
std::optional<std::string> parse_qtc_header(std::string_view line);

// What a pasted text holds, line by line (CR LF, LF or CR end a line).
struct PastedText {
    std::vector<ReceivedRow> qtcs; // in the order pasted
    std::string qtc_no;            // from the first header line; empty when none
    int lines = 0;                 // lines holding more than blanks
    int skipped = 0;               // such lines that are neither QTC nor header
};
PastedText parse_pasted_text(std::string_view text);

// The Receive form after a paste.
struct FormPaste {
    std::vector<ReceivedRow> rows; // the whole form; rows[0] is row 1
    std::string qtc_no;            // the new QTC no.; empty leaves it as it is
    int skipped = 0;               // lines neither QTC nor header
    int left_out = 0;              // QTCs that found no row below row 10
};

// Pastes text into the form whose rows are given, into row first_row (0 for
// row 1; the header fields paste into row 1). Each QTC fills a whole row,
// from first_row down; a two-digit UTC gets its hour as hour_filled_utc
// gives it. Returns nothing when the text is an ordinary paste for the one
// field: a single line that is no QTC line, or several lines of which none
// is a QTC or header line.
std::optional<FormPaste> paste_into_form(std::string_view text, std::vector<ReceivedRow> rows,
                                         std::size_t first_row);

// The UTC of rows[index] with its hour filled in: a UTC of two digits (the
// minutes) below row 1 takes the hour of the nearest four-digit UTC above
// it, one hour more when its minutes are smaller than the minutes there
// (2359, then 01, gives 0001). Any other UTC is returned as it stands.
std::string hour_filled_utc(const std::vector<ReceivedRow>& rows, std::size_t index);

// "2 pasted lines skipped", "1 QTC did not fit", both joined
// by "; ", or empty when the paste took everything.
std::string paste_status_text(int skipped, int left_out);

} // namespace nordvane
