// The QTCs exchanged with stations, counted over a data folder of 5,000
// stored batches (1,250 in each of sent, sent/used, received, received/used,
// 1 to 10 QTC lines each, 1,000 stations): all stations at once, one station
// (what a dialog asks at Generate, at start and when the Call field is left),
// and for comparison only listing the four folders and reading every file.
//
//   qtc_count_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "common/text_file.h"
#include "store/data_store.h"
#include "store/qtc_count.h"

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

constexpr int kBatches = 5000;
constexpr int kStations = 1000;

fs::path g_root;

std::string station(int i) {
    return "Q" + std::to_string(i % 10) + static_cast<char>('A' + i / 10 % 26) +
           static_cast<char>('A' + i / 260 % 26) + "X";
}

void prepare() {
    const char* const folders[] = {"sent", "sent/used", "received", "received/used"};
    for (int i = 0; i < kBatches; ++i) {
        const int kind = i % 4;
        const std::string call = station(i % kStations);
        std::vector<std::string> lines;
        const int qtcs = i % 10 + 1;
        if (kind < 2) {
            lines = {"QTC for " + call, "QTC 1/" + std::to_string(qtcs), "--"};
        } else {
            lines = {"QTC from " + call, "QTC 1/" + std::to_string(qtcs), ""};
        }
        for (int q = 0; q < qtcs; ++q) {
            lines.push_back("18" + std::to_string(10 + q) + "-Q9QQ-" + std::to_string(100 + q));
        }
        write_lines_atomic(
            data_file_path(std::string(folders[kind]) + "/" + batch_file_name(i / 4 + 1, call)),
            lines);
    }
}

void count_all_stations(benchmark::State& state) {
    for (auto _ : state) {
        const StoredQtcCounts counts = count_stored_qtcs();
        if (counts.stations.size() != kStations) {
            state.SkipWithError("wrong number of stations");
        }
        benchmark::DoNotOptimize(counts.stations.size());
    }
}

void count_one_station(benchmark::State& state) {
    for (auto _ : state) {
        const QtcCount count = count_stored_qtcs(station(123));
        if (count.exchanged() == 0) {
            state.SkipWithError("station has no QTCs");
        }
        benchmark::DoNotOptimize(count.exchanged());
    }
}

void list_and_read_every_file(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const char* folder : {"sent", "sent/used", "received", "received/used"}) {
            for (const fs::directory_entry& entry :
                 fs::directory_iterator(to_path(data_file_path(folder)))) {
                if (!entry.is_directory()) {
                    bytes += read_file_bytes(from_path(entry.path())).size;
                }
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
}

// On a shared machine the fastest of several runs shows the cost best.
double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

BENCHMARK(count_all_stations)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(count_one_station)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(list_and_read_every_file)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

} // namespace

int main(int argc, char** argv) {
    g_root = fs::temp_directory_path() / ("nordvane-bench-" + std::to_string(::getpid()));
    fs::create_directories(g_root / "data");
    setenv("XDG_DATA_HOME", from_path(g_root / "data").c_str(), 1);
    create_data_folders();
    prepare();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(g_root);
    return 0;
}
