#include "mixw/mixw_log.h"

#include "common/error.h"
#include "common/strings.h"
#include "common/text_file.h"
#include "settings/settings_store.h"
#include "store/data_store.h"

#include <string_view>
#include <unordered_map>

namespace nordvane {
namespace {

constexpr std::size_t kContactFields = 14;

std::string_view piece_at(std::string_view text, std::size_t from, std::size_t count) {
    if (from >= text.size()) {
        return {};
    }
    return text.substr(from, count);
}

// The used test: does a raw log line occur anywhere in used.log? A raw line
// holds no line break, so used.log is searched as its lines joined by LF.
// Every occurrence of a raw line puts the line's first ';' onto a ';' of
// used.log, so the ';' positions are indexed by the text that follows them;
// one lookup then finds the few places worth comparing.
class UsedLog {
  public:
    explicit UsedLog(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            text_ += line;
            text_ += '\n';
        }
        for (std::size_t at = text_.find(';'); at != std::string::npos;
             at = text_.find(';', at + 1)) {
            if (at + kKey <= text_.size()) {
                index_.emplace(std::string_view(text_).substr(at, kKey), at);
            }
        }
    }

    bool contains(std::string_view raw) const {
        const std::size_t first = raw.find(';');
        if (first == std::string_view::npos || raw.size() - first < kKey) {
            return text_.find(raw) != std::string::npos;
        }
        const auto [from, to] = index_.equal_range(raw.substr(first, kKey));
        for (auto it = from; it != to; ++it) {
            if (it->second >= first &&
                std::string_view(text_).substr(it->second - first, raw.size()) == raw) {
                return true;
            }
        }
        return false;
    }

  private:
    static constexpr std::size_t kKey = 24;
    std::string text_;
    std::unordered_multimap<std::string_view, std::size_t> index_;
};

} // namespace

Timestamp parse_mixw_datetime(std::string_view text) {
    const int year = parse_int32(piece_at(text, 0, 4));
    const int month = parse_int32(piece_at(text, 4, 2));
    const int day = parse_int32(piece_at(text, 6, 2));
    const int hour = parse_int32(piece_at(text, 8, 2));
    const int minute = parse_int32(piece_at(text, 10, 2));
    const int second = parse_int32(piece_at(text, 12, 2));
    if (!is_valid_date(year, month, day) || !is_valid_time(hour, minute, second, 0)) {
        throw Error("\"" + std::string(text) +
                    "\" is not a valid date and time: " + std::to_string(year) + "-" +
                    std::to_string(month) + "-" + std::to_string(day) + " " + std::to_string(hour) +
                    ":" + std::to_string(minute) + ":" + std::to_string(second));
    }
    return make_timestamp({year, month, day, hour, minute, second, 0});
}

QSO parse_qso(std::string_view line) {
    const std::vector<std::string> f = split(line, ';');
    if (f.size() < kContactFields) {
        throw Error("the line has " + std::to_string(f.size()) +
                    " fields; a contact line has at least 14");
    }
    QSO q;
    q.my_call = f[0];
    q.call = f[1];
    q.date_time = parse_mixw_datetime(f[2]);
    q.freq_text = f[6];
    q.freq_khz = parse_int32(f[6]) / 1000.0;
    q.rst_sent = f[10];
    q.rst_rcvd = f[11];
    q.nr_sent = f[12];
    q.nr_rcvd = f[13];
    return q;
}

std::vector<std::string> read_mixw_log(bool exclude_used) {
    const std::string log_path = read_reg_string(kMixWlog);
    const std::vector<std::string> log = read_lines(log_path);
    const Timestamp start = parse_window_text(read_reg_string(kContestStart));
    const Timestamp end = parse_window_text(read_reg_string(kContestEnd));
    const UsedLog used(load_used_log());

    std::vector<std::string> result;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const std::string& line = log[i];
        if (line.find(';') == std::string::npos) {
            continue;
        }
        QSO q;
        try {
            q = parse_qso(line);
        } catch (const Error& e) {
            throw Error("MixW log " + quoted(log_path) + " line " + std::to_string(i + 1) + ": " +
                        e.what());
        }
        if (q.date_time < start || q.date_time > end) {
            continue;
        }
        if (exclude_used && used.contains(line)) {
            continue;
        }
        result.push_back(line);
    }
    return result;
}

} // namespace nordvane
