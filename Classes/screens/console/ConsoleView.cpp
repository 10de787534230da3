/*
 * Paints a black panel with a status box and, below it, a box listing the connected sites. Both
 * are read from XMPPManager and ApplicationModel at each paint, so the view keeps no copy for
 * drawing. Once first shown, it reloads on model and connection notifications. The two texts it
 * does keep are those last announced to assistive tools, compared at each reload so that only a
 * change is announced.
 */
#include "screens/console/ConsoleView.h"

#include <QPainter>
#include <QPainterPath>

#include "link/XMPPManager.h"
#include "model/ApplicationModel.h"
#include "model/Site.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "ui/Artwork.h"
#include "ui/TangentArc.h"
#include "ui/accessibility/DrawnLabelAccessible.h"
#include "ui/accessibility/ScreenAccessibility.h"

namespace {
QFont helvetica(int pixelSize) {
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(pixelSize);
    return font;
}

const QColor midGrey = QColor::fromRgbF(0.5, 0.5, 0.5);
} // namespace

// The announced texts start from the present state, so the first reload reports only a real
// change. Both getters read shared objects and no members, which lets them run in the initialiser
// list.
ConsoleView::ConsoleView(QWidget* parent)
    : QWidget(parent)
    , m_announcedStatus(connectionStatusText())
    , m_announcedNodes(visibleNodesText()) {
    // To assistive tools the panel is a text: the connection status, then the sites shown.
    ScreenAccessibility::registerInterface(QStringLiteral("ConsoleView"), [](QObject* object) -> QAccessibleInterface* {
        auto* console = static_cast<ConsoleView*>(object);
        return new DrawnLabelAccessible(
            console, [console] { return console->connectionStatusText(); },
            [console] { return console->visibleNodesText(); });
    });
}

// The observers capture this, so they must be gone before the view is.
ConsoleView::~ConsoleView() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

void ConsoleView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placed in a window: from now on the view follows the connection and the model.
    if (m_observing)
        return;
    // A view can be shown many times; the flag keeps a second show from adding the observers again
    // and doubling each reload. Hiding does not remove them.
    m_observing = true;
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, NotificationNames::modelUpdated, [this](const auto&) { reload(); });
    center.addObserver(this, NotificationNames::xmppUpdated, [this](const auto&) { reload(); });
}

void ConsoleView::reload() {
    // Repaints even when both texts are unchanged, since a site's image is drawn but is not part
    // of either text.
    update();
    const QString status = connectionStatusText();
    if (status != m_announcedStatus) {
        m_announcedStatus = status;
        DrawnLabelAccessible::announceChange(this, QAccessible::NameChanged);
    }
    const QString nodes = visibleNodesText();
    if (nodes != m_announcedNodes) {
        m_announcedNodes = nodes;
        DrawnLabelAccessible::announceChange(this, QAccessible::DescriptionChanged);
    }
}

QString ConsoleView::connectionStatusText() const {
    return XMPPManager::sharedManager()->connectionStatus();
}

// Gives one line per connected site with name, device count and network joined by commas; with no
// site connected the text is empty.
QString ConsoleView::visibleNodesText() const {
    QStringList lines;
    for (const auto& site : ApplicationModel::sharedModel()->connectedSites())
        lines.append(QStringList{site->name(), site->deviceCountDescription(), site->networkDescription()}.join(
            QStringLiteral(", ")));
    return lines.join(QLatin1Char('\n'));
}

void ConsoleView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::black);
    // At 320 by 200 the area is 300 by 180 from (10.5, 10.5). The boxes add another half, so a
    // left edge lies at 11 and its pen, 2 wide, covers 10 to 12 exactly.
    QRectF area = QRectF(rect()).adjusted(10.5, 10.5, -9.5, -9.5);
    area.setSize(QSizeF(width() - 20.0, height() - 20.0));
    const QRectF status = drawConnectionStatus(painter, area);
    // Moves the top edge and leaves the bottom. With a status box 25 high, the top goes from 10.5
    // to 45.5, which leaves 10 between the two boxes.
    area.setTop(area.top() + status.height() + 10);
    drawVisibleNodes(painter, area);
}

QRectF ConsoleView::drawConnectionStatus(QPainter& painter, const QRectF& rect) const {
    const XMPPManager* manager = XMPPManager::sharedManager();
    const QString status = connectionStatusText();
    const QFont font = helvetica(13);
    const QFontMetricsF metrics(font);
    const QRectF box(rect.x() + 0.5, rect.y() + 0.5, rect.width(), metrics.height() + 10);

    painter.save();
    painter.setPen(QPen(midGrey, 2));
    painter.setBrush(manager->connected() ? QColor::fromRgbF(0, 0.5, 0) : QColor::fromRgbF(0.5, 0, 0));
    roundedRect(painter, box, 5);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // drawText takes the baseline, so the ascent is added to place the top of the text 6 below the
    // top of rect.
    painter.drawText(QPointF(rect.x() + 8, rect.y() + 6 + metrics.ascent()), status);
    painter.restore();
    return box;
}

QRectF ConsoleView::drawVisibleNodes(QPainter& painter, const QRectF& rect) const {
    const SiteList sites = ApplicationModel::sharedModel()->connectedSites();
    // No box is painted when no site is connected.
    if (sites.isEmpty())
        return QRectF(rect.x(), rect.y(), 0, 0);

    const QFont nameFont = helvetica(13);
    const QFont networkFont = helvetica(12);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF networkMetrics(networkFont);
    // The height is summed in a pass of its own because the box has to be filled before the texts
    // go over it. Two sites with lines of 15 and 14 give 2 x (15 + 14 + 10) = 78.
    qreal height = 0;
    for (const auto& site : sites)
        height += nameMetrics.boundingRect(site->name()).height() +
                  networkMetrics.boundingRect(site->networkDescription()).height() + 10;
    const QRectF box(rect.x() + 0.5, rect.y() + 0.5, rect.width(), height);

    painter.save();
    painter.setPen(QPen(midGrey, 2));
    painter.setBrush(Qt::white);
    roundedRect(painter, box, 5);

    painter.setPen(Qt::black);
    // Starting 5 down and stepping 10 more than the two lines leaves 5 under the last row: with
    // lines of 15 and 14, rows start at 5 and 44, and the second ends at 73 of 78.
    qreal cursor = rect.y() + 5;
    for (const auto& site : sites) {
        QImage image = site->siteImage();
        if (image.isNull())
            image = Artwork::image(QStringLiteral("computer.png"));
        const qreal imageLeft = rect.x() + 7.5;
        // Follows the width of this row's image: one 32 wide puts the text 49.5 from the left of
        // rect.
        const qreal textColumn = imageLeft + image.width() + 10;
        const QString count = site->deviceCountDescription();
        const QString network = site->networkDescription();
        const qreal countHeight = nameMetrics.boundingRect(count).height();
        const qreal networkHeight = networkMetrics.boundingRect(network).height();

        painter.setFont(nameFont);
        painter.drawText(QPointF(textColumn, cursor + nameMetrics.ascent()), site->name());
        const qreal countWidth = nameMetrics.horizontalAdvance(count);
        // Subtracting the text's width aligns the count to the right, ending 10 before the edge of
        // rect.
        painter.drawText(QPointF(rect.x() + rect.width() - 10 - countWidth, cursor + nameMetrics.ascent()), count);
        painter.setFont(networkFont);
        painter.drawText(QPointF(textColumn, cursor + countHeight + networkMetrics.ascent()), network);
        painter.drawImage(QRectF(imageLeft, cursor + 3.5, image.width(), image.height()), image);
        cursor += countHeight + networkHeight + 10;
    }
    painter.restore();
    return box;
}

// Uses the painter's current pen and brush, so callers set both first. The path runs clockwise
// from just past the top left corner; each call passes a corner and the point one radius further
// along the next side.
void ConsoleView::roundedRect(QPainter& painter, const QRectF& rect, qreal radius) {
    const qreal x = rect.x();
    const qreal y = rect.y();
    const qreal w = rect.width();
    const qreal h = rect.height();
    const qreal r = radius;
    QPainterPath path;
    path.moveTo(x + r, y);
    addTangentArc(path, {x + w, y}, {x + w, y + r}, r);
    addTangentArc(path, {x + w, y + h}, {x + w - r, y + h}, r);
    addTangentArc(path, {x, y + h}, {x, y + h - r}, r);
    addTangentArc(path, {x, y}, {x + r, y}, r);
    path.closeSubpath();
    // Filled before stroked, or the fill would cover the inner half of the outline.
    painter.fillPath(path, painter.brush());
    painter.strokePath(path, painter.pen());
}
