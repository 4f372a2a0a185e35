/*
 * Builds the Receive dialog's messages and the repeat and confirm texts from row numbers and
 * calls. Row numbers are printed as given, so callers pass 1 for row 1.
 */
#include "receive/receive_texts.h"

#include "common/strings.h"
#include "store/qtc_count.h"

namespace nordvane {

std::string row_error_text(int row) {
    return "Check QTC #" + std::to_string(row);
}

std::string over_limit_text(std::string_view call, int exchanged_after) {
    return "This batch takes the QTCs exchanged with " + upper_ascii(call) + " to " +
           std::to_string(exchanged_after) + " (the rules allow " +
           std::to_string(kMaxQtcsPerStation) + "). Save anyway?";
}

std::string names_sender_text(std::string_view sender, const std::vector<int>& rows) {
    std::string numbers;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            // The last number is joined with "and", the others with commas: rows 2, 5 and 7 give
            // "#2, #5 and #7".
            numbers += i + 1 == rows.size() ? " and " : ", ";
        }
        numbers += "#" + std::to_string(rows[i]);
    }
    // Noun and verb follow the count; rows must not be empty, or the sentence names no QTC.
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
