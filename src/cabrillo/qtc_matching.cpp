/*
 * Pairs stored batch files with the contacts of a log and turns each chosen batch into QTC: lines.
 * The QtcMatcher constructor lists the folders and groups batches by station; set_contacts then
 * groups the contacts the same way and links the two. Both get_matching_qtc overloads end in
 * match, which picks one batch per contact, marks it placed and, when files may move, puts it into
 * "used". The placed flags are the shared state: they stop a batch being taken twice and tell
 * complete_returns which returned files still have to go back.
 */
#include "cabrillo/qtc_matching.h"

#include "cabrillo/cabrillo_lines.h"
#include "common/strings.h"
#include "common/text_file.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iterator>
#include <limits>
#include <unordered_set>

namespace nordvane {
namespace fs = std::filesystem;

namespace {

std::string join_path(const std::string& folder, const std::string& name) {
    return folder + static_cast<char>(fs::path::preferred_separator) + name;
}

StoredBatch stored_file(BatchKind kind, std::string name, bool batch, bool placed) {
    StoredBatch stored;
    stored.file.kind = kind;
    stored.file.name = std::move(name);
    stored.batch = batch;
    stored.placed = placed;
    return stored;
}

// The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass as
// below 0x80.
bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// Whole seconds are cut, not rounded: 1999 ms apart gives 1. The cap is applied while the value is
// still 64 bits wide, so the final cast cannot wrap into a negative distance that would win every
// comparison.
std::int32_t distance_seconds(Timestamp a, Timestamp b) {
    const std::int64_t ms = a.ms > b.ms ? a.ms - b.ms : b.ms - a.ms;
    const std::int64_t seconds = ms / kMsPerSecond;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::min(seconds, kMax));
}

// The strict comparison keeps the first of equal values: {5, 3, 3} gives 1. match relies on this
// to let the batch listed first win a tie.
int ArrayMinimum(const std::vector<std::int32_t>& values) {
    if (values.empty()) {
        return -1;
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (values[i] < values[best]) {
            best = i;
        }
    }
    return static_cast<int>(best);
}

bool is_placeable_batch(const std::vector<std::string>& batch_lines) {
    return batch_lines.size() >= 2;
}

std::vector<std::string> qtc_to_cbr(const BatchFile& batch, BatchKind kind, const QSO& q,
                                    Contest contest) {
    std::vector<std::string> result;
    if (!batch.has_group_line()) {
        return result;
    }
    const std::string group = batch.group();
    const bool received = kind == BatchKind::Received;
    // The receiving station comes before the group and the sending one after it, so the kind
    // decides which call goes where: for a received batch the own call is first, for a sent one
    // the call of the contact.
    const std::string& receiving = received ? q.my_call : q.call;
    const std::string& sending = received ? q.call : q.my_call;
    const std::string prefix = contact_prefix(q, contest);
    result.reserve(batch.rows.size());
    for (const QtcRow& row : batch.rows) {
        result.push_back(
            qtc_line(prefix, {receiving, group, sending, row.utc(), row.call(), row.nr()}));
    }
    return result;
}

std::vector<std::string> qtc_to_cbr(const std::vector<std::string>& batch_lines, BatchKind kind,
                                    const QSO& q) {
    return qtc_to_cbr(batch_of_lines(batch_lines), kind, q);
}

// Only the path is filled in before reading; the kind comes from the caller. Like the overload for
// lines, this one leaves the contest at its default.
std::vector<std::string> qtc_to_cbr(const std::string& path, BatchKind kind, const QSO& q) {
    BatchFile batch;
    batch.path = path;
    batch.read();
    return qtc_to_cbr(batch, kind, q);
}

FileResult move_batch_file(const std::string& from_folder, const std::string& name,
                           const std::string& to_folder) {
    return rename_no_replace(to_path(join_path(from_folder, name)),
                             to_path(join_path(to_folder, name)));
}

QtcMatcher::QtcMatcher(bool move_files) : move_files_(move_files) {
    index_folder(BatchKind::Received);
    index_folder(BatchKind::Sent);
}

// Fills others_, returned_ and the station map of one kind without moving a file. A batch from
// "used" is only noted in returned_; it is match or complete_returns that later settles where it
// lies.
void QtcMatcher::index_folder(BatchKind kind) {
    BatchFolder listing = list_whole_batch_folder(kind, false);
    const std::unordered_set<std::string>& taken = listing.lowered_names;
    for (std::string& name : listing.other_files) {
        others_.push_back(stored_file(kind, std::move(name), false, false));
    }
    const std::string folder_path = kind_folder_path(kind);
    std::vector<BatchFile> returning;
    std::vector<std::size_t> places; // in returned_
    for (BatchFile& file : list_batch_folder(kind, true)) {
        // Returning it would fail when its name is taken in the kind folder.
        // The file system decides whether two names are the same; the
        // listing rules out at once the names that cannot be.
        const bool maybe_taken = !is_ascii(file.name) || taken.count(lower_ascii(file.name)) > 0;
        std::error_code ec;
        // The file system is asked only when the lowered name is listed or the name has non-ASCII
        // letters, whose case the ASCII lowering does not fold. symlink_status does not follow
        // links, so a link with a missing target still counts as taking the name.
        if (maybe_taken &&
            fs::exists(fs::symlink_status(to_path(join_path(folder_path, file.name)), ec))) {
            continue;
        }
        returned_.push_back({kind, file.name});
        // places runs parallel to returning, so each batch can find its entry in returned_ after
        // the merge below.
        places.push_back(returned_.size() - 1);
        returning.push_back(std::move(file));
    }

    Station& station = folder(kind);
    const auto add = [this, kind, &station](BatchFile& file, std::size_t returned) {
        if (!file.station || !file.time) {
            // Never placed: it stays in (or returns to) the kind folder.
            others_.push_back(stored_file(kind, std::move(file.name), false, false));
            return;
        }
        Batch batch;
        batch.returned = returned;
        // The call is copied out before the file is moved into the batch, since it serves as the
        // map key afterwards.
        std::string call = *file.station;
        batch.file = std::move(file);
        station[std::move(call)].push_back(std::move(batch));
    };
    // Both listings come sorted by name; they are taken in one order of names.
    std::vector<BatchFile>& in_kind = listing.batches;
    // Merges the two sorted lists: 001 and 003 in the kind folder with 002 from "used" are added
    // as 001, 002, 003. The order within a station decides ties in match, so a returned batch must
    // stand where it would if it already lay in the kind folder.
    for (std::size_t a = 0, b = 0; a < in_kind.size() || b < returning.size();) {
        if (b == returning.size() || (a < in_kind.size() && in_kind[a].name < returning[b].name)) {
            add(in_kind[a++], kNone);
        } else {
            add(returning[b], places[b]);
            ++b;
        }
    }
}

// Setting the flag even after a failed move makes a second call do nothing.
void QtcMatcher::complete_returns() {
    if (!move_files_) {
        return;
    }
    for (Returned& r : returned_) {
        if (!r.placed) {
            move_batch_file(used_folder_path(r.kind), r.name, kind_folder_path(r.kind));
            r.placed = true; // settled either way
        }
    }
}

// Both vectors must have the same length and order, and both must stay alive, as only their
// addresses are kept. The pointers in station_of_ survive later insertions because an
// unordered_map does not relocate its elements when it grows.
void QtcMatcher::set_contacts(const std::vector<std::string>& qso_lines,
                              const std::vector<QSO>& contacts) {
    qso_lines_ = &qso_lines;
    contacts_ = &contacts;
    stations_.clear();
    first_of_.assign(qso_lines.size(), 0);
    station_of_.assign(qso_lines.size(), nullptr);
    for (std::size_t i = 0; i < qso_lines.size(); ++i) {
        StationIndex& station = stations_[contacts[i].call];
        // Must run before the contact is added: first_place looks for an earlier copy of the line
        // among those already there and falls back to i itself.
        first_of_[i] = station.first_place(qso_lines, i);
        station.contacts.push_back({i, contacts[i].date_time});
        station_of_[i] = &station;
    }
    for (auto& [call, station] : stations_) {
        for (BatchKind kind : {BatchKind::Received, BatchKind::Sent}) {
            Station& batches = folder(kind);
            const auto it = batches.find(call);
            // The comparison serves as the index: 0 for received, 1 for sent. The pointer stays
            // valid as long as no batch is added to or removed from the station maps.
            station.batches[kind == BatchKind::Sent] = it == batches.end() ? nullptr : &it->second;
        }
    }
}

std::vector<StoredBatch> QtcMatcher::take_stored_batches() {
    std::vector<StoredBatch> stored = std::move(others_);
    for (BatchKind kind : {BatchKind::Received, BatchKind::Sent}) {
        for (auto& [call, batches] : folder(kind)) {
            for (Batch& batch : batches) {
                StoredBatch b;
                b.placed = batch.placed;
                b.move_error = std::move(batch.move_error);
                b.file = std::move(batch.file); // its station is call
                // Batches that match has read keep their lines; the others are read here from
                // where they lie, before complete_returns can move the returned ones.
                if (!batch.loaded) {
                    try {
                        b.file.read();
                    } catch (const std::exception& e) {
                        b.read_error = e.what();
                    }
                }
                stored.push_back(std::move(b));
            }
        }
    }
    return stored;
}

std::size_t QtcMatcher::StationIndex::first_place(const std::vector<std::string>& lines,
                                                  std::size_t i) {
    // A copy of a line names the same station, so only the station's own
    // contacts are compared; a station worked very often gets a table.
    constexpr std::size_t kScan = 32;
    if (contacts.size() < kScan) {
        for (const Contact& c : contacts) {
            if (lines[c.index] == lines[i]) {
                return c.index;
            }
        }
        return i;
    }
    // Built once, when the station reaches 32 contacts. emplace leaves an existing key alone, so
    // the lowest place of a repeated line is kept, and the last statement adds each further line.
    // The keys are views into the log lines and own no text.
    if (places.empty()) {
        for (const Contact& c : contacts) {
            places.emplace(lines[c.index], c.index);
        }
    }
    return places.emplace(lines[i], i).first->second;
}

// A missing line gives the size of the log, from which later_nearer finds no contact and answers
// false.
std::size_t QtcMatcher::first_index(std::string_view line) const {
    const std::vector<std::string>& lines = *qso_lines_;
    return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// Tells match to leave a batch for a later contact. With contacts at 10:00 and 10:20 and a batch
// of 10:15, the first is 900 s away and the second 300 s, so the first must not take it.
bool QtcMatcher::later_nearer(const std::vector<Contact>* same, std::size_t from,
                              Timestamp date_time, std::int32_t distance, Timestamp batch_time) {
    if (same == nullptr) {
        return false;
    }
    // The binary search works because set_contacts adds contacts in rising index order.
    auto c = std::lower_bound(same->begin(), same->end(), from,
                              [](const Contact& a, std::size_t i) { return a.index < i; });
    for (; c != same->end(); ++c) {
        const std::int64_t apart = c->date_time.ms - date_time.ms;
        // Skips instead of stopping, so contacts need not be in time order. The window is measured
        // between the two contacts, not from the batch.
        if (apart > kMatchWindowMs || apart < -kMatchWindowMs) {
            continue;
        }
        if (distance_seconds(c->date_time, batch_time) < distance) {
            return true;
        }
    }
    return false;
}

const QtcMatcher::StationIndex* QtcMatcher::station(const std::string& call) const {
    const auto it = stations_.find(call);
    return it == stations_.end() ? nullptr : &it->second;
}

bool QtcMatcher::check_later_qso(const std::string& line, std::int32_t distance,
                                 Timestamp batch_time) const {
    const QSO a = parse_qso(line);
    const StationIndex* same = station(a.call);
    return later_nearer(same == nullptr ? nullptr : &same->contacts, first_index(line), a.date_time,
                        distance, batch_time);
}

std::vector<std::string> QtcMatcher::get_matching_qtc(const QSO& q, const std::string& line,
                                                      BatchKind kind) {
    const StationIndex* same = station(q.call);
    Station& batches = folder(kind);
    const auto it = batches.find(q.call);
    return match(q, first_index(line), same == nullptr ? nullptr : &same->contacts,
                 it == batches.end() ? nullptr : &it->second, kind);
}

// Needs set_contacts first and an index within its lines; it uses the places worked out there
// instead of searching the log for each contact.
std::vector<std::string> QtcMatcher::get_matching_qtc(std::size_t contact, BatchKind kind) {
    StationIndex& same = *station_of_[contact];
    return match((*contacts_)[contact], first_of_[contact], &same.contacts,
                 same.batches[kind == BatchKind::Sent], kind);
}

std::vector<std::string> QtcMatcher::match(const QSO& q, std::size_t from,
                                           const std::vector<Contact>* same,
                                           std::vector<Batch>* batches, BatchKind kind) {
    if (batches == nullptr) {
        return {};
    }
    std::vector<Batch*> candidates;
    std::vector<std::int32_t> distances;
    for (Batch& batch : *batches) {
        const Timestamp time = *batch.file.time; // known for every indexed batch
        // The difference is signed: a batch written 25 hours after the contact is skipped, while
        // one written before it passes however old it is.
        if (batch.placed || time.ms - q.date_time.ms > kMatchWindowMs) {
            continue;
        }
        const std::int32_t distance = distance_seconds(q.date_time, time);
        if (later_nearer(same, from, q.date_time, distance, time)) {
            continue;
        }
        // Reading waits until the cheap time tests have passed, and loaded keeps a batch weighed
        // for several contacts from being read again.
        if (!batch.loaded) {
            batch.file.read();
            batch.loaded = true;
        }
        if (!batch.file.has_group_line()) {
            continue;
        }
        // candidates and distances grow together, so the index from ArrayMinimum fits both. The
        // pointers hold because the batch vector is not resized here.
        candidates.push_back(&batch);
        distances.push_back(distance);
    }
    const int best = ArrayMinimum(distances);
    if (best < 0) {
        return {};
    }
    Batch& chosen = *candidates[static_cast<std::size_t>(best)];
    std::vector<std::string> result = qtc_to_cbr(chosen.file, kind, q, contest_);
    if (!move_files_) {
        // In thought: its lines are in the log whether it could move or not.
        chosen.placed = true;
    } else if (chosen.returned != kNone) {
        // Returned from "used" in thought only: it is there already.
        returned_[chosen.returned].placed = true;
        chosen.placed = true;
    } else {
        // Its lines are in the log whether it moves or not; one that cannot
        // move stays in its folder, placed, and says why.
        const FileResult moved =
            move_batch_file(kind_folder_path(kind), chosen.file.name, used_folder_path(kind));
        chosen.placed = true;
        chosen.move_error = moved.reason;
    }
    return result;
}

} // namespace nordvane
