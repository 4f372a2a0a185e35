#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// The operator's messages of the Receive dialog.
inline constexpr const char* kEnterCallsignText = "Enter callsign";
inline constexpr const char* kEnterQtcNoText = "Enter QTC no.";
inline constexpr const char* kEnterOneQtcText = "Enter at least 1 QTC";
inline constexpr const char* kExitWithoutSavingText = "Do you want to exit without saving?";
inline constexpr const char* kAgnHeaderText = "*** PSE AGN HEADER ??? AGN HEADER ???";

// "This batch takes the QTCs exchanged with Q2XYZ to 12 (the rules allow
// 10). Save anyway?", asked before a batch that passes the limit is saved.
std::string over_limit_text(std::string_view call, int exchanged_after);

// The number of QTC rows of the form.
inline constexpr int kReceivedRows = 10;

// One row of the form as typed.
struct ReceivedRow {
    std::string utc;
    std::string call;
    std::string nr;
};

// Empty: all three fields empty. Complete: UTC of exactly four characters
// and both other fields filled. Anything else is faulty.
enum class RowCheck { Empty = 0, Complete = 1, Faulty = 2 };
RowCheck check_row(const ReceivedRow& row);

// The first field of a faulty row that keeps it from being complete: 0 the
// UTC, 1 the call, 2 the NR.
int faulty_field(const ReceivedRow& row);

// "Check QTC #4", shown for a faulty row.
std::string row_error_text(int row);

// "1512-Q3AB-123": the three fields joined by "-".
std::string received_row_line(const ReceivedRow& row);

// The outcome of checking the whole form before saving: either the first
// failing check's message, or the lines of the received batch file.
struct ReceivedBatchCheck {
    std::string error; // empty when the batch may be saved
    std::vector<std::string> lines;
};

// Checks, in this order, the call, the QTC number, then row 1 (which must be
// complete) and rows 2 to 10 (empty ones are skipped; the first faulty row
// stops the check). rows[0] is row 1. The file lines are "QTC from " + call,
// "QTC " + qtc_no, an empty line, then the complete rows in order.
ReceivedBatchCheck check_received_batch(std::string_view call, std::string_view qtc_no,
                                        const std::vector<ReceivedRow>& rows);

// The complete rows (1 for row 1) whose call is the sending station's own,
// stations told apart as station_key tells them; blanks around a typed call
// do not count.
std::vector<int> rows_naming_sender(std::string_view sender, const std::vector<ReceivedRow>& rows);

// "QTC #3 names the sending station Q2XYZ itself. Save anyway?", or "QTCs #3
// and #5 name ...", asked before such a batch is saved.
std::string names_sender_text(std::string_view sender, const std::vector<int>& rows);

// "AGN #3??? AGN #3???" and "CFM #3 *** CFM #3".
std::string agn_text(int row);
std::string cfm_text(int row);

} // namespace nordvane
