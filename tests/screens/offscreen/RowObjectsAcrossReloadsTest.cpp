// What a screen reader holds across a table's reloads: the object of a row still there stays the
// same object (same id, same focus) wherever the row moved; the object of a row that went is
// deleted; the keyboard's current row follows its row. (How the reader is told: the
// accessibility-bus tests.)
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "support/screens/ScreenTest.h"
#include "ui/TableView.h"
#include "ui/TableViewController.h"

namespace {
// A camera's list as the camera screen makes it: one action, then the photos of a day.
class PhotoListScreen : public TableViewController {
public:
    PhotoListScreen()
        : TableViewController(TableStyle::Grouped) {}

    int numberOfSections() const override { return 2; }
    int numberOfRowsInSection(int section) const override { return section == 0 ? 1 : int(photos.size()); }
    QString titleForHeaderInSection(int section) const override {
        return section == 0 ? QStringLiteral("Camera Actions") : QStringLiteral("Thursday, December 17, 2026");
    }
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override {
        TableCell cell;
        cell.style = TableCell::Style::Subtitle;
        if (indexPath.section == 0) {
            cell.reuseIdentifier = QStringLiteral("ActionCell");
            cell.text = QStringLiteral("Capture Image");
            cell.detail = detail;
            return cell;
        }
        cell.reuseIdentifier = QStringLiteral("PhotoCell");
        cell.text = photos.value(indexPath.row);
        return cell;
    }

    QStringList photos;
    QString detail = QStringLiteral("Records the current image");
};

class RowObjectsAcrossReloadsTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        screen = harness.present(new PhotoListScreen);
        screen->photos = QStringList{QStringLiteral("10:05 AM"), QStringLiteral("10:00 AM")};
        reload();
        list = QAccessible::queryAccessibleInterface(screen->tableView()->widget());
        ASSERT_NE(list, nullptr);
    }
    void reload() {
        screen->reloadData();
        screen->layoutIfNeeded();
    }
    // The list's child named `name`, or nullptr.
    QAccessibleInterface* item(const QString& name) const {
        for (int i = 0; i < list->childCount(); ++i) {
            if (list->child(i)->text(QAccessible::Name) == name)
                return list->child(i);
        }
        return nullptr;
    }
    // The table has the keyboard, in the active window.
    void focusTable() {
        QWidget* content = screen->tableView()->widget();
        QApplication::setActiveWindow(content->window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(content->window()));
        content->setFocus();
        ASSERT_TRUE(content->hasFocus());
    }
    static QAccessible::Id idOf(QAccessibleInterface* iface) { return iface ? QAccessible::uniqueId(iface) : 0; }
    PhotoListScreen* screen = nullptr;
    QAccessibleInterface* list = nullptr;
};
} // namespace

TEST_F(RowObjectsAcrossReloadsTest, RowsThatStayKeepTheirObjectsAndFocusWhileRowsThatGoAreDeleted) {
    QAccessibleInterface* capture = item(QStringLiteral("Capture Image"));
    QAccessibleInterface* moving = item(QStringLiteral("10:05 AM"));
    QAccessibleInterface* leaving = item(QStringLiteral("10:00 AM"));
    QAccessibleInterface* day = item(QStringLiteral("Thursday, December 17, 2026"));
    ASSERT_TRUE(capture && moving && leaving && day);
    const QAccessible::Id captureId = idOf(capture);
    const QAccessible::Id movingId = idOf(moving);
    const QAccessible::Id leavingId = idOf(leaving);

    // The screen reader stands on "10:05 AM" (the keyboard's current row).
    TableView* table = screen->tableView();
    focusTable();
    table->setCurrentRow({1, 0});
    ASSERT_TRUE(moving->state().focused);
    ASSERT_EQ(list->focusChild(), moving);

    // Photos arrive, again and again: nothing changes for the rows already there.
    for (int i = 0; i < 3; ++i)
        reload();
    ASSERT_EQ(QAccessible::accessibleInterface(captureId), capture);
    EXPECT_EQ(item(QStringLiteral("Capture Image")), capture);
    EXPECT_EQ(QAccessible::accessibleInterface(leavingId), leaving);

    // Two new photos come first, the oldest goes.
    screen->photos = QStringList{QStringLiteral("10:15 AM"), QStringLiteral("10:10 AM"), QStringLiteral("10:05 AM")};
    reload();

    // Rows that stay: the same objects, where their rows are now, still readable and pressable.
    ASSERT_EQ(QAccessible::accessibleInterface(captureId), capture);
    ASSERT_EQ(QAccessible::accessibleInterface(movingId), moving);
    EXPECT_EQ(item(QStringLiteral("Capture Image")), capture);
    EXPECT_EQ(item(QStringLiteral("Thursday, December 17, 2026")), day);
    ASSERT_TRUE(moving->isValid());
    EXPECT_EQ(moving->text(QAccessible::Name), QStringLiteral("10:05 AM"));
    EXPECT_EQ(list->indexOfChild(moving), 5) << "two headers, the action and two new photos before it";
    EXPECT_EQ(list->child(5), moving);
    EXPECT_EQ(capture->text(QAccessible::Description), QStringLiteral("Records the current image"));
    // The focus stays on the row that moved.
    EXPECT_EQ(table->currentRow(), (IndexPath{1, 2}));
    EXPECT_TRUE(moving->state().focused);
    EXPECT_EQ(list->focusChild(), moving);

    // The row that went: its object is deleted, so a client holding it learns it is gone.
    EXPECT_EQ(QAccessible::accessibleInterface(leavingId), nullptr);
    EXPECT_EQ(list->childCount(), 6);

    // New rows get objects of their own, which stay too.
    QAccessibleInterface* newest = item(QStringLiteral("10:15 AM"));
    ASSERT_NE(newest, nullptr);
    reload();
    EXPECT_EQ(item(QStringLiteral("10:15 AM")), newest);

    // A detail line changing keeps the row.
    screen->detail = QStringLiteral("Busy");
    reload();
    EXPECT_EQ(item(QStringLiteral("Capture Image")), capture);
    EXPECT_EQ(capture->text(QAccessible::Description), QStringLiteral("Busy"));
}

TEST_F(RowObjectsAcrossReloadsTest, RowsOfTheSameTextEachKeepTheirOwnObject) {
    screen->photos = QStringList{QStringLiteral("10:00 AM"), QStringLiteral("10:00 AM")};
    reload();
    QAccessibleInterface* first = list->child(3);
    QAccessibleInterface* second = list->child(4);
    ASSERT_TRUE(first && second && first != second);
    const QAccessible::Id secondId = idOf(second);

    // One of the two goes: the nearer object stays, the other is deleted.
    screen->photos = QStringList{QStringLiteral("10:00 AM")};
    reload();
    EXPECT_EQ(list->child(3), first);
    EXPECT_EQ(list->childCount(), 4);
    EXPECT_EQ(QAccessible::accessibleInterface(secondId), nullptr);
}

TEST_F(RowObjectsAcrossReloadsTest, TheKeyboardStaysInPlaceWhenItsRowIsReplaced) {
    TableView* table = screen->tableView();
    focusTable();
    table->setCurrentRow({1, 1});
    QAccessibleInterface* old = list->focusChild();
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(old->text(QAccessible::Name), QStringLiteral("10:00 AM"));

    // Its row is replaced by another in the same place: the keyboard stays there, on the new row.
    screen->photos = QStringList{QStringLiteral("10:05 AM"), QStringLiteral("9:55 AM")};
    reload();
    EXPECT_EQ(table->currentRow(), (IndexPath{1, 1}));
    QAccessibleInterface* now = list->focusChild();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->text(QAccessible::Name), QStringLiteral("9:55 AM"));
    EXPECT_TRUE(now->state().focused);

    // A current row that is gone with nothing in its place leaves the keyboard on no row.
    screen->photos.clear();
    reload();
    EXPECT_FALSE(table->currentRow().has_value());
}
