#pragma once

#include "mixw/mixw_log.h"

#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// The operator's messages of the Send dialog.
inline constexpr const char* kNoUnusedQsosText = "0 valid (unused) QSOs found in log.";
inline constexpr const char* kEnterCallText = "Enter call";
// Under the table when Call or Include no longer match the batch shown.
inline constexpr const char* kBatchChangedText =
    "Call or Include changed: Generate again to send or save.";
// The header's place before a batch is generated.
inline constexpr const char* kNoBatchHeader = "QTC for ......\nQTC .../...";
inline constexpr const char* kExitWithoutMarkingText =
    "Do you want to exit without marking the QTC as sent? QSOs visible on the screen will be "
    "reused next time.";

// "10 QTCs already exchanged with Q1ABC.": Generate refuses, the rules
// allowing no more QTCs with that station.
std::string no_qtcs_left_text(std::string_view call, int exchanged);

// The three cells of one row of the batch table.
struct BatchRow {
    std::string utc;
    std::string call;
    std::string nr;
};

// A contact's row: its time as "hhmm", its call and the number it received,
// the last two as they stand in MixW's log.
BatchRow batch_row(const QSO& qso);

// The cells joined by "-": "1432-Q1ABC-017"; the title row gives "--".
std::string row_text(const BatchRow& row);

// The row text of a contact given as its raw MixW log line: its line in a
// sent batch file.
std::string contact_row_text(std::string_view raw_line);

// Save refused: another Send window saved a batch with some of these
// contacts (their row texts) in the meantime.
std::string sent_meanwhile_text(const std::vector<std::string>& row_texts);

// The caption beside the count: "QSOs (25 found in log)".
std::string found_in_log_text(int count);

// The two-line batch header, joined by CR LF:
// "QTC for Q1ABC" and "QTC 5/10 5/10" (the call's letters a-z upper-cased).
std::string batch_header(std::string_view call, int number, int size);

// One batch line on the air, three times:
// "*** #3: 0915-Q1ABC-017 * 0915-Q1ABC-017 * 0915-Q1ABC-017  ***".
std::string send_qso_text(int line, std::string_view row_text);

// Joins items with one blank; an item holding a blank or a control
// character (1 to 31) is first wrapped in blanks with its own blanks doubled.
std::string join_blank_quoted(const std::vector<std::string>& items);

// The whole batch on one line: "******", the header with its line break
// turned into five blanks, "*** " + each row text, "******", joined by
// join_blank_quoted. row_texts holds rows 0 (the title row) to n.
std::string send_all_text(std::string_view header, const std::vector<std::string>& row_texts);

// The lines of a sent batch file: the header's two lines, then the row texts
// of rows 0 (the title row, "--") to n.
std::vector<std::string> sent_batch_lines(std::string_view header,
                                          const std::vector<std::string>& row_texts);

} // namespace nordvane
