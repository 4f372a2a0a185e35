#pragma once

#include "common/contest.h"
#include "common/country_file.h"
#include "mixw/mixw_log.h"
#include "store/batch_file.h"
#include "store/data_store.h"
#include "store/qtc_count.h"

#include <cstddef>
#include <string>
#include <vector>

namespace nordvane {

// One file of a kind folder (or of its "used" subfolder) as the check sees it
// after the batches have been placed under the contacts of the log.
struct StoredBatch {
    // Kind, name, station (taken from the name when it has none) and lines.
    BatchFile file;
    bool batch = true;      // false: no batch file (another extension, no station)
    bool placed = false;    // its QTC: lines stand under a contact of the log
    std::string move_error; // placed, but not moved into "used": the reason
    std::string read_error; // why the lines could not be read, if they could not
};

// The findings shown by the dialog; the rest are counted.
inline constexpr std::size_t kShownFindings = 20;

// What a log checker will question in the stored batches, one text per
// finding, files named "sent/003_Q1ABC.txt" after their kind folder:
// - a batch placed under no contact (any file left in a kind folder);
// - a batch placed in the log but not moved into "used", with the reason;
// - a file that cannot be read;
// - line 2 without a group number k/n, or n unlike the number of QTC lines;
// - placeholder lines ("--" or empty) in place of QTCs;
// - a sent QTC reporting the contact with the very station it is sent to;
// - a received QTC naming the very station that sent it;
// - a contact (time, call and number) sent more than once;
// - more than kMaxQtcsPerStation QTCs exchanged with one station, counted
//   over all its stored batches, sent and received.
// In that order; files in the order of their kind and name.
std::vector<std::string> check_stored_batches(const std::vector<StoredBatch>& batches);

// What the check of the contest's rule needs besides the batches.
struct ContestRules {
    Contest contest = Contest::Hell;
    // The country file; null when it could not be loaded, and
    // country_file_error then says why.
    const CountryFile* countries = nullptr;
    std::string country_file_error;
    // The own calls of MixW's log (see own_calls), the own station's.
    std::vector<std::string> own_calls;
};

// The distinct own calls (field 0) of the contacts, blanks around them left
// off, in capitals, in the order first met; empty calls are left out.
std::vector<std::string> own_calls(const std::vector<QSO>& contacts);

// What the contest's rule says of the stored batches; nothing for the DARC
// Hell Contest, where every batch is allowed, nor where no batch names a
// station. Under a WAE contest:
// - once, when the rule cannot be checked for the own station: the country
//   file could not be loaded (then nothing else), MixW's log has no contact
//   in the contest window, the own calls lie on different continents, or
//   the country file gives no continent for the own call;
// - every batch whose station has no continent in the country file (unknown
//   to it, /MM, /AM);
// - every batch the rule forbids, naming both stations and their continents:
//   a sent batch goes from the own station to the batch's station, a
//   received one from the batch's station to the own station.
// Files in the order of their kind and name.
std::vector<std::string> check_contest_rules(const std::vector<StoredBatch>& batches,
                                             const ContestRules& rules);

// check_stored_batches, then check_contest_rules.
std::vector<std::string> check_stored_batches(const std::vector<StoredBatch>& batches,
                                              const ContestRules& rules);

// The findings for a message box: a title line, at most `shown` findings one
// per line, then the number of the others.
std::string findings_text(const std::vector<std::string>& findings,
                          std::size_t shown = kShownFindings);

} // namespace nordvane
