// Work on texts and lists a hostile or broken site may send must grow with their length, not its
// square: the entity decoder on attributes full of "&", and a camera merging a huge photo list.
// Each program run reports the fitted complexity (expected: O(N)).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "model/Camera.h"
#include "platform/HtmlEntityDecoder.h"
#include "platform/SettingsStore.h"
#include "platform/XmlDocument.h"

namespace {
QStringList numbered(const QString& prefix, int count) {
    QStringList identifiers;
    identifiers.reserve(count);
    for (int i = 0; i < count; ++i)
        identifiers.append(prefix + QString::number(i));
    return identifiers;
}
} // namespace

// Many "&"s and one ";" at the very end: every "&" could start a reference.
static void BM_Decode_AmpersandsThenSemicolon(benchmark::State& state) {
    const QString text = QString(int(state.range(0)), u'&') + u';';
    for (auto _ : state)
        benchmark::DoNotOptimize(HtmlEntityDecoder::decode(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Decode_AmpersandsThenSemicolon)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity();

// Valid references back to back: the common case at scale.
static void BM_Decode_References(benchmark::State& state) {
    const QString text = QStringLiteral("&amp;").repeated(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(HtmlEntityDecoder::decode(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Decode_References)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity();

// A second photo list of N new identifiers (each named twice) merged into a pending list.
static void BM_Camera_MergeHugePhotoList(benchmark::State& state) {
    const XmlDocument element = XmlDocument::parse("<d t='Camera' i='cam' n='Porch'/>");
    QStringList second = numbered(QStringLiteral("new-"), int(state.range(0)));
    second += second;
    const QStringList first = numbered(QStringLiteral("old-"), 50);
    for (auto _ : state) {
        state.PauseTiming();
        auto camera = std::dynamic_pointer_cast<Camera>(Device::deviceForXmlElement(element.root()));
        camera->setPhotoList(first);
        state.ResumeTiming();
        camera->setPhotoList(second);
        benchmark::DoNotOptimize(camera->pendingPhotos());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Camera_MergeHugePhotoList)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir settings;
    SettingsStore::setStorageDirectory(settings.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
