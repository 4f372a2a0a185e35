#pragma once

#include "common/text_file.h"
#include "common/timestamp.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// One contact of MixW's log.
struct QSO {
    std::string my_call;
    std::string call;
    Timestamp date_time;
    std::string freq_text;
    double freq_khz = 0.0;
    std::string rst_sent;
    std::string rst_rcvd;
    std::string nr_sent;
    std::string nr_rcvd;
};

// "20231116184503" -> 2023-11-16 18:45:03. Fails quoting the text.
Timestamp parse_mixw_datetime(std::string_view text);

// Splits one contact line (fields separated by ';', at least 14).
QSO parse_qso(std::string_view line);

// Lines of MixW's log as views into one copy of it, which they share: a log
// of tens of thousands of contacts is held without a string for each.
class MixWLogLines {
  public:
    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    std::string_view operator[](std::size_t i) const { return lines_[i]; }
    using Lines = std::vector<std::string_view>;
    Lines::const_iterator begin() const { return lines_.begin(); }
    Lines::const_iterator end() const { return lines_.end(); }
    std::vector<std::string> strings() const;
    // Leaves out the lines for which drop(line) is true, keeping the order.
    template <typename Drop> void drop_if(Drop&& drop) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (!drop(lines_[i])) {
                lines_[kept++] = lines_[i];
            }
        }
        lines_.resize(kept);
    }

  private:
    friend MixWLogLines read_mixw_log_lines(bool exclude_used);
    std::shared_ptr<const FileBytes> text_;
    Lines lines_;
};

// The raw lines of MixW's log (setting MixWlog) whose contact lies inside the
// contest window (ContestStart..ContestEnd, both inclusive), in file order;
// with exclude_used, those whose raw line occurs in used.log are left out.
// Any failure aborts the whole call, naming the file and line.
MixWLogLines read_mixw_log_lines(bool exclude_used);
std::vector<std::string> read_mixw_log(bool exclude_used);

} // namespace nordvane
