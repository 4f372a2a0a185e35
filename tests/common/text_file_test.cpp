#include "common/error.h"
#include "common/text_file.h"
#include "support/temp_env.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace nordvane {
namespace {
namespace fs = std::filesystem;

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
    content += "\r\nb\rc\n";
    for (int i = 0; i < 3000; ++i) {
        content +=
            std::string(static_cast<std::size_t>(i % 97), 'x') + (i % 3 == 0 ? "\r\n" : "\n");
    }
    content += std::string(200000, 'y') + "\r";
    content += "last without end";
    test::spit(file, content);

    std::string joined;
    std::vector<std::string> lines;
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

TEST(JoinLines, endsEveryLineWithCrLf) {
    EXPECT_EQ(join_lines_crlf({"a", ""}), "a\r\n\r\n");
    EXPECT_EQ(join_lines_crlf({}), "");
}

TEST(WriteFileAtomic, replacesWholeAndLeavesNoTemporaryFile) {
    test::TempEnv env;
    const fs::path file = env.root() / "f.txt";
    write_lines_atomic(from_path(file), {"long old line", "second"});
    write_lines_atomic(from_path(file), {"new"});
    EXPECT_EQ(test::slurp(file), "new\r\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(env.root())) {
        ++entries;
    }
    EXPECT_EQ(entries, 4); // config, data, profile, f.txt
}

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
        EXPECT_EQ(std::string(e.what()), "Unable to open file \"/nonexistent/nordvane.log\"");
    }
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
    odd.insert(odd.end(), {fifo, "/dev/zero", "/dev/null"});
#endif
    const std::function<void(const std::string&)> readers[] = {
        [](const std::string& p) { read_file(p); },
        [](const std::string& p) { read_lines(p); },
        [](const std::string& p) { check_readable(p); },
        [](const std::string& p) { read_line_blocks(p, [](std::string_view) {}); },
    };
    for (const fs::path& path : odd) {
        for (const auto& reader : readers) {
            auto done = std::async(std::launch::async, [&] {
                return test::failure_of([&] { reader(from_path(path)); });
            });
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
