#include "cabrillo/qtc_check.h"

#include "cabrillo/qtc_matching.h"
#include "common/strings.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace nordvane {
namespace {

// The first line of a batch's QTCs (line 4, counted from 1).
constexpr std::size_t kFirstQtc = 3;

std::string file_label(const StoredBatch& b) {
    return std::string(kind_folder_name(b.kind)) + "/" + b.name;
}

std::string line_label(const StoredBatch& b, std::size_t index) {
    return file_label(b) + " line " + std::to_string(index + 1);
}

std::string_view trim_blanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// UTC, call and number: the first three pieces between '-', as the export
// reads them; missing ones are empty.
struct Summary {
    std::string_view utc;
    std::string_view call;
    std::string_view nr;

    bool empty() const {
        return trim_blanks(utc).empty() && trim_blanks(call).empty() && trim_blanks(nr).empty();
    }
};

Summary split_summary(std::string_view line) {
    std::string_view pieces[3];
    for (std::string_view& piece : pieces) {
        const std::size_t dash = line.find('-');
        piece = line.substr(0, dash);
        if (dash == std::string_view::npos) {
            break;
        }
        line = line.substr(dash + 1);
    }
    return {pieces[0], pieces[1], pieces[2]};
}

// n of the group number "k/n" on line 2, as the export takes the group: the
// first word after "QTC ". Nothing when it has no such form.
std::optional<int> group_count(const std::vector<std::string>& lines) {
    if (lines.size() < 2) {
        return std::nullopt;
    }
    const std::string text = replace_all(lines[1], "QTC ", "");
    const std::string_view group = std::string_view(text).substr(0, text.find(' '));
    const std::size_t slash = group.find('/');
    if (slash == std::string_view::npos || slash == 0) {
        return std::nullopt;
    }
    const auto digits = [](std::string_view s) {
        return !s.empty() && s.size() <= 6 &&
               std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view n = group.substr(slash + 1);
    if (!digits(group.substr(0, slash)) || !digits(n)) {
        return std::nullopt;
    }
    return std::stoi(std::string(n));
}

struct StationCount {
    int sent = 0;
    int received = 0;
};

} // namespace

std::vector<std::string> check_stored_batches(std::vector<StoredBatch> batches) {
    std::sort(batches.begin(), batches.end(), [](const StoredBatch& a, const StoredBatch& b) {
        return std::tuple(std::string_view(kind_folder_name(a.kind)), std::string_view(a.name)) <
               std::tuple(std::string_view(kind_folder_name(b.kind)), std::string_view(b.name));
    });

    std::vector<std::string> findings;
    for (const StoredBatch& b : batches) {
        if (!b.placed) {
            findings.push_back(file_label(b) +
                               ": placed under no contact, so it is not in the log");
        }
    }

    // Sent summaries by their text of time, call and number, with where they
    // stand; in the order first met.
    std::vector<std::string> sent_order;
    std::unordered_map<std::string, std::vector<std::string>> sent_at;
    std::map<std::string, StationCount> stations;
    for (const StoredBatch& b : batches) {
        if (!b.batch) {
            continue;
        }
        if (!b.read_error.empty()) {
            findings.push_back(file_label(b) + ": cannot be read: " + b.read_error);
            continue;
        }
        const std::optional<std::string> station = batch_station(b.name);
        const std::size_t qtcs = b.lines.size() > kFirstQtc ? b.lines.size() - kFirstQtc : 0;
        const std::optional<int> count = group_count(b.lines);
        if (!count) {
            findings.push_back(line_label(b, 1) + ": no QTC group number of the form k/n" +
                               (b.lines.size() < 2 ? " (the file has fewer lines)" : ""));
        } else if (static_cast<std::size_t>(*count) != qtcs) {
            findings.push_back(file_label(b) + ": the header counts " + std::to_string(*count) +
                               " QTCs, the batch holds " + std::to_string(qtcs));
        }

        std::string placeholders;
        int placeholder_count = 0;
        int real = 0;
        for (std::size_t i = kFirstQtc; i < b.lines.size(); ++i) {
            const Summary s = split_summary(b.lines[i]);
            if (s.empty()) {
                placeholders += (placeholders.empty() ? "" : ", ") + std::to_string(i + 1);
                ++placeholder_count;
                continue;
            }
            ++real;
            if (b.kind != BatchKind::Sent) {
                continue;
            }
            if (station && upper_ascii(trim_blanks(s.call)) == upper_ascii(*station)) {
                findings.push_back(line_label(b, i) + ": QTC " + b.lines[i] +
                                   " reports the contact with " + *station + " back to " +
                                   *station);
            }
            const std::string key =
                std::string(s.utc) + "-" + std::string(s.call) + "-" + std::string(s.nr);
            std::vector<std::string>& at = sent_at[key];
            if (at.empty()) {
                sent_order.push_back(key);
            }
            at.push_back(line_label(b, i));
        }
        if (!placeholders.empty()) {
            findings.push_back(file_label(b) +
                               ": placeholder (\"--\" or empty) in place of a QTC, " +
                               (placeholder_count == 1 ? "line " : "lines ") + placeholders);
        }
        if (station) {
            StationCount& c = stations[*station];
            (b.kind == BatchKind::Sent ? c.sent : c.received) += real;
        }
    }

    for (const std::string& key : sent_order) {
        const std::vector<std::string>& at = sent_at[key];
        if (at.size() < 2) {
            continue;
        }
        std::string where;
        for (const std::string& place : at) {
            where += (where.empty() ? "" : ", ") + place;
        }
        findings.push_back("QTC " + key + " is sent more than once: " + where);
    }
    for (const auto& [call, c] : stations) {
        if (c.sent + c.received > kMaxQtcsPerStation) {
            findings.push_back(call + ": " + std::to_string(c.sent + c.received) +
                               " QTCs exchanged (" + std::to_string(c.sent) + " sent, " +
                               std::to_string(c.received) + " received), more than " +
                               std::to_string(kMaxQtcsPerStation));
        }
    }
    return findings;
}

std::string findings_text(const std::vector<std::string>& findings, std::size_t shown) {
    std::string text = "A log checker will question the stored QTCs:";
    for (std::size_t i = 0; i < findings.size() && i < shown; ++i) {
        text += "\n" + findings[i];
    }
    if (findings.size() > shown) {
        const std::size_t rest = findings.size() - shown;
        text += "\n... and " + std::to_string(rest) +
                (rest == 1 ? " more finding." : " more findings.");
    }
    return text;
}

} // namespace nordvane
