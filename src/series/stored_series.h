#pragma once

#include "receive/receive_texts.h"
#include "store/batch_file.h"
#include "store/data_store.h"
#include "store/qtc_count.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// One stored batch as the Stored QTCs window lists it: the batch file (kind,
// used, name, path, number, station, modified; header and rows once read)
// and what the window shows of it.
struct SeriesBatch : BatchFile {
    int qtc_count = 0;     // as count_qtc_lines counts them
    std::string saved_utc; // "2025-06-14 09:15:02", the modification instant in UTC
    // Empty for a batch that reads as one; otherwise what is wrong, naming the
    // file (and the line): the batch is listed as unreadable.
    std::string problem;
    // qtc_count, header, rows and problem hold what the file says once it
    // was read (read_batch_contents); the listing reads no file.
    bool contents_read = false;
};

// Every batch file (a name ending in ".txt", any letter case; folders left
// out) directly in "sent", "sent/used", "received" and "received/used",
// newest first by modification time (ties by kind, folder and name). Only
// the folders are listed and the files' times read: with thousands of
// batches the window is up before their contents are needed. Nothing fails
// and nothing is written.
std::vector<SeriesBatch> list_stored_batches();

// Reads a listed batch file once: its QTC count, its lines and whatever
// makes it unreadable (a file that cannot be read, or that does not start
// like a batch of its kind). Never fails.
void read_batch_contents(SeriesBatch& batch);

// The QTCs exchanged per station over the listed batches, as
// count_stored_qtcs counts them (a file that cannot be read counts
// nothing), and those of one station; the files needed are read.
StoredQtcCounts stored_counts(std::vector<SeriesBatch>& batches);
QtcCount station_count(std::vector<SeriesBatch>& batches, std::string_view station);

// The filter box: the station holds the text, letter case ignored. An empty
// filter passes everything.
bool station_matches(const SeriesBatch& batch, std::string_view filter);

// "yyyy-mm-dd hh:nn:ss" of a file time, in UTC.
std::string format_utc(std::filesystem::file_time_type time);

// "Sent", "Received"; "placed" or "" for the folder.
const char* kind_text(BatchKind kind);

// A batch file's QTC line split into UTC, CALL and NR as the export reads
// them (QtcRow): the first three pieces between '-'.
ReceivedRow split_qtc_line(std::string_view line);

// The lines of a stored batch, read afresh. Fails as read_lines does.
std::vector<std::string> read_batch_lines(const SeriesBatch& batch);

// A sent batch on the air again, from its file's lines: exactly the text
// Send ALL transmitted (header lines 1 and 2, then line 3 onward as rows 0
// to n), and line k (1 to n) as Send #k transmitted it. Fail naming the
// file's line when the batch has no such line.
std::string send_again_text(const SeriesBatch& batch, const std::vector<std::string>& lines);
std::string send_line_text(const SeriesBatch& batch, const std::vector<std::string>& lines, int k);

// A received batch corrected: lines are the batch's lines as shown (at least
// its three header lines, which are kept as they are), rows what the table
// holds, row k in place of line k + 3. The rows are checked as the Receive
// dialog checks them (an empty row is left out, a faulty one stops at "Check
// QTC #k", at least one complete row); a call holding '-' is faulty too, as
// the '-' would split it in the file. A row as the table showed it keeps its
// line's text (pieces past the third included); a row changed is written as
// its three fields joined by '-'.
ReceivedBatchCheck check_corrected_batch(const std::vector<std::string>& lines,
                                         const std::vector<ReceivedRow>& rows);

// Writes a corrected received batch whole under its own name and sets its
// modification time back to what it was when listed, so the export places
// it as before. Fails, writing nothing, when the file is not a received
// batch, has gone (moved by an export) or changed since it was listed.
void save_corrected_batch(const SeriesBatch& batch, const std::vector<std::string>& lines);

} // namespace nordvane
