#pragma once

#include "mixw/mixw_log.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace nordvane {

// The contacts a sent batch reports, by their QTC lines ("0915-Q1AB-017"):
// every line of the stored sent batches in "sent" and "sent/used" after the
// three header lines, leaving out "--" placeholders and empty lines. Fails
// naming a batch file that cannot be read and the system's reason.
std::unordered_set<std::string> stored_sent_qtcs();

// The contacts Send may offer: those of the contest window that are neither
// marked in used.log nor reported in a stored sent batch, in log order. A
// stored batch is the record that counts: when used.log lacks some of its
// contacts (a Save killed between its two files, used.log deleted or emptied
// by hand), their raw lines are added to used.log, so it lists them again.
// Holds the data folder's lock (when the folder can hold it) meanwhile.
// Fails as read_mixw_log does, or when used.log cannot be written.
MixWLogLines read_unsent_contacts();

// What became of a Save.
struct SentBatchSave {
    std::string path; // the batch file written
    // The QTC lines of the batch's contacts that another Send saved in the
    // meantime; when there are any, nothing was written.
    std::vector<std::string> sent_meanwhile;
};

// Saves a sent batch and marks its contacts (raw log lines) in used.log as
// save_sent_batch does, holding the data folder's lock, unless one of the
// contacts has meanwhile been reported in a stored sent batch or marked in
// used.log, by another Send window: then nothing is written and those
// contacts are returned. Fails as save_sent_batch does, or when the lock
// cannot be had.
SentBatchSave save_unsent_batch(std::string_view call, const std::vector<std::string>& lines,
                                const std::vector<std::string>& raw_lines);

} // namespace nordvane
