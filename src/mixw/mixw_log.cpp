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
// open-addressing table of the raw lines; a hit is compared in full. The
// table is larger than the cache, so its slots are fetched a few lookups
// ahead.
class UsedTest {
  public:
    explicit UsedTest(const std::vector<std::string_view>& raw_lines)
        : raw_(raw_lines), first_(raw_lines.size()), used_(raw_lines.size(), false) {
        std::size_t capacity = 16;
        while (capacity < 2 * raw_.size()) {
            capacity *= 2;
        }
        slot_mask_ = capacity - 1;
        slots_.assign(capacity, Slot{});

        std::vector<std::size_t> keyed;
        std::vector<std::uint64_t> hashes;
        for (std::size_t i = 0; i < raw_.size(); ++i) {
            first_[i] = raw_[i].find(';');
            if (first_[i] != std::string_view::npos && raw_[i].size() - first_[i] >= kKey) {
                const std::uint64_t hash = key_hash(raw_[i].data() + first_[i]);
                keyed.push_back(i);
                hashes.push_back(hash);
                filter_.set(filter_slot(raw_[i].data() + first_[i]));
            } else {
                unkeyed_.push_back(i);
            }
        }
        for (std::size_t k = 0; k < keyed.size(); ++k) {
            if (k + kAhead < hashes.size()) {
                __builtin_prefetch(&slots_[hashes[k + kAhead] & slot_mask_]);
            }
            std::size_t at = hashes[k] & slot_mask_;
            while (slots_[at].line != 0) {
                at = (at + 1) & slot_mask_;
            }
            slots_[at] = Slot{tag(hashes[k]), static_cast<std::uint32_t>(keyed[k] + 1)};
        }
    }

    void scan(const std::vector<std::string>& used_lines) {
        struct Place {
            std::uint64_t hash;
            std::string_view text; // the used line from the ';' on
            std::size_t at;        // where the ';' lies in the used line
        };
        std::vector<Place> places;
        for (const std::string& line : used_lines) {
            const std::string_view text(line);
            for (std::size_t at = 0; at + kKey <= text.size(); ++at) {
                if (text[at] == ';' && filter_.test(filter_slot(text.data() + at))) {
                    places.push_back(Place{key_hash(text.data() + at), text, at});
                }
            }
            for (const std::size_t i : unkeyed_) {
                used_[i] = used_[i] || text.find(raw_[i]) != std::string_view::npos;
            }
        }
        for (std::size_t k = 0; k < places.size(); ++k) {
            if (k + kAhead < places.size()) {
                __builtin_prefetch(&slots_[places[k + kAhead].hash & slot_mask_]);
            }
            const Place& place = places[k];
            for (std::size_t slot = place.hash & slot_mask_; slots_[slot].line != 0;
                 slot = (slot + 1) & slot_mask_) {
                if (slots_[slot].tag != tag(place.hash)) {
                    continue;
                }
                const std::size_t i = slots_[slot].line - 1;
                if (!used_[i] && place.at >= first_[i] &&
                    place.text.substr(place.at - first_[i], raw_[i].size()) == raw_[i]) {
                    used_[i] = true;
                }
            }
        }
    }

    bool used(std::size_t i) const { return used_[i]; }

  private:
    // A contact line holds at least 27 bytes from its first ';' on (the call,
    // a date of 14 digits and 12 more separators), so every raw line that
    // reaches the test has a whole key.
    static constexpr std::size_t kKey = 24;
    static constexpr std::size_t kAhead = 8;

    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t line = 0; // index + 1; 0 is an empty slot
    };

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

    const std::vector<std::string_view>& raw_;
    std::vector<std::size_t> first_;
    std::vector<bool> used_;
    std::vector<std::size_t> unkeyed_;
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
        throw Error("\"" + std::string(text) +
                    "\" is not a valid date and time: " + std::to_string(year) + "-" +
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

std::vector<std::string> read_mixw_log(bool exclude_used) {
    const std::string log_path = read_reg_string(kMixWlog);
    std::vector<std::string> log = read_lines(log_path);
    const Timestamp start = parse_window_text(read_reg_string(kContestStart));
    const Timestamp end = parse_window_text(read_reg_string(kContestEnd));
    const std::vector<std::string> used_lines = load_used_log();

    // Every line with a ';' is checked, inside the window or not; the lines
    // inside it are the candidates.
    std::vector<std::size_t> inside;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const std::string& line = log[i];
        if (line.find(';') == std::string::npos) {
            continue;
        }
        Timestamp time;
        try {
            time = contact_time(line);
        } catch (const Error& e) {
            throw Error("MixW log " + quoted(log_path) + " line " + std::to_string(i + 1) + ": " +
                        e.what());
        }
        if (time >= start && time <= end) {
            inside.push_back(i);
        }
    }

    std::vector<std::string> result;
    result.reserve(inside.size());
    if (!exclude_used) {
        for (const std::size_t i : inside) {
            result.push_back(std::move(log[i]));
        }
        return result;
    }
    std::vector<std::string_view> candidates;
    candidates.reserve(inside.size());
    for (const std::size_t i : inside) {
        candidates.emplace_back(log[i]);
    }
    UsedTest used(candidates);
    used.scan(used_lines);
    for (std::size_t k = 0; k < inside.size(); ++k) {
        if (!used.used(k)) {
            result.push_back(std::move(log[inside[k]]));
        }
    }
    return result;
}

} // namespace nordvane
