// The Super Check Partial list Debian's hamradio-files installs (85,456
// calls): reading it whole, as the Receive window does once when it opens,
// and checking one call with its near calls, as each typed or pasted call is
// checked: a known call, a known portable form, and unknown calls with few
// (HA2OX: 5) and many (K1AT: 35) known calls one letter away, and a portable
// form whose home call is unknown (two passes of near calls).
//
//   check_partial_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "receive/check_partial.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {
using namespace nordvane;

void read_list(benchmark::State& state) {
    for (auto _ : state) {
        const CheckPartialList list = CheckPartialList::read(NORDVANE_MASTER_SCP);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(read_list)->Unit(benchmark::kMillisecond);

const CheckPartialList& packaged_list() {
    static const CheckPartialList list = CheckPartialList::read(NORDVANE_MASTER_SCP);
    return list;
}

void check_call(benchmark::State& state, const std::string& call, CallStatus expected,
                std::size_t near_calls) {
    const CheckPartialList& list = packaged_list();
    const CallCheck first = list.check(call);
    if (first.status != expected || first.near_calls.size() != near_calls) {
        state.SkipWithError("the packaged list is not the one this benchmark expects");
        return;
    }
    for (auto _ : state) {
        CallCheck check = list.check(call);
        benchmark::DoNotOptimize(check);
    }
}
BENCHMARK_CAPTURE(check_call, known, std::string("K3LR"), CallStatus::Known, 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(check_call, known_portable, std::string("OH0/K3LR/P"), CallStatus::Known, 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(check_call, unknown_5_near, std::string("HA2OX"), CallStatus::Unknown, 5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(check_call, unknown_35_near, std::string("K1AT"), CallStatus::Unknown, 5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(check_call, unknown_portable, std::string("OH0/DL5XYA/P"), CallStatus::Unknown, 0)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
