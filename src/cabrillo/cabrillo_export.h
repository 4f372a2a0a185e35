#pragma once

#include "cabrillo/doubled_batches.h"
#include "cabrillo/qtc_check.h"
#include "common/contest.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace nordvane {

// The 18 header lines the export starts with, the CONTEST: line naming the
// contest; several end with one blank, which is part of the text (the
// operator types the value behind it).
std::vector<std::string> cabrillo_header_template(Contest contest = Contest::Hell);

// The lines of a header file as the export takes them: a byte-order mark at
// its start is dropped. Fails as read_lines does.
std::vector<std::string> read_header_file(const std::string& path);

inline constexpr const char* kCbrSavedText = "CBR log file saved.";
inline constexpr const char* kCbrLeftoversText =
    "CBR log has been saved, but some of the QTCs could not be matched to QSOs and were not "
    "included in the output log. Review not included QTCs manually. For more info please refer "
    "to documentation.";

// The last line of every exported log, after the last QSO: or QTC: line.
inline constexpr const char* kEndOfLog = "END-OF-LOG:";

struct CbrResult {
    // Batch files are left directly in "sent" or "received": they found no
    // contact and are missing from the log.
    bool leftovers = false;
    // Names held both in a kind folder and in its "used" with different
    // bytes (see heal_doubled_batches); the copy in "used" took no part.
    std::vector<BatchConflict> conflicts;
    // What a log checker will question in the stored batches (see
    // check_stored_batches); the export itself does not depend on them.
    std::vector<std::string> findings;
};

// The closing message of an export: closing_text, then one paragraph per
// conflict.
const char* closing_text(const CbrResult& result);
std::string closing_message(const CbrResult& result);

// Writes the Cabrillo log to path: the header lines, then for every contact of
// the contest window (MixW's log, used contacts included) its QSO: line and
// the QTC: lines of the received and then the sent batch placed on it, then
// END-OF-LOG:, every QSO: and QTC: line with the mode of the contest set
// (read_contest_setting). First a batch name doubled in a kind folder and its "used" is
// mended (see heal_doubled_batches). Batches placed by the last export then
// return from "used"; each batch placed now moves into "used". The folders are
// flushed to disk once at the end. Once the file is written the stored batches
// are checked, the contest's rule too (see contest_rules; a country file that
// cannot be loaded is one of the findings: the log itself needs no
// continent). The file is written whole beside the target
// and renamed over it. qso_lines receives the contacts' raw log lines.
// Failures (MixW log, used.log, a batch file, the output) propagate; the
// batches placed up to then stay in "used".
CbrResult save_log_cbr(const std::string& path, const std::vector<std::string>& header,
                       std::vector<std::string>& qso_lines);

// What the check of the contest set needs for these contacts of the log:
// under a WAE contest the program's country file (program_country_file) and
// the own calls.
ContestRules contest_rules(Contest contest, const std::vector<QSO>& contacts);

// The findings of the export's check without an export: the batches are
// placed in thought, no file is written and nothing moves. Failures (MixW
// log, used.log, and under a WAE contest a country file that cannot be
// loaded) propagate.
std::vector<std::string> check_stored_qtcs();

// nordvane -export OUTPUT [HEADER_FILE] (arguments without the program name):
// the export without a window, the header being the template (naming the
// contest set) or the lines of HEADER_FILE as written. Prints the closing text on out, then each
// finding of the check on a line of err, and returns 0; prints a failure on err and returns 1.
int run_export_command(const std::vector<std::string>& arguments, std::ostream& out,
                       std::ostream& err);

// nordvane -check: prints each finding of check_stored_qtcs on a line of out
// and returns 1, or returns 0 when there is none; prints a failure on err and
// returns 2.
int run_check_command(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err);

} // namespace nordvane
