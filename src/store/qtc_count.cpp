/*
 * Counts the QTCs exchanged with each station by reading the stored batch files again on every
 * call. One walk over the four batch folders serves both forms of count_stored_qtcs: a filter
 * picks stations by file name, and a visitor opens the files and adds their lines to sent or
 * received. Names are decoded and turned into a station_key before they are compared, so the
 * writer's encoding and the reader's decoding must stay matched.
 */
#include "store/qtc_count.h"

#include "common/strings.h"
#include "common/text_file.h"
#include "store/data_store.h"

#include <algorithm>
#include <filesystem>

namespace nordvane {
namespace fs = std::filesystem;

namespace {

bool has_txt_ending(std::string_view name) {
    return name.size() >= 4 && lower_ascii(name.substr(name.size() - 4)) == ".txt";
}

// Hands visit(kind, station key, path) every batch file of the four folders
// whose station passes the filter.
template <typename Filter, typename Visit>
void for_each_batch_file(Filter&& wanted, Visit&& visit) {
    for (const BatchKind kind : {BatchKind::Sent, BatchKind::Received}) {
        for (const std::string& folder : {kind_folder_path(kind), used_folder_path(kind)}) {
            std::error_code ec;
            fs::directory_iterator it(to_path(folder), ec);
            // A missing folder sets ec, so its loop body never runs. An error during the walk ends
            // that folder's listing quietly, and the next folder follows.
            for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
                const std::string name = from_path(it->path().filename());
                if (!has_txt_ending(name)) {
                    continue;
                }
                const std::optional<std::string> station = batch_file_station(name);
                if (!station) {
                    continue;
                }
                std::string key = station_key(*station);
                // The filter works on the name alone, before the file type is asked for or the
                // file opened. Counting one station therefore does not fail on another station's
                // unreadable batch.
                if (!wanted(key)) {
                    continue;
                }
                std::error_code type_ec;
                if (it->is_directory(type_ec)) {
                    continue;
                }
                visit(kind, std::move(key), from_path(it->path()));
            }
        }
    }
}

void add(QtcCount& count, BatchKind kind, const std::string& path) {
    const int lines = count_qtc_lines(read_file_bytes(path).view());
    (kind == BatchKind::Sent ? count.sent : count.received) += lines;
}

} // namespace

int QtcCount::left() const {
    // A total above the limit is held at zero: 7 sent and 5 received give max(0, 10 - 12) = 0.
    return std::max(0, kMaxQtcsPerStation - exchanged());
}

std::optional<std::string> batch_file_station(std::string_view file_name) {
    // For "003_Q1ABC%2FP.txt" the part after the '_' loses its ending and decodes to "Q1ABC/P".
    // The ending goes before decoding, so only the text of the name itself is stripped.
    const std::size_t underscore = file_name.rfind('_');
    if (underscore == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string station =
        replace_all(replace_all(file_name.substr(underscore + 1), ".txt", ""), ".TXT", "");
    return decode_call(station);
}

int count_qtc_lines(std::string_view batch_text) {
    int index = 0;
    int count = 0;
    for_each_line(batch_text, [&](std::string_view line) {
        // index++ stands first in the condition so that every line advances it, skipped ones
        // included. Three header lines, two QTCs and a "--" row count as 2.
        if (index++ >= 3 && !line.empty() && line != "--") {
            ++count;
        }
    });
    return count;
}

std::string station_key(std::string_view call) {
    return upper_ascii(call);
}

QtcCount StoredQtcCounts::of(std::string_view call) const {
    // find rather than operator[], so asking about an unknown station gives zeros without adding
    // an entry.
    const auto it = stations.find(station_key(call));
    return it == stations.end() ? QtcCount{} : it->second;
}

StoredQtcCounts count_stored_qtcs() {
    StoredQtcCounts counts;
    for_each_batch_file([](const std::string&) { return true; },
                        [&counts](BatchKind kind, std::string key, const std::string& path) {
                            // operator[] starts a new station at zero, so a station whose batches
                            // hold no QTC lines still gets an entry.
                            add(counts.stations[std::move(key)], kind, path);
                        });
    return counts;
}

QtcCount count_stored_qtcs(std::string_view call) {
    const std::string wanted = station_key(call);
    QtcCount count;
    for_each_batch_file([&wanted](const std::string& key) { return key == wanted; },
                        [&count](BatchKind kind, const std::string&, const std::string& path) {
                            add(count, kind, path);
                        });
    return count;
}

std::string qtcs_exchanged_text(std::string_view call, const QtcCount& count) {
    return upper_ascii(call) + ": " + std::to_string(count.exchanged()) + " of " +
           std::to_string(kMaxQtcsPerStation) + " QTCs exchanged";
}

} // namespace nordvane
