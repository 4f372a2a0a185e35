/*
 * Turns the typed fields of the Receive form into row verdicts, operator questions and the lines
 * of a batch. check_row is the shared judge: check_received_batch stores exactly the rows it calls
 * complete, and rows_naming_sender looks at those same rows, so both agree on what a row is worth.
 * The functions keep no state between calls, and row numbers in texts and results start at 1 while
 * the vectors start at 0.
 */
#include "receive/receive_texts.h"

#include "common/strings.h"
#include "store/qtc_count.h"

namespace nordvane {
namespace {

// Characters, not bytes: a UTF-8 continuation byte starts no character.
std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        // The mask keeps the top two bits, which are 10 in a continuation byte. "é" is the bytes
        // C3 A9: C3 is counted, A9 is not, giving 1.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

} // namespace

RowCheck check_row(const ReceivedRow& row) {
    // A blank is content here: a row holding a single space in one field is faulty, not empty.
    if (row.utc.empty() && row.call.empty() && row.nr.empty()) {
        return RowCheck::Empty;
    }
    if (character_count(row.utc) == 4 && !row.call.empty() && !row.nr.empty()) {
        return RowCheck::Complete;
    }
    return RowCheck::Faulty;
}

// Expects a row that check_row calls faulty. The NR is found by elimination, so a complete row
// would also give 2.
int faulty_field(const ReceivedRow& row) {
    if (character_count(row.utc) != 4) {
        return 0;
    }
    return row.call.empty() ? 1 : 2;
}

std::string row_error_text(int row) {
    return "Check QTC #" + std::to_string(row);
}

std::string received_row_line(const ReceivedRow& row) {
    return row.utc + "-" + row.call + "-" + row.nr;
}

ReceivedBatchCheck check_received_batch(std::string_view call, std::string_view qtc_no,
                                        const std::vector<ReceivedRow>& rows) {
    if (call.empty()) {
        return {kEnterCallsignText, {}};
    }
    if (qtc_no.empty()) {
        return {kEnterQtcNoText, {}};
    }
    std::vector<std::string> lines = {"QTC from " + std::string(call), "QTC " + std::string(qtc_no),
                                      ""};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        switch (check_row(rows[i])) {
        case RowCheck::Empty:
            // An empty row 1 ends the check even when later rows are filled; from row 2 on a gap
            // is skipped and leaves no line.
            if (number == 1) {
                return {kEnterOneQtcText, {}};
            }
            break;
        case RowCheck::Complete:
            lines.push_back(received_row_line(rows[i]));
            break;
        case RowCheck::Faulty:
            // The lines gathered so far are dropped, so a result with an error never carries part
            // of a batch.
            return {row_error_text(number), {}};
        }
    }
    // Without rows the loop never runs and its test of row 1 is not reached, so this gives the
    // same message.
    if (rows.empty()) {
        return {kEnterOneQtcText, {}};
    }
    return {{}, lines};
}

std::string over_limit_text(std::string_view call, int exchanged_after) {
    return "This batch takes the QTCs exchanged with " + upper_ascii(call) + " to " +
           std::to_string(exchanged_after) + " (the rules allow " +
           std::to_string(kMaxQtcsPerStation) + "). Save anyway?";
}

std::vector<int> rows_naming_sender(std::string_view sender, const std::vector<ReceivedRow>& rows) {
    const auto trimmed = [](std::string_view text) {
        const std::size_t first = text.find_first_not_of(" \t");
        // Text of blanks alone has no first character, and substr from npos would throw. For "
        // Q3AB " first is 2 and the last is 5, so 4 characters are kept.
        return first == std::string_view::npos
                   ? std::string_view()
                   : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    };
    const std::string station = station_key(trimmed(sender));
    std::vector<int> naming;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (check_row(rows[i]) == RowCheck::Complete &&
            station_key(trimmed(rows[i].call)) == station) {
            naming.push_back(static_cast<int>(i) + 1);
        }
    }
    return naming;
}

std::string names_sender_text(std::string_view sender, const std::vector<int>& rows) {
    std::string numbers;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            // The last number is joined by "and", the earlier ones by commas: 3, 5 and 7 give "#3,
            // #5 and #7".
            numbers += i + 1 == rows.size() ? " and " : ", ";
        }
        numbers += "#" + std::to_string(rows[i]);
    }
    return (rows.size() == 1 ? "QTC " + numbers + " names" : "QTCs " + numbers + " name") +
           " the sending station " + upper_ascii(sender) + " itself. Save anyway?";
}

std::string agn_text(int row) {
    const std::string n = std::to_string(row);
    return "AGN #" + n + "??? AGN #" + n + "???";
}

std::string cfm_text(int row) {
    const std::string n = std::to_string(row);
    return "CFM #" + n + " *** CFM #" + n;
}

} // namespace nordvane
