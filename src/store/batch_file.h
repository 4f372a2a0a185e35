#pragma once

#include "common/timestamp.h"
#include "store/data_store.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace nordvane {

// A batch file starts with three header lines: "QTC for <call>" (sent) or
// "QTC from <call>" (received), the group line "QTC k/n" (a sent batch holds
// the group twice, "QTC 3/10 3/10"), and a third line ("--" in a sent batch,
// empty in a received one). Its QTC lines follow, one per row.
inline constexpr std::size_t kBatchHeaderLines = 3;

// One QTC line of a batch file, line 4 on. The text stays as it was read;
// its pieces are those the export writes into the log: UTC, call and number
// are the first three pieces between '-', missing ones empty, a fourth and
// later pieces ignored ("1512-Q3-AB-123": UTC 1512, call Q3, number AB).
class QtcRow {
  public:
    explicit QtcRow(std::string text = {});
    explicit QtcRow(std::string_view text);

    const std::string& text() const { return text_; }
    std::string_view utc() const { return piece(0); }
    std::string_view call() const { return piece(1); }
    std::string_view nr() const { return piece(2); }
    // The line up to the end of the last piece read: the contact the row
    // reports, without what follows a third '-'.
    std::string_view summary() const { return std::string_view(text_).substr(0, summary_end_); }

    // An empty line.
    bool is_empty() const { return text_.empty(); }
    // "--", the line Send writes for a row left unfilled.
    bool is_placeholder() const { return text_ == "--"; }
    // A QTC as the counts count it: neither empty nor "--".
    bool is_counted() const { return !is_empty() && !is_placeholder(); }
    // UTC, call and number all empty or blanks: no contact for a log checker
    // ("--", an empty line, "  -  -").
    bool is_blank() const;

  private:
    void split(); // finds the pieces in text_
    std::string_view piece(std::size_t k) const {
        return std::string_view(text_).substr(begin_[k], size_[k]);
    }

    std::string text_;
    std::uint32_t begin_[3] = {0, 0, 0};
    std::uint32_t size_[3] = {0, 0, 0};
    std::uint32_t summary_end_ = 0;
};

// A stored batch: where it lies, what its name tells, and its lines.
struct BatchFile {
    BatchKind kind = BatchKind::Sent;
    bool used = false; // in the kind folder's "used" subfolder
    std::string name;  // the file name alone, "017_Q1ABC.txt" (UTF-8)
    std::string path;  // folder + separator + name (UTF-8)
    // The call after the last '_' of the name (see batch_file_station);
    // nothing for a name without '_'.
    std::optional<std::string> station;
    // The digits ahead of the first '_' (at most nine), when there are only digits.
    std::optional<int> number;
    // The file's modification time as the listing read it; nothing when it
    // could not be read.
    std::optional<std::filesystem::file_time_type> modified;
    // The time the export places the batch by: the modification instant in
    // UTC, the seconds rounded down to an even number (see batch_time_of).
    // Nothing when unknown or out of range.
    std::optional<Timestamp> time;

    // Lines 1 to 3 as read; fewer when the file has fewer lines.
    std::vector<std::string> header;
    std::vector<QtcRow> rows;

    // Line 1, line 2: empty when the file has no such line.
    std::string_view title() const;
    std::string_view group_line() const;
    // A file with fewer than two lines holds no group.
    bool has_group_line() const { return header.size() >= 2; }
    // The group as the export writes it: line 2 with every "QTC " removed,
    // up to the first blank ("3/10").
    std::string group() const;
    // The rows that count as QTCs (QtcRow::is_counted).
    int counted_rows() const;

    // The lines of the file: the header, then the rows' texts.
    std::vector<std::string> lines() const;
    // Sets header and rows from a file's lines (or its whole text).
    void set_lines(std::vector<std::string> lines);
    void set_text(std::string_view text);
    // Reads header and rows from the file at path. Fails as read_file does.
    void read();
};

// The header and rows of a batch of lines (or a file's text).
BatchFile batch_of_lines(std::vector<std::string> lines);
BatchFile batch_of_text(std::string_view text);

// A batch file's name ends in ".txt" in any letter case.
bool is_batch_file_name(std::string_view name);

// The station a batch file belongs to: the text after the last '_' of its
// name, its ".txt" ending (any letter case) removed, decoded as the store
// encodes calls (Q1ABC%2FP -> Q1ABC/P). A name without '_' names no station.
std::optional<std::string> batch_file_station(std::string_view file_name);

// The batch time of a modification time given in whole seconds since
// 1970-01-01 00:00 UTC: the seconds rounded down to an even number, the PC's
// time zone playing no part; nothing outside the years 1 to 9999.
std::optional<Timestamp> batch_time_of(std::time_t modified);

// The batch files directly in a kind folder (used = false) or its "used"
// subfolder: files, links followed, whose name passes is_batch_file_name,
// sorted by the bytes of their names so ties are decided the same way on
// every platform. Only the folder is listed and the files' times read (with
// Times::Skip not even those); no file is read. A missing folder gives none.
enum class Times { Read, Skip };
std::vector<BatchFile> list_batch_folder(BatchKind kind, bool used, Times times = Times::Read);

// The same, with the names of everything else the folder holds: its other
// files and, with ASCII letters lower-cased, every name in it (folders too).
struct BatchFolder {
    std::vector<BatchFile> batches;
    std::vector<std::string> other_files;
    std::unordered_set<std::string> lowered_names;
};
BatchFolder list_whole_batch_folder(BatchKind kind, bool used);

// The four batch folders listed in turn: sent, sent/used, received,
// received/used.
std::vector<BatchFile> list_all_batches(Times times = Times::Read);

} // namespace nordvane
