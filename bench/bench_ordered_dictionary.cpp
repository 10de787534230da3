// A device record is set up once per report and read on every redraw: setting a few dozen keys
// and reading them back must stay cheap.
#include <benchmark/benchmark.h>

#include "model/OrderedDictionary.h"

static void BM_SetAndReadRecord(benchmark::State& state) {
    QStringList keys;
    for (int i = 0; i < state.range(0); ++i)
        keys << QStringLiteral("device_key_%1").arg(i);
    for (auto _ : state) {
        OrderedDictionary record;
        for (const QString& key : keys)
            record.setObjectForKey(key, key);
        int found = 0;
        for (const QString& key : keys)
            found += record.objectForKey(key).isValid();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SetAndReadRecord)->Arg(8)->Arg(32);

BENCHMARK_MAIN();
