// What a screen reader is told when a list reloads: the objects of rows that went are announced
// gone (while they can still be named), then that the list's children changed; rows that stay are
// not announced; when the keyboard's row is replaced by another in its place, the new row's focus.
// Qt's accessibility is on here as under a screen reader (a private accessibility bus).
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "support/screens/ScreenTest.h"
#include "ui/TableView.h"
#include "ui/TableViewController.h"

namespace {
class PhotoList : public TableViewController {
public:
    PhotoList()
        : TableViewController(TableStyle::Grouped) {}

    int numberOfSections() const override { return 2; }
    int numberOfRowsInSection(int section) const override { return section == 0 ? 1 : int(photos.size()); }
    QString titleForHeaderInSection(int section) const override {
        return section == 0 ? QStringLiteral("Camera Actions") : QStringLiteral("Thursday, December 17, 2026");
    }
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override {
        TableCell cell;
        cell.reuseIdentifier = indexPath.section == 0 ? QStringLiteral("ActionCell") : QStringLiteral("PhotoCell");
        cell.text = indexPath.section == 0 ? QStringLiteral("Capture Image") : photos.value(indexPath.row);
        return cell;
    }

    QStringList photos;
};

struct Announcement {
    QAccessible::Event type;
    QAccessible::Id id;
    int child;
    // Whether the object could still be named when it was announced.
    bool valid;
};
std::vector<Announcement> announced;

void recordAnnouncement(QAccessibleEvent* event) {
    QAccessibleInterface* iface = event->accessibleInterface();
    announced.push_back({event->type(), event->uniqueId(), event->child(), iface && iface->isValid()});
}

class RowAnnouncementsTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000))
            << "Qt's accessibility did not come on (no accessibility bus?)";
        announced.clear();
        // Announcements come here instead of going to the bus.
        previousHandler = QAccessible::installUpdateHandler(recordAnnouncement);
        screen = harness.present(new PhotoList);
        screen->photos = QStringList{QStringLiteral("10:05 AM"), QStringLiteral("10:00 AM")};
        reload();
        list = QAccessible::queryAccessibleInterface(screen->tableView()->widget());
        ASSERT_NE(list, nullptr);
        QWidget* content = screen->tableView()->widget();
        // On a display without a window manager the window is given the keyboard once shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(content->window()));
        content->window()->activateWindow();
        QApplication::setActiveWindow(content->window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(content->window()));
        content->setFocus();
        ASSERT_TRUE(content->hasFocus());
    }
    void TearDown() override {
        QAccessible::installUpdateHandler(previousHandler);
        ScreenTest::TearDown();
    }

    void reload() {
        screen->reloadData();
        screen->layoutIfNeeded();
    }
    std::vector<QAccessible::Id> ids() const {
        std::vector<QAccessible::Id> all;
        for (int i = 0; i < list->childCount(); ++i)
            all.push_back(QAccessible::uniqueId(list->child(i)));
        return all;
    }
    // What was announced, in order.
    std::vector<QAccessible::Event> types() const {
        std::vector<QAccessible::Event> all;
        for (const auto& a : announced)
            all.push_back(a.type);
        return all;
    }

    QAccessible::UpdateHandler previousHandler = nullptr;
    PhotoList* screen = nullptr;
    QAccessibleInterface* list = nullptr;
};
} // namespace

TEST_F(RowAnnouncementsTest, RowsThatGoAreAnnouncedGoneAndRowsThatStayAreNot) {
    const std::vector<QAccessible::Id> before = ids(); // every object made, as a reader walks the list
    ASSERT_EQ(before.size(), 5u);
    const QAccessible::Id leaving = before[4]; // "10:00 AM"

    // Unchanged reloads (a photo list asked again): only that the children changed.
    announced.clear();
    reload();
    reload();
    EXPECT_EQ(types(), (std::vector<QAccessible::Event>{QAccessible::ObjectReorder, QAccessible::ObjectReorder}));
    EXPECT_EQ(ids(), before);

    // A new photo first, the oldest gone.
    screen->photos = QStringList{QStringLiteral("10:10 AM"), QStringLiteral("10:05 AM")};
    announced.clear();
    reload();
    ASSERT_EQ(types(), (std::vector<QAccessible::Event>{QAccessible::ObjectDestroyed, QAccessible::ObjectReorder}));
    EXPECT_EQ(announced[0].id, leaving);
    EXPECT_TRUE(announced[0].valid) << "announced while it could still be named";
    EXPECT_EQ(QAccessible::accessibleInterface(leaving), nullptr);
    const std::vector<QAccessible::Id> after = ids();
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(std::vector<QAccessible::Id>(after.begin(), after.begin() + 3),
              std::vector<QAccessible::Id>(before.begin(), before.begin() + 3));
    EXPECT_EQ(after[4], before[3]) << "10:05 AM moved down and kept its object";
}

TEST_F(RowAnnouncementsTest, TheKeyboardsRowReplacedInPlaceIsAnnouncedAsTheNewFocus) {
    ids();
    screen->tableView()->setCurrentRow({1, 1});
    const QAccessible::Id old = QAccessible::uniqueId(list->focusChild());

    screen->photos = QStringList{QStringLiteral("10:05 AM"), QStringLiteral("9:55 AM")};
    announced.clear();
    reload();
    ASSERT_EQ(types(), (std::vector<QAccessible::Event>{QAccessible::ObjectDestroyed, QAccessible::ObjectReorder,
                                                        QAccessible::Focus}));
    EXPECT_EQ(announced[0].id, old);
    EXPECT_EQ(announced[2].child, 4);
    EXPECT_EQ(list->child(4)->text(QAccessible::Name), QStringLiteral("9:55 AM"));
    EXPECT_TRUE(list->child(4)->state().focused);

    // The keyboard's row staying where it is says nothing more.
    announced.clear();
    reload();
    EXPECT_EQ(types(), std::vector<QAccessible::Event>{QAccessible::ObjectReorder});
}
