/*
 * Lists the batch files of the sent and received folders and splits their text into header lines
 * and rows. A listing keeps the entries with a batch file's name, sorts them by name and derives
 * station and number from the name and the time from the file's time. It does not open the files,
 * so header and rows stay empty until read() or one of the setters fills them. Each row keeps its
 * text and the places of its first three dash-separated pieces.
 */
#include "store/batch_file.h"

#include "common/strings.h"
#include "common/text_file.h"
#include "store/folder_entries.h"

#include <algorithm>
#include <filesystem>

namespace nordvane {
namespace fs = std::filesystem;

namespace {

// The number in front of the first underscore: "12_AB.txt" gives 12. There is none if a character
// before the underscore is not a digit.
std::optional<int> number_of(std::string_view name) {
    const std::size_t underscore = name.find('_');
    // At most nine digits are let through, so the largest number, 999999999, still fits an int and
    // the loop below cannot overflow.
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

std::string folder_of(BatchKind kind, bool used) {
    return used ? used_folder_path(kind) : kind_folder_path(kind);
}

BatchFile listed_batch(BatchKind kind, bool used, const std::string& folder, FolderEntry entry) {
    BatchFile batch;
    batch.kind = kind;
    batch.used = used;
    batch.path = folder + static_cast<char>(fs::path::preferred_separator) + entry.name;
    batch.station = batch_file_station(entry.name);
    batch.number = number_of(entry.name);
    batch.modified = entry.modified;
    // The time stays unset if the folder entry has none or batch_time_of finds no valid date for
    // it.
    if (entry.modified_seconds) {
        batch.time = batch_time_of(*entry.modified_seconds);
    }
    // The name is moved out last, because path, station and number are all made from it above.
    batch.name = std::move(entry.name);
    return batch;
}

// The batch files among entries, by the bytes of their names. The entries
// are sorted before they become batches, which are larger to move.
std::vector<BatchFile> batches_of(BatchKind kind, bool used, const std::string& folder,
                                  std::vector<FolderEntry>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    std::vector<BatchFile> batches;
    batches.reserve(entries.size());
    for (FolderEntry& entry : entries) {
        batches.push_back(listed_batch(kind, used, folder, std::move(entry)));
    }
    return batches;
}

} // namespace

QtcRow::QtcRow(std::string text) : text_(std::move(text)) {
    split();
}

QtcRow::QtcRow(std::string_view text) : text_(text) {
    split();
}

// Finds the pieces as offsets into text_ rather than as views, so they also hold for a copy of the
// row. "1200-AB1C-034" gives the starts 0, 5 and 10, the sizes 4, 4 and 3, and summary_end_ 13. In
// "1-2-3-4" the third piece ends at the third dash, so summary_end_ is 5 and "-4" belongs to no
// piece.
void QtcRow::split() {
    const std::string_view line = text_;
    std::size_t at = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t dash = line.find('-', at);
        const std::size_t end = dash == std::string_view::npos ? line.size() : dash;
        begin_[k] = static_cast<std::uint32_t>(at);
        size_[k] = static_cast<std::uint32_t>(end - at);
        summary_end_ = static_cast<std::uint32_t>(end);
        if (dash == std::string_view::npos) {
            // The missing pieces are empty, at the end of the line.
            for (std::size_t rest = k + 1; rest < 3; ++rest) {
                begin_[rest] = static_cast<std::uint32_t>(line.size());
            }
            break;
        }
        // After a dash at the very end this equals the line's size; the next search finds nothing
        // and the piece is empty.
        at = dash + 1;
    }
}

bool QtcRow::is_blank() const {
    // The three pieces and the dashes between them: nothing but blanks.
    return summary().find_first_not_of(" -") == std::string_view::npos;
}

// The view points into header and is valid only until header changes; the same goes for
// group_line.
std::string_view BatchFile::title() const {
    return header.empty() ? std::string_view() : std::string_view(header[0]);
}

std::string_view BatchFile::group_line() const {
    return header.size() < 2 ? std::string_view() : std::string_view(header[1]);
}

// The first word of the group line without its "QTC ": "QTC 3/10 AB" gives "3/10". A line without
// a further blank is returned to its end.
std::string BatchFile::group() const {
    // The short way below saves building a changed copy of the line and must give the same result
    // as the general one. "QTC QTC 3/10" has a second "QTC " at 4, so it goes through replace_all
    // and also gives "3/10".
    std::string_view text = group_line();
    // As a rule there is one "QTC ", in front.
    if (text.starts_with("QTC ") && text.find("QTC ", 1) == std::string_view::npos) {
        text.remove_prefix(4);
        return std::string(text.substr(0, text.find(' ')));
    }
    const std::string removed = replace_all(text, "QTC ", "");
    return removed.substr(0, removed.find(' '));
}

int BatchFile::counted_rows() const {
    return static_cast<int>(std::count_if(rows.begin(), rows.end(),
                                          [](const QtcRow& row) { return row.is_counted(); }));
}

std::vector<std::string> BatchFile::lines() const {
    std::vector<std::string> lines = header;
    lines.reserve(header.size() + rows.size());
    for (const QtcRow& row : rows) {
        lines.push_back(row.text());
    }
    return lines;
}

void BatchFile::set_lines(std::vector<std::string> lines) {
    // A text shorter than the header goes wholly into header and leaves no rows; the minimum also
    // keeps lines.size() - head from wrapping below zero.
    const std::size_t head = std::min(lines.size(), kBatchHeaderLines);
    rows.clear();
    rows.reserve(lines.size() - head);
    for (std::size_t i = head; i < lines.size(); ++i) {
        rows.emplace_back(std::move(lines[i]));
    }
    // Cut only after the loop has moved the rows out; what falls away here are the strings it
    // emptied.
    lines.resize(head);
    header = std::move(lines);
}

void BatchFile::set_text(std::string_view text) {
    header.clear();
    rows.clear();
    // Only an estimate for the reserve. The 1 allows for a last line without a line end, and the
    // comparison keeps the unsigned subtraction from wrapping for short texts.
    const auto ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    rows.reserve(ends > kBatchHeaderLines ? ends - kBatchHeaderLines + 1 : 0);
    // Each line is copied into header or a row, so text need not outlive the call.
    for_each_line(text, [this](std::string_view line) {
        if (header.size() < kBatchHeaderLines) {
            header.emplace_back(line);
        } else {
            rows.emplace_back(line);
        }
    });
}

void BatchFile::read() {
    // The bytes read are a temporary that lives until set_text returns, which is enough as nothing
    // keeps a view of them.
    set_text(read_file_bytes(path).view());
}

BatchFile batch_of_lines(std::vector<std::string> lines) {
    BatchFile batch;
    batch.set_lines(std::move(lines));
    return batch;
}

BatchFile batch_of_text(std::string_view text) {
    BatchFile batch;
    batch.set_text(text);
    return batch;
}

bool is_batch_file_name(std::string_view name) {
    // Upper and lower case are alike, so "12_AB.TXT" counts; the size check keeps the subtraction
    // from wrapping for shorter names.
    return name.size() >= 4 && lower_ascii(name.substr(name.size() - 4)) == ".txt";
}

std::optional<std::string> batch_file_station(std::string_view file_name) {
    // The last underscore counts here, the first one in number_of: "12_3_AB.txt" has the number 12
    // and hands "AB" to decode_call.
    const std::size_t underscore = file_name.rfind('_');
    if (underscore == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view station = file_name.substr(underscore + 1);
    if (is_batch_file_name(station)) {
        station.remove_suffix(4);
    }
    return decode_call(station);
}

std::optional<Timestamp> batch_time_of(std::time_t modified) {
    // 1970-01-01 is day 25569 after 1899-12-30; beyond about 10,000 years
    // either way no valid date is left.
    constexpr std::int64_t kUnixEpochSeconds = 25569 * (kMsPerDay / kMsPerSecond);
    constexpr std::int64_t kLimit = 400'000'000'000;
    const std::int64_t seconds = static_cast<std::int64_t>(modified);
    // Has to come before the conversion to milliseconds, where an extreme value could overflow the
    // multiplication.
    if (seconds > kLimit || seconds < -kLimit) {
        return std::nullopt;
    }
    // Even seconds, rounded down also before 1970.
    const std::int64_t even = seconds - ((seconds % 2) + 2) % 2;
    // The rounding has turned 5 into 4 and -1 into -2; adding 2 before the second remainder is
    // what makes negative odd seconds go down too.
    const Timestamp time{(even + kUnixEpochSeconds) * kMsPerSecond};
    const DateTimeParts parts = split_timestamp(time);
    if (!is_valid_date(parts.year, parts.month, parts.day)) {
        return std::nullopt;
    }
    return time;
}

BatchFolder list_whole_batch_folder(BatchKind kind, bool used) {
    const std::string folder = folder_of(kind, used);
    BatchFolder listing;
    std::vector<FolderEntry> files;
    for (FolderEntry& entry : folder_entries(folder, true)) {
        // Names of folders are recorded as well, hence before the directory check, and before the
        // name is moved away below.
        listing.lowered_names.insert(lower_ascii(entry.name));
        if (entry.directory) {
            continue;
        }
        if (is_batch_file_name(entry.name)) {
            files.push_back(std::move(entry));
        } else {
            listing.other_files.push_back(std::move(entry.name));
        }
    }
    listing.batches = batches_of(kind, used, folder, files);
    return listing;
}

std::vector<BatchFile> list_batch_folder(BatchKind kind, bool used, Times times) {
    const std::string folder = folder_of(kind, used);
    std::vector<FolderEntry> entries = folder_entries(folder, times == Times::Read);
    // Filtering first means that only batch files are sorted and turned into batches.
    std::erase_if(entries, [](const FolderEntry& entry) {
        return entry.directory || !is_batch_file_name(entry.name);
    });
    return batches_of(kind, used, folder, entries);
}

// The order is sent, sent and used, received, received and used. Names are sorted within each
// folder only, not across the whole list.
std::vector<BatchFile> list_all_batches(Times times) {
    std::vector<BatchFile> all;
    for (const BatchKind kind : {BatchKind::Sent, BatchKind::Received}) {
        for (const bool used : {false, true}) {
            std::vector<BatchFile> batches = list_batch_folder(kind, used, times);
            all.insert(all.end(), std::make_move_iterator(batches.begin()),
                       std::make_move_iterator(batches.end()));
        }
    }
    return all;
}

} // namespace nordvane
