#pragma once

#include <string>
#include <vector>

namespace nordvane {

// A batch name found both directly in a kind folder and in its "used"
// subfolder, with different bytes: both files are kept.
struct BatchConflict {
    std::string kind_file; // e.g. sent/017_Q1ABC.txt
    std::string used_file; // e.g. sent/used/017_Q1ABC.txt
};

// Mends what an interrupted move of an older version (or a copy made by hand)
// can leave: the same batch name in a kind folder and in its "used". With the
// same bytes the two are one batch and one copy is removed: the older one is
// kept, so the batch keeps the time it was saved at (the kind folder's copy
// when both are as old). With different bytes both stay and are returned as a
// conflict. The folders touched are flushed to disk.
std::vector<BatchConflict> heal_doubled_batches();

} // namespace nordvane
