#pragma once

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

// The findings for a message box: a title line, at most `shown` findings one
// per line, then the number of the others.
std::string findings_text(const std::vector<std::string>& findings,
                          std::size_t shown = kShownFindings);

} // namespace nordvane
