// (c) The store's device queries on a 2,000-device home, beside a baseline measured in the same
// run: copying the device list and sorting the 2,000 names as plain texts, in the order the store
// holds them, which is what allDevices() sorts (the least any sorted answer costs).
#include <algorithm>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "BenchMain.h"
#include "model/ApplicationModel.h"
#include "platform/SettingsStore.h"
#include "platform/XmlDocument.h"

namespace {
// Fills the store once; answers its devices in store order (the order they were added).
const DeviceList& fillStore() {
    static DeviceList added;
    if (!added.isEmpty())
        return added;
    ApplicationModel* model = ApplicationModel::sharedModel();
    for (int i = 0; i < 2000; ++i) {
        const QByteArray xml = QStringLiteral("<d t=\"Lamp\" i=\"dev-%1\" n=\"Device %2\" l=\"Room %3\" lv=\"1\"/>")
                                   .arg(i)
                                   .arg((i * 7919) % 2000)
                                   .arg(i % 50)
                                   .toUtf8();
        const XmlDocument element = XmlDocument::parse(xml);
        auto device = Device::deviceForXmlElement(element.root());
        device->setSite(QStringLiteral("Home"));
        model->addDevice(device);
        added.append(device);
    }
    return added;
}
} // namespace

static void BM_Queries_Baseline_CopyAndSortNames(benchmark::State& state) {
    const DeviceList& devices = fillStore();
    QStringList names;
    for (const auto& device : devices)
        names << device->name();
    for (auto _ : state) {
        DeviceList copy = devices;
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(copy);
        benchmark::DoNotOptimize(sorted);
    }
}
BENCHMARK(BM_Queries_Baseline_CopyAndSortNames)->Unit(benchmark::kMicrosecond);

static void BM_Queries_AllDevices(benchmark::State& state) {
    fillStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(ApplicationModel::sharedModel()->allDevices());
}
BENCHMARK(BM_Queries_AllDevices)->Unit(benchmark::kMicrosecond);

static void BM_Queries_DevicesForLocation_Cached(benchmark::State& state) {
    fillStore();
    ApplicationModel* model = ApplicationModel::sharedModel();
    const auto room = model->locationForNameCreate(QStringLiteral("Room 7"), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(model->devicesForLocation(room));
}
BENCHMARK(BM_Queries_DevicesForLocation_Cached)->Unit(benchmark::kMicrosecond);

static void BM_Queries_DevicesForLocation_Uncached(benchmark::State& state) {
    fillStore();
    ApplicationModel* model = ApplicationModel::sharedModel();
    const auto room = model->locationForNameCreate(QStringLiteral("Room 7"), false);
    for (auto _ : state) {
        room->setDevices(std::nullopt); // as after an addDevice in that room
        benchmark::DoNotOptimize(model->devicesForLocation(room));
    }
}
BENCHMARK(BM_Queries_DevicesForLocation_Uncached)->Unit(benchmark::kMicrosecond);

static void BM_Queries_AllTypesAndSites(benchmark::State& state) {
    fillStore();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ApplicationModel::sharedModel()->allTypes());
        benchmark::DoNotOptimize(ApplicationModel::sharedModel()->allSites());
    }
}
BENCHMARK(BM_Queries_AllTypesAndSites)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return runBenchmarks<QCoreApplication>(argc, argv);
}
