/*
 * Keeps the connection's state and the menu of TrayMenuModel in the desktop's tray. An xmppUpdated
 * notification redraws the icon and the tooltip through updateState, while the menu is refilled
 * through rebuildMenu when it is about to open. A click on the icon and the menu's Show entry both
 * end in showRequested, and Quit in quitRequested, so whoever owns the object acts on them. The
 * icon stays hidden until show is called.
 */
#include "screens/desktop/TrayIcon.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "screens/desktop/TrayMenuModel.h"

namespace {
QIcon iconForState(TrayMenuModel::State state) {
    const QColor colour = state == TrayMenuModel::State::Connected    ? QColor(0, 128, 0)
                          : state == TrayMenuModel::State::Connecting ? QColor(200, 140, 0)
                                                                      : QColor(160, 0, 0);
    QIcon icon;
    // Each size is drawn by itself, so the disc and the letter stay sharp where scaling would blur
    // them. The letter takes 62% of the size, cut to whole pixels: 9 at size 16, 39 at size 64.
    for (const int size : {16, 22, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(int(size * 0.62));
        painter.setFont(font);
        painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("V"));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
} // namespace

bool TrayIcon::isAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent)
    , m_icon(new QSystemTrayIcon(this))
    , m_menu(new QMenu) {
    m_menu->setTitle(QStringLiteral("Velmo Remote"));
    m_icon->setContextMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &TrayIcon::rebuildMenu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit showRequested();
    });
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::xmppUpdated,
                                                    [this](const auto&) { updateState(); });
    // Run once here, so that the icon has a picture and the menu its entries before the first
    // notification or opening.
    rebuildMenu();
    updateState();
}

TrayIcon::~TrayIcon() {
    // The observer's callback captures this object, so it must go first. The menu has no parent
    // and is deleted by hand, while the tray icon is a child and goes with the object.
    NotificationCenter::defaultCenter().removeObserver(this);
    delete m_menu;
}

void TrayIcon::show() {
    m_icon->show();
}

bool TrayIcon::isVisible() const {
    return m_icon && m_icon->isVisible();
}

QRect TrayIcon::geometry() const {
    return m_icon ? m_icon->geometry() : QRect();
}

void TrayIcon::rebuildMenu() {
    TrayMenuModel::fillMenu(
        m_menu, TrayMenuModel::entries(), [this] { emit showRequested(); }, [this] { emit quitRequested(); });
}

void TrayIcon::updateState() {
    m_icon->setIcon(iconForState(TrayMenuModel::state()));
    m_icon->setToolTip(TrayMenuModel::toolTip());
}

QString TrayIcon::toolTip() const {
    return m_icon ? m_icon->toolTip() : QString();
}
