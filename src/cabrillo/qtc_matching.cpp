#include "cabrillo/qtc_matching.h"

#include "cabrillo/batch_time.h"
#include "cabrillo/cabrillo_lines.h"
#include "common/strings.h"
#include "common/text_file.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace nordvane {
namespace fs = std::filesystem;

namespace {

bool ends_with_txt(std::string_view name) {
    return name.size() >= 4 && lower_ascii(name.substr(name.size() - 4)) == ".txt";
}

std::string join_path(const std::string& folder, const std::string& name) {
    return folder + static_cast<char>(fs::path::preferred_separator) + name;
}

} // namespace

std::vector<BatchFileEntry> list_batch_files(const std::string& folder) {
    std::vector<BatchFileEntry> files;
    std::error_code ec;
    fs::directory_iterator it(to_path(folder), ec);
    if (ec) {
        return files;
    }
    for (const fs::directory_entry& entry : it) {
        std::error_code type_ec;
        if (entry.is_directory(type_ec)) {
            continue;
        }
        std::string name = from_path(entry.path().filename());
        if (ends_with_txt(name)) {
            files.push_back({name, join_path(folder, name)});
        }
    }
    std::sort(files.begin(), files.end(),
              [](const BatchFileEntry& a, const BatchFileEntry& b) { return a.name < b.name; });
    return files;
}

std::optional<std::string> batch_station(std::string_view file_name) {
    const std::size_t underscore = file_name.rfind('_');
    if (underscore == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string station =
        replace_all(replace_all(file_name.substr(underscore + 1), ".txt", ""), ".TXT", "");
    return decode_call(station);
}

std::int32_t distance_seconds(Timestamp a, Timestamp b) {
    const std::int64_t ms = a.ms > b.ms ? a.ms - b.ms : b.ms - a.ms;
    const std::int64_t seconds = ms / kMsPerSecond;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::min(seconds, kMax));
}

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

std::vector<std::string> qtc_to_cbr(const std::vector<std::string>& batch_lines, BatchKind kind,
                                    const QSO& q) {
    std::vector<std::string> result;
    if (batch_lines.size() < 2) {
        return result;
    }
    const std::string group = split(replace_all(batch_lines[1], "QTC ", ""), ' ').front();
    const bool received = kind == BatchKind::Received;
    const std::string& receiving = received ? q.my_call : q.call;
    const std::string& sending = received ? q.call : q.my_call;
    for (std::size_t i = 3; i < batch_lines.size(); ++i) {
        std::vector<std::string> pieces = split(batch_lines[i], '-');
        pieces.resize(std::max<std::size_t>(pieces.size(), 3));
        result.push_back(qtc_line(q, {receiving, group, sending, pieces[0], pieces[1], pieces[2]}));
    }
    return result;
}

std::vector<std::string> qtc_to_cbr(const std::string& path, BatchKind kind, const QSO& q) {
    return qtc_to_cbr(read_lines(path), kind, q);
}

bool move_batch_file(const std::string& from_folder, const std::string& name,
                     const std::string& to_folder) {
    return rename_no_replace(to_path(join_path(from_folder, name)),
                             to_path(join_path(to_folder, name)));
}

void return_used_batches() {
    for (BatchKind kind : {BatchKind::Received, BatchKind::Sent}) {
        const std::string used = used_folder_path(kind);
        const std::string folder = kind_folder_path(kind);
        for (const BatchFileEntry& file : list_batch_files(used)) {
            move_batch_file(used, file.name, folder);
        }
    }
}

QtcMatcher::QtcMatcher(const std::vector<std::string>& qso_lines) : qso_lines_(qso_lines) {
    for (std::size_t i = 0; i < qso_lines.size(); ++i) {
        first_.emplace(qso_lines[i], i);
        const QSO q = parse_qso(qso_lines[i]);
        contacts_[q.call].push_back({i, q.date_time});
    }
    received_ = index_folder(BatchKind::Received);
    sent_ = index_folder(BatchKind::Sent);
}

QtcMatcher::Station QtcMatcher::index_folder(BatchKind kind) {
    Station station;
    for (BatchFileEntry& file : list_batch_files(kind_folder_path(kind))) {
        const std::optional<std::string> call = batch_station(file.name);
        if (!call) {
            continue;
        }
        const std::optional<Timestamp> time = batch_time(file.path);
        if (!time) {
            continue;
        }
        Batch batch;
        batch.name = std::move(file.name);
        batch.path = std::move(file.path);
        batch.time = *time;
        station[*call].push_back(std::move(batch));
    }
    return station;
}

std::size_t QtcMatcher::first_index(std::string_view line) const {
    const auto it = first_.find(line);
    return it == first_.end() ? qso_lines_.size() : it->second;
}

bool QtcMatcher::later_nearer(std::size_t from, const std::string& call, Timestamp date_time,
                              std::int32_t distance, Timestamp batch_time) const {
    const auto it = contacts_.find(call);
    if (it == contacts_.end()) {
        return false;
    }
    const std::vector<Contact>& same = it->second;
    auto c = std::lower_bound(same.begin(), same.end(), from,
                              [](const Contact& a, std::size_t i) { return a.index < i; });
    for (; c != same.end(); ++c) {
        const std::int64_t apart = c->date_time.ms - date_time.ms;
        if (apart > kMatchWindowMs || apart < -kMatchWindowMs) {
            continue;
        }
        if (distance_seconds(c->date_time, batch_time) < distance) {
            return true;
        }
    }
    return false;
}

bool QtcMatcher::check_later_qso(const std::string& line, std::int32_t distance,
                                 Timestamp batch_time) const {
    const QSO a = parse_qso(line);
    return later_nearer(first_index(line), a.call, a.date_time, distance, batch_time);
}

std::vector<std::string> QtcMatcher::get_matching_qtc(const QSO& q, const std::string& line,
                                                      BatchKind kind) {
    Station& station = folder(kind);
    const auto it = station.find(q.call);
    if (it == station.end()) {
        return {};
    }
    const std::size_t from = first_index(line);
    std::vector<Batch*> candidates;
    std::vector<std::int32_t> distances;
    for (Batch& batch : it->second) {
        if (batch.placed || batch.time.ms - q.date_time.ms > kMatchWindowMs) {
            continue;
        }
        const std::int32_t distance = distance_seconds(q.date_time, batch.time);
        if (later_nearer(from, q.call, q.date_time, distance, batch.time)) {
            continue;
        }
        if (!batch.loaded) {
            batch.lines = read_lines(batch.path);
            batch.loaded = true;
        }
        if (!is_placeable_batch(batch.lines)) {
            continue;
        }
        candidates.push_back(&batch);
        distances.push_back(distance);
    }
    const int best = ArrayMinimum(distances);
    if (best < 0) {
        return {};
    }
    Batch& chosen = *candidates[static_cast<std::size_t>(best)];
    std::vector<std::string> result = qtc_to_cbr(chosen.lines, kind, q);
    // A file that cannot be moved stays in its folder, where a later contact
    // may place it again.
    chosen.placed = move_batch_file(kind_folder_path(kind), chosen.name, used_folder_path(kind));
    return result;
}

} // namespace nordvane
