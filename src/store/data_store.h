#pragma once

#include "common/file_system.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// The data folder: the profile folder + \AppData\Roaming\Nordvane on Windows,
// $XDG_DATA_HOME/Nordvane (default ~/.local/share/Nordvane) elsewhere. Fails
// naming the variable when USERPROFILE, or HOME where it is needed, is
// missing or empty.
std::string data_path();
bool data_folders_exist();
// Creates whatever is missing of the folder tree (the data folder, sent,
// sent/used, received, received/used) and used.log, empty when missing; what
// exists is left as it is. Failures to create a folder are ignored. The data
// folder is found through the environment: without it (see data_path) this
// fails and creates nothing.
void create_data_folders();
std::string used_log_path();
// The lines of used.log; fails when it cannot be opened.
std::vector<std::string> load_used_log();
// Files directly in data_path()/subfolder; a missing folder gives 0. The
// subfolder may be nested with either separator ("received\used").
int count_files(std::string_view subfolder);

// The two kinds of batch and their folders under the data folder.
enum class BatchKind { Sent, Received };
const char* kind_folder_name(BatchKind kind);          // "sent" / "received"
std::string kind_folder_path(BatchKind kind);          // data_path()/sent
std::string used_folder_path(BatchKind kind);          // data_path()/sent/used
std::string data_file_path(std::string_view relative); // data_path() + separator + relative

// The next batch number: files in the kind folder plus those in its "used"
// subfolder, plus one, so a number once given is not given again after an
// export has moved batches into "used".
int next_batch_number(BatchKind kind);

// A call as it stands in a batch file name: every byte that is not an ASCII
// letter, digit or '-' becomes '%' and two upper-case hex digits, so
// Q1ABC/P is stored as Q1ABC%2FP. decode_call reverses it.
std::string encode_call(std::string_view call);
std::string decode_call(std::string_view encoded);

// "003_Q1ABC.txt": number with at least three digits, '_', the call upper-cased
// and encoded, ".txt".
std::string batch_file_name(int number, std::string_view call);

// Saves a batch under the next batch number, never replacing an existing
// file (a name taken in the meantime moves on to the next number). Returns
// the path written. Fails when the folder is missing or cannot be written.
std::string save_batch_file(BatchKind kind, std::string_view call,
                            const std::vector<std::string>& lines);

// Saves a sent batch and marks its contacts (raw log lines) in used.log, both
// or neither: when used.log cannot be written the new batch file is removed
// again and the failure (which names used.log) propagates.
std::string save_sent_batch(std::string_view call, const std::vector<std::string>& lines,
                            const std::vector<std::string>& raw_lines);

// Adds raw log lines at the end of used.log (load, append, replace whole).
void append_used_log(const std::vector<std::string>& raw_lines);

// The data folder's lock, the file nordvane.lock in it: a Send holds it while
// it reads which contacts are sent and while Save stores a batch, and the
// export while it moves batches, so each sees the others' work whole. With
// Required a lock that cannot be had (a read-only folder without the lock
// file) fails naming the file and the system's reason; with IfPossible the
// work goes on without it, as no one can change such a folder either.
enum class LockNeed { Required, IfPossible };
std::unique_ptr<FileLock> lock_data_folder(LockNeed need);

// Writes a file of the data folder whole, through a temporary file in the
// data folder itself.
void save_data_file(const std::string& path, const std::vector<std::string>& lines);

} // namespace nordvane
