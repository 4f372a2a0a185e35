/*
 * Lists the stored batches of both kinds from their folders and puts off reading a file until
 * something needs its contents. list_stored_batches gives its caller a vector to keep;
 * read_batch_contents fills in one entry on demand, and the two counting functions call it for the
 * batches they count. The functions that send again or correct work on lines passed in by the
 * caller. A correction goes through check_corrected_batch to get its lines and then
 * save_corrected_batch, which relies on the modification time noted when the batch was listed.
 */
#include "series/stored_series.h"

#include "common/error.h"
#include "common/file_system.h"
#include "common/strings.h"
#include "common/text_file.h"
#include "send/send_texts.h"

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

std::string line_problem(const std::string& path, int line, std::string_view wanted) {
    return "Batch file " + nordvane::quoted(path) + ", line " + std::to_string(line) + ": not \"" +
           std::string(wanted) + "\"";
}

bool has_station(const BatchFile& batch) {
    return batch.station && !batch.station->empty();
}

std::string name_problem(const SeriesBatch& batch) {
    return has_station(batch)
               ? std::string()
               : "Batch file " + nordvane::quoted(batch.path) + ": no call after a '_' in its name";
}

void list_folder(BatchKind kind, bool used, std::vector<SeriesBatch>& batches) {
    for (BatchFile& file : list_batch_folder(kind, used)) {
        SeriesBatch batch;
        // Moves the file record into the base part of batch; qtc_count and contents_read keep
        // their defaults, which mark the batch as not read yet.
        static_cast<BatchFile&>(batch) = std::move(file);
        if (batch.modified) {
            batch.saved_utc = format_utc(*batch.modified);
        }
        batch.problem = name_problem(batch);
        batches.push_back(std::move(batch));
    }
}

// The table shows row as it stands in the file.
bool as_shown(const QtcRow& line, const ReceivedRow& row) {
    return line.utc() == row.utc && line.call() == row.call && line.nr() == row.nr;
}

// A batch without a known time gets the clock's epoch, so the sort has a definite value to compare
// for it.
fs::file_time_type time_of(const SeriesBatch& batch) {
    return batch.modified.value_or(fs::file_time_type{});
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

std::vector<SeriesBatch> list_stored_batches() {
    std::vector<SeriesBatch> batches;
    for (const BatchKind kind : {BatchKind::Sent, BatchKind::Received}) {
        list_folder(kind, false, batches);
        list_folder(kind, true, batches);
    }
    std::sort(batches.begin(), batches.end(), [](const SeriesBatch& a, const SeriesBatch& b) {
        const fs::file_time_type ta = time_of(a);
        const fs::file_time_type tb = time_of(b);
        // Only the times are swapped between the two sides, which puts the newest first while
        // kind, used and name still ascend. With a at 10:00 and b at 09:00 the test is 09:00 <
        // 10:00, so a comes first.
        return std::tie(tb, a.kind, a.used, a.name) < std::tie(ta, b.kind, b.used, b.name);
    });
    return batches;
}

void read_batch_contents(SeriesBatch& batch) {
    if (batch.contents_read) {
        return;
    }
    // Set before the attempt, so a file that fails to read is not tried again and keeps its
    // problem text.
    batch.contents_read = true;
    try {
        batch.read();
    } catch (const std::exception& failure) {
        batch.problem = failure.what();
        return;
    }
    // Counted before the header is checked, so a batch with a wrong heading still adds its QTCs to
    // the totals.
    batch.qtc_count = batch.counted_rows();
    const char* const first = batch.kind == BatchKind::Sent ? "QTC for <call>" : "QTC from <call>";
    const std::string_view first_start = batch.kind == BatchKind::Sent ? "QTC for " : "QTC from ";
    if (batch.header.empty() || !starts_with(batch.title(), first_start)) {
        batch.problem = line_problem(batch.path, 1, first);
    } else if (!batch.has_group_line() || !starts_with(batch.group_line(), "QTC ")) {
        batch.problem = line_problem(batch.path, 2, "QTC <group>");
    } else if (batch.header.size() < kBatchHeaderLines) {
        batch.problem = "Batch file " + nordvane::quoted(batch.path) + ": no line 3";
    }
}

StoredQtcCounts stored_counts(std::vector<SeriesBatch>& batches) {
    StoredQtcCounts counts;
    for (SeriesBatch& batch : batches) {
        if (!has_station(batch)) {
            continue;
        }
        read_batch_contents(batch);
        // Batches whose stations give the same key add to one entry, sent and received apart.
        QtcCount& count = counts.stations[station_key(*batch.station)];
        (batch.kind == BatchKind::Sent ? count.sent : count.received) += batch.qtc_count;
    }
    return counts;
}

QtcCount station_count(std::vector<SeriesBatch>& batches, std::string_view station) {
    const std::string wanted = station_key(station);
    QtcCount count;
    for (SeriesBatch& batch : batches) {
        // has_station comes first because the station is optional and is dereferenced next. Files
        // of other stations stay unread.
        if (has_station(batch) && station_key(*batch.station) == wanted) {
            read_batch_contents(batch);
            (batch.kind == BatchKind::Sent ? count.sent : count.received) += batch.qtc_count;
        }
    }
    return count;
}

bool station_matches(const SeriesBatch& batch, std::string_view filter) {
    // A batch without a station is searched as empty text, so only an empty filter lets it
    // through.
    return upper_ascii(batch.station.value_or(std::string())).find(upper_ascii(filter)) !=
           std::string::npos;
}

std::string format_utc(fs::file_time_type time) {
    using namespace std::chrono;
    // floor rounds towards the past even before 1970, so the rest after taking off the day stays
    // between 0 and 86399 seconds; 09:15:02.9 gives 09:15:02.
    const auto instant = floor<seconds>(file_clock::to_sys(time));
    const auto day = floor<days>(instant);
    const year_month_day date(day);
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
    const QtcRow row{std::string(line)};
    return {std::string(row.utc()), std::string(row.call()), std::string(row.nr())};
}

std::vector<std::string> read_batch_lines(const SeriesBatch& batch) {
    return read_lines(batch.path);
}

// Send's rows 0 to n are the batch file's line 3 onward: row 0 is the
// header's third line, the "--" under the group.
constexpr std::size_t kRowZero = kBatchHeaderLines - 1;

std::string send_again_text(const SeriesBatch& batch, const std::vector<std::string>& lines) {
    const std::string header =
        checked_line(batch, lines, 0) + "\r\n" + checked_line(batch, lines, 1);
    // Called for its failure alone: with fewer lines, begin() + kRowZero would point past the end
    // of the vector.
    checked_line(batch, lines, kRowZero);
    return send_all_text(header, std::vector<std::string>(lines.begin() + kRowZero, lines.end()));
}

std::string send_line_text(const SeriesBatch& batch, const std::vector<std::string>& lines, int k) {
    return send_qso_text(k, checked_line(batch, lines, static_cast<std::size_t>(k) + kRowZero));
}

ReceivedBatchCheck check_corrected_batch(const std::vector<std::string>& lines,
                                         const std::vector<ReceivedRow>& rows) {
    const BatchFile shown = batch_of_lines(lines);
    ReceivedBatchCheck check{{}, shown.header};
    bool any = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ReceivedRow& row = rows[i];
        RowCheck result = check_row(row);
        if (result == RowCheck::Complete && row.call.find('-') != std::string::npos) {
            result = RowCheck::Faulty;
        }
        switch (result) {
        case RowCheck::Empty:
            break;
        case RowCheck::Complete:
            // Rows and file lines are paired by position, so rows must still hold its empty rows
            // here; leaving one out beforehand would compare the later rows with the wrong lines.
            if (i < shown.rows.size() && as_shown(shown.rows[i], row)) {
                check.lines.push_back(shown.rows[i].text());
            } else {
                check.lines.push_back(received_row_line(row));
            }
            any = true;
            break;
        case RowCheck::Faulty:
            // The number is the row's place in the table, empty rows included: index 2 reports #3.
            // The lines gathered so far are dropped.
            return {row_error_text(static_cast<int>(i) + 1), {}};
        }
    }
    // check.lines cannot answer this, as it starts out with the header lines.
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
    // The listed time is tested for presence before it is dereferenced. Any error while asking
    // about the file counts as a change and stops the save.
    if (!regular || ec || !batch.modified || modified != *batch.modified) {
        throw Error("Batch file " + nordvane::quoted(batch.path) +
                    " has been moved or changed since the list was read; nothing was saved. "
                    "Open the window again to see it as it is now.");
    }
    save_data_file(batch.path, lines);
    // Besides keeping the batch's place in the order, this lets the same listed batch be saved
    // again, since the comparison above still finds the listed time.
    fs::last_write_time(path, *batch.modified, ec);
    // The lines have been written by now; this failure concerns the time alone.
    if (ec) {
        throw Error("Unable to set the time of file " + nordvane::quoted(batch.path) + " back to " +
                    batch.saved_utc + " UTC: " + reason_of(ec));
    }
}

} // namespace nordvane
