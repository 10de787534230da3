#pragma once

#include <memory>

#include <QSize>
#include <QString>
#include <QStringList>

#include "support/UserInterfaceRecorder.h"
#include "ui/IndexPath.h"
#include "ui/NavigationController.h"
#include "ui/TableViewController.h"

class FakeSiteLink;
class RecordingSiteCommands;

// Drives screens as a user would, through the screens' own API: a screen presented at the root of
// a shown navigation stack (the size of a tab's stack), rows and bar buttons tapped, tables written
// out as text to compare with an expected block, and everything the screens show or send recorded.
class ScreenHarness {
public:
    // A tab's stack in the phone-sized window: 480 less the status bar and the tab bar.
    static constexpr QSize stackSize{320, 411};

    ScreenHarness();
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness&) = delete;
    ScreenHarness& operator=(const ScreenHarness&) = delete;

    // A new stack with `root` at its bottom, shown and appeared; the recorder shows its sheets.
    template <typename Screen> Screen* present(Screen* root) {
        presentRoot(root);
        return root;
    }
    // Pushes without animation onto the presented stack.
    template <typename Screen> Screen* push(Screen* screen) {
        m_navigation->pushViewController(screen, false);
        return screen;
    }
    // Deletes the stack and its screens.
    void dismiss();

    NavigationController* navigation() const { return m_navigation.get(); }
    ViewController* top() const;
    template <typename Screen> Screen* topAs() const { return dynamic_cast<Screen*>(top()); }
    TableViewController* topTable() const { return topAs<TableViewController>(); }

    // A touch on a row of the top screen (a table screen).
    void tapRow(const IndexPath& indexPath);
    // A touch on the first row of the top screen showing `text`; false when there is none.
    bool tapRow(const QString& text);
    // A click on the navigation bar's right-hand or back button; false when the bar has none.
    bool tapRightButton();
    bool tapBack();
    // The stack going off screen and coming back (another tab chosen, then this one again).
    void disappear();
    void appear();

    // The table of a screen as text: a line per section header ("# Header", "#" when it has
    // none), then a line per row: style, text in quotes, then what the row has of detail, image,
    // accessory, switch and text field:
    //     subtitle "Floor Lamp" detail "LM465" image (drawn) disclosure
    //     default "Show Controls:" switch on
    static QString tableText(TableViewController* screen);
    QString tableText() const { return tableText(topTable()); }
    // A raw string literal as an expected block: the first and last lines if blank are dropped and
    // the common indentation is removed, so blocks can be indented with the test.
    static QString block(const char* text);

    // What screens send, recorded from the first call on (the model's sender until the harness
    // goes). For the tests that check what is sent; a test uses this or the link, never both.
    RecordingSiteCommands& siteCommands();
    // The connection manager signed in through a fake client to one site, from the first call on;
    // what screens send goes there, routed and queued. For the tests that check where requests go
    // and how the queue merges them.
    FakeSiteLink& siteLink();
    // The scripts sent (or queued) since the link was made.
    QStringList sentScripts();

    UserInterfaceRecorder recorder;

private:
    void presentRoot(ViewController* root);

    std::unique_ptr<FakeSiteLink> m_siteLink;
    std::unique_ptr<RecordingSiteCommands> m_siteCommands;
    std::unique_ptr<NavigationController> m_navigation;
};
