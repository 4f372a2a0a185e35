// The move that never replaces, on file systems that offer less: a table of
// file systems that refuse one step or another, through fake system calls.
#include "common/no_replace_posix.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace nordvane {
namespace {

// A folder of names in memory, and how its file system answers each call.
struct FakeFs {
    // The source is called "from" and the target "to" throughout, so this set tells the whole
    // outcome of a move.
    std::set<std::string> names;
    int rename2_error = 0; // errno of renameat2 NOREPLACE; 0 = it works
    int link_error = 0;
    int unlink_error = 0;
    // Calls in the order they were made. The test compares them exactly, so an extra or missing
    // step fails even if the names come out right.
    std::vector<std::string> calls;
};
// The fakes are plain functions without an argument for state, so they find the current file
// system here. It must be set before a move is tried.
FakeFs* fake = nullptr;

// Follows the system call convention of -1 with the reason in errno, which the code under test
// reads to choose its next step.
int fail_with(int error) {
    errno = error;
    return -1;
}
// A set error is answered before the target is looked at, so a file system that lacks the call
// reveals nothing about whether the name is taken.
int fake_rename2(const char* from, const char* to) {
    fake->calls.push_back("renameat2");
    if (fake->rename2_error != 0) {
        return fail_with(fake->rename2_error);
    }
    if (fake->names.count(to) != 0) {
        return fail_with(EEXIST);
    }
    fake->names.erase(from);
    fake->names.insert(to);
    return 0;
}
// A link adds the new name and keeps the old one, so both exist until the source is unlinked.
int fake_link(const char* from, const char* to) {
    fake->calls.push_back("link");
    if (fake->link_error != 0) {
        return fail_with(fake->link_error);
    }
    if (fake->names.count(to) != 0) {
        return fail_with(EEXIST);
    }
    fake->names.insert(to);
    (void)from;
    return 0;
}
// The path is recorded too, because removing the source and taking back the target are different
// steps.
int fake_unlink(const char* path) {
    fake->calls.push_back(std::string("unlink ") + path);
    // The failure is for the source only; taking back the new link works.
    if (fake->unlink_error != 0 && std::string(path) == "from") {
        return fail_with(fake->unlink_error);
    }
    fake->names.erase(path);
    return 0;
}
// Like the real call, this replaces a taken target without an error. That is why the move has to
// ask lstat first on this path.
int fake_rename(const char* from, const char* to) {
    fake->calls.push_back("rename");
    fake->names.erase(from);
    fake->names.insert(to);
    return 0;
}
// Success here means that the name is taken, so for the caller it is the answer that stops the
// move.
int fake_lstat(const char* path) {
    fake->calls.push_back("lstat");
    return fake->names.count(path) != 0 ? 0 : fail_with(ENOENT);
}

TEST(RenameNoReplace, everyFileSystemMovesOnceAndNeverReplaces) {
    const NoReplaceCalls calls{fake_rename2, fake_link, fake_unlink, fake_rename, fake_lstat};
    // One file system and the expected end on it: the return value, the names left and the exact
    // calls.
    struct Case {
        const char* what;
        int rename2_error, link_error, unlink_error;
        bool target_exists;
        bool moved;
        std::set<std::string> after;
        std::vector<std::string> calls;
    };
    // The three possible ends: moved, untouched with a free target, and untouched with a taken
    // target.
    const std::set<std::string> moved{"to"};
    const std::set<std::string> stays{"from"};
    const std::set<std::string> both{"from", "to"};
    const Case cases[] = {
        {"one-step rename", 0, 0, 0, false, true, moved, {"renameat2"}},
        {"one-step rename, target taken", 0, 0, 0, true, false, both, {"renameat2"}},
        {"no NOREPLACE (EINVAL): link and unlink",
         EINVAL,
         0,
         0,
         false,
         true,
         moved,
         {"renameat2", "link", "unlink from"}},
        {"old kernel (ENOSYS): link and unlink",
         ENOSYS,
         0,
         0,
         false,
         true,
         moved,
         {"renameat2", "link", "unlink from"}},
        {"link finds the target", EINVAL, 0, 0, true, false, both, {"renameat2", "link"}},
        {"unlink fails: the new link is taken back",
         EINVAL,
         0,
         EACCES,
         false,
         false,
         stays,
         {"renameat2", "link", "unlink from", "unlink to"}},
        {"no links (vfat, EPERM): check, then rename",
         EINVAL,
         EPERM,
         0,
         false,
         true,
         moved,
         {"renameat2", "link", "lstat", "rename"}},
        {"no links (EOPNOTSUPP), target taken",
         EINVAL,
         EOPNOTSUPP,
         0,
         true,
         false,
         both,
         {"renameat2", "link", "lstat"}},
        {"another rename failure is a failure", EACCES, 0, 0, false, false, stays, {"renameat2"}},
        {"another link failure is a failure",
         EINVAL,
         EIO,
         0,
         false,
         false,
         stays,
         {"renameat2", "link"}},
    };
    // Take the case where unlink fails: renameat2 gives EINVAL, link adds "to", unlinking "from"
    // gives EACCES, and "to" is removed again. The set is back to {"from"} and the move reports
    // false.
    for (const Case& c : cases) {
        FakeFs fs;
        fs.names = c.target_exists ? both : stays;
        fs.rename2_error = c.rename2_error;
        fs.link_error = c.link_error;
        fs.unlink_error = c.unlink_error;
        fake = &fs;
        EXPECT_EQ(rename_no_replace_with(calls, "from", "to"), c.moved) << c.what;
        EXPECT_EQ(fs.names, c.after) << c.what;
        EXPECT_EQ(fs.calls, c.calls) << c.what;
        // The file system dies with this iteration, so the pointer must not outlive it.
        fake = nullptr;
    }
}

} // namespace
} // namespace nordvane
