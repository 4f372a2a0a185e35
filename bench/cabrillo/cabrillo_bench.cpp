// The Cabrillo export on a large contest.
//
//   cabrillo_bench [benchmark options]
//     Export/C/B       the whole export: C contacts, B batches in each kind
//                      folder (each run first returns the batches the last
//                      one placed)
//     ReadWrite/C/B    only reading MixW's log and every batch file and
//                      writing an output of the export's size
//     Literal/C/B      the export with the literal matching (every contact
//                      lists both folders, every candidate rescans the log)
//
//   cabrillo_bench --ratio [ROUNDS]
//     the export and the plain reading and writing, alternately, ROUNDS times
//     (default 15) at 20000/1000 and 40000/2000; prints the least and the
//     median wall and CPU time of each and the ratio of the least times. On a
//     shared machine the least times are the least disturbed.
//
//   cabrillo_bench --rounds N [C B]
//     only the export, N times (default contest 20000 contacts, 1000 batches
//     per folder); prints the least and the median wall and CPU time. Under
//     "perf stat -e instructions:u" the difference between two values of N
//     gives the instructions of one export, which other work on the machine
//     does not change.
//
//   cabrillo_bench --prepare DIR [C B]
//     lays out a contest (default 20000 contacts, 1000 batches per folder) in
//     DIR/config, DIR/data and DIR/mixw.log for timing the real program:
//       env XDG_CONFIG_HOME=DIR/config XDG_DATA_HOME=DIR/data
//           /usr/bin/time -v nordvane -export DIR/out.cbr

#include "cabrillo/cabrillo_export.h"
#include "cabrillo/cabrillo_fixture.h"
#include "cabrillo/literal_export.h"
#include "common/text_file.h"
#include "settings/settings_store.h"
#include "store/data_store.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace nordvane {
namespace {
namespace fs = std::filesystem;

void set_env(const char* name, const std::string& value) {
    setenv(name, value.c_str(), 1);
}

std::string call_of(int station) {
    std::string call = "Q" + std::to_string(station % 10);
    for (int rest = station / 10, i = 0; i < 3; ++i, rest /= 26) {
        call.push_back(static_cast<char>('A' + rest % 26));
    }
    return call;
}

// A contest of `contacts` contacts about 8.6 s apart with a quarter as many
// stations, `batches` received and `batches` sent batch files of ten QTCs,
// each saved a few minutes after a contact with its station, and the sent
// batches' contacts in used.log. Uses DIR as the private home.
void prepare(const fs::path& dir, int contacts, int batches) {
    fs::create_directories(dir / "config");
    fs::create_directories(dir / "data");
    set_env("XDG_CONFIG_HOME", from_path(dir / "config"));
    set_env("XDG_DATA_HOME", from_path(dir / "data"));
    create_data_folders();
    const fs::path log = dir / "mixw.log";
    write_default_settings();
    write_reg_string(kMixWlog, from_path(log));
    write_reg_string(kContestStart, "2025-06-01 00:00");
    write_reg_string(kContestEnd, "2025-06-30 23:59");

    std::mt19937 rng(2025);
    const int stations = std::max(1, contacts / 4);
    const Timestamp start = make_timestamp(test::june(2, 0, 0));
    std::vector<std::string> lines;
    std::vector<std::string> calls;
    std::vector<Timestamp> times;
    static const char* const kFreq[] = {"3580500", "7040250", "14070000"};
    for (int i = 0; i < contacts; ++i) {
        const Timestamp t{start.ms + static_cast<std::int64_t>(i) * 8640};
        const std::string call = call_of(static_cast<int>(rng() % stations));
        lines.push_back(test::mixw_contact(call, split_timestamp(Timestamp{t.ms / 1000 * 1000}),
                                           kFreq[rng() % 3], std::to_string(rng() % 2000 + 1)));
        calls.push_back(call);
        times.push_back(Timestamp{t.ms / 1000 * 1000});
    }
    write_file_atomic(from_path(log), "MixW log\r\n" + join_lines_crlf(lines));

    std::vector<std::string> used;
    for (BatchKind kind : {BatchKind::Received, BatchKind::Sent}) {
        for (int k = 1; k <= batches; ++k) {
            const std::size_t j = rng() % static_cast<unsigned>(contacts);
            std::vector<std::string> batch = {"QTC from " + calls[j],
                                              "QTC " + std::to_string(k) + "/10", ""};
            for (int q = 0; q < 10; ++q) {
                const std::size_t s = rng() % static_cast<unsigned>(contacts);
                batch.push_back(format_hhmm(times[s]) + "-" + calls[s] + "-" +
                                std::to_string(s % 2000 + 1));
                if (kind == BatchKind::Sent) {
                    used.push_back(lines[s]);
                }
            }
            const Timestamp saved{times[j].ms +
                                  static_cast<std::int64_t>(60 + rng() % 240) * kMsPerSecond};
            test::write_batch(to_path(kind_folder_path(kind)) / batch_file_name(k, calls[j]), batch,
                              split_timestamp(saved));
        }
    }
    save_data_file(used_log_path(), used);
}

// One prepared contest per size, kept for the whole run.
class Contests {
  public:
    ~Contests() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& get(int contacts, int batches) {
        const std::string key = std::to_string(contacts) + "x" + std::to_string(batches);
        auto it = dirs_.find(key);
        if (it == dirs_.end()) {
            const fs::path dir = root_ / key;
            prepare(dir, contacts, batches);
            it = dirs_.emplace(key, dir).first;
        }
        set_env("XDG_CONFIG_HOME", from_path(it->second / "config"));
        set_env("XDG_DATA_HOME", from_path(it->second / "data"));
        return it->second;
    }

  private:
    fs::path root_ =
        fs::temp_directory_path() / ("nordvane-bench-" + std::to_string(std::random_device{}()));
    std::map<std::string, fs::path> dirs_;
};

Contests& contests() {
    static Contests c;
    return c;
}

void Export(benchmark::State& state) {
    const fs::path& dir =
        contests().get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string out = from_path(dir / "out.cbr");
    const std::vector<std::string> header = cabrillo_header_template();
    std::vector<std::string> qso_lines;
    for (auto _ : state) {
        benchmark::DoNotOptimize(save_log_cbr(out, header, qso_lines));
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(dir / "out.cbr"));
    state.counters["placed"] = count_files("received/used") + count_files("sent/used");
}

// What the export cannot do without: reading MixW's log and every batch
// file, and writing an output of the export's size.
class PlainReadWrite {
  public:
    explicit PlainReadWrite(const fs::path& dir) : dir_(dir) {
        std::vector<std::string> qso_lines;
        save_log_cbr(from_path(dir / "out.cbr"), cabrillo_header_template(), qso_lines);
        output_.assign(fs::file_size(dir / "out.cbr"), 'x');
        for (BatchKind kind : {BatchKind::Received, BatchKind::Sent}) {
            for (const char* sub : {"", "/used"}) {
                const std::string folder = kind_folder_path(kind) + sub;
                for (const std::string& name : test::file_names(to_path(folder))) {
                    files_.push_back(folder + "/" + name);
                }
            }
        }
    }
    std::size_t run() const {
        std::size_t lines = read_lines(from_path(dir_ / "mixw.log")).size();
        for (const std::string& file : files_) {
            lines += read_lines(file).size();
        }
        write_file_atomic(from_path(dir_ / "plain.cbr"), output_);
        return lines;
    }
    std::size_t files() const { return files_.size(); }

  private:
    fs::path dir_;
    std::string output_;
    std::vector<std::string> files_;
};

void ReadWrite(benchmark::State& state) {
    const fs::path& dir =
        contests().get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const PlainReadWrite plain(dir);
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain.run());
    }
    state.counters["files"] = static_cast<double>(plain.files());
}

void Literal(benchmark::State& state) {
    const fs::path& dir =
        contests().get(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string out = from_path(dir / "literal.cbr");
    for (auto _ : state) {
        test::LiteralExport literal;
        benchmark::DoNotOptimize(literal.save_log_cbr(out, cabrillo_header_template()));
    }
}

// The machine may be shared: the least time of the repetitions is the one
// least disturbed (run with --benchmark_repetitions=N).
double least(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

BENCHMARK(Export)
    ->Args({20000, 1000})
    ->Args({40000, 2000})
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", least);
BENCHMARK(ReadWrite)
    ->Args({20000, 1000})
    ->Args({40000, 2000})
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", least);
BENCHMARK(Literal)
    ->Args({2500, 125})
    ->Args({5000, 250})
    ->Args({10000, 500})
    ->Args({20000, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

struct Times {
    std::vector<double> wall;
    std::vector<double> cpu;
};

double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <typename F> void measure(Times& times, F&& f) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = cpu_ms();
    f();
    times.cpu.push_back(cpu_ms() - cpu);
    times.wall.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int ratio(int rounds) {
    for (const auto& [contacts, batches] : {std::pair{20000, 1000}, std::pair{40000, 2000}}) {
        const fs::path& dir = contests().get(contacts, batches);
        const PlainReadWrite plain(dir);
        const std::string out = from_path(dir / "out.cbr");
        const std::vector<std::string> header = cabrillo_header_template();
        Times exp;
        Times base;
        for (int r = 0; r < rounds; ++r) {
            measure(exp, [&] {
                std::vector<std::string> qso_lines;
                save_log_cbr(out, header, qso_lines);
            });
            measure(base, [&] { benchmark::DoNotOptimize(plain.run()); });
        }
        const double least_exp = least(exp.wall);
        const double least_base = least(base.wall);
        std::printf("%d contacts, %d+%d batches:\n", contacts, batches, batches);
        std::printf("  export      wall least %7.1f ms median %7.1f ms, cpu least %7.1f ms\n",
                    least_exp, median(exp.wall), least(exp.cpu));
        std::printf("  read+write  wall least %7.1f ms median %7.1f ms, cpu least %7.1f ms\n",
                    least_base, median(base.wall), least(base.cpu));
        std::printf("  ratio (least wall) %.2f, (least cpu) %.2f\n", least_exp / least_base,
                    least(exp.cpu) / least(base.cpu));
    }
    return 0;
}

int rounds(int n, int contacts, int batches) {
    const fs::path& dir = contests().get(contacts, batches);
    const std::string out = from_path(dir / "out.cbr");
    const std::vector<std::string> header = cabrillo_header_template();
    Times exp;
    for (int r = 0; r < n; ++r) {
        measure(exp, [&] {
            std::vector<std::string> qso_lines;
            save_log_cbr(out, header, qso_lines);
        });
    }
    std::printf("%d contacts, %d+%d batches, %d exports:\n", contacts, batches, batches, n);
    std::printf("  wall least %7.1f ms median %7.1f ms, cpu least %7.1f ms median %7.1f ms\n",
                least(exp.wall), median(exp.wall), least(exp.cpu), median(exp.cpu));
    return 0;
}

} // namespace
} // namespace nordvane

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--rounds") {
        const int contacts = argc >= 5 ? std::atoi(argv[3]) : 20000;
        const int batches = argc >= 5 ? std::atoi(argv[4]) : 1000;
        return nordvane::rounds(std::atoi(argv[2]), contacts, batches);
    }
    if (argc >= 2 && std::string(argv[1]) == "--ratio") {
        return nordvane::ratio(argc >= 3 ? std::atoi(argv[2]) : 15);
    }
    if (argc >= 3 && std::string(argv[1]) == "--prepare") {
        const int contacts = argc >= 5 ? std::atoi(argv[3]) : 20000;
        const int batches = argc >= 5 ? std::atoi(argv[4]) : 1000;
        nordvane::prepare(argv[2], contacts, batches);
        std::printf("XDG_CONFIG_HOME=%s/config XDG_DATA_HOME=%s/data\n", argv[2], argv[2]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
