/*
 * Counts the QTCs stored for one station or for all of them and words the result. Both counts run
 * through add_batches, which lists the four folders, picks batches by the station in their names,
 * and adds the counted rows to whichever QtcCount the caller's callback supplies. Calls become
 * keys through station_key alone, so storing and looking up agree on letter case.
 */
#include "store/qtc_count.h"

#include "common/strings.h"
#include "common/text_file.h"
#include "store/batch_file.h"

#include <algorithm>
#include <optional>

namespace nordvane {

namespace {

// Adds the counted rows of every batch file of the four folders whose
// station passes the filter.
template <typename Filter, typename Add> void add_batches(Filter&& wanted, Add&& add) {
    // The loop variable is a non-const reference because read() fills in the batch's rows; the
    // times are skipped as no count uses them.
    for (BatchFile& batch : list_all_batches(Times::Skip)) {
        if (!batch.station) {
            continue;
        }
        std::string key = station_key(*batch.station);
        // The filter runs before the read, so an unreadable file of another station cannot make a
        // single-station count fail.
        if (!wanted(key)) {
            continue;
        }
        batch.read();
        QtcCount& count = add(std::move(key));
        (batch.kind == BatchKind::Sent ? count.sent : count.received) += batch.counted_rows();
    }
}

} // namespace

int QtcCount::left() const {
    // With 7 sent and 5 received the difference is -2, which is raised to 0.
    return std::max(0, kMaxQtcsPerStation - exchanged());
}

int count_qtc_lines(std::string_view batch_text) {
    return batch_of_text(batch_text).counted_rows();
}

std::string station_key(std::string_view call) {
    return upper_ascii(call);
}

QtcCount StoredQtcCounts::of(std::string_view call) const {
    const auto it = stations.find(station_key(call));
    // Uses find rather than operator[], so asking about an unknown station gives zeros and adds no
    // entry.
    return it == stations.end() ? QtcCount{} : it->second;
}

StoredQtcCounts count_stored_qtcs() {
    StoredQtcCounts counts;
    add_batches(
        [](const std::string&) { return true; },
        [&counts](std::string key) -> QtcCount& { return counts.stations[std::move(key)]; });
    return counts;
}

QtcCount count_stored_qtcs(std::string_view call) {
    const std::string wanted = station_key(call);
    QtcCount count;
    add_batches([&wanted](const std::string& key) { return key == wanted; },
                [&count](std::string) -> QtcCount& { return count; });
    return count;
}

std::string qtcs_exchanged_text(std::string_view call, const QtcCount& count,
                                const LoadedCountryFile* countries) {
    std::string station = upper_ascii(call);
    if (countries != nullptr) {
        // The file pointer is null after a failed load, and that case ends in the same "country
        // unknown" text as a call the file does not list.
        const std::optional<Country> country =
            countries->file ? countries->file->look_up(call) : std::nullopt;
        station += country ? " (" + country->name + ", " +
                                 std::string(continent_code(country->continent)) + ")"
                           : std::string(" (country unknown)");
    }
    return station + ": " + std::to_string(count.exchanged()) + " of " +
           std::to_string(kMaxQtcsPerStation) + " QTCs exchanged";
}

} // namespace nordvane
