#include "cabrillo/literal_export.h"

#include "cabrillo/batch_time.h"
#include "cabrillo/cabrillo_lines.h"
#include "cabrillo/qtc_matching.h"
#include "common/text_file.h"

#include <stdexcept>

namespace nordvane::test {

CbrResult LiteralExport::save_log_cbr(const std::string& path,
                                      const std::vector<std::string>& header) {
    std::vector<std::string> output = header;
    for (BatchKind kind : {BatchKind::Received, BatchKind::Sent}) {
        for (const BatchFileEntry& file : list_batch_files(used_folder_path(kind))) {
            move_batch_file(used_folder_path(kind), file.name, kind_folder_path(kind));
        }
    }
    qso_lines = read_mixw_log(false);
    for (const std::string& line : qso_lines) {
        const QSO q = parse_qso(line);
        output.push_back(qso_line(q));
        for (BatchKind kind : {BatchKind::Received, BatchKind::Sent}) {
            for (const std::string& qtc : get_matching_qtc(q, line, kind)) {
                output.push_back(qtc);
            }
        }
    }
    write_lines_atomic(path, output);
    CbrResult result;
    result.leftovers = count_files("sent") >= 1 || count_files("received") >= 1;
    return result;
}

std::vector<std::string> LiteralExport::get_matching_qtc(const QSO& q, const std::string& line,
                                                         BatchKind kind) {
    constexpr std::size_t kSlots = 1000;
    std::vector<std::string> paths(kSlots);
    std::vector<std::string> names(kSlots);
    std::vector<std::int32_t> distances(kSlots, 2147483647);
    std::size_t n = 0;
    for (const BatchFileEntry& file : list_batch_files(kind_folder_path(kind))) {
        if (batch_station(file.name) != q.call) {
            continue;
        }
        const std::optional<Timestamp> t = batch_time(file.path);
        if (!t || t->ms - q.date_time.ms > kMsPerDay) {
            continue;
        }
        const std::int32_t s = distance_seconds(q.date_time, *t);
        if (check_later_qso(line, s, *t)) {
            continue;
        }
        if (!is_placeable_batch(read_lines(file.path))) {
            continue;
        }
        if (n == kSlots) {
            throw std::logic_error("more candidates than the scenarios should make");
        }
        paths[n] = file.path;
        names[n] = file.name;
        distances[n] = s;
        ++n;
    }
    const auto slot = static_cast<std::size_t>(ArrayMinimum(distances));
    if (paths[slot].empty()) {
        return {};
    }
    std::vector<std::string> result = qtc_to_cbr(paths[slot], kind, q);
    move_batch_file(kind_folder_path(kind), names[slot], used_folder_path(kind));
    return result;
}

bool LiteralExport::check_later_qso(const std::string& line, std::int32_t distance,
                                    Timestamp batch_time) {
    const QSO a = parse_qso(line);
    bool answer = false;
    bool reached = false;
    for (const std::string& other : qso_lines) {
        reached = reached || other == line;
        if (!reached) {
            continue;
        }
        const QSO b = parse_qso(other);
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
