#pragma once

#include "cabrillo/cabrillo_export.h"
#include "mixw/mixw_log.h"
#include "store/data_store.h"

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nordvane::test {

// The export step by step as the program's matching is defined: for every
// contact both kind folders are listed again and every candidate rescans the
// log. Slow, but plain; the indexed export must give the same file and leave
// the same files in the same folders.
class LiteralExport {
  public:
    CbrResult save_log_cbr(const std::string& path, const std::vector<std::string>& header);
    std::vector<std::string> qso_lines;

  private:
    std::vector<std::string> get_matching_qtc(const QSO& q, const std::string& line,
                                              BatchKind kind);
    bool check_later_qso(const std::string& line, std::int32_t distance, Timestamp batch_time);
    const QSO& parsed(const std::string& line);

    std::unordered_map<std::string, QSO> parsed_;
    // Batches placed whose move into "used" failed: in the log all the same,
    // so no later contact takes them again.
    std::set<std::pair<BatchKind, std::string>> unmoved_;
};

} // namespace nordvane::test
