#pragma once

#include "cabrillo/qtc_check.h"
#include "common/file_system.h"
#include "common/timestamp.h"
#include "mixw/mixw_log.h"
#include "store/batch_file.h"
#include "store/data_store.h"
#include "store/qtc_count.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nordvane {

// One day, the limit of "near in time" when batches and contacts are matched.
inline constexpr std::int64_t kMatchWindowMs = kMsPerDay;

// The batch files (store/batch_file.h): list_batch_folder, batch_file_station.

// The whole seconds between two instants, sign ignored; a distance beyond the
// 32-bit range is held as the largest 32-bit value.
std::int32_t distance_seconds(Timestamp a, Timestamp b);

// The lowest index holding the smallest value; -1 for no values.
int ArrayMinimum(const std::vector<std::int32_t>& values);

// The QTC: lines of a batch placed under contact q: the group from line 2,
// one line per row (line 4 on) with the row's UTC, call and number.
// The lines carry the contest's mode.
std::vector<std::string> qtc_to_cbr(const BatchFile& batch, BatchKind kind, const QSO& q,
                                    Contest contest = Contest::Hell);
// The same from a batch file's lines, or reading the batch file.
std::vector<std::string> qtc_to_cbr(const std::vector<std::string>& batch_lines, BatchKind kind,
                                    const QSO& q);
std::vector<std::string> qtc_to_cbr(const std::string& path, BatchKind kind, const QSO& q);

// A batch file with fewer than two lines holds no QTC group: it is never
// placed, so it stays in its folder and is reported as left over.
bool is_placeable_batch(const std::vector<std::string>& batch_lines);

// Moves a file into another folder under the same name, never replacing a file
// there. Fails, with the system's reason, when the file stays where it is.
FileResult move_batch_file(const std::string& from_folder, const std::string& name,
                           const std::string& to_folder);

// Places the stored batches under the contacts of one export. A batch belongs
// to the contact with its station nearest in time: a contact takes the nearest
// batch of its station not written more than a day after it, unless a contact
// with the same station, at or after it in the log and within a day of it, is
// strictly nearer to that batch. Ties go to the earlier contact and to the file
// listed first. A placed batch moves into "used" and is not placed again.
//
// Both kind folders are listed once and indexed by station, and the contacts
// by station in log order, so each contact looks only at its own station.
//
// Every export starts by returning the batches the last one placed from
// "used" to their kind folders; one whose name is taken there stays in "used"
// and takes no part. A returned batch keeps lying in "used" while the export
// runs: placed again, it is already where it belongs, and complete_returns()
// moves the others. An export over unchanged files moves nothing.
//
// A matcher that moves no files places the batches in thought only, as the
// export would: a placed batch is in the log whether it could move into
// "used" or not. For the check before sending the log.
class QtcMatcher {
  public:
    // Returns last export's batches (see above) and indexes the kind folders.
    explicit QtcMatcher(bool move_files = true);
    QtcMatcher(const QtcMatcher&) = delete;
    // The contest whose mode the QTC: lines carry (the Hell contest's HE
    // until set).
    void set_contest(Contest contest) { contest_ = contest; }
    QtcMatcher& operator=(const QtcMatcher&) = delete;

    // The contacts of the export: their raw log lines, which must outlive the
    // matcher, and the same lines parsed.
    void set_contacts(const std::vector<std::string>& qso_lines, const std::vector<QSO>& contacts);

    // The QTC: lines of the batch in the kind folder placed on contact q (its
    // raw log line given as line); none when no batch belongs to it. Moves the
    // chosen file into "used"; a file that cannot be moved is placed all the
    // same (its lines are in the log) and its stored batch tells why it was
    // not moved.
    std::vector<std::string> get_matching_qtc(const QSO& q, const std::string& line,
                                              BatchKind kind);
    // The same for the contact at this place of qso_lines.
    std::vector<std::string> get_matching_qtc(std::size_t contact, BatchKind kind);

    // True when a contact with the station of line, at or after the first
    // occurrence of line in the log and within a day of it, lies strictly
    // nearer to batch_time than distance seconds.
    bool check_later_qso(const std::string& line, std::int32_t distance,
                         Timestamp batch_time) const;

    // Moves the returned batches that were not placed again into their kind
    // folders; to be called however the export ends. A file that cannot be
    // moved stays in "used".
    void complete_returns();

    // Every file of the kind folders and every returned batch, once the
    // contacts have taken theirs, with the lines of each batch; for the check
    // of the stored batches. Call before complete_returns(); the matcher is
    // spent afterwards. A file that cannot be read is named, not thrown.
    std::vector<StoredBatch> take_stored_batches();

  private:
    struct Contact {
        std::size_t index;
        Timestamp date_time;
    };
    // A batch file with what the matching knows of it.
    struct Batch {
        BatchFile file;               // its time known; its lines read once loaded
        std::size_t returned = kNone; // its place in returned_ while it lies in "used"
        bool placed = false;
        bool loaded = false;
        std::string move_error; // why it is placed but not in "used"
    };
    struct Returned {
        BatchKind kind;
        std::string name;
        bool placed = false;
    };
    using Station = std::unordered_map<std::string, std::vector<Batch>>;
    // One station's contacts in log order and its batches in each folder.
    struct StationIndex {
        std::vector<Contact> contacts;
        std::vector<Batch>* batches[2] = {nullptr, nullptr};      // received, sent
        std::unordered_map<std::string_view, std::size_t> places; // line -> first place

        // The first place in lines of the line at i, a contact of this
        // station not yet added.
        std::size_t first_place(const std::vector<std::string>& lines, std::size_t i);
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // The first place of line in qso_lines (their size when it is missing).
    std::size_t first_index(std::string_view line) const;
    const StationIndex* station(const std::string& call) const;
    static bool later_nearer(const std::vector<Contact>* same, std::size_t from,
                             Timestamp date_time, std::int32_t distance, Timestamp batch_time);
    std::vector<std::string> match(const QSO& q, std::size_t from, const std::vector<Contact>* same,
                                   std::vector<Batch>* batches, BatchKind kind);
    Station& folder(BatchKind kind) { return kind == BatchKind::Sent ? sent_ : received_; }
    void index_folder(BatchKind kind);

    const std::vector<std::string>* qso_lines_ = nullptr;
    const std::vector<QSO>* contacts_ = nullptr;
    std::vector<std::size_t> first_of_;     // per contact: first place of its line
    std::vector<StationIndex*> station_of_; // per contact
    std::unordered_map<std::string, StationIndex> stations_;
    Station received_;
    Station sent_;
    std::vector<Returned> returned_;
    std::vector<StoredBatch> others_; // files of the kind folders that are no batch
    bool move_files_ = true;
    Contest contest_ = Contest::Hell;
};

} // namespace nordvane
