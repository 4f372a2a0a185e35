/*
 * Reads pasted text line by line and lays the QTCs found in it over a copy of the form's rows.
 * parse_pasted_text sorts the lines with parse_qtc_header, parse_qtc_line and looks_like_qtc_line,
 * in that order, and paste_into_form then places the result and fills in short UTCs. No state is
 * kept between calls. The helpers pass views into the caller's text around, and what is returned
 * is copied into strings, so a result does not depend on that text staying alive.
 */
#include "receive/qtc_paste.h"

#include "common/strings.h"

namespace nordvane {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// True for empty text as well, so callers make sure first that there is something to test.
bool all_digits(std::string_view text) {
    for (const char c : text) {
        if (!is_digit(c)) {
            return false;
        }
    }
    return true;
}

std::string_view without_leading_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view without_trailing_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Removes the separator between two pieces from the front of text: blanks
// with at most one "/" or "-" among them. False when there is none.
bool drop_leading_separator(std::string_view& text) {
    const std::size_t before = text.size();
    text = without_leading_blanks(text);
    if (!text.empty() && (text.front() == '/' || text.front() == '-')) {
        text = without_leading_blanks(text.substr(1));
    }
    // Any shortening counts as a separator, so blanks alone are enough. A second "-" stays in
    // front of the call, where looks_like_call refuses it.
    return text.size() != before;
}

bool drop_trailing_separator(std::string_view& text) {
    const std::size_t before = text.size();
    text = without_trailing_blanks(text);
    if (!text.empty() && (text.back() == '/' || text.back() == '-')) {
        text.remove_suffix(1);
        text = without_trailing_blanks(text);
    }
    return text.size() != before;
}

std::string_view trimmed(std::string_view text) {
    return without_trailing_blanks(without_leading_blanks(text));
}

bool looks_like_call(std::string_view call) {
    bool letter = false;
    bool digit = false;
    for (const char c : call) {
        if (is_letter(c)) {
            letter = true;
        } else if (is_digit(c)) {
            digit = true;
        } else if (c != '/') {
            return false;
        }
    }
    return letter && digit;
}

// "3/10" from text that starts with n/m (blanks allowed around the "/");
// rest is what follows it.
std::optional<std::string> group_number(std::string_view text, std::string_view& rest) {
    // Takes the digits before the "/", then those after it, and joins them without the blanks: "3
    // / 10 QTC" gives "3/10" and leaves " QTC" in rest. On failure rest is not touched.
    std::size_t i = 0;
    while (i < text.size() && is_digit(text[i])) {
        ++i;
    }
    const std::string_view n = text.substr(0, i);
    std::string_view after = trimmed(text.substr(i));
    if (n.empty() || after.empty() || after.front() != '/') {
        return std::nullopt;
    }
    after = trimmed(after.substr(1));
    std::size_t j = 0;
    while (j < after.size() && is_digit(after[j])) {
        ++j;
    }
    if (j == 0) {
        return std::nullopt;
    }
    rest = after.substr(j);
    return std::string(n) + "/" + std::string(after.substr(0, j));
}

// The lines of text; CR LF, LF and CR each end one.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            // Steps over the LF of a CR LF pair, which would otherwise end a second, empty line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    // Adds a last line that has no line end. Text that closes with a line end gets no extra empty
    // line.
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

} // namespace

std::optional<ReceivedRow> parse_qtc_line(std::string_view line) {
    std::string_view rest = trimmed(line);
    std::size_t utc_end = 0;
    while (utc_end < rest.size() && is_digit(rest[utc_end])) {
        ++utc_end;
    }
    // The whole run of leading digits has to be the UTC, so "12099A1HA 035", with five digits in
    // front, is refused.
    if (utc_end != 2 && utc_end != 4) {
        return std::nullopt;
    }
    const std::string_view utc = rest.substr(0, utc_end);
    rest.remove_prefix(utc_end);
    // The number is peeled off from the back, as the UTC was from the front, and what remains
    // between them is the call. This keeps a "/" inside the call: "1209/OH0/DL5XYZ/P/035" leaves
    // "/OH0/DL5XYZ/P/", and so "OH0/DL5XYZ/P".
    std::size_t nr_start = rest.size();
    while (nr_start > 0 && is_digit(rest[nr_start - 1])) {
        --nr_start;
    }
    const std::string_view nr = rest.substr(nr_start);
    rest.remove_suffix(nr.size());
    // The order counts: both separators must be off rest before looks_like_call sees it, since a
    // blank or "-" left on it would fail the test.
    if (nr.empty() || !drop_leading_separator(rest) || !drop_trailing_separator(rest) ||
        !looks_like_call(rest)) {
        return std::nullopt;
    }
    // UTC and number stay text, which keeps leading zeros such as those of "035".
    return ReceivedRow{std::string(utc), upper_ascii(rest), std::string(nr)};
}

bool looks_like_qtc_line(std::string_view line) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    const std::string_view text = trimmed(line);
    // Runs one step past the last character so that the end of the text closes the last piece.
    // That case is tested first, before text[i] is read.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || is_blank(text[i]) || text[i] == '/' || text[i] == '-') {
            // Separators in a row give no empty piece, so front() further down finds a character
            // in each piece.
            if (i > start) {
                pieces.push_back(text.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    if (pieces.size() < 3 || !all_digits(pieces.front()) || !is_digit(pieces.back().front())) {
        return false;
    }
    // The first piece is known to be digits. A date such as "12/05/2024" passes the tests above
    // but holds no letter, so it is not taken for a QTC.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        for (const char c : pieces[i]) {
            if (is_letter(c)) {
                return true;
            }
        }
    }
    return false;
}

std::optional<std::string> parse_qtc_header(std::string_view line) {
    const std::string upper = upper_ascii(trimmed(line));
    const std::string_view text = upper;
    std::string_view rest;
    // Something left after n/m means the number does not stand alone, and the line then needs a
    // "QTC" in front of it.
    if (const auto alone = group_number(text, rest); alone && trimmed(rest).empty()) {
        return alone;
    }
    for (std::size_t at = text.find("QTC"); at != std::string_view::npos;
         at = text.find("QTC", at + 1)) {
        // Inside a longer word "QTC" does not count; the search goes on behind it.
        if (at > 0 && (is_letter(text[at - 1]) || is_digit(text[at - 1]))) {
            continue;
        }
        if (auto number = group_number(trimmed(text.substr(at + 3)), rest)) {
            return number;
        }
    }
    return std::nullopt;
}

PastedText parse_pasted_text(std::string_view text) {
    PastedText pasted;
    for (const std::string_view line : lines_of(text)) {
        if (trimmed(line).empty()) {
            continue;
        }
        ++pasted.lines;
        // The header test has to come first: "12 QTC 3/10" also has the shape of a garbled QTC
        // line and would otherwise take up a row.
        if (auto header = parse_qtc_header(line)) {
            // Later headers keep the first number and are not counted as skipped.
            if (pasted.qtc_no.empty()) {
                pasted.qtc_no = *header;
            }
        } else if (auto qtc = parse_qtc_line(line)) {
            pasted.qtcs.push_back({*qtc, {}});
        } else if (looks_like_qtc_line(line)) {
            pasted.qtcs.push_back({{}, std::string(trimmed(line))});
        } else {
            ++pasted.skipped;
        }
    }
    return pasted;
}

std::optional<FormPaste> paste_into_form(std::string_view text, std::vector<ReceivedRow> rows,
                                         std::size_t first_row) {
    const PastedText pasted = parse_pasted_text(text);
    // A single line is a batch only when it reads as a QTC; a garbled one is
    // the operator's text for the field.
    const bool batch = pasted.lines > 1 ? !pasted.qtcs.empty() || !pasted.qtc_no.empty()
                                        : pasted.qtcs.size() == 1 && pasted.qtcs[0].unread.empty();
    // One header line alone is no batch either, and neither is empty text, which has no lines.
    if (!batch) {
        return std::nullopt;
    }
    FormPaste form{std::move(rows), pasted.qtc_no, pasted.skipped, 0, 0, {}};
    // One entry per row, all without a value until a QTC takes the row.
    form.marks.resize(form.rows.size());
    std::size_t row = first_row;
    for (const PastedQtc& qtc : pasted.qtcs) {
        // The loop runs on to count what does not fit: ten QTCs pasted from row 3 of a ten-row
        // form fill eight rows and leave two out. A garbled line beyond the end counts here and
        // not as unread.
        if (row >= form.rows.size()) {
            ++form.left_out;
            continue;
        }
        form.rows[row] = qtc.row;
        // Must follow the assignment above, because hour_filled_utc reads the minutes from this
        // row. Going downwards lets each row use hours filled in just before: 2359, 01, 02 become
        // 2359, 0001, 0002.
        form.rows[row].utc = hour_filled_utc(form.rows, row);
        form.marks[row] = qtc.unread;
        if (!qtc.unread.empty()) {
            ++form.unread;
        }
        ++row;
    }
    return form;
}

// The index must be that of an existing row.
std::string hour_filled_utc(const std::vector<ReceivedRow>& rows, std::size_t index) {
    const std::string& minutes = rows[index].utc;
    if (index == 0 || minutes.size() != 2 || !all_digits(minutes)) {
        return minutes;
    }
    // Rows above with an empty or two-digit UTC are passed over, so a garbled line does not break
    // the chain of hours.
    for (std::size_t above = index; above-- > 0;) {
        const std::string& utc = rows[above].utc;
        if (utc.size() != 4 || !all_digits(utc)) {
            continue;
        }
        int hour = std::stoi(utc.substr(0, 2));
        // Equal minutes stay in the same hour. With 1258 above, 03 is smaller than 58, so hour 12
        // becomes 13 and the result is 1303.
        if (std::stoi(minutes) < std::stoi(utc.substr(2))) {
            hour = (hour + 1) % 24;
        }
        return std::string(1, char('0' + hour / 10)) + char('0' + hour % 10) + minutes;
    }
    return minutes;
}

std::optional<std::string> lone_qtc_header(std::string_view text) {
    const PastedText pasted = parse_pasted_text(text);
    // With one line in all, a number can only have come from that line.
    if (pasted.lines != 1 || pasted.qtc_no.empty()) {
        return std::nullopt;
    }
    return pasted.qtc_no;
}

std::string unread_line_text(std::string_view line) {
    return "Pasted line not read: " + std::string(line);
}

// The parts appear as skipped, unread, left out, which is not the order of the parameters. For (2,
// 1, 0) the text is "2 pasted lines skipped; 1 QTC did not fit".
std::string paste_status_text(int skipped, int left_out, int unread) {
    std::string text;
    if (skipped > 0) {
        text = std::to_string(skipped) + (skipped == 1 ? " pasted line" : " pasted lines") +
               " skipped";
    }
    if (unread > 0) {
        if (!text.empty()) {
            text += "; ";
        }
        text += std::to_string(unread) +
                (unread == 1 ? " garbled QTC line left its row"
                             : " garbled QTC lines left their rows") +
                " empty";
    }
    if (left_out > 0) {
        if (!text.empty()) {
            text += "; ";
        }
        text += std::to_string(left_out) + (left_out == 1 ? " QTC" : " QTCs") + " did not fit";
    }
    return text;
}

} // namespace nordvane
