// read_mixw_log against the plain cost of its input: reading MixW's log and
// used.log and splitting both into lines. A log of n contacts, every second
// one already in used.log.
//
//   mixw_log_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "common/text_file.h"
#include "mixw/mixw_log.h"
#include "settings/settings_store.h"
#include "store/data_store.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
using namespace nordvane;
namespace fs = std::filesystem;

// Stays empty until main sets it, and prepare builds the log's path from it, so no benchmark may
// run earlier.
fs::path g_root;
// The size of the contest now on disk, 0 for none. Google Benchmark may call a benchmark function
// several times for one size, and this spares writing the same files again.
long g_prepared = 0;

// 0..99 as two digits.
std::string two(int n) {
    // The braces build the string from two characters. Outside 0..99 the first one is no longer a
    // digit: 100 would give ':' and '0'.
    return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// One contact every 2 seconds from 2025-06-14 00:00, calls Q0AAA, Q1AAB, ...
std::string contact(long i) {
    // Day and time are derived from the seconds since the start: i = 43200 is 86400 s, hence day
    // 15 at 00:00:00. The month is fixed, so i must stay below 734400 to keep the day within June.
    const long seconds = 2 * i;
    const int day = 14 + static_cast<int>(seconds / 86400);
    const int hour = static_cast<int>(seconds / 3600 % 24);
    const int minute = static_cast<int>(seconds / 60 % 60);
    const int second = static_cast<int>(seconds % 60);
    // The digit changes fastest, then the letters from left to right, so i = 11 gives Q1BAA. Calls
    // repeat after 10 * 26 * 26 * 26 = 175760 contacts, more than the largest size run here.
    std::string call = "Q";
    call += static_cast<char>('0' + i % 10);
    call += static_cast<char>('A' + i / 10 % 26);
    call += static_cast<char>('A' + i / 260 % 26);
    call += static_cast<char>('A' + i / 6760 % 26);
    const std::string nr = std::to_string(i % 2000 + 1);
    // % and * work from left to right, so the frequency climbs in steps of 25 from 7000000 to
    // 7999975 and then starts over.
    return "Q9ME;" + call + ";2025" + "06" + two(day) + two(hour) + two(minute) + two(second) +
           ";CW;RST;599;" + std::to_string(7000000 + i % 40000 * 25) + ";;;EU;599;599;" + nr + ";" +
           std::to_string(i % 999 + 1) + ";14;;;";
}

// The log of n contacts and a used.log holding every second one.
void prepare(long n) {
    if (g_prepared == n) {
        return;
    }
    std::vector<std::string> log;
    std::vector<std::string> used;
    for (long i = 0; i < n; ++i) {
        log.push_back(contact(i));
        // Odd indexes go to used.log as exact copies of their log lines, which leaves the even
        // ones unused.
        if (i % 2 == 1) {
            used.push_back(log.back());
        }
    }
    const std::string log_path = from_path(g_root / "mixw.log");
    write_lines_atomic(log_path, log);
    save_data_file(used_log_path(), used);
    write_reg_string(kMixWlog, log_path);
    // Set last, so the size is recorded after both files and the log's path are in place.
    g_prepared = n;
}

void read_mixw_log_unused(benchmark::State& state) {
    prepare(state.range(0));
    for (auto _ : state) {
        const std::vector<std::string> lines = read_mixw_log(true);
        // Half the contacts must come back. With an odd n the even indexes would number one more
        // than n / 2, so the sizes given below have to be even.
        if (lines.size() != static_cast<std::size_t>(state.range(0) / 2)) {
            state.SkipWithError("wrong number of contacts");
        }
        benchmark::DoNotOptimize(lines.data());
    }
}

void read_and_split_both_files(benchmark::State& state) {
    prepare(state.range(0));
    const std::string log_path = from_path(g_root / "mixw.log");
    for (auto _ : state) {
        const std::vector<std::string> log = read_lines(log_path);
        const std::vector<std::string> used = read_lines(used_log_path());
        benchmark::DoNotOptimize(log.data());
        benchmark::DoNotOptimize(used.data());
    }
}

// On a shared machine the fastest of several runs shows the cost best.
double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

BENCHMARK(read_mixw_log_unused)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK(read_and_split_both_files)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

} // namespace

int main(int argc, char** argv) {
    // The process id keeps the folders of two simultaneous runs apart. Both XDG variables must
    // point there before the first settings or data call, or the benchmark would work on the
    // user's own files.
    g_root = fs::temp_directory_path() / ("nordvane-bench-" + std::to_string(::getpid()));
    fs::create_directories(g_root / "config");
    fs::create_directories(g_root / "data");
    setenv("XDG_CONFIG_HOME", from_path(g_root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", from_path(g_root / "data").c_str(), 1);
    write_default_settings();
    write_reg_string(kContestStart, "2025-06-14 00:00");
    // The window covers the generated times: the last of 100000 contacts lies 199998 s after the
    // start, on 16 June.
    write_reg_string(kContestEnd, "2025-06-17 23:59");
    create_data_folders();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(g_root);
    return 0;
}
