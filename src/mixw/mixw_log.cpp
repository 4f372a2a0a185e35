#include "mixw/mixw_log.h"

#include "common/error.h"
#include "common/strings.h"
#include "common/text_file.h"
#include "settings/settings_store.h"
#include "store/data_store.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace nordvane {
namespace {

constexpr std::size_t kContactFields = 14;

std::string_view piece_at(std::string_view text, std::size_t from, std::size_t count) {
    if (from >= text.size()) {
        return {};
    }
    return text.substr(from, count);
}

// The first 14 fields of a contact line, as views into it.
using ContactFields = std::array<std::string_view, kContactFields>;

ContactFields contact_fields(std::string_view line) {
    ContactFields fields;
    std::size_t count = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size() && count < kContactFields - 1; ++i) {
        if (line[i] == ';') {
            fields[count++] = line.substr(start, i - start);
            start = i + 1;
        }
    }
    // The last field the record needs ends at the next ';' or the line end.
    fields[count++] = line.substr(start, line.find(';', start) - start);
    if (count < kContactFields) {
        throw Error("the line has " + std::to_string(count) +
                    " fields; a contact line has at least 14");
    }
    return fields;
}

// The time of a contact line, after the checks parse_qso makes, in its order.
Timestamp contact_time(std::string_view line) {
    const ContactFields f = contact_fields(line);
    const Timestamp time = parse_mixw_datetime(f[2]);
    parse_int32(f[6]);
    return time;
}

// The used test: which raw log lines occur anywhere in a line of used.log?
// An occurrence puts the raw line's first ';' onto a ';' of the used line, so
// the raw lines are indexed by a hash of the kKey bytes from their first ';'
// on, and every ';' of used.log is looked up: first by the two bytes after it
// in a small bit filter, which turns away the ';' inside later fields (a
// report or a frequency seldom begins like a call), then in an
// open-addressing table of the raw lines; a hit is compared in full.
class UsedTest {
  public:
    explicit UsedTest(const MixWLogLines::Lines& raw_lines)
        : raw_(raw_lines), used_(raw_lines.size(), false) {
        std::size_t capacity = 16;
        while (capacity < raw_.size() + raw_.size() / 2) {
            capacity *= 2;
        }
        slot_mask_ = capacity - 1;
        slots_.assign(capacity, Slot{});
        for (std::size_t i = 0; i < raw_.size(); ++i) {
            const char* key = raw_[i].data() + raw_[i].find(';');
            const std::uint64_t hash = key_hash(key);
            filter_.set(filter_slot(key));
            std::size_t at = hash & slot_mask_;
            while (slots_[at].line != 0) {
                at = (at + 1) & slot_mask_;
            }
            slots_[at] = Slot{tag(hash), static_cast<std::uint32_t>(i + 1)};
        }
    }

    // text: whole lines of used.log. A raw line holds no line end, so an
    // occurrence in text lies inside one of its lines.
    void scan(std::string_view text) {
        // A plain pass over the bytes: the ';' lie a few bytes apart, too
        // close for a library search to pay.
        for (std::size_t at = 0; at + kKey <= text.size(); ++at) {
            if (text[at] == ';' && filter_.test(filter_slot(text.data() + at))) {
                look_up(text, at);
            }
        }
    }

    bool used(std::size_t i) const { return used_[i]; }

  private:
    // A line reaches the test only once contact_time has accepted it, and
    // then it holds at least 27 bytes from its first ';' on (13 separators,
    // a date of 13 characters or more and a frequency of one digit or
    // more), so every raw line has a whole key.
    static constexpr std::size_t kKey = 24;

    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t line = 0; // index + 1; 0 is an empty slot
    };

    void look_up(std::string_view text, std::size_t at) {
        const std::uint64_t hash = key_hash(text.data() + at);
        for (std::size_t slot = hash & slot_mask_; slots_[slot].line != 0;
             slot = (slot + 1) & slot_mask_) {
            if (slots_[slot].tag != tag(hash)) {
                continue;
            }
            const std::size_t i = slots_[slot].line - 1;
            const std::size_t first = raw_[i].find(';');
            if (!used_[i] && at >= first && text.substr(at - first, raw_[i].size()) == raw_[i]) {
                used_[i] = true;
            }
        }
    }

    static std::uint64_t key_hash(const char* key) {
        std::uint64_t words[kKey / 8];
        std::memcpy(words, key, sizeof words);
        std::uint64_t h = 0;
        for (const std::uint64_t w : words) {
            h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
            h ^= h >> 32;
        }
        return h;
    }
    static std::uint32_t tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
    static std::size_t filter_slot(const char* key) {
        return static_cast<unsigned char>(key[1]) << 8 | static_cast<unsigned char>(key[2]);
    }

    const MixWLogLines::Lines& raw_;
    std::vector<bool> used_;
    std::vector<Slot> slots_;
    std::size_t slot_mask_ = 0;
    std::bitset<65536> filter_;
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
        throw Error(quoted(std::string(text)) +
                    " is not a valid date and time: " + std::to_string(year) + "-" +
                    std::to_string(month) + "-" + std::to_string(day) + " " + std::to_string(hour) +
                    ":" + std::to_string(minute) + ":" + std::to_string(second));
    }
    return make_timestamp({year, month, day, hour, minute, second, 0});
}

QSO parse_qso(std::string_view line) {
    const ContactFields f = contact_fields(line);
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

MixWLogLines read_mixw_log_lines(bool exclude_used) {
    MixWLogLines result;
    const std::string log_path = read_reg_string(kMixWlog);
    result.text_ = std::make_shared<const FileBytes>(read_file_bytes(log_path));
    const std::string_view log = result.text_->view();
    const Timestamp start = parse_window_text(read_reg_string(kContestStart));
    const Timestamp end = parse_window_text(read_reg_string(kContestEnd));

    // Every line with a ';' is checked, inside the window or not; the lines
    // inside it are the candidates. A contact line is 27 bytes at least, and
    // memory reserved but never written costs nothing.
    MixWLogLines::Lines& lines = result.lines_;
    lines.reserve(log.size() / 27 + 1);
    std::size_t number = 0;
    for_each_line(log, [&](std::string_view line) {
        ++number;
        if (line.find(';') == std::string_view::npos) {
            return;
        }
        Timestamp time;
        try {
            time = contact_time(line);
        } catch (const Error& e) {
            throw Error("MixW log " + quoted(log_path) + " line " + std::to_string(number) + ": " +
                        e.what());
        }
        if (time >= start && time <= end) {
            lines.push_back(line);
        }
    });

    if (!exclude_used) {
        // used.log must still be readable, as it is for the other mode.
        check_readable(used_log_path());
        return result;
    }
    UsedTest used(lines);
    read_line_blocks(used_log_path(), [&used](std::string_view text) { used.scan(text); });
    std::size_t kept = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (!used.used(k)) {
            lines[kept++] = lines[k];
        }
    }
    lines.resize(kept);
    return result;
}

std::vector<std::string> read_mixw_log(bool exclude_used) {
    return read_mixw_log_lines(exclude_used).strings();
}

std::vector<std::string> MixWLogLines::strings() const {
    return {lines_.begin(), lines_.end()};
}

} // namespace nordvane
