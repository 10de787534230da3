// Site report processing against what libxml2 alone needs for the same payload.
//   (a) a "site-information" report of 2,000 devices, 500 snapshots and 500 triggers;
//   (b) an "es" list of 50,000 events for one device (also at 12,500 and 25,000, and newest
//       first, to show that adding events stays close to linear). Events come 17 s apart, so
//       most fall in the hour of the one before; the sparser histories sites send (the simulated
//       site's series run every 30 minutes to every day) are measured at 30 and 60 minutes, where
//       every other or every event starts a new hour;
//   (c) live "event" reports, one per IQ as a site sends a change: the heap each one leaves held
//       in the model, as the counter heap_bytes_per_event. A device keeps the readings of the days
//       its chart shows and its newest record; the goal for a kept event is at most 200 bytes.
// The model's clock stands at 14 December, so that every event of these lists falls within the
// days a device keeps: the same work whatever day the benchmark runs.
// Each "Process" figure is processMessageFrom on the parsed payload; "ParseAndProcess" adds the
// parse; "LibxmlBaseline" parses the same bytes and visits every attribute of every element.
#include <malloc.h>

#include <ctime>
#include <map>
#include <tuple>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "link/OfflineXmppClient.h"
#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "platform/DateFormatter.h"
#include "platform/SettingsStore.h"
#include "platform/XmlDocument.h"

namespace {
const QString siteJid = QStringLiteral("home@velmo.online/site");

void freshLink() {
    ApplicationModel::resetSharedForTesting();
    ApplicationModel::sharedModel()->historyDays().setClockForTesting(
        [] { return QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC); });
    XMPPManager::resetSharedForTesting();
    XmppClient::RosterContact contact{QStringLiteral("home@velmo.online"), {siteJid}};
    XMPPManager::sharedManager()->installClient(std::make_unique<OfflineXmppClient>(
        QStringLiteral("phone@velmo.online/bench"), QList<XmppClient::RosterContact>{contact}));
}

QByteArray siteInformation(int devices, int snapshots, int triggers) {
    static const char* kinds[] = {"Lamp",         "Appliance", "Thermostat",         "Motion Sensor", "Aperture Sensor",
                                  "Power Sensor", "Lock",      "Power Meter Sensor", "Controller",    "Chime"};
    QByteArray xml = "<site-information name=\"Home\"><ds>";
    for (int i = 0; i < devices; ++i) {
        xml += QStringLiteral("<d t=\"%1\" i=\"dev-%2\" n=\"Device %3 &amp;amp; co\" a=\"A%4\" l=\"Room %5\" "
                              "p=\"X10\" m=\"LM%6\" lv=\"%7\" md=\"Auto\" tp=\"70\" cp=\"78\" hp=\"65\"/>")
                   .arg(QLatin1String(kinds[i % 10]))
                   .arg(i)
                   .arg((i * 7919) % devices)
                   .arg(i % 16)
                   .arg(i % 50)
                   .arg(i % 7)
                   .arg(i % 256)
                   .toUtf8();
    }
    xml += "</ds><ss>";
    for (int i = 0; i < snapshots; ++i) {
        xml += QStringLiteral("<s i=\"snap-%1\" n=\"Scene %1\" c=\"Category %2\" d=\"\"><d i=\"dev-%1\" n=\"Device\" "
                              "d=\"On\"/><d i=\"dev-%3\" n=\"Other\" d=\"Off\"/></s>")
                   .arg(i)
                   .arg(i % 8)
                   .arg(i + 1)
                   .toUtf8();
    }
    xml += "</ss><ts>";
    for (int i = 0; i < triggers; ++i) {
        xml += QStringLiteral("<t i=\"trig-%1\" n=\"Trigger %1\" ty=\"Type %2\" a=\"Action\" "
                              "df=\"2026-12-14 16:45.00PST\" d=\"When &amp;lt;dark&amp;gt;\"/>")
                   .arg(i)
                   .arg(i % 5)
                   .toUtf8();
    }
    xml += "</ts></site-information>";
    return xml;
}

QByteArray eventList(int count, bool newestFirst, int spacingSeconds) {
    const DateFormatter format(QStringLiteral("yyyy-MM-dd kk:mm.ssz"));
    const QDateTime start(QDate(2026, 12, 5), QTime(8, 0), Qt::UTC);
    QByteArray xml = "<es d=\"lamp\">";
    for (int n = 0; n < count; ++n) {
        const int i = newestFirst ? count - 1 - n : n;
        xml += QStringLiteral("<e t=\"device\" v=\"%1\" s=\"lamp\" dt=\"%2\"/>")
                   .arg(i % 256)
                   .arg(format.format(start.addSecs(qint64(i) * spacingSeconds)))
                   .toUtf8();
    }
    xml += "</es>";
    return xml;
}

void visitAttributes(const xmlNode* element, size_t& total) {
    for (const xmlNode* node = element; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
            xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
            total += xmlStrlen(value);
            xmlFree(value);
        }
        visitAttributes(node->children, total);
    }
}

void libxmlBaseline(benchmark::State& state, const QByteArray& xml) {
    for (auto _ : state) {
        const XmlDocument document = XmlDocument::parse(xml);
        size_t total = 0;
        visitAttributes(document.root(), total);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
}

// Processes `xml` into a fresh model each iteration; `prepare` runs untimed after the reset.
template <typename Prepare>
void process(benchmark::State& state, const QByteArray& xml, bool timeParse, Prepare prepare) {
    const XmlDocument parsed = XmlDocument::parse(xml);
    for (auto _ : state) {
        state.PauseTiming();
        freshLink();
        prepare();
        state.ResumeTiming();
        if (timeParse) {
            const XmlDocument document = XmlDocument::parse(xml);
            XMPPManager::sharedManager()->processMessageFrom(document.root(), siteJid);
        } else {
            XMPPManager::sharedManager()->processMessageFrom(parsed.root(), siteJid);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
}

const QByteArray& homeReport() {
    static const QByteArray xml = siteInformation(2000, 500, 500);
    return xml;
}

// The lamp as its site reported it: the site's events for it are taken only from the site.
void addLamp() {
    const XmlDocument element = XmlDocument::parse("<d t=\"Lamp\" i=\"lamp\" n=\"Lamp\" lv=\"0\"/>");
    ApplicationModel::sharedModel()->addDevice(Device::deviceForXmlElement(element.root()));
    XMPPManager::sharedManager()->siteJidMap().insert(QStringLiteral("lamp"), siteJid);
}

constexpr int denseSpacing = 17;

const QByteArray& events(int count, bool newestFirst, int spacingSeconds = denseSpacing) {
    static std::map<std::tuple<int, bool, int>, QByteArray> cache;
    auto& xml = cache[{count, newestFirst, spacingSeconds}];
    if (xml.isEmpty())
        xml = eventList(count, newestFirst, spacingSeconds);
    return xml;
}
} // namespace

static void BM_SiteInformation_LibxmlBaseline(benchmark::State& state) {
    libxmlBaseline(state, homeReport());
}
BENCHMARK(BM_SiteInformation_LibxmlBaseline)->Unit(benchmark::kMillisecond);

static void BM_SiteInformation_Process(benchmark::State& state) {
    process(state, homeReport(), false, [] {});
}
BENCHMARK(BM_SiteInformation_Process)->Unit(benchmark::kMillisecond);

static void BM_SiteInformation_ParseAndProcess(benchmark::State& state) {
    process(state, homeReport(), true, [] {});
}
BENCHMARK(BM_SiteInformation_ParseAndProcess)->Unit(benchmark::kMillisecond);

static void BM_EventList_LibxmlBaseline(benchmark::State& state) {
    libxmlBaseline(state, events(int(state.range(0)), false));
}
BENCHMARK(BM_EventList_LibxmlBaseline)->Arg(50000)->Unit(benchmark::kMillisecond);

static void BM_EventList_Process(benchmark::State& state) {
    process(state, events(int(state.range(0)), false), false, addLamp);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EventList_Process)->Arg(12500)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

// Histories as sites send them, an event every 30 or 60 minutes.
static void BM_EventList_ProcessSparse(benchmark::State& state) {
    process(state, events(int(state.range(0)), false, int(state.range(1))), false, addLamp);
}
BENCHMARK(BM_EventList_ProcessSparse)
    ->ArgNames({"events", "spacing_s"})
    ->Args({50000, 1800})
    ->Args({50000, 3600})
    ->Unit(benchmark::kMillisecond);

static void BM_EventList_ProcessNewestFirst(benchmark::State& state) {
    process(state, events(int(state.range(0)), true), false, addLamp);
}
BENCHMARK(BM_EventList_ProcessNewestFirst)->Arg(50000)->Unit(benchmark::kMillisecond);

static void BM_EventList_ParseAndProcess(benchmark::State& state) {
    process(state, events(int(state.range(0)), false), true, addLamp);
}
BENCHMARK(BM_EventList_ParseAndProcess)->Arg(50000)->Unit(benchmark::kMillisecond);

// Live changes as `velmo-site --events-every` sends them: one "event" report per change.
static void BM_LiveEvent_HeapPerEvent(benchmark::State& state) {
    const int count = int(state.range(0));
    const DateFormatter format(QStringLiteral("yyyy-MM-dd kk:mm.ssz"));
    const QDateTime start(QDate(2026, 12, 5), QTime(8, 0), Qt::UTC);
    std::vector<XmlDocument> reports;
    reports.reserve(count);
    for (int i = 0; i < count; ++i) {
        reports.push_back(XmlDocument::parse(QStringLiteral("<event s=\"lamp\" t=\"device\" v=\"%1\" dt=\"%2\"/>")
                                                 .arg(i % 2)
                                                 .arg(format.format(start.addSecs(i)))
                                                 .toUtf8()));
    }
    double bytesPerEvent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshLink();
        addLamp();
        const std::size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        for (const XmlDocument& report : reports)
            XMPPManager::sharedManager()->processMessageFrom(report.root(), siteJid);
        state.PauseTiming();
        bytesPerEvent = (double(mallinfo2().uordblks) - double(before)) / count;
        state.ResumeTiming();
    }
    state.counters["heap_bytes_per_event"] = bytesPerEvent;
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_LiveEvent_HeapPerEvent)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Event dates are written and read in a zone and a locale; the same ones on every machine, and
    // a zone with daylight saving, as the phone's usually is.
    qputenv("TZ", "America/Los_Angeles");
    tzset();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("America/Los_Angeles"));
    QCoreApplication application(argc, argv);
    QTemporaryDir settings;
    SettingsStore::setStorageDirectory(settings.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
