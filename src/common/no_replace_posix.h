#pragma once

// The steps of a move that never replaces, as system calls that tests can
// replace with ones that fail as a given file system does. Each returns 0, or
// -1 with errno set.

namespace nordvane {

struct NoReplaceCalls {
    int (*rename_noreplace)(const char* from, const char* to); // renameat2 RENAME_NOREPLACE
    int (*link)(const char* from, const char* to);
    int (*unlink)(const char* path);
    int (*rename)(const char* from, const char* to);
    int (*lstat_exists)(const char* path); // 0 exists, -1 with ENOENT when not
};

// The system's own calls.
const NoReplaceCalls& system_no_replace_calls();

// One-step rename without replace where the file system offers it; else
// link and unlink where it has hard links (a failed unlink undoes the link);
// else a check for the target, then a rename.
bool rename_no_replace_with(const NoReplaceCalls& calls, const char* from, const char* to);

} // namespace nordvane
