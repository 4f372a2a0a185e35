/*
 * Reports what is questionable in the stored batches as lines of text, changing neither the
 * batches nor their files. The general check looks at placement, file form, repeated summaries and
 * the total per station; a second check holds the direction of each batch against the contest's
 * continent rule, and the overload taking both arguments joins the two lists. Both checks sort
 * pointers into the caller's vector by kind and name, so the findings do not follow the order in
 * which the batches arrive. Equal summaries are given one number, which makes repeats cheap to
 * count.
 */
#include "cabrillo/qtc_check.h"

#include "cabrillo/qtc_matching.h"
#include "common/strings.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

namespace nordvane {
namespace {

std::string file_label(const StoredBatch& b) {
    return std::string(kind_folder_name(b.file.kind)) + "/" + printable(b.file.name);
}

void append_line_label(std::string& text, const StoredBatch& b, std::size_t index) {
    text.append(kind_folder_name(b.file.kind))
        .append("/")
        .append(printable(b.file.name))
        .append(" line ");
    text.append(std::to_string(index + 1));
}

std::string line_label(const StoredBatch& b, std::size_t index) {
    std::string text;
    append_line_label(text, b, index);
    return text;
}

// Numbers distinct texts in the order first met: an open-addressing table
// sized once for at most `most` texts, so an export's thousands of summaries
// cost no allocation each.
class TextNumbers {
  public:
    // The slot count is a power of two, which the mask in number() needs, and at least twice most
    // plus two, so a free slot remains and the search ends. A most of 3 gives 8 slots, a most of 0
    // gives 2. Nothing checks that callers stay within most.
    explicit TextNumbers(std::size_t most) : slots_(std::bit_ceil(most * 2 + 2), kFree) {
        texts_.reserve(most);
    }
    // The number of text; the next one when it is met first. The text must
    // outlive the table.
    std::uint32_t number(std::string_view text) {
        const std::size_t mask = slots_.size() - 1;
        // Linear probing: the hash picks the first slot and the mask wraps the index, so with 8
        // slots, slot 7 is followed by slot 0. Reaching a free slot proves the text is new,
        // because entries are never removed.
        for (std::size_t i = std::hash<std::string_view>{}(text)&mask;; i = (i + 1) & mask) {
            if (slots_[i] == kFree) {
                // The number is the position the text is about to take in texts_, so it is stored
                // before the push_back. Numbers therefore run 0, 1, 2 without gaps, which
                // check_stored_batches relies on.
                slots_[i] = static_cast<std::uint32_t>(texts_.size());
                texts_.push_back(text);
                return slots_[i];
            }
            if (texts_[slots_[i]] == text) {
                return slots_[i];
            }
        }
    }
    std::string_view text(std::uint32_t number) const { return texts_[number]; }

  private:
    // Marks an unused slot; as the largest 32-bit value it lies far above the numbers given out.
    static constexpr std::uint32_t kFree = static_cast<std::uint32_t>(-1);
    // Each slot holds an index into texts_, not a text; texts_ in turn holds views and owns no
    // characters.
    std::vector<std::uint32_t> slots_;
    std::vector<std::string_view> texts_;
};

// Strips blanks only, not tabs, and returns a view into the same characters. For "  AB " the first
// hit is 2 and the last 3, so the length is 3 - 2 + 1 = 2; text of blanks alone gives an empty
// view.
std::string_view trim_spaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Folds a to z without regard to any locale, so "q1abc" equals "Q1ABC"; every other byte must
// match exactly.
bool same_ascii_letters(std::string_view a, std::string_view b) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&upper](char x, char y) { return upper(x) == upper(y); });
}

// n of the group number "k/n" on line 2, as the export takes the group.
// Nothing when it has no such form.
std::optional<int> group_count(const BatchFile& batch) {
    if (!batch.has_group_line()) {
        return std::nullopt;
    }
    const std::string group = batch.group();
    const std::size_t slash = group.find('/');
    if (slash == std::string::npos || slash == 0) {
        return std::nullopt;
    }
    // At most six digits, so std::stoi below cannot overflow. "3/10" gives 10, while "3/" and
    // "3/10/2" give nothing, the latter because n would be "10/2".
    const auto digits = [](std::string_view s) {
        return !s.empty() && s.size() <= 6 &&
               std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view n = std::string_view(group).substr(slash + 1);
    if (!digits(std::string_view(group).substr(0, slash)) || !digits(n)) {
        return std::nullopt;
    }
    return std::stoi(std::string(n));
}

// The batch's station, taken from its file name when it has none.
std::optional<std::string> station_of(const StoredBatch& b) {
    return b.file.station ? b.file.station : batch_file_station(b.file.name);
}

// Received before sent, each kind by the bytes of the file names.
bool by_kind_and_name(const StoredBatch* a, const StoredBatch* b) {
    if (a->file.kind != b->file.kind) {
        return a->file.kind == BatchKind::Received;
    }
    return a->file.name < b->file.name;
}

// QTCs exchanged with one station over all its batches; placeholders are not counted.
struct StationCount {
    int sent = 0;
    int received = 0;
};

} // namespace

// Works in passes whose findings follow each other: placement, the content of each batch, repeated
// summaries, totals per station. The last two need every batch to have been read first.
std::vector<std::string> check_stored_batches(const std::vector<StoredBatch>& stored) {
    // In the order of kind and name; the files themselves stay put.
    std::vector<const StoredBatch*> batches;
    batches.reserve(stored.size());
    for (const StoredBatch& b : stored) {
        batches.push_back(&b);
    }
    std::sort(batches.begin(), batches.end(), by_kind_and_name);

    std::vector<std::string> findings;
    for (const StoredBatch* batch : batches) {
        const StoredBatch& b = *batch;
        // Asks neither whether the file is a batch nor whether it could be read, as the content
        // loop does, so an unplaced file is reported in any case.
        if (!b.placed) {
            findings.push_back(file_label(b) +
                               ": placed under no contact, so it is not in the log");
        } else if (!b.move_error.empty()) {
            findings.push_back(file_label(b) + ": placed in the log, but not moved into " +
                               kind_folder_name(b.file.kind) + "/used: " + b.move_error);
        }
    }

    // Every sent summary by its time, call and number (numbered in the order
    // first met) and its place; labels are made for repeats only.
    struct Place {
        // key is the number from TextNumbers, batch an index into the sorted list, line a position
        // in the file counted from 0.
        std::uint32_t key;
        std::uint32_t batch;
        std::uint32_t line;
    };
    std::vector<std::uint32_t> key_count;
    std::vector<Place> sent;
    std::unordered_map<std::string, StationCount> stations;
    std::size_t lines = 0;
    for (const StoredBatch* batch : batches) {
        const StoredBatch& b = *batch;
        // Counts all sent rows, blank ones included, which makes it an upper limit for the
        // distinct summaries the table will meet.
        lines += b.file.kind == BatchKind::Sent ? b.file.rows.size() : 0;
    }
    TextNumbers keys(lines);
    key_count.reserve(lines);
    sent.reserve(lines);
    stations.reserve(batches.size());
    for (std::uint32_t batch_index = 0; batch_index < batches.size(); ++batch_index) {
        const StoredBatch& b = *batches[batch_index];
        if (!b.batch) {
            continue;
        }
        if (!b.read_error.empty()) {
            // Ends the work on this batch, so the one read error does not draw further findings
            // about its group number or rows.
            findings.push_back(file_label(b) + ": cannot be read: " + b.read_error);
            continue;
        }
        const std::optional<std::string> station = station_of(b);
        const std::vector<QtcRow>& rows = b.file.rows;
        const std::optional<int> count = group_count(b.file);
        if (!count) {
            findings.push_back(line_label(b, 1) + ": no QTC group number of the form k/n" +
                               (!b.file.has_group_line() ? " (the file has fewer lines)" : ""));
        } else if (static_cast<std::size_t>(*count) != rows.size()) {
            findings.push_back(file_label(b) + ": the header counts " + std::to_string(*count) +
                               " QTCs, the batch holds " + std::to_string(rows.size()));
        }

        std::string placeholders;
        int placeholder_count = 0;
        int real = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const QtcRow& row = rows[r];
            const std::size_t line = kBatchHeaderLines + r; // its place in the file
            // Placeholders are gathered into one finding per batch and take no part in repeats or
            // station totals; otherwise two "--" rows could pass for one QTC sent twice.
            if (row.is_blank()) {
                placeholders += (placeholders.empty() ? "" : ", ") + std::to_string(line + 1);
                ++placeholder_count;
                continue;
            }
            ++real;
            // Received rows stop here: the table is sized for sent rows only, and only a sent
            // summary can be one the operator sent twice.
            if (b.file.kind != BatchKind::Sent) {
                if (station && same_ascii_letters(trim_spaces(row.call()), *station)) {
                    findings.push_back(line_label(b, line) + ": QTC " + printable(row.text()) +
                                       " names the sending station " + printable(*station) +
                                       " itself");
                }
                continue;
            }
            if (station && same_ascii_letters(trim_spaces(row.call()), *station)) {
                findings.push_back(line_label(b, line) + ": QTC " + printable(row.text()) +
                                   " reports the contact with " + printable(*station) +
                                   " back to " + printable(*station));
            }
            const std::uint32_t key = keys.number(row.summary());
            // Numbers come without gaps, so a summary met for the first time has a number equal to
            // the size of key_count, and one push_back makes its counter.
            if (key == key_count.size()) {
                key_count.push_back(0);
            }
            ++key_count[key];
            sent.push_back({key, batch_index, static_cast<std::uint32_t>(line)});
        }
        if (!placeholders.empty()) {
            findings.push_back(file_label(b) +
                               ": placeholder (\"--\" or empty) in place of a QTC, " +
                               (placeholder_count == 1 ? "line " : "lines ") + placeholders);
        }
        if (station) {
            StationCount& c = stations[*station];
            (b.file.kind == BatchKind::Sent ? c.sent : c.received) += real;
        }
    }

    // Ordered by number, that is by where each summary was first met, so the findings keep the
    // order of the files.
    std::map<std::uint32_t, std::string> repeats; // key -> where it stands
    for (const Place& p : sent) {
        // A summary standing in three rows gives one finding with three places, listed in file
        // order because sent was filled in that order.
        if (key_count[p.key] >= 2) {
            std::string& where = repeats[p.key];
            if (!where.empty()) {
                where += ", ";
            }
            append_line_label(where, *batches[p.batch], p.line);
        }
    }
    for (const auto& [key, where] : repeats) {
        findings.push_back("QTC " + printable(keys.text(key)) +
                           " is sent more than once: " + where);
    }

    // stations has no order of its own, so the calls over the limit are collected and sorted. The
    // views point at its keys, so the map must not change until the texts below are built.
    std::vector<std::pair<std::string_view, StationCount>> busy;
    for (const auto& [call, c] : stations) {
        // Both directions share one limit, and a total exactly at the limit is no finding.
        if (c.sent + c.received > kMaxQtcsPerStation) {
            busy.emplace_back(call, c);
        }
    }
    std::sort(busy.begin(), busy.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [call, c] : busy) {
        findings.push_back(printable(call) + ": " + std::to_string(c.sent + c.received) +
                           " QTCs exchanged (" + std::to_string(c.sent) + " sent, " +
                           std::to_string(c.received) + " received), more than " +
                           std::to_string(kMaxQtcsPerStation));
    }
    return findings;
}

// Gives the calls in the order first met, which the set alone would lose. "q1abc " and "Q1ABC"
// make one entry, and a contact with a blank call adds none.
std::vector<std::string> own_calls(const std::vector<QSO>& contacts) {
    std::vector<std::string> calls;
    std::unordered_set<std::string> seen;
    for (const QSO& q : contacts) {
        std::string call = upper_ascii(trim_spaces(q.my_call));
        // insert takes a copy, so call is still whole when it is moved into the list.
        if (!call.empty() && seen.insert(call).second) {
            calls.push_back(std::move(call));
        }
    }
    return calls;
}

namespace {

// Wording only: the verdict comes from check_qtc_rule, so a change of rule has to be made in both
// places. Hell does not get here, as check_contest_rules returns early for it.
std::string_view rule_text(Contest contest) {
    return contest == Contest::WaeRtty
               ? "QTCs go only between stations on different continents"
               : "only stations outside Europe send QTCs, and only to stations in Europe";
}

std::string no_continent_text(std::string_view call) {
    return "the country file gives no continent for " + printable(call) +
           " (unknown to it, or /MM, /AM)";
}

} // namespace

// Checks batches placed under no contact as well. Because the empty list returns first, a missing
// country file or missing own calls are reported only when at least one batch has a station to
// check.
std::vector<std::string> check_contest_rules(const std::vector<StoredBatch>& stored,
                                             const ContestRules& rules) {
    std::vector<std::string> findings;
    if (rules.contest == Contest::Hell) {
        return findings;
    }
    // The batches with a station; with none there is nothing to check.
    std::vector<const StoredBatch*> batches;
    for (const StoredBatch& b : stored) {
        if (b.batch && b.read_error.empty() && station_of(b)) {
            batches.push_back(&b);
        }
    }
    std::sort(batches.begin(), batches.end(), by_kind_and_name);
    if (batches.empty()) {
        return findings;
    }
    const std::string name(contest_display_name(rules.contest));
    const std::string rule = "the " + name + " rule";
    const std::string not_checked = "The " + name + " rule was not checked";
    // One finding stands for all batches, since without continents none of them can be judged.
    if (rules.countries == nullptr) {
        findings.push_back(not_checked + ": " + rules.country_file_error);
        return findings;
    }
    const CountryFile& countries = *rules.countries;
    // A call the file does not know stays without a value, so each use has to handle it rather
    // than work with a default continent.
    const auto continent_of = [&countries](std::string_view call) -> std::optional<Continent> {
        const std::optional<Country> country = countries.look_up(call);
        return country ? std::optional<Continent>(country->continent) : std::nullopt;
    };

    // The own station's continent, when its calls give one.
    std::optional<Continent> own;
    std::string own_call;
    if (rules.own_calls.empty()) {
        findings.push_back(not_checked +
                           " for the own station: MixW's log has no contact in the contest "
                           "window to give the own call");
    } else {
        // One own call without a continent, or calls on more than one, leaves own empty and the
        // rule unchecked. The last branch takes found.front(), so it depends on own_continents
        // giving at least one pair whenever without is empty.
        const auto [found, without] = own_continents(countries, rules.own_calls);
        if (!without.empty()) {
            findings.push_back(not_checked + " for the own station: " + no_continent_text(without));
        } else if (found.size() > 1) {
            std::string list;
            for (const auto& [call, continent] : found) {
                list += (list.empty() ? "" : ", ") + printable(call) + " " +
                        std::string(continent_code(continent));
            }
            findings.push_back(not_checked +
                               " for the own station: the own calls of MixW's log lie on "
                               "different continents (" +
                               list + ")");
        } else {
            own = found.front().second;
            own_call = found.front().first;
        }
    }

    for (const StoredBatch* batch : batches) {
        const StoredBatch& b = *batch;
        const std::optional<std::string> station = station_of(b);
        if (!station) {
            continue;
        }
        const std::optional<Continent> other = continent_of(*station);
        // Tested before own, so an unknown station is reported even when the own continent is
        // unknown; the rule itself needs both.
        if (!other) {
            findings.push_back(file_label(b) + ": " + no_continent_text(*station) + ", so " + rule +
                               " cannot be checked for it");
            continue;
        }
        if (!own) {
            continue;
        }
        // The kind gives the direction, and the rule depends on it. With the own station in Europe
        // and the other in North America, a sent batch is judged as Europe to North America and a
        // received one the other way round; outside the RTTY contest only the received one is
        // allowed.
        const bool sent = b.file.kind == BatchKind::Sent;
        const std::string_view sending = sent ? std::string_view(own_call) : *station;
        const std::string_view receiving = sent ? *station : std::string_view(own_call);
        const QtcRuleVerdict verdict =
            check_qtc_rule(rules.contest, sent ? own : other, sent ? other : own);
        // Only this verdict makes a finding; any other outcome passes without a word.
        if (const auto* forbidden = std::get_if<QtcForbiddenByContinents>(&verdict)) {
            findings.push_back(file_label(b) + ": QTCs from " + printable(sending) + " (" +
                               std::string(continent_code(forbidden->sending)) + ") to " +
                               printable(receiving) + " (" +
                               std::string(continent_code(forbidden->receiving)) + "), which " +
                               rule + " forbids: " + std::string(rule_text(rules.contest)));
        }
    }
    return findings;
}

std::vector<std::string> check_stored_batches(const std::vector<StoredBatch>& batches,
                                              const ContestRules& rules) {
    // The overload without rules runs first, so its findings stand ahead of those about
    // continents.
    std::vector<std::string> findings = check_stored_batches(batches);
    std::vector<std::string> more = check_contest_rules(batches, rules);
    findings.insert(findings.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
    return findings;
}

// With 5 findings and shown at 3 the text lists three and ends with "... and 2 more findings." An
// empty list still gives the opening line, so whether there is anything to tell is for the caller
// to test.
std::string findings_text(const std::vector<std::string>& findings, std::size_t shown) {
    std::string text = "A log checker will question the stored QTCs:";
    for (std::size_t i = 0; i < findings.size() && i < shown; ++i) {
        text += "\n" + findings[i];
    }
    if (findings.size() > shown) {
        // The comparison above keeps this unsigned subtraction from wrapping round.
        const std::size_t rest = findings.size() - shown;
        text += "\n... and " + std::to_string(rest) +
                (rest == 1 ? " more finding." : " more findings.");
    }
    return text;
}

} // namespace nordvane
