// A camera's list with a full photo cache: 5,000 photos over 50 days, reloaded and painted, beside
// the floor of reloading and painting a plain table of the same sections and rows read from a
// list made beforehand. The goal is at most twice the floor. Also: a reload asked for by another
// device's announcement, which the camera's list passes by.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include "BenchMain.h"
#include "model/Camera.h"
#include "model/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/XmlDocument.h"
#include "screens/devices/camera/CameraListViewController.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewController.h"

namespace {
// The two constants give 5000 / 100 = 50 days. With photos 14 minutes apart from 00:05, a day's
// last one is taken at 23:11. At most 103 photos fit before the times run past midnight and a
// day's photos spill into the next date.
constexpr int photoCount = 5000;
constexpr int photosPerDay = 100;

std::shared_ptr<Device> deviceFrom(const char* xml) {
    const XmlDocument element = XmlDocument::parse(QByteArray(xml));
    auto device = Device::deviceForXmlElement(element.root());
    device->setSite(QStringLiteral("Home"));
    return device;
}

// The buffer writes straight into bytes, which is declared first and so outlives it.
QByteArray smallJpeg() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// The camera, its photos received one by one as from its site (once per process: the disk cache
// holds them), newest taken last.
std::shared_ptr<Camera> fullCamera() {
    // The first call runs the lambda and later calls share its camera. Each benchmark makes that
    // call before its loop, so adding the photos is never timed.
    static const std::shared_ptr<Camera> camera = [] {
        auto made = std::dynamic_pointer_cast<Camera>(deviceFrom(R"(<d t="Camera" i="cam-1" n="Porch Camera"/>)"));
        // Encoded once, outside the loop: every photo record gets the same picture.
        const QByteArray jpeg = smallJpeg();
        const QDateTime first(QDate(2026, 10, 1), QTime(0, 5));
        for (int i = 0; i < photoCount; ++i) {
            // Photo 250, for example, falls on day 250 / 100 = 2 at slot 50, which is 700 minutes
            // after 00:05: 3 October, 11:45.
            const QDateTime taken = first.addDays(i / photosPerDay).addSecs((i % photosPerDay) * 14 * 60);
            PhotoRecord photo;
            photo.insert(QStringLiteral("id"), QStringLiteral("p%1").arg(i));
            // The outer QString makes a finished string of the concatenation, which is only an
            // unevaluated expression when Qt's string builder is on.
            photo.insert(QStringLiteral("date"),
                         QString(taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" UTC")));
            photo.insert(QStringLiteral("data"), jpeg);
            made->addPhoto(photo);
        }
        return made;
    }();
    return camera;
}

// The same sections and rows, read from lists made once.
class PlainPhotoTable : public TableViewController {
public:
    // Asks the source for each title and cell here, once, so the floor's timed reloads leave out
    // the work of making them. The source itself is not kept.
    explicit PlainPhotoTable(TableViewController& from)
        : TableViewController(TableStyle::Grouped) {
        for (int section = 0; section < from.numberOfSections(); ++section) {
            m_titles.append(from.titleForHeaderInSection(section));
            QList<TableCell> rows;
            for (int row = 0; row < from.numberOfRowsInSection(section); ++row)
                rows.append(from.cell(section, row));
            m_rows.append(rows);
        }
    }
    int numberOfSections() const override { return int(m_rows.size()); }
    int numberOfRowsInSection(int section) const override { return int(m_rows.value(section).size()); }
    QString titleForHeaderInSection(int section) const override { return m_titles.value(section); }
    // An index out of range gives a default cell, as value() does not assert. The inner list it
    // returns is implicitly shared, so no rows are copied.
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override {
        return m_rows.value(indexPath.section).value(indexPath.row);
    }

private:
    // Both lists are indexed by section and are filled together in the constructor.
    QStringList m_titles;
    QList<QList<TableCell>> m_rows;
};

// Holds a screen in a shown navigation stack so that both tables are measured under the same
// conditions. Screen is deduced from the constructor's pointer.
template <typename Screen> struct Shown {
    explicit Shown(Screen* shown)
        : screen(shown)
        , stack(shown)
        , image(320, 411, QImage::Format_ARGB32_Premultiplied) {
        // The same size as the image. Showing the stack and running the waiting events here keeps
        // that first work out of the timed loop.
        stack.resize(320, 411);
        stack.show();
        QCoreApplication::processEvents();
    }
    // Renders directly into the image instead of waiting for a paint event, so the painting falls
    // inside the iteration. With DrawChildren alone, the window background is left out.
    void reloadAndPaint() {
        screen->reloadData();
        screen->layoutIfNeeded();
        screen->tableView()->viewport()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    Screen* screen;
    NavigationController stack;
    QImage image;
};

// Makes a new controller at each call, over the one shared camera.
CameraListViewController* cameraList() {
    auto* list = new CameraListViewController;
    list->setDevice(fullCamera());
    return list;
}

} // namespace

static void BM_CameraList_Floor_ReloadAndPaintPlainTable5000Photos(benchmark::State& state) {
    std::unique_ptr<CameraListViewController> source(cameraList());
    Shown shown(new PlainPhotoTable(*source));
    // Read after the set-up, so the counter covers the loop's requests only.
    const int before = shown.screen->tableView()->cellRequests();
    for (auto _ : state)
        shown.reloadAndPaint();
    // The qMax keeps the divisor at 1 or more, even if no iteration ran.
    state.counters["cells_per_reload"] =
        double(shown.screen->tableView()->cellRequests() - before) / double(qMax<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_CameraList_Floor_ReloadAndPaintPlainTable5000Photos)->Unit(benchmark::kMicrosecond);

static void BM_CameraList_ReloadAndPaint5000Photos(benchmark::State& state) {
    Shown shown(cameraList());
    const int before = shown.screen->tableView()->cellRequests();
    for (auto _ : state)
        shown.reloadAndPaint();
    state.counters["cells_per_reload"] =
        double(shown.screen->tableView()->cellRequests() - before) / double(qMax<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_CameraList_ReloadAndPaint5000Photos)->Unit(benchmark::kMicrosecond);

// What the list cannot save: the camera's own read of its photos, once per reload.
static void BM_CameraList_CameraReadsIts5000Photos(benchmark::State& state) {
    const auto camera = fullCamera();
    for (auto _ : state)
        benchmark::DoNotOptimize(camera->photos().size());
}
BENCHMARK(BM_CameraList_CameraReadsIts5000Photos)->Unit(benchmark::kMicrosecond);

static void BM_CameraList_AnotherDevicesEventWith5000Photos(benchmark::State& state) {
    Shown shown(cameraList());
    // Held for the whole loop, since each post passes it as a raw pointer.
    const auto lamp = deviceFrom(R"(<d t="Lamp" i="lamp-1" n="Floor Lamp" lv="0"/>)");
    const int reloadsBefore = shown.screen->tableView()->reloadsPerformed();
    for (auto _ : state) {
        NotificationCenter::defaultCenter().postNotification(NotificationNames::viewRefresh, lamp.get());
        // Runs inside the timed loop so that a reload put off to the event loop is both timed and
        // counted.
        QCoreApplication::processEvents();
    }
    // 0 means that no post led to a reload, 1 that on average each one did.
    state.counters["reloads"] = double(shown.screen->tableView()->reloadsPerformed() - reloadsBefore) /
                                double(qMax<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_CameraList_AnotherDevicesEventWith5000Photos)->Unit(benchmark::kMicrosecond);

// The screens are widgets, which need a QApplication and not just a QCoreApplication.
int main(int argc, char** argv) {
    return runBenchmarks<QApplication>(argc, argv);
}
