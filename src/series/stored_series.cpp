/*
 * Lists the batch files in the sent and received folders, reads them on demand, counts their QTCs
 * per station, and turns a batch back into text to send or into a corrected file. A SeriesBatch
 * starts out with what the folder listing gives; read_batch_contents adds the count and group when
 * a counting function or the caller asks. The modification time taken at listing doubles as a
 * check: save_corrected_batch refuses a file whose time has since changed.
 */
#include "series/stored_series.h"

#include "common/error.h"
#include "common/file_system.h"
#include "common/strings.h"
#include "common/text_file.h"
#include "send/send_texts.h"
#include "series/batch_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <tuple>

namespace nordvane {
namespace fs = std::filesystem;

namespace {

bool starts_with(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// Reads the digits ahead of the first '_', so "017_Q1ABC.txt" gives 17. A missing or leading '_',
// or another character among the digits, gives no number. Nine digits are the limit, as 999999999
// still fits a 32-bit int and ten digits might not.
std::optional<int> number_of(std::string_view name) {
    const std::size_t underscore = name.find('_');
    if (underscore == 0 || underscore == std::string_view::npos || underscore > 9) {
        return std::nullopt;
    }
    int number = 0;
    for (const char c : name.substr(0, underscore)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

std::string line_problem(const std::string& path, int line, std::string_view wanted) {
    return "Batch file " + nordvane::quoted(path) + ", line " + std::to_string(line) + ": not \"" +
           std::string(wanted) + "\"";
}

// The one problem the name alone can show. read_batch_contents may later replace it with a problem
// in the contents, but leaves it standing when they are in order.
std::string name_problem(const SeriesBatch& batch) {
    return batch.station.empty()
               ? "Batch file " + nordvane::quoted(batch.path) + ": no call after a '_' in its name"
               : std::string();
}

void list_folder(BatchKind kind, bool placed, const std::string& folder,
                 std::vector<SeriesBatch>& batches) {
    for (TimedFile& file : timed_batch_files(folder)) {
        SeriesBatch batch;
        batch.kind = kind;
        batch.placed = placed;
        batch.name = std::move(file.name);
        batch.path = std::move(file.path);
        batch.number = number_of(batch.name);
        batch.station = batch_file_station(batch.name).value_or(std::string());
        if (file.time_known) {
            batch.modified = file.modified;
            batch.saved_utc = format_utc(batch.modified);
        }
        batch.problem = name_problem(batch);
        batches.push_back(std::move(batch));
    }
}

const std::string& checked_line(const SeriesBatch& batch, const std::vector<std::string>& lines,
                                std::size_t index) {
    if (index >= lines.size()) {
        throw Error("Batch file " + nordvane::quoted(batch.path) + " has no line " +
                    std::to_string(index + 1));
    }
    return lines[index];
}

} // namespace

bool has_txt_ending(std::string_view name) {
    return name.size() >= 4 && lower_ascii(name.substr(name.size() - 4)) == ".txt";
}

std::vector<SeriesBatch> list_stored_batches() {
    std::vector<SeriesBatch> batches;
    for (const BatchKind kind : {BatchKind::Sent, BatchKind::Received}) {
        list_folder(kind, false, kind_folder_path(kind), batches);
        list_folder(kind, true, used_folder_path(kind), batches);
    }
    // The times are compared with a and b swapped, which puts the newest first. The other fields
    // ascend, so at equal time and kind an unplaced file (false) comes before a placed one.
    std::sort(batches.begin(), batches.end(), [](const SeriesBatch& a, const SeriesBatch& b) {
        return std::tie(b.modified, a.kind, a.placed, a.name) <
               std::tie(a.modified, b.kind, b.placed, b.name);
    });
    return batches;
}

void read_batch_contents(SeriesBatch& batch) {
    if (batch.read) {
        return;
    }
    // Set ahead of the reading, so that a file that fails to open is not tried again on later
    // calls; its problem text stays.
    batch.read = true;
    std::string text;
    try {
        text = read_file(batch.path);
    } catch (const std::exception& failure) {
        batch.problem = failure.what();
        return;
    }
    // Counted ahead of the header checks, so a batch listed as unreadable for a bad header still
    // adds its QTCs to the totals.
    batch.qtc_count = count_qtc_lines(text);
    std::vector<std::string_view> header;
    // The kept lines are views into text, which therefore has to outlive header and stay
    // unchanged.
    for_each_line(text, [&header](std::string_view line) {
        if (header.size() < 3) {
            header.push_back(line);
        }
    });
    const char* const first = batch.kind == BatchKind::Sent ? "QTC for <call>" : "QTC from <call>";
    const std::string_view first_start = batch.kind == BatchKind::Sent ? "QTC for " : "QTC from ";
    if (header.empty() || !starts_with(header[0], first_start)) {
        batch.problem = line_problem(batch.path, 1, first);
    } else if (header.size() < 2 || !starts_with(header[1], "QTC ")) {
        batch.problem = line_problem(batch.path, 2, "QTC <group>");
    } else if (header.size() < 3) {
        batch.problem = "Batch file " + nordvane::quoted(batch.path) + ": no line 3";
    } else {
        // Drops "QTC " and stops at the next blank: "QTC 3/10 Q1ABC" gives "3/10". With no further
        // blank, find returns npos and the whole rest is the group.
        const std::string_view rest = header[1].substr(4);
        batch.group = std::string(rest.substr(0, rest.find(' ')));
    }
}

StoredQtcCounts stored_counts(std::vector<SeriesBatch>& batches) {
    StoredQtcCounts counts;
    for (SeriesBatch& batch : batches) {
        if (batch.station.empty()) {
            continue;
        }
        read_batch_contents(batch);
        QtcCount& count = counts.stations[station_key(batch.station)];
        (batch.kind == BatchKind::Sent ? count.sent : count.received) += batch.qtc_count;
    }
    return counts;
}

QtcCount station_count(std::vector<SeriesBatch>& batches, std::string_view station) {
    const std::string wanted = station_key(station);
    QtcCount count;
    for (SeriesBatch& batch : batches) {
        // Both sides go through station_key, as in stored_counts, so the two agree on which
        // batches belong together. Files of other stations stay unread.
        if (!batch.station.empty() && station_key(batch.station) == wanted) {
            read_batch_contents(batch);
            (batch.kind == BatchKind::Sent ? count.sent : count.received) += batch.qtc_count;
        }
    }
    return count;
}

bool station_matches(const SeriesBatch& batch, std::string_view filter) {
    return upper_ascii(batch.station).find(upper_ascii(filter)) != std::string::npos;
}

std::string format_utc(fs::file_time_type time) {
    using namespace std::chrono;
    const auto instant = floor<seconds>(file_clock::to_sys(time));
    const auto day = floor<days>(instant);
    const year_month_day date(day);
    // Splits up the seconds since midnight: 33302 gives 09:15:02.
    const hh_mm_ss clock(instant - day);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

const char* kind_text(BatchKind kind) {
    return kind == BatchKind::Sent ? "Sent" : "Received";
}

ReceivedRow split_qtc_line(std::string_view line) {
    const std::size_t first = line.find('-');
    if (first == std::string_view::npos) {
        return {std::string(line), {}, {}};
    }
    const std::size_t last = line.rfind('-');
    if (last == first) {
        return {std::string(line.substr(0, first)), std::string(line.substr(first + 1)), {}};
    }
    // In "0915-Q1-ABC-123" first is 4 and last is 11, so the middle part is the 6 characters
    // "Q1-ABC".
    return {std::string(line.substr(0, first)),
            std::string(line.substr(first + 1, last - first - 1)),
            std::string(line.substr(last + 1))};
}

std::vector<std::string> read_batch_lines(const SeriesBatch& batch) {
    return read_lines(batch.path);
}

std::string send_again_text(const SeriesBatch& batch, const std::vector<std::string>& lines) {
    const std::string header =
        checked_line(batch, lines, 0) + "\r\n" + checked_line(batch, lines, 1);
    checked_line(batch, lines, 2);
    return send_all_text(header, std::vector<std::string>(lines.begin() + 2, lines.end()));
}

std::string send_line_text(const SeriesBatch& batch, const std::vector<std::string>& lines, int k) {
    return send_qso_text(k, checked_line(batch, lines, static_cast<std::size_t>(k) + 2));
}

ReceivedBatchCheck check_corrected_batch(const std::vector<std::string>& header,
                                         const std::vector<ReceivedRow>& rows) {
    ReceivedBatchCheck check{{}, header};
    bool any = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        switch (check_row(rows[i])) {
        case RowCheck::Empty:
            break;
        case RowCheck::Complete:
            check.lines.push_back(received_row_line(rows[i]));
            any = true;
            break;
        case RowCheck::Faulty:
            // Numbered by place in rows, empty ones included: with row 2 empty, a faulty third row
            // is reported as 3. The lines gathered so far are dropped.
            return {row_error_text(static_cast<int>(i) + 1), {}};
        }
    }
    if (!any) {
        return {kEnterOneQtcText, {}};
    }
    return check;
}

void save_corrected_batch(const SeriesBatch& batch, const std::vector<std::string>& lines) {
    if (batch.kind != BatchKind::Received) {
        throw Error("Batch file " + nordvane::quoted(batch.path) +
                    " is a sent batch: what went on the air stays as it was");
    }
    const fs::path path = to_path(batch.path);
    std::error_code ec;
    const bool regular = fs::is_regular_file(path, ec);
    const fs::file_time_type modified =
        regular ? fs::last_write_time(path, ec) : fs::file_time_type{};
    // An export's move leaves no file at the path, and a change by another program gives it a new
    // time. Both have to be caught before the write below.
    if (!regular || ec || modified != batch.modified) {
        throw Error("Batch file " + nordvane::quoted(batch.path) +
                    " has been moved or changed since the list was read; nothing was saved. "
                    "Open the window again to see it as it is now.");
    }
    save_data_file(batch.path, lines);
    // The write gave the file a new time. Putting the old one back also keeps batch.modified true,
    // so the same batch can be corrected again. If this step fails, the corrected lines are
    // already in the file.
    fs::last_write_time(path, batch.modified, ec);
    if (ec) {
        throw Error("Unable to set the time of file " + nordvane::quoted(batch.path) + " back to " +
                    batch.saved_utc + " UTC: " + reason_of(ec));
    }
}

} // namespace nordvane
