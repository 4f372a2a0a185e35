/*
 * Puts the stored batches and the used log aside in a fresh folder under reset/ and deletes
 * nothing. With the data folder locked, the destination is created first, then the batches move,
 * then the used log, and last an empty used log is written. A batch that cannot move is passed
 * over, but a used log that cannot move throws, and by then the batches have already gone across.
 */
#include "store/qtc_reset.h"

#include "common/error.h"
#include "common/file_system.h"
#include "common/strings.h"
#include "common/text_file.h"
#include "store/batch_file.h"
#include "store/data_store.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace nordvane {
namespace fs = std::filesystem;

namespace {

// Moves the batch files under data/<kind> to the same place under target.
void move_batch_files(const fs::path& data, const char* kind, const fs::path& target) {
    // Collected first so the listing is not changed while it is walked.
    std::vector<fs::path> moving;
    std::error_code ec;
    fs::recursive_directory_iterator it(data / kind, fs::directory_options::skip_permission_denied,
                                        ec);
    // An error, from opening the folder or from a later step, ends the walk without throwing. What
    // was collected until then is still moved, and a kind folder that does not exist gives an
    // empty list.
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (!it->is_directory(type_ec) && is_batch_file_name(from_path(it->path().filename()))) {
            moving.push_back(it->path());
        }
    }
    for (const fs::path& path : moving) {
        // Taken relative to data rather than data / kind, so the kind stays part of the path under
        // target.
        const fs::path to = target / path.lexically_relative(data);
        std::error_code ignored;
        fs::create_directories(to.parent_path(), ignored);
        // A file that cannot move stays where it is and is still counted.
        (void)rename_no_replace(path, to);
    }
    flush_folder(data / kind);
}

// A new folder under reset/ named for the time; a name taken by an earlier
// Reset of the same second gets a number added.
fs::path make_reset_folder(const fs::path& data, const std::string& name) {
    const fs::path resets = data / "reset";
    std::error_code ec;
    fs::create_directories(resets, ec);
    for (int number = 1;; ++number) {
        const fs::path folder =
            resets / to_path(number == 1 ? name : name + "-" + std::to_string(number));
        ec.clear();
        // create_directory returns false without an error when the folder already exists, which
        // sends the loop on to the next number. A real error throws at once, and so does a taken
        // name ending in "-1000".
        if (fs::create_directory(folder, ec)) {
            return folder;
        }
        if (ec || number > 999) {
            throw Error("Unable to create the folder " + quoted(from_path(folder)) + ": " +
                        (ec ? reason_of(ec) : std::string("it exists")));
        }
    }
}

} // namespace

std::string reset_folder_name(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto seconds_since = floor<seconds>(when);
    const auto day = floor<days>(seconds_since);
    const year_month_day date(day);
    // floor rounds down even before 1970, so the rest of the day is never negative and stays below
    // 24 hours.
    const hh_mm_ss<seconds> time(seconds_since - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d%02d%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::string reset_qtc_data(std::chrono::system_clock::time_point when) {
    const fs::path data = to_path(data_path());
    // Held until the function returns, so it covers every move and the new log.
    const auto lock = lock_data_folder(LockNeed::Required);
    const fs::path folder = make_reset_folder(data, reset_folder_name(when));
    move_batch_files(data, "received", folder);
    move_batch_files(data, "sent", folder);
    const fs::path used_log = to_path(used_log_path());
    std::error_code ec;
    if (fs::exists(used_log, ec)) {
        const FileResult moved = rename_no_replace(used_log, folder / "used.log");
        if (!moved.ok) {
            throw Error("Unable to move " + quoted(from_path(used_log)) + " to " +
                        quoted(from_path(folder)) + ": " + moved.reason);
        }
    }
    flush_folder(folder);
    // Must follow the move above, or the old entries would be overwritten instead of kept.
    save_data_file(used_log_path(), {});
    return from_path(folder);
}

std::string reset_qtc_data() {
    return reset_qtc_data(std::chrono::system_clock::now());
}

} // namespace nordvane
