// A table screen at the scale of an "All Devices" list: 2,000 device rows of subtitle style with
// their 64 × 64 status discs, reloaded and painted, beside the floor of reloading and painting a
// list that holds just one screenful of the same rows. The goal is at most twice the floor.
// Also: 500 reloads asked for in one turn of the event loop (a report of 500 events, each posting
// "view_refresh") cost one reload.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include "BenchMain.h"
#include "model/ApplicationModel.h"
#include "platform/SettingsStore.h"
#include "platform/XmlDocument.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewController.h"

namespace {
DeviceList makeDevices(int count) {
    DeviceList devices;
    for (int i = 0; i < count; ++i) {
        const QByteArray xml = QStringLiteral("<d t=\"Lamp\" i=\"dev-%1\" n=\"Device %1\" l=\"Room %2\" lv=\"%3\"/>")
                                   .arg(i)
                                   .arg(i % 50)
                                   .arg(i % 3 == 0 ? 0 : 1)
                                   .toUtf8();
        const XmlDocument element = XmlDocument::parse(xml);
        auto device = Device::deviceForXmlElement(element.root());
        device->setSite(QStringLiteral("Home"));
        devices.push_back(device);
    }
    return devices;
}

// The device rows as the browsing screens show them: name, description, status disc, indicator.
class DeviceListScreen : public TableViewController {
public:
    explicit DeviceListScreen(DeviceList devices)
        : TableViewController(TableStyle::Plain)
        , m_devices(std::move(devices)) {}
    int numberOfRowsInSection(int) const override { return int(m_devices.size()); }
    qreal heightForRowAtIndexPath(const IndexPath&) const override { return 64; }
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override {
        const auto& device = m_devices.at(size_t(indexPath.row));
        TableCell cell;
        cell.style = TableCell::Style::Subtitle;
        cell.text = device->name();
        cell.detail = device->description();
        cell.image = device->statusImage();
        cell.accessory = TableCell::Accessory::DisclosureIndicator;
        return cell;
    }

private:
    DeviceList m_devices;
};

struct Shown {
    explicit Shown(int rows)
        : screen(new DeviceListScreen(makeDevices(rows)))
        , stack(screen)
        , image(320, 411, QImage::Format_ARGB32_Premultiplied) {
        stack.resize(320, 411);
        stack.show();
        QCoreApplication::processEvents();
    }
    void paint() {
        QWidget* viewport = screen->tableView()->viewport();
        viewport->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    DeviceListScreen* screen;
    NavigationController stack;
    QImage image;
};

// How many rows one screen of the list shows (the floor's list holds that many).
int screenfulRows() {
    static const int rows = [] {
        Shown probe(1);
        return probe.screen->tableView()->viewport()->height() / 64 + 1;
    }();
    return rows;
}

void reloadAndPaint(benchmark::State& state, int rows) {
    Shown shown(rows);
    TableView* table = shown.screen->tableView();
    const int cellsBefore = table->cellRequests();
    for (auto _ : state) {
        shown.screen->reloadData();
        shown.screen->layoutIfNeeded();
        shown.paint();
    }
    state.counters["cells_per_reload"] =
        double(table->cellRequests() - cellsBefore) / double(qMax<int64_t>(1, state.iterations()));
}
} // namespace

static void BM_Table_Floor_ReloadAndPaintOneScreenful(benchmark::State& state) {
    reloadAndPaint(state, screenfulRows());
}
BENCHMARK(BM_Table_Floor_ReloadAndPaintOneScreenful)->Unit(benchmark::kMicrosecond);

static void BM_Table_ReloadAndPaint2000Devices(benchmark::State& state) {
    reloadAndPaint(state, 2000);
}
BENCHMARK(BM_Table_ReloadAndPaint2000Devices)->Unit(benchmark::kMicrosecond);

static void BM_Table_500ReloadsInOneTurn2000Devices(benchmark::State& state) {
    Shown shown(2000);
    TableView* table = shown.screen->tableView();
    const int reloadsBefore = table->reloadsPerformed();
    for (auto _ : state) {
        for (int i = 0; i < 500; ++i)
            shown.screen->reloadData();
        QCoreApplication::processEvents();
        shown.paint();
    }
    state.counters["reloads_per_turn"] =
        double(table->reloadsPerformed() - reloadsBefore) / double(qMax<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_Table_500ReloadsInOneTurn2000Devices)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return runBenchmarks<QApplication>(argc, argv);
}
