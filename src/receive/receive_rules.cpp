/*
 * Decides whether a typed batch may be saved, and turns it into file lines plus questions for the
 * operator. Each row is first classed as empty, complete or faulty, and the batch check builds on
 * that class. Refusals come first and end the check at once; doubts are collected afterwards, so
 * several can be asked about one batch. Stored counts and the contest are reached only through the
 * context's functions, after the refusals. Nothing is kept between calls.
 */
#include "receive/receive_rules.h"

#include "common/strings.h"
#include "receive/receive_texts.h"
#include "send/contest_stations.h"
#include "store/qtc_count.h"

#include <algorithm>
#include <optional>

namespace nordvane {
namespace {

// Characters, not bytes: a UTF-8 continuation byte starts no character.
std::size_t character_count(std::string_view text) {
    // Counts the bytes that do not have the bit pattern 10xxxxxx, so a two-byte "é" (C3 A9) counts
    // once.
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// Lines and questions stay empty in a refusal, so a refused batch carries nothing to write.
ReceivedBatchCheck refused(ReceiveRule rule, ReceivePlace place, std::string text) {
    ReceivedBatchCheck check;
    check.error = std::move(text);
    check.rule = rule;
    check.place = place;
    return check;
}

// Only for a faulty row: the array order must match the 0, 1, 2 that faulty_field returns.
ReceiveField field_of_fault(const ReceivedRow& row) {
    constexpr ReceiveField fields[] = {ReceiveField::RowUtc, ReceiveField::RowCall,
                                       ReceiveField::RowNr};
    return fields[faulty_field(row)];
}

// The rows (1 for row 1) that will be saved.
std::vector<int> complete_rows(const std::vector<ReceivedRow>& rows) {
    std::vector<int> complete;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (check_row(rows[i]) == RowCheck::Complete) {
            complete.push_back(static_cast<int>(i) + 1);
        }
    }
    return complete;
}

} // namespace

RowCheck check_row(const ReceivedRow& row) {
    if (row.utc.empty() && row.call.empty() && row.nr.empty()) {
        return RowCheck::Empty;
    }
    // Only the length of the UTC is tested, not whether it holds digits.
    if (character_count(row.utc) == 4 && !row.call.empty() && !row.nr.empty()) {
        return RowCheck::Complete;
    }
    return RowCheck::Faulty;
}

int faulty_field(const ReceivedRow& row) {
    if (character_count(row.utc) != 4) {
        return 0;
    }
    // With the UTC ruled out and the call filled, a faulty row can only lack its NR; a complete
    // row would get 2 as well, so callers check the row first.
    return row.call.empty() ? 1 : 2;
}

std::string received_row_line(const ReceivedRow& row) {
    return row.utc + "-" + row.call + "-" + row.nr;
}

ReceiveContext stored_receive_context() {
    // The count is taken when the check asks for it, not when the context is built.
    return {[](std::string_view call) { return count_stored_qtcs(call).exchanged(); },
            [] { return program_contest_stations(mixw_own_calls); }};
}

ReceivedBatchCheck check_received_batch(std::string_view call, std::string_view qtc_no,
                                        const std::vector<ReceivedRow>& rows,
                                        const ReceiveContext& context) {
    if (call.empty()) {
        return refused(ReceiveRule::NoCall, {ReceiveField::Call, 0}, kEnterCallsignText);
    }
    if (qtc_no.empty()) {
        return refused(ReceiveRule::NoQtcNo, {ReceiveField::QtcNo, 0}, kEnterQtcNoText);
    }
    // Tested before the loop, which would skip an empty row 1 and accept the batch.
    if (rows.empty() || check_row(rows[0]) == RowCheck::Empty) {
        return refused(ReceiveRule::NoQtc, {ReceiveField::RowUtc, 1}, kEnterOneQtcText);
    }
    ReceivedBatchCheck check;
    check.lines = {"QTC from " + std::string(call), "QTC " + std::string(qtc_no), ""};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        switch (check_row(rows[i])) {
        case RowCheck::Empty:
            break;
        case RowCheck::Complete:
            check.lines.push_back(received_row_line(rows[i]));
            break;
        case RowCheck::Faulty:
            // Leaves the whole function, dropping the lines gathered so far.
            return refused(ReceiveRule::FaultyRow, {field_of_fault(rows[i]), number},
                           row_error_text(number));
        }
    }

    // A station does not pass on its own contacts; a line naming the sender
    // is most likely miscopied, but the operator decides.
    if (const std::vector<int> naming = rows_naming_sender(call, rows); !naming.empty()) {
        check.questions.push_back({ReceiveRule::NamesSender,
                                   {ReceiveField::RowCall, naming.front()},
                                   names_sender_text(call, naming)});
    }
    // The sender may have passed the limit of the rules; the operator decides
    // whether the batch is recorded as it was received.
    const std::vector<int> saved = complete_rows(rows);
    // No faulty row is left here and row 1 is complete, so saved holds at least one row.
    const int before = context.exchanged(call);
    const int after = before + static_cast<int>(saved.size());
    if (after > kMaxQtcsPerStation) {
        // The index is the room left under the limit: with room for 3, saved[3], the fourth
        // complete row, is the first past it. Being over the limit means saved has more rows than
        // that room; if the limit was already reached, max keeps the index at 0.
        const int first_past =
            saved[static_cast<std::size_t>(std::max(0, kMaxQtcsPerStation - before))];
        check.questions.push_back({ReceiveRule::OverLimit,
                                   {ReceiveField::RowUtc, first_past},
                                   over_limit_text(call, after)});
    }
    // The contest's rule: the country file can be wrong, the operator decides.
    if (const std::optional<std::string> doubt =
            contest_rule_doubt(context.contest(), call, QtcDirection::Received)) {
        check.questions.push_back(
            {ReceiveRule::ContestRule, {ReceiveField::Call, 0}, *doubt + " Save anyway?"});
    }
    return check;
}

std::vector<int> rows_naming_sender(std::string_view sender, const std::vector<ReceivedRow>& rows) {
    // Both sides go through the same trimming and station_key, so the comparison is between
    // stations, not spellings.
    const std::string station = station_key(trim_blanks(sender));
    std::vector<int> naming;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (check_row(rows[i]) == RowCheck::Complete &&
            station_key(trim_blanks(rows[i].call)) == station) {
            naming.push_back(static_cast<int>(i) + 1);
        }
    }
    return naming;
}

} // namespace nordvane
