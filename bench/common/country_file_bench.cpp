// Reading Country Files' cty.dat and looking calls up in it, with the files
// of Debian's hamradio-files:
//   Load           the whole cty.dat read and indexed (what a start does once)
//   LookUp         one look-up, going round the 85,000 known contest calls of
//                  MASTER.SCP (a few with "/" among them)
//   LookUpPortable one look-up, going round calls with prefixes and suffixes
//                  (OH0/DL5XYZ/P, K1ABC/KH6, W1ABC/4, DL5XYZ/MM...)
//
//   country_file_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "common/country_file.h"
#include "common/text_file.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {
using namespace nordvane;

const std::string kCtyDat = NORDVANE_HAMRADIO_FILES "/cty.dat";
const std::string kMasterScp = NORDVANE_HAMRADIO_FILES "/MASTER.SCP";

const CountryFile& country_file() {
    static const CountryFile file = CountryFile::load(kCtyDat);
    return file;
}

void load(benchmark::State& state) {
    for (auto _ : state) {
        const CountryFile file = CountryFile::load(kCtyDat);
        benchmark::DoNotOptimize(file.entity_count());
    }
}
BENCHMARK(load)->Name("Load")->Unit(benchmark::kMillisecond);

void look_up_calls(benchmark::State& state, const std::vector<std::string>& calls) {
    const CountryFile& file = country_file();
    std::size_t found = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        found += file.look_up(calls[i]).has_value() ? 1 : 0;
        i = i + 1 == calls.size() ? 0 : i + 1;
    }
    benchmark::DoNotOptimize(found);
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void look_up(benchmark::State& state) {
    static const std::vector<std::string> calls = [] {
        std::vector<std::string> lines;
        for (std::string& line : read_lines(kMasterScp)) {
            if (!line.empty() && line[0] != '#') {
                lines.push_back(std::move(line));
            }
        }
        return lines;
    }();
    look_up_calls(state, calls);
}
BENCHMARK(look_up)->Name("LookUp")->Unit(benchmark::kMicrosecond);

void look_up_portable(benchmark::State& state) {
    static const std::vector<std::string> calls = {
        "OH0/DL5XYZ/P", "EA8/DL5XYZ", "K1ABC/KH6",  "KH6/K1ABC",  "DL5XYZ/P",  "W1ABC/4",
        "UA3ABC/9",     "DL5XYZ/MM",  "dl5xyz/qrp", "RA3TND/9/P", "GB2ELH/LH", "Q1ABC/P"};
    look_up_calls(state, calls);
}
BENCHMARK(look_up_portable)->Name("LookUpPortable")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
