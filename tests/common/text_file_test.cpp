/*
 * Exercises reading, writing and locking of files on a real temporary folder. Reading is checked
 * by comparing block-wise results with the split of the whole text, and writing by what the folder
 * holds afterwards, including temporary files. Failures are compared word for word, since a
 * message has to carry both the path the caller gave and the system's reason. System codes and
 * special files differ by platform, so some expectations are chosen at compile time.
 */
#include "common/error.h"
#include "common/file_system.h"
#include "common/text_file.h"
#include "support/temp_env.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace nordvane {
namespace {
namespace fs = std::filesystem;

// A line end closes a line and does not open another, so "a\r\n\r\n" is two lines and an empty
// text is none. Bytes that are not valid UTF-8 pass through unchanged.
TEST(SplitLines, acceptsEveryLineEndAndAnOpenLastLine) {
    EXPECT_EQ(split_lines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(split_lines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
    EXPECT_TRUE(split_lines("").empty());
    EXPECT_EQ(split_lines("\xFF\xFE;x"), (std::vector<std::string>{"\xFF\xFE;x"}));
    // Lone CRs before a far LF, and an LF after an empty CR line.
    EXPECT_EQ(split_lines("\ra\rb\r\nc\n\rd\r"),
              (std::vector<std::string>{"", "a", "b", "c", "", "d"}));
}

TEST(ReadLineBlocks, handsOnWholeLinesAcrossBlockEdges) {
    test::TempEnv env;
    const fs::path file = env.root() / "big.log";
    // Lines of many lengths with every kind of line end, a CR LF astride the
    // 64 KiB edge of the first block, and one line longer than a block.
    std::string content(65535, 'a');
    // After 65535 letters the CR is the last byte of the first 65536 and its LF is the first byte
    // of the next block.
    content += "\r\nb\rc\n";
    // The lengths run from 0 to 96 again and again, so empty lines occur and line ends fall at
    // many different offsets.
    for (int i = 0; i < 3000; ++i) {
        content +=
            std::string(static_cast<std::size_t>(i % 97), 'x') + (i % 3 == 0 ? "\r\n" : "\n");
    }
    content += std::string(200000, 'y') + "\r";
    content += "last without end";
    test::spit(file, content);

    std::string joined;
    std::vector<std::string> lines;
    // Each block is split on its own. If a block ended between CR and LF, the joined text would
    // still match, but the lone LF would count as an extra empty line, which the comparison of the
    // lines catches.
    read_line_blocks(from_path(file), [&](std::string_view block) {
        joined += block;
        for (std::string& line : split_lines(block)) {
            lines.push_back(std::move(line));
        }
    });
    EXPECT_EQ(joined, content);
    EXPECT_EQ(lines, split_lines(content));
    EXPECT_EQ(read_file_bytes(from_path(file)).view(), content);
    EXPECT_THROW(read_line_blocks(from_path(env.root() / "missing"), [](std::string_view) {}),
                 Error);
}

// The last line gets its end too, and an empty line is still written as one; no lines at all give
// an empty text.
TEST(JoinLines, endsEveryLineWithCrLf) {
    EXPECT_EQ(join_lines_crlf({"a", ""}), "a\r\n\r\n");
    EXPECT_EQ(join_lines_crlf({}), "");
}

TEST(WriteFileAtomic, replacesWholeAndLeavesNoTemporaryFile) {
    test::TempEnv env;
    const fs::path file = env.root() / "f.txt";
    write_lines_atomic(from_path(file), {"long old line", "second"});
    // The second content is shorter than the first, so any tail of the old file would show in the
    // comparison.
    write_lines_atomic(from_path(file), {"new"});
    EXPECT_EQ(test::slurp(file), "new\r\n");
    // Counting the entries reveals a temporary file left behind under whatever name.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(env.root())) {
        ++entries;
    }
    EXPECT_EQ(entries, 4); // config, data, profile, f.txt
}

// The new content goes to a temporary file first, and the target is touched only once that is
// complete. A failure before that point must leave the old content as it was.
TEST(WriteFileAtomic, failureLeavesTheOldFileWhole) {
    test::TempEnv env;
    const fs::path file = env.root() / "keep.txt";
    write_lines_atomic(from_path(file), {"old"});
    // The temporary folder does not exist, so the new content cannot be written.
    EXPECT_THROW(write_lines_atomic(from_path(file), {"new"}, from_path(env.root() / "missing")),
                 Error);
    EXPECT_EQ(test::slurp(file), "old\r\n");
    // A folder in the target's place cannot be replaced either.
    fs::create_directories(env.root() / "dir.txt" / "inner");
    try {
        write_lines_atomic(from_path(env.root() / "dir.txt"), {"x"});
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Unable to create file"), std::string::npos);
    }
}

// A name that is already taken is an ordinary answer, false, and not an error; the second content
// is dropped.
TEST(WriteFileExclusive, neverReplaces) {
    test::TempEnv env;
    const fs::path file = env.root() / "once.txt";
    EXPECT_TRUE(write_file_exclusive(from_path(file), "first"));
    EXPECT_FALSE(write_file_exclusive(from_path(file), "second"));
    EXPECT_EQ(test::slurp(file), "first");
}

TEST(ReadFile, namesTheMissingFile) {
    try {
        read_file("/nonexistent/nordvane.log");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unable to open file \"/nonexistent/nordvane.log\": " +
                      test::open_failure_reason("/nonexistent/nordvane.log"));
    }
}

// The system's own words, as a message shows them inside a sentence.
TEST(SystemReason, isTheSystemsTextWithoutLineEnd) {
#ifdef _WIN32
    for (const int code : {ERROR_ACCESS_DENIED, ERROR_DISK_FULL, ERROR_PATH_NOT_FOUND,
                           ERROR_FILE_NOT_FOUND, ERROR_WRITE_PROTECT}) {
        const std::string reason = system_reason(code);
        EXPECT_FALSE(reason.empty()) << code;
        EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << reason;
        EXPECT_NE(reason.back(), '.') << reason;
        EXPECT_EQ(reason.find("system error"), std::string::npos) << reason;
    }
    // Set directly before the call, because other system calls in between could change the last
    // error.
    SetLastError(ERROR_DISK_FULL);
    EXPECT_EQ(last_system_reason(), system_reason(ERROR_DISK_FULL));
#else
    EXPECT_EQ(system_reason(ENOSPC), "No space left on device");
    EXPECT_EQ(system_reason(EACCES), "Permission denied");
    EXPECT_EQ(system_reason(EROFS), "Read-only file system");
    EXPECT_EQ(system_reason(ENOENT), "No such file or directory");
    // errno is set right before it is read, since the checks above may have changed it.
    errno = ENOSPC;
    EXPECT_EQ(last_system_reason(), "No space left on device");
    EXPECT_EQ(reason_of(std::make_error_code(std::errc::read_only_file_system)),
              "Read-only file system");
#endif
}

// Every failure to read or write names the file and the system's reason.
TEST(FileErrors, nameTheFileAndTheSystemsReason) {
    test::TempEnv env;
    const fs::path root = env.root();
    test::spit(root / "plain", "x");
    fs::create_directories(root / "dir.txt" / "inner");
    // One failing action and the full message it must raise.
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string message;
    };
#ifdef _WIN32
    // Windows tells a missing folder from a missing file, while POSIX reports ENOENT for both, so
    // the expected reasons are kept apart.
    const std::string missing_folder = system_reason(ERROR_PATH_NOT_FOUND);
    const std::string missing_file = system_reason(ERROR_FILE_NOT_FOUND);
#else
    const std::string missing_folder = system_reason(ENOENT);
    const std::string missing_file = system_reason(ENOENT);
#endif
    // The message must name this target and not the temporary file, although creating that one is
    // what fails.
    const std::string in_missing = from_path(root / "missing" / "log.cbr");
    const std::string absent = from_path(root / "absent.log");
    std::vector<Case> cases = {
        {"write into a missing folder", [&] { write_lines_atomic(in_missing, {"x"}); },
         "Unable to create file \"" + in_missing + "\": " + missing_folder},
        {"exclusive write into a missing folder", [&] { write_file_exclusive(in_missing, "x"); },
         "Unable to create file \"" + in_missing + "\": " + missing_folder},
        {"read a missing file", [&] { read_lines(absent); },
         "Unable to open file \"" + absent + "\": " + missing_file},
        {"check a missing file", [&] { check_readable(absent); },
         "Unable to open file \"" + absent + "\": " + missing_file},
    };
#ifndef _WIN32
    const std::string folder = from_path(root / "dir.txt");
    const std::string under_file = from_path(root / "plain" / "log.cbr");
    // The folder itself can take the temporary file, so here it is the final replacement that
    // fails, with EISDIR.
    cases.push_back({"replace a folder", [&] { write_lines_atomic(folder, {"x"}); },
                     "Unable to create file \"" + folder + "\": " + system_reason(EISDIR)});
    // A plain file stands where a folder is needed in the path, which gives ENOTDIR instead of
    // ENOENT.
    cases.push_back({"write under a file", [&] { write_lines_atomic(under_file, {"x"}); },
                     "Unable to create file \"" + under_file + "\": " + system_reason(ENOTDIR)});
#endif
    // Comparing the whole text also catches a reason that is missing or doubled.
    for (const Case& c : cases) {
        EXPECT_EQ(test::failure_of(c.act), c.message) << c.what;
    }
}

// A killed write leaves its temporary file behind; the next write to the
// same folder removes it, but nothing that is not one of this program's
// temporary files, and no file another Nordvane is still writing.
TEST(WriteFileAtomic, removesTheLeftOversOfKilledWritesOnly) {
    test::TempEnv env;
    const fs::path folder = env.root() / "out";
    fs::create_directory(folder);
    const fs::path killed = folder / ".nordvane-1234-56789-0.tmp";
    test::spit(killed, "the half of a log");
    // This object stays alive across the write below and stands for another program in the middle
    // of its work. Its name fits the pattern as well as the killed one does, so the name alone
    // cannot decide what is removed.
    const NewFile writing(folder / ".nordvane-1234-56790-1.tmp", "being written", false);
    ASSERT_TRUE(writing.result().ok) << writing.result().reason;
    // Near misses of the pattern, which is a leading dot, the program's name, three numbers and
    // .tmp. They have, for example, two or four numbers, no leading dot, an empty first number or
    // something after .tmp.
    const std::vector<std::string> others = {
        ".nordvane-notes.tmp", ".nordvane-1-2.tmp",     ".nordvane-1-2-3.tmp.bak",
        "nordvane-1-2-3.tmp",  ".nordvane-1-2-3-4.tmp", ".nordvane--1-2-3.tmp",
        "log.cbr.tmp"};
    for (const std::string& name : others) {
        test::spit(folder / name, "not ours");
    }
    // The name fits exactly, but this is a folder, and clearing up must leave it alone.
    fs::create_directory(folder / ".nordvane-7-8-9.tmp");

    // Writing the log is what triggers the clearing of its folder.
    write_lines_atomic(from_path(folder / "log.cbr"), {"QSO"});
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_EQ(test::slurp(writing.path()), "being written");
    for (const std::string& name : others) {
        EXPECT_EQ(test::slurp(folder / name), "not ours") << name;
    }
    EXPECT_TRUE(fs::is_directory(folder / ".nordvane-7-8-9.tmp"));
    EXPECT_EQ(test::slurp(folder / "log.cbr"), "QSO\r\n");

    // The names are the ones the program gives.
    EXPECT_TRUE(is_temp_file_name(".nordvane-4294967295-123456789012345-7.tmp"));
    for (const std::string& name : others) {
        EXPECT_FALSE(is_temp_file_name(name)) << name;
    }
}

// A lock keeps every other lock on the file out until it is let go; a
// folder that cannot hold the lock file fails it with the reason.
TEST(FileLock, keepsOthersOutUntilLetGo) {
    test::TempEnv env;
    const fs::path path = env.root() / "nordvane.lock";
    // Tries to take the lock through a handle of its own, without waiting. The file is opened but
    // not created, so a missing lock file counts as not free, and a true result after release also
    // shows that the file is still there.
    const auto free_now = [&path] {
#ifdef _WIN32
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // The zeroed structure means offset 0, and the call asks for one byte from there.
        OVERLAPPED at{};
        const bool free =
            h != INVALID_HANDLE_VALUE &&
            LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
        // Closing the handle also gives up the lock the probe may have taken, so the probe does
        // not disturb the next check.
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
        }
        return free;
#else
        // flock belongs to the open file and not to the process, so a second open of the same path
        // competes with the lock even from within this test.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        return free;
#endif
    };
    {
        const FileLock lock(path);
        ASSERT_TRUE(lock.result().ok) << lock.result().reason;
        EXPECT_FALSE(free_now());
    }
    EXPECT_TRUE(free_now());
    {
        // The lock file left by the first lock must not prevent a second one.
        const FileLock again(path);
        EXPECT_TRUE(again.result().ok);
        EXPECT_FALSE(free_now());
    }
    // The failure is reported in the result and not thrown, so the caller has to look at ok.
    const FileLock nowhere(env.root() / "missing" / "nordvane.lock");
    EXPECT_FALSE(nowhere.result().ok);
#ifdef _WIN32
    EXPECT_EQ(nowhere.result().reason, system_reason(ERROR_PATH_NOT_FOUND));
#else
    EXPECT_EQ(nowhere.result().reason, "No such file or directory");
#endif
}

// A folder, a FIFO or a device in place of a file fails at once, naming the
// file, whichever reader meets it: no hang on a FIFO without a writer, no
// endless read of /dev/zero.
TEST(ReadFile, onlyRegularFilesAreRead) {
    test::TempEnv env;
    std::vector<fs::path> odd{env.root()};
#ifndef _WIN32
    const fs::path fifo = env.root() / "fifo.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // /dev/null matters because a reader without the check would take it for an empty file and
    // report nothing.
    odd.insert(odd.end(), {fifo, "/dev/zero", "/dev/null"});
#endif
    // The readers share one rule and one message, so each is tried on each odd path.
    const std::function<void(const std::string&)> readers[] = {
        [](const std::string& p) { read_file(p); },
        [](const std::string& p) { read_lines(p); },
        [](const std::string& p) { check_readable(p); },
        [](const std::string& p) { read_line_blocks(p, [](std::string_view) {}); },
    };
    for (const fs::path& path : odd) {
        for (const auto& reader : readers) {
            // Runs in a thread of its own so that a reader that hangs can be noticed. The captured
            // references stay valid because the result is collected before the loop moves on.
            auto done = std::async(std::launch::async, [&] {
                return test::failure_of([&] { reader(from_path(path)); });
            });
            // A future from std::async cannot be abandoned: both get and its destructor wait for
            // the thread. A reader stuck on the FIFO therefore has to be released here, or the
            // test would hang instead of failing.
            if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
#ifndef _WIN32
                // Give a blocked reader its writer, so the test can end.
                const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ::close(fd);
                }
#endif
                ADD_FAILURE() << from_path(path) << " blocked the reader";
            }
            EXPECT_EQ(done.get(),
                      "Unable to open file \"" + from_path(path) + "\": not a regular file");
        }
    }
}

} // namespace
} // namespace nordvane
