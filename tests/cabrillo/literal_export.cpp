/*
 * Writes a Cabrillo log by brute force, as a yardstick for matching batches to contacts. It moves
 * used batches back into their kind folders, reads the log, and then for each contact lists a
 * folder afresh, takes the nearest batch that no later contact is nearer to, and moves that file
 * away. The folders are therefore working state: each move decides what the next contact can find.
 * qso_lines has to be filled before matching, because the search for later contacts scans it.
 */
#include "cabrillo/literal_export.h"

#include "cabrillo/cabrillo_fixture.h"
#include "cabrillo/cabrillo_lines.h"
#include "cabrillo/doubled_batches.h"
#include "cabrillo/qtc_matching.h"
#include "common/text_file.h"

#include <stdexcept>

namespace nordvane::test {

CbrResult LiteralExport::save_log_cbr(const std::string& path,
                                      const std::vector<std::string>& header) {
    std::vector<std::string> output = header;
    CbrResult result;
    result.conflicts = heal_doubled_batches();
    for (BatchKind kind : {BatchKind::Received, BatchKind::Sent}) {
        for (const BatchFile& file : list_batch_folder(kind, true, Times::Skip)) {
            move_batch_file(used_folder_path(kind), file.name, kind_folder_path(kind));
        }
    }
    qso_lines = read_mixw_log(false);
    for (const std::string& line : qso_lines) {
        const QSO q = parse_qso(line);
        output.push_back(qso_line(q));
        // This order puts a contact's received QTCs ahead of its sent ones, directly below its QSO
        // line.
        for (BatchKind kind : {BatchKind::Received, BatchKind::Sent}) {
            for (const std::string& qtc : get_matching_qtc(q, line, kind)) {
                output.push_back(qtc);
            }
        }
    }
    output.push_back("END-OF-LOG:");
    write_lines_atomic(path, output);
    // A placed batch whose move failed still lies in its folder although it is in the log. Three
    // files remaining with two failed moves means one is left over; two with two means none.
    result.leftovers =
        static_cast<std::size_t>(count_files("sent") + count_files("received")) > unmoved_.size();
    return result;
}

const QSO& LiteralExport::parsed(const std::string& line) {
    // Parsing is the same every time; only its cost is saved.
    auto it = parsed_.find(line);
    // References into an unordered_map survive later insertions, so check_later_qso can hold one
    // contact while it parses others into the same map.
    if (it == parsed_.end()) {
        it = parsed_.emplace(line, parse_qso(line)).first;
    }
    return it->second;
}

std::vector<std::string> LiteralExport::get_matching_qtc(const QSO& q, const std::string& line,
                                                         BatchKind kind) {
    // The candidate table: 1000 slots of a file (here its place in the
    // listing, -1 for none) and a distance.
    constexpr std::size_t kSlots = 1000;
    std::vector<int> files(kSlots, -1);
    // Unused slots carry the largest distance, so they cannot beat a nearer candidate. With no
    // candidate at all the minimum is slot 0, whose file is still -1, and the contact gets no
    // batch.
    std::vector<std::int32_t> distances(kSlots, 2147483647);
    std::size_t n = 0;
    const std::vector<BatchFile> listing = list_batch_folder(kind, false, Times::Skip);
    for (std::size_t f = 0; f < listing.size(); ++f) {
        const BatchFile& file = listing[f];
        if (batch_file_station(file.name) != q.call || unmoved_.count({kind, file.name}) != 0) {
            continue;
        }
        // The file's instant in UTC, the clock of MixW's contact times.
        const Timestamp t = utc_file_time(to_path(file.path));
        // The limit is one-sided: a file saved more than a day after the contact is out, and one
        // saved exactly a day after it stays in.
        if (t.ms - q.date_time.ms > kMsPerDay) {
            continue;
        }
        const std::int32_t s = distance_seconds(q.date_time, t);
        if (check_later_qso(line, s, t)) {
            continue;
        }
        if (!is_placeable_batch(read_lines(file.path))) {
            continue;
        }
        if (n == kSlots) {
            throw std::logic_error("more candidates than the scenarios should make");
        }
        files[n] = static_cast<int>(f);
        distances[n] = s;
        ++n;
    }
    const int chosen = files[static_cast<std::size_t>(ArrayMinimum(distances))];
    if (chosen < 0) {
        return {};
    }
    const BatchFile& file = listing[static_cast<std::size_t>(chosen)];
    // The lines are built before the move, while file.path still names the place where the batch
    // lies.
    std::vector<std::string> result = qtc_to_cbr(file.path, kind, q);
    if (!move_batch_file(kind_folder_path(kind), file.name, used_folder_path(kind)).ok) {
        unmoved_.emplace(kind, file.name);
    }
    return result;
}

// Tells whether a contact from this line onwards, with the same call and within a day either way,
// is strictly nearer to the batch. For a batch at 12:01, contacts at 12:00 and 12:02 are both 60 s
// away, so the earlier one keeps it; a contact at 12:01 would take it.
bool LiteralExport::check_later_qso(const std::string& line, std::int32_t distance,
                                    Timestamp batch_time) {
    const QSO& a = parsed(line);
    bool answer = false;
    bool reached = false;
    for (const std::string& other : qso_lines) {
        // The scan starts at the first line with this text and includes the line itself, which
        // does no harm because its own distance is not smaller than itself.
        reached = reached || other == line;
        if (!reached) {
            continue;
        }
        const QSO& b = parsed(other);
        if (b.call != a.call) {
            continue;
        }
        if (b.date_time.ms - a.date_time.ms > kMsPerDay ||
            a.date_time.ms - b.date_time.ms > kMsPerDay) {
            continue;
        }
        if (distance_seconds(b.date_time, batch_time) < distance) {
            answer = true;
        }
    }
    return answer;
}

} // namespace nordvane::test
