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

// A line shaped like a numbered QTC line that parse_qtc_line cannot read,
// garbled on the way: digits, then at least two more pieces between blanks,
// "/" or "-", one of them holding a letter, the last starting with a digit
// ("2561 OK1ABC 12A", "1209 9A1-HA 035"). Lines of other text are not.
bool looks_like_qtc_line(std::string_view line);

// The QTC number of a header line: "QTC" followed by n/m anywhere in the
// line ("de Q2XYZ QTC 3/10 QTC 3/10" gives "3/10"), or n/m alone.
std::optional<std::string> parse_qtc_header(std::string_view line);

// One QTC line of a pasted text: read, or garbled (unread holds the line).
struct PastedQtc {
    ReceivedRow row;    // empty when the line could not be read
    std::string unread; // the garbled line as pasted; empty when it was read
};

// What a pasted text holds, line by line (CR LF, LF or CR end a line).
struct PastedText {
    std::vector<PastedQtc> qtcs; // read and garbled, in the order pasted
    std::string qtc_no;          // from the first header line; empty when none
    int lines = 0;               // lines holding more than blanks
    int skipped = 0;             // such lines that are neither QTC nor header
};
PastedText parse_pasted_text(std::string_view text);

// The Receive form after a paste.
struct FormPaste {
    std::vector<ReceivedRow> rows; // the whole form; rows[0] is row 1
    std::string qtc_no;            // the new QTC no.; empty leaves it as it is
    int skipped = 0;               // lines neither QTC nor header
    int left_out = 0;              // QTCs that found no row below row 10
    int unread = 0;                // garbled QTC lines that took a row
    // Per row: nothing when the paste left the row alone, an empty text
    // when it filled the row, the garbled line when it left the row empty
    // for that line.
    std::vector<std::optional<std::string>> marks;
};

// Pastes text into the form whose rows are given, into row first_row (0 for
// row 1; the header fields paste into row 1). Each QTC fills a whole row,
// from first_row down; a two-digit UTC gets its hour as hour_filled_utc
// gives it. A garbled QTC line takes its row too, left empty, so every
// later line keeps the number the sender gave it. Returns nothing when the text is an ordinary
// paste for the one field: a single line that is no QTC line, or several lines of which none is a
// QTC or header line.
std::optional<FormPaste> paste_into_form(std::string_view text, std::vector<ReceivedRow> rows,
                                         std::size_t first_row);

// The UTC of rows[index] with its hour filled in: a UTC of two digits (the
// minutes) below row 1 takes the hour of the nearest four-digit UTC above
// it, one hour more when its minutes are smaller than the minutes there
// (2359, then 01, gives 0001). Any other UTC is returned as it stands.
std::string hour_filled_utc(const std::vector<ReceivedRow>& rows, std::size_t index);

// The QTC number of a text that is one header line and nothing else
// ("QTC 3/10" gives "3/10"), pasted into QTC no.
std::optional<std::string> lone_qtc_header(std::string_view text);

// "2 pasted lines skipped", "1 garbled QTC line left its row empty",
// "1 QTC did not fit", joined by "; ", or empty when the paste took
// everything.
std::string paste_status_text(int skipped, int left_out, int unread = 0);

// "Pasted line not read: 2561 OK1ABC 12A", told for a row left empty.
std::string unread_line_text(std::string_view line);

} // namespace nordvane
