#include <benchmark/benchmark.h>

#include "composer.h"

namespace {

void BM_InMemoryRun(benchmark::State& state) {
    vantrel2::MemoryFields fields;
    for (int box = 1; box <= vantrel2::kBoxCount; ++box) {
        fields.SetBox(box, vantrel2::MemoryFields::Box::Ticked);
    }
    fields.SetProductText(u"椅子");
    vantrel2::ClockGenerator generator;
    for (auto _ : state) {
        vantrel2::faming_Click(fields, generator);
        benchmark::DoNotOptimize(fields.GetResultText());
    }
}
BENCHMARK(BM_InMemoryRun);

}  // namespace
