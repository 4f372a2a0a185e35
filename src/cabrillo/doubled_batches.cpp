/*
 * Finds batch names that stand both in a kind folder and in its "used", removes one of two
 * identical copies and reports pairs that differ. It walks the "used" listing of each kind and
 * looks for the same name one level up, so a batch held in one place only is never touched.
 */
#include "cabrillo/doubled_batches.h"

#include "common/error.h"
#include "common/file_system.h"
#include "common/text_file.h"
#include "store/batch_file.h"
#include "store/data_store.h"

#include <filesystem>
#include <optional>

namespace nordvane {
namespace fs = std::filesystem;

namespace {

// The bytes of a file, or nothing when it cannot be read.
std::optional<std::string> bytes_of(const std::string& path) {
    try {
        return read_file(path);
    } catch (const Error&) {
        return std::nullopt;
    }
}

} // namespace

std::vector<BatchConflict> heal_doubled_batches() {
    std::vector<BatchConflict> conflicts;
    for (BatchKind kind : {BatchKind::Sent, BatchKind::Received}) {
        const fs::path folder = to_path(kind_folder_path(kind));
        const fs::path used = to_path(used_folder_path(kind));
        bool removed = false;
        for (const BatchFile& entry : list_batch_folder(kind, true, Times::Skip)) {
            const fs::path in_kind = folder / to_path(entry.name);
            std::error_code ec;
            // The usual case: the name exists only in "used". A folder of that name, or an error
            // from the query, is passed over too.
            if (!fs::is_regular_file(in_kind, ec)) {
                continue;
            }
            const std::optional<std::string> a = bytes_of(from_path(in_kind));
            const std::optional<std::string> b = bytes_of(entry.path);
            // A copy that cannot be read counts as different, since equality is not proven and
            // removing either could lose a batch.
            if (!a || !b || *a != *b) {
                const std::string name = kind_folder_name(kind);
                conflicts.push_back({name + "/" + entry.name, name + "/used/" + entry.name});
                continue;
            }
            std::error_code time_ec;
            const auto kind_time = fs::last_write_time(in_kind, time_ec);
            const auto used_time = fs::last_write_time(to_path(entry.path), time_ec);
            // With "used" saved at 10:00 and the kind folder's copy at 10:05, the latter goes; at
            // equal times the one in "used" goes.
            const fs::path doomed =
                !time_ec && used_time < kind_time ? in_kind : to_path(entry.path);
            std::error_code remove_ec;
            // remove stands left of || so that it runs for every pair, even after an earlier
            // removal set the flag.
            removed = fs::remove(doomed, remove_ec) || removed;
        }
        if (removed) {
            flush_folder(folder);
            flush_folder(used);
        }
    }
    return conflicts;
}

} // namespace nordvane
