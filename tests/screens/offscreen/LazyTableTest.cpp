// What a table reload costs: counts and heights for every row, cells only for the rows shown or
// read, and one reload however often it is asked for in one turn of the event loop. Also the
// keyboard, and the value1 / value2 styles and the check mark as drawn.
#include <QAbstractButton>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "support/screens/ScreenTest.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewController.h"

namespace {
// A long plain list that counts what the table asks of it; every tenth row has a switch.
class LongList : public TableViewController {
public:
    explicit LongList(int count)
        : TableViewController(TableStyle::Plain)
        , rowCount(count) {}

    int numberOfRowsInSection(int) const override {
        ++countQuestions;
        return rowCount;
    }
    qreal heightForRowAtIndexPath(const IndexPath&) const override {
        ++heightQuestions;
        return 64;
    }
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override {
        ++cellQuestions;
        if (indexPath.row >= rowCount)
            ++questionsBeyondTheEnd;
        TableCell cell;
        cell.style = TableCell::Style::Subtitle;
        cell.text = QStringLiteral("Device %1").arg(indexPath.row);
        cell.detail = QStringLiteral("On");
        if (indexPath.row % 10 == 0) {
            TableCell::Switch toggle;
            toggle.on = true;
            cell.toggle = toggle;
        }
        return cell;
    }
    void didSelectRowAtIndexPath(const IndexPath& indexPath) override { selected.append(indexPath); }

    int rowCount;
    mutable int countQuestions = 0;
    mutable int heightQuestions = 0;
    mutable int cellQuestions = 0;
    mutable int questionsBeyondTheEnd = 0;
    QList<IndexPath> selected;
};

class LazyTableTest : public ScreenTest {
protected:
    LongList* showList(int rows) {
        list = new LongList(rows);
        navigation = std::make_unique<NavigationController>(list);
        navigation->resize(320, 411);
        navigation->show();
        navigation->stackWillAppear();
        QCoreApplication::processEvents();
        return list;
    }
    // Rows that fit the table's visible height, plus the one cut at its edge.
    int screenful() const { return list->tableView()->viewport()->height() / 64 + 2; }
    void paint() { list->tableView()->viewport()->grab(); }

    LongList* list = nullptr;
    std::unique_ptr<NavigationController> navigation;
};
} // namespace

TEST_F(LazyTableTest, AReloadAsksForAllHeightsButOnlyTheShownCells) {
    showList(2000);
    paint();
    TableView* table = list->tableView();
    ASSERT_EQ(table->rows().size(), 2000u);
    EXPECT_GT(list->cellQuestions, 0);

    list->cellQuestions = list->heightQuestions = 0;
    list->reloadData();
    table->layoutIfNeeded();
    paint();
    EXPECT_EQ(list->heightQuestions, 2000);
    EXPECT_LE(list->cellQuestions, screenful());

    // Scrolling to the end asks for the rows that come into view, and gives them their switches.
    list->cellQuestions = 0;
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    paint();
    EXPECT_LE(list->cellQuestions, screenful());
    EXPECT_NE(table->controlForRow({0, 1990}), nullptr);
    EXPECT_TRUE(table->isRowVisible({0, 1999}));
    EXPECT_FALSE(table->isRowVisible({0, 0}));

    // A row read by a test is asked for once per reload.
    list->cellQuestions = 0;
    EXPECT_EQ(table->cellForRow({0, 1000}).text, QStringLiteral("Device 1000"));
    EXPECT_EQ(table->cellForRow({0, 1000}).text, QStringLiteral("Device 1000"));
    EXPECT_EQ(list->cellQuestions, 1);
    EXPECT_EQ(table->cellForRow({0, 2000}).text, QString()) << "no such row";
}

TEST_F(LazyTableTest, ReloadsAskedForInOneTurnMergeIntoOne) {
    showList(2000);
    paint();
    TableView* table = list->tableView();
    const int performed = table->reloadsPerformed();
    const int requested = list->reloadCount();
    list->cellQuestions = list->countQuestions = list->heightQuestions = 0;

    for (int i = 0; i < 500; ++i)
        list->reloadData();
    EXPECT_EQ(list->reloadCount(), requested + 500);
    EXPECT_EQ(list->countQuestions, 0) << "asking for a reload costs nothing";
    QCoreApplication::processEvents();
    paint();
    EXPECT_EQ(table->reloadsPerformed(), performed + 1);
    EXPECT_EQ(list->heightQuestions, 2000);
    EXPECT_LE(list->cellQuestions, screenful());

    // A row read before the event loop ran sees the new rows.
    list->rowCount = 1000;
    list->reloadData();
    EXPECT_EQ(table->rows().size(), 1000u);
    EXPECT_EQ(table->reloadsPerformed(), performed + 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(table->reloadsPerformed(), performed + 2) << "the pending reload was already done";
}

TEST_F(LazyTableTest, APaintBeforeThePendingReloadNeverAsksForRowsThatAreGone) {
    showList(2000);
    TableView* table = list->tableView();
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    paint();
    list->rowCount = 10;
    list->reloadData();
    table->viewport()->repaint(); // painted before the event loop ran the reload
    EXPECT_EQ(list->questionsBeyondTheEnd, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(table->rows().size(), 10u);
    EXPECT_NE(table->controlForRow({0, 0}), nullptr);
}

TEST_F(LazyTableTest, SelectionOfARowThatIsGoneIsDroppedByTheReload) {
    showList(20);
    list->selectRowAtIndexPath({0, 15});
    ASSERT_EQ(list->indexPathForSelectedRow(), (IndexPath{0, 15}));
    list->rowCount = 10;
    list->reloadData();
    list->layoutIfNeeded();
    EXPECT_FALSE(list->indexPathForSelectedRow().has_value());
}

TEST_F(LazyTableTest, ArrowsMoveThroughRowsAndReturnOrSpaceSelects) {
    showList(30);
    TableView* table = list->tableView();
    QWidget* content = table->widget();
    content->setFocus();
    QTest::keyClick(content, Qt::Key_Down);
    ASSERT_EQ(table->currentRow(), (IndexPath{0, 0})) << "the first key lands on the first row";
    QTest::keyClick(content, Qt::Key_Down);
    QTest::keyClick(content, Qt::Key_Down);
    QTest::keyClick(content, Qt::Key_Up);
    QTest::keyClick(content, Qt::Key_Down);
    QTest::keyClick(content, Qt::Key_Return);
    QTest::keyClick(content, Qt::Key_Down);
    QTest::keyClick(content, Qt::Key_Space);
    EXPECT_EQ(list->selected, (QList<IndexPath>{{0, 2}, {0, 3}}));

    QTest::keyClick(content, Qt::Key_End);
    EXPECT_EQ(table->currentRow(), (IndexPath{0, 29}));
    EXPECT_TRUE(table->isRowVisible({0, 29})) << "the current row is scrolled into view";
    QTest::keyClick(content, Qt::Key_Down);
    EXPECT_EQ(table->currentRow(), (IndexPath{0, 29})) << "stays on the last row";

    // A switch takes Space and Return.
    auto* toggle = qobject_cast<QAbstractButton*>(table->controlForRow({0, 20}));
    ASSERT_NE(toggle, nullptr);
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle->isChecked());
    QTest::keyClick(toggle, Qt::Key_Return);
    EXPECT_TRUE(toggle->isChecked());
}

namespace {
// One row of each kind, drawn on white.
class StyleProbe : public TableViewController {
public:
    StyleProbe()
        : TableViewController(TableStyle::Plain) {}
    int numberOfRowsInSection(int) const override { return int(cells.size()); }
    TableCell cellForRowAtIndexPath(const IndexPath& indexPath) const override {
        return cells.at(size_t(indexPath.row));
    }
    std::vector<TableCell> cells;
};

bool hasBluePixel(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > c.red() + 30 && c.blue() > 90 && c.red() < 170)
                return true;
        }
    }
    return false;
}
} // namespace

TEST_F(LazyTableTest, Value1Value2AndCheckMarkDrawTheirPartsInTheirPlaces) {
    auto* probe = new StyleProbe;
    auto make = [](TableCell::Style style, TableCell::Accessory accessory) {
        TableCell cell;
        cell.style = style;
        cell.text = QStringLiteral("Title");
        cell.detail = QStringLiteral("Value");
        cell.accessory = accessory;
        return cell;
    };
    probe->cells = {make(TableCell::Style::Value1, TableCell::Accessory::None),
                    make(TableCell::Style::Value2, TableCell::Accessory::None),
                    make(TableCell::Style::Default, TableCell::Accessory::Checkmark),
                    make(TableCell::Style::Default, TableCell::Accessory::None)};
    NavigationController stack(probe);
    stack.resize(320, 411);
    stack.show();
    TableView* table = probe->tableView();
    const QImage image = table->widget()->grab().toImage();
    const int w = image.width();
    auto band = [&](int row, int left, int right) {
        const QRect frame = table->rectForRow({0, row}).toRect();
        return QRect(left, frame.top() + 2, right - left, frame.height() - 4);
    };
    // value1: the value in blue at the right, the title in black at the left.
    EXPECT_TRUE(hasBluePixel(image, band(0, w - 80, w - 5)));
    EXPECT_FALSE(hasBluePixel(image, band(0, 0, 80)));
    // value2: the blue label in the narrow left column, the value black after it.
    EXPECT_TRUE(hasBluePixel(image, band(1, 0, 76)));
    EXPECT_FALSE(hasBluePixel(image, band(1, 90, w)));
    // The check mark in the accessory place; a plain row has none.
    EXPECT_TRUE(hasBluePixel(image, band(2, w - 25, w - 5)));
    EXPECT_FALSE(hasBluePixel(image, band(3, 0, w)));
    // The accessory narrows the content area as the disclosure indicator does.
    EXPECT_LT(table->contentRectForRow({0, 2}).width(), table->contentRectForRow({0, 3}).width());
}
