/*
 * Builds the texts that the Send dialog shows, puts on the air and stores. A contact passes
 * through batch_row and row_text into one joined string, which send_qso_text repeats for a single
 * line, send_all_text strings together and sent_batch_lines lists for storing. The header from
 * batch_header travels beside the rows as one string with a line break inside, which the last two
 * functions each resolve in their own way.
 */
#include "send/send_texts.h"

#include "common/strings.h"
#include "common/text_file.h"
#include "common/timestamp.h"

namespace nordvane {

BatchRow batch_row(const QSO& qso) {
    return {format_hhmm(qso.date_time), qso.call, qso.nr_rcvd};
}

std::string row_text(const BatchRow& row) {
    return row.utc + "-" + row.call + "-" + row.nr;
}

std::string contact_row_text(std::string_view raw_line) {
    return row_text(batch_row(parse_qso(raw_line)));
}

std::string sent_meanwhile_text(const std::vector<std::string>& row_texts) {
    std::string rows;
    for (const std::string& row : row_texts) {
        rows += (rows.empty() ? "" : ", ") + printable(row);
    }
    return "Nothing was saved: another Send window has saved a batch with " +
           std::string(row_texts.size() == 1 ? "this contact" : "these contacts") +
           " in the meantime: " + rows +
           ". Generate a new batch from the contacts left, send it and save it.";
}

std::string no_qtcs_left_text(std::string_view call, int exchanged) {
    return std::to_string(exchanged) + " QTCs already exchanged with " + upper_ascii(call) + ".";
}

std::string found_in_log_text(int count) {
    return "QSOs (" + std::to_string(count) + " found in log)";
}

std::string batch_header(std::string_view call, int number, int size) {
    // Batch 12 with 10 rows gives "12/10", written twice in the second line. The "\r\n" before
    // that line is the exact sequence send_all_text searches for, so the two must change together.
    const std::string part = std::to_string(number) + "/" + std::to_string(size);
    return "QTC for " + upper_ascii(call) + "\r\nQTC " + part + " " + part;
}

std::string send_qso_text(int line, std::string_view row_text) {
    const std::string row(row_text);
    return "*** #" + std::to_string(line) + ": " + row + " * " + row + " * " + row + "  ***";
}

// An item with a blank or control character gets its blanks doubled and one more on either side;
// others stay as they are. {"a b", "c"} becomes " a  b   c": the three blanks are one from the
// wrapping's end, the separator's one, and none from "c" itself, plus the doubled pair inside "a
// b".
std::string join_blank_quoted(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        if (i > 0) {
            out.push_back(' ');
        }
        bool wrap = false;
        for (const char c : item) {
            const auto code = static_cast<unsigned char>(c);
            if (code >= 1 && code <= 32) {
                wrap = true;
                break;
            }
        }
        if (wrap) {
            out += ' ' + replace_all(item, " ", "  ") + ' ';
        } else {
            out += item;
        }
    }
    return out;
}

std::string send_all_text(std::string_view header, const std::vector<std::string>& row_texts) {
    std::vector<std::string> items;
    items.reserve(row_texts.size() + 3);
    items.emplace_back("******");
    // The header becomes a single item; as it contains blanks, the join then doubles these five to
    // ten.
    items.push_back(replace_all(header, "\r\n", "     "));
    for (const std::string& row : row_texts) {
        items.push_back("*** " + row);
    }
    items.emplace_back("******");
    return join_blank_quoted(items);
}

std::vector<std::string> sent_batch_lines(std::string_view header,
                                          const std::vector<std::string>& row_texts) {
    std::vector<std::string> lines = split_lines(header);
    // The rows follow the header's lines directly. The dialog passes row 0 first, whose cells read
    // empty, so a "--" line precedes the contacts.
    lines.insert(lines.end(), row_texts.begin(), row_texts.end());
    return lines;
}

} // namespace nordvane
