/*
 * Builds a navigation stack for a test, drives it with taps and appearance calls, and turns table
 * screens into plain text that can be compared with an expected block. Row taps go straight to the
 * top table screen's selection method, while bar taps are mouse clicks sent to the navigation bar
 * widget. Before a root is presented the taps do nothing or report false. The command recorder and
 * the site link are made on first use and exclude each other.
 */
#include "support/screens/ScreenHarness.h"

#include <QTest>

#include <gtest/gtest.h>

#include "support/FakeSiteLink.h"
#include "support/RecordingSiteCommands.h"
#include "ui/NavigationBar.h"

namespace {
QString styleName(TableCell::Style style) {
    switch (style) {
    case TableCell::Style::Default:
        return QStringLiteral("default");
    case TableCell::Style::Subtitle:
        return QStringLiteral("subtitle");
    case TableCell::Style::Value1:
        return QStringLiteral("value1");
    case TableCell::Style::Value2:
        return QStringLiteral("value2");
    }
    // Reached by a value outside the named enumerators, which then shows as a number, such as
    // style7. With no default label above, compilers can warn when an enumerator has no case.
    return QStringLiteral("style%1").arg(int(style));
}

QString accessoryName(TableCell::Accessory accessory) {
    switch (accessory) {
    case TableCell::Accessory::None:
        // The empty name makes rowText leave the accessory out of the line.
        return {};
    case TableCell::Accessory::DisclosureIndicator:
        return QStringLiteral("disclosure");
    case TableCell::Accessory::Checkmark:
        return QStringLiteral("checkmark");
    }
    return QStringLiteral("accessory%1").arg(int(accessory));
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString rowText(const TableCell& cell) {
    QStringList parts{styleName(cell.style), quoted(cell.text)};
    if (!cell.detail.isEmpty())
        parts << QStringLiteral("detail") << quoted(cell.detail);
    // A named image wins over a drawn one. A drawn image has no name to compare, so only its
    // presence is written.
    if (!cell.imageName.isEmpty())
        parts << QStringLiteral("image") << cell.imageName;
    else if (!cell.image.isNull())
        parts << QStringLiteral("image (drawn)");
    const QString accessory = accessoryName(cell.accessory);
    if (!accessory.isEmpty())
        parts << accessory;
    if (cell.toggle)
        parts << QStringLiteral("switch") << (cell.toggle->on ? QStringLiteral("on") : QStringLiteral("off"));
    if (cell.textField)
        parts << QStringLiteral("field") << quoted(cell.textField->placeholder);
    return parts.join(QLatin1Char(' '));
}
} // namespace

// Defined here rather than in the header, where the types behind two of the unique_ptr members are
// only declared.
ScreenHarness::ScreenHarness() = default;

ScreenHarness::~ScreenHarness() {
    dismiss();
}

void ScreenHarness::presentRoot(ViewController* root) {
    // Assigning alone would build the new stack while the old one still existed.
    dismiss();
    m_navigation = std::make_unique<NavigationController>(root);
    // Set before the stack is shown, so a sheet raised while the root appears is recorded too.
    m_navigation->setActionSheetPresenter(&recorder);
    m_navigation->resize(stackSize);
    m_navigation->show();
    m_navigation->stackWillAppear();
}

void ScreenHarness::dismiss() {
    m_navigation.reset();
}

ViewController* ScreenHarness::top() const {
    return m_navigation ? m_navigation->topViewController() : nullptr;
}

void ScreenHarness::tapRow(const IndexPath& indexPath) {
    if (TableViewController* table = topTable())
        table->selectRowAtIndexPath(indexPath);
}

bool ScreenHarness::tapRow(const QString& text) {
    TableViewController* table = topTable();
    if (!table)
        return false;
    for (int section = 0; section < table->numberOfSections(); ++section) {
        for (int row = 0; row < table->numberOfRowsInSection(section); ++row) {
            if (table->cell(section, row).text == text) {
                // Returns straight after selecting, because the selection may change the table the
                // loops are walking.
                table->selectRowAtIndexPath({section, row});
                return true;
            }
        }
    }
    return false;
}

bool ScreenHarness::tapRightButton() {
    if (!m_navigation)
        return false;
    NavigationBar* bar = m_navigation->navigationBar();
    const QRectF button = bar->rightButtonRect();
    // An empty rectangle is how the bar says it has no such button.
    if (button.isEmpty())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, button.center().toPoint());
    return true;
}

bool ScreenHarness::tapBack() {
    if (!m_navigation)
        return false;
    NavigationBar* bar = m_navigation->navigationBar();
    const QRectF button = bar->backButtonRect();
    if (button.isEmpty())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, button.center().toPoint());
    return true;
}

void ScreenHarness::disappear() {
    if (m_navigation)
        m_navigation->stackWillDisappear();
}

void ScreenHarness::appear() {
    if (m_navigation)
        m_navigation->stackWillAppear();
}

QString ScreenHarness::tableText(TableViewController* screen) {
    if (!screen)
        return QStringLiteral("(no table screen)");
    QStringList lines;
    for (int section = 0; section < screen->numberOfSections(); ++section) {
        const QString header = screen->titleForHeaderInSection(section);
        // A section without a title still gets its line, so its rows do not read as part of the
        // section before.
        lines << (header.isEmpty() ? QStringLiteral("#") : QStringLiteral("# ") + header);
        for (int row = 0; row < screen->numberOfRowsInSection(section); ++row)
            lines << rowText(screen->cell(section, row));
    }
    return lines.join(QLatin1Char('\n'));
}

QString ScreenHarness::block(const char* text) {
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    // The smallest indentation among non-blank lines is removed: lines with 4 and 6 leading spaces
    // end up with 0 and 2. Blank lines are skipped, since an empty one would bring the minimum
    // down to 0. The -1 means no line has counted yet.
    qsizetype indent = -1;
    for (const QString& line : std::as_const(lines)) {
        if (line.trimmed().isEmpty())
            continue;
        qsizetype spaces = 0;
        while (spaces < line.size() && line.at(spaces) == QLatin1Char(' '))
            ++spaces;
        indent = indent < 0 ? spaces : qMin(indent, spaces);
    }
    for (QString& line : lines)
        line = line.mid(qMax<qsizetype>(indent, 0));
    return lines.join(QLatin1Char('\n'));
}

RecordingSiteCommands& ScreenHarness::siteCommands() {
    if (!m_siteCommands) {
        // The link would have taken the model's sender from the recorder.
        EXPECT_FALSE(m_siteLink) << "this test sends through the link";
        // Reached even after the check above fails: a fatal assertion could not be used in a
        // function that returns a reference.
        m_siteCommands = std::make_unique<RecordingSiteCommands>();
    }
    return *m_siteCommands;
}

FakeSiteLink& ScreenHarness::siteLink() {
    if (!m_siteLink) {
        EXPECT_FALSE(m_siteCommands) << "this test records what is sent";
        m_siteLink = std::make_unique<FakeSiteLink>();
        m_siteLink->clear(); // the sign-in's own requests
    }
    return *m_siteLink;
}

QStringList ScreenHarness::sentScripts() {
    QStringList scripts;
    // Asking for the scripts makes the link if there is none yet, and the list is then empty.
    const auto requests = siteLink().requests();
    for (const auto& request : requests)
        scripts << request.script;
    return scripts;
}
