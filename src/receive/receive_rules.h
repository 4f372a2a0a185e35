#pragma once

#include "common/contest.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// The rule book of the Receive dialog: what makes a typed batch one that may
// be saved, and what is asked about before it is. The dialog shows what these
// checks return and puts the focus where they point; a contest's own rule is
// one more check in check_received_batch, with its own ReceiveRule.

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

// "1512-Q3AB-123": the three fields joined by "-".
std::string received_row_line(const ReceivedRow& row);

// A field of the Receive form: the header's call and QTC number, or the UTC,
// call or number of a row.
enum class ReceiveField { None, Call, QtcNo, RowUtc, RowCall, RowNr };

// Where a check points the operator: a field, and for a row's field its
// number (1 for row 1; 0 for the header's fields).
struct ReceivePlace {
    ReceiveField field = ReceiveField::None;
    int row = 0;
    bool operator==(const ReceivePlace&) const = default;
};

// The rule a check found broken or in doubt.
enum class ReceiveRule {
    None,
    // Refused: the batch cannot be saved as typed.
    NoCall,    // "Enter callsign"
    NoQtcNo,   // "Enter QTC no."
    NoQtc,     // "Enter at least 1 QTC": row 1 is empty
    FaultyRow, // "Check QTC #4"
    // Asked: the operator may save the batch as received all the same.
    NamesSender, // a row names the sending station itself
    OverLimit,   // the batch takes the QTCs exchanged with the sender past the limit
    ContestRule, // the contest's rule forbids the batch, or cannot be checked
};

// A question asked before the batch is saved: Yes saves (after the next
// question, if any), No keeps the dialog with the focus at place.
struct ReceiveQuestion {
    ReceiveRule rule = ReceiveRule::None;
    ReceivePlace place;
    std::string text;
};

// The outcome of checking the whole form before saving: either the first
// failing check's message, rule and place, or the lines of the received
// batch file with the questions to ask before it is written.
struct ReceivedBatchCheck {
    std::string error; // empty when the batch may be saved
    std::vector<std::string> lines;
    ReceiveRule rule = ReceiveRule::None; // of the error
    ReceivePlace place{};                 // of the error
    std::vector<ReceiveQuestion> questions{};
};

// What the checks know besides the form, asked only once the form itself
// passed its checks.
struct ReceiveContext {
    // The QTCs already exchanged with a station, sent and received; none by
    // default.
    std::function<int(std::string_view call)> exchanged = [](std::string_view) { return 0; };
    // The contest's rule and the own calls; the DARC Hell Contest, which
    // asks nothing, by default.
    std::function<ContestStations()> contest = [] { return ContestStations{}; };
};

// The context of the data folder: the QTCs of the stored batches, and the
// program's contest (program_contest_stations) with the own calls of MixW's
// log (mixw_own_calls), read only under a WAE contest.
ReceiveContext stored_receive_context();

// Checks, in this order, the call, the QTC number, then row 1 (which must be
// complete) and rows 2 to 10 (empty ones are skipped; the first faulty row
// stops the check). rows[0] is row 1. The file lines are "QTC from " + call,
// "QTC " + qtc_no, an empty line, then the complete rows in order. A batch
// that passes gets its questions, in this order: the rows naming the sender
// (the place: the first such row's call), then a batch that takes the QTCs
// exchanged with the sender past kMaxQtcsPerStation (the place: the UTC of
// the first row past it), then the contest's rule for a batch from the
// sender to the own station where contest_rule_doubt has a doubt (the
// place: the call).
ReceivedBatchCheck check_received_batch(std::string_view call, std::string_view qtc_no,
                                        const std::vector<ReceivedRow>& rows,
                                        const ReceiveContext& context = {});

// The complete rows (1 for row 1) whose call is the sending station's own,
// stations told apart as station_key tells them; blanks around a typed call
// do not count.
std::vector<int> rows_naming_sender(std::string_view sender, const std::vector<ReceivedRow>& rows);

} // namespace nordvane
