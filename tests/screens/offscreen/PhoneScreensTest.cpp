// The phone line screen: its calls, their lookup in the address book, the contact card it opens
// and the sheet for unknown callers.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include "model/FavoritesManager.h"
#include "model/Phone.h"
#include "platform/AddressBook.h"
#include "platform/DeviceInfo.h"
#include "platform/Dialler.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "screens/devices/DeviceViewController.h"
#include "screens/devices/phone/ContactCardViewController.h"
#include "screens/devices/phone/PhoneViewController.h"
#include "support/DamagedAddressBooks.h"
#include "support/FileContents.h"
#include "support/ModelFixtures.h"
#include "support/ModuleFolder.h"
#include "support/screens/ScreenTest.h"
#include "ui/NavigationBar.h"
#include "ui/TableView.h"

namespace {
// Builds one call event for the line. A null name or number leaves its key out of the record
// instead of storing an empty string, which is how a test makes a caller with a withheld number.
// The time is given as "HH:MM"; the day comes from ModelFixtures::at.
EventRecord call(const char* name, const char* number, const char* time) {
    EventRecord record{{QStringLiteral("t"), QStringLiteral("call")}, {QStringLiteral("s"), QStringLiteral("line")}};
    if (name)
        record.insert(QStringLiteral("nm"), QString::fromUtf8(name));
    if (number)
        record.insert(QStringLiteral("nb"), QString::fromLatin1(number));
    record.insert(QStringLiteral("date"), ModelFixtures::at(time));
    return record;
}

// Gives each test a phone line with three calls. Tests tap rows by position, so the row numbers
// follow from the times in SetUp: 0 is Front Desk (10:00), 1 is Grandma (09:30), 2 is Pizza &
// Pasta (08:15). A call added later than 10:00 takes row 0 and moves these down.
class PhoneScreensTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The nm and nb given here add no row. The list test finds just the three events below,
        // and its Front Desk row shows the event's 1234567, not 5551234567.
        line = ModelFixtures::deviceOf<Phone>(
            "<d t='Telephone / Modem' i='line' n='Home Line' nm='Front Desk' nb='5551234567'/>");
        // Neither the order of adding nor its reverse is newest first, so the list test passes
        // only if the calls are really sorted by time.
        line->addEvent(call("Grandma", "2125550187", "09:30"));
        line->addEvent(call("Front Desk", "1234567", "10:00"));
        line->addEvent(call("Pizza & Pasta", "5550199", "08:15"));
    }
    // The line's screen from the chooser, as the Devices tab shows it.
    PhoneViewController* open() {
        // The cast also checks the chooser: if it picked another class of screen for a Phone, the
        // result would be null.
        auto* screen = qobject_cast<PhoneViewController*>(DeviceViewController::controllerForDevice(line));
        harness.present(screen);
        return screen;
    }
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
    // calling test is marked failed but runs on.
    static void addToBook(const QString& name, const QString& number) {
        ASSERT_TRUE(AddressBook::open()->addPerson({QString(), name, {{QStringLiteral("Work"), number}}}));
    }

    // Shared with the open screen, so an event a test adds here after open() reaches the same
    // object the screen shows.
    std::shared_ptr<Phone> line;
};
} // namespace

TEST_F(PhoneScreensTest, ListsTheCallsNewestFirstWithFormattedNumbersAndTimes) {
    PhoneViewController* screen = open();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->device(), line);
    EXPECT_EQ(screen->title(), QStringLiteral("Home Line"));
    // The grouping depends on the digits: ten give (212) 555-0187 and seven give 555-0199, but a
    // leading 1 is split off first, so the seven digits 1234567 become 1 (234) 567.
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"(
        #
        subtitle "Front Desk: 1 (234) 567" detail "10:00 AM, December 14, 2026"
        subtitle "Grandma: (212) 555-0187" detail "9:30 AM, December 14, 2026"
        subtitle "Pizza & Pasta: 555-0199" detail "8:15 AM, December 14, 2026"
    )"));
    EXPECT_EQ(screen->cell(0, 0).reuseIdentifier, QStringLiteral("PhoneDeviceCell"));
}

TEST_F(PhoneScreensTest, ANewCallIsListedOnTopAfterTheNextRefreshWhileVisible) {
    PhoneViewController* screen = open();
    line->addEvent(call("Late Caller", "4155550142", "11:00"));
    // Runs the pending refresh now, so the new row can be checked without waiting for the event
    // loop.
    screen->layoutIfNeeded();
    EXPECT_EQ(screen->cell(0, 0).text, QStringLiteral("Late Caller: (415) 555-0142"));
    EXPECT_EQ(screen->numberOfRowsInSection(0), 4);

    // Hidden, the screen does not follow; it reads the calls again when it comes back.
    harness.disappear();
    // The line now holds five calls. The notification is posted by hand to show that even this
    // does not make a hidden screen reload: it still reports 4 rows until it appears again.
    line->addEvent(call("While Away", "5550100", "11:30"));
    NotificationCenter::defaultCenter().postNotification(NotificationNames::modelUpdated);
    EXPECT_EQ(screen->numberOfRowsInSection(0), 4);
    harness.appear();
    EXPECT_EQ(screen->cell(0, 0).text, QStringLiteral("While Away: 555-0100"));
}

TEST_F(PhoneScreensTest, StarFlipsTheMarkWithoutPostingModelUpdated) {
    open();
    int modelUpdates = 0;
    NotificationCenter::defaultCenter().addObserver(this, NotificationNames::modelUpdated,
                                                    [&](const auto&) { ++modelUpdates; });
    const auto star = harness.navigation()->navigationBar()->rightItem();
    ASSERT_TRUE(star);
    EXPECT_EQ(star->imageName, QStringLiteral("star-small.png"));
    ASSERT_TRUE(harness.tapRightButton());
    EXPECT_TRUE(line->favorite());
    // The item is fetched from the bar again, because star was read before the tap.
    EXPECT_EQ(harness.navigation()->navigationBar()->rightItem()->imageName, QStringLiteral("star-small-yellow.png"));
    EXPECT_EQ(modelUpdates, 0);
    // The observer writes to modelUpdates by reference, so it must be gone before that local is.
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(PhoneScreensTest, AKnownCallerOpensTheContactCard) {
    // Grandma is the entry that must not be picked: her last seven digits are 5550187, while
    // Reception's +1 (555) 123-4567 ends in 1234567. The names play no part, since the caller is
    // listed as Front Desk and the card says Reception.
    addToBook(QStringLiteral("Grandma"), QStringLiteral("+1 (212) 555-0187"));
    addToBook(QStringLiteral("Reception"), QStringLiteral("+1 (555) 123-4567"));
    open();
    harness.tapRow(IndexPath{0, 0}); // Front Desk, 1234567: the last seven digits of Reception's number
    auto* card = harness.topAs<ContactCardViewController>();
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->isNewPerson());
    EXPECT_EQ(card->title(), QStringLiteral("Reception"));
    EXPECT_EQ(harness.tableText().toStdString(), ScreenHarness::block(R"(
        #
        value2 "name" detail "Reception"
        #
        value2 "work" detail "+1 (555) 123-4567"
    )")
                                                     .toStdString());
    EXPECT_TRUE(recorded.sheets.isEmpty());
}

TEST_F(PhoneScreensTest, TheCardDialsItsNumbersOnlyWhereThisPhoneCanCall) {
    for (const char* model : {"iPhone", "iPod touch"}) {
        DeviceInfo::current().setModel(QString::fromLatin1(model));
        // Wrapped in QByteArray to compare the text; == on two char pointers would compare
        // addresses.
        const bool canCall = QByteArray(model) == "iPhone";
        recorded.openedUrls.clear();
        auto* card = harness.present(new ContactCardViewController);
        // The person is handed to the card directly, so neither a call nor the address book is
        // involved. Section 0 holds the name and section 1 the numbers.
        card->setPerson({QStringLiteral("1"),
                         QStringLiteral("Reception"),
                         {{QStringLiteral("Work"), QStringLiteral("+1 (555) 123-4567")}}});
        EXPECT_EQ(card->cell(1, 0).highlightsWhenTouched(), canCall) << model;
        harness.tapRow(IndexPath{1, 0});
        EXPECT_EQ(recorded.openedUrls,
                  canCall ? QList<QUrl>{Dialler::telUrl(QStringLiteral("+1 (555) 123-4567"))} : QList<QUrl>{})
            << model;
        // The count must stay where the number's tap left it: 1 on the iPhone, 0 on the iPod
        // touch.
        harness.tapRow(IndexPath{0, 0});
        EXPECT_EQ(recorded.openedUrls.size(), canCall ? 1 : 0) << "the name dials nothing";
    }
}

TEST_F(PhoneScreensTest, AnUnknownCallerBringsUpTheSheetWithTheCallButtonOnlyOnAPhone) {
    // The book is not empty, so the caller is unknown because the match fails: 5550000 against
    // Grandma's 5550187.
    addToBook(QStringLiteral("Someone Else"), QStringLiteral("(650) 555-0000"));
    const struct {
        const char* model;
        QStringList buttons;
    } cases[] = {
        {"iPhone",
         {QStringLiteral("Call (212) 555-0187"), QStringLiteral("Add to Contacts"), QStringLiteral("Ignore")}},
        {"iPod touch", {QStringLiteral("Add to Contacts"), QStringLiteral("Ignore")}},
    };
    for (const auto& c : cases) {
        DeviceInfo::current().setModel(QString::fromLatin1(c.model));
        // Both lists are emptied on each pass, so the counts below belong to one model alone.
        recorded.sheets.clear();
        recorded.openedUrls.clear();
        open();
        harness.tapRow(IndexPath{0, 1}); // Grandma
        ASSERT_EQ(recorded.sheets.size(), 1) << c.model;
        EXPECT_EQ(recorded.sheets.first().title, QStringLiteral("Grandma not found.")) << c.model;
        EXPECT_EQ(recorded.sheets.first().buttonTitles(), c.buttons) << c.model;
        EXPECT_TRUE(recorded.chooseInSheet(QStringLiteral("Ignore")));
        EXPECT_TRUE(recorded.openedUrls.isEmpty()) << "Ignore dials nothing";
        EXPECT_TRUE(harness.topAs<PhoneViewController>()) << "and opens nothing";
    }
    // On the phone, the call button dials the number as the line reported it.
    DeviceInfo::current().setModel(QStringLiteral("iPhone"));
    open();
    harness.tapRow(IndexPath{0, 1});
    ASSERT_TRUE(recorded.chooseInSheet(QStringLiteral("Call (212) 555-0187")));
    EXPECT_EQ(recorded.openedUrls, QList<QUrl>{QUrl(QStringLiteral("tel:2125550187"))});
}

TEST_F(PhoneScreensTest, ACallWithoutANumberMatchesNobody) {
    // An empty number is the tail of every number, so a plain comparison of endings would find
    // Anyone. The number is also the line's own nb, so falling back on that for a withheld call
    // would show up here too.
    addToBook(QStringLiteral("Anyone"), QStringLiteral("5551234567"));
    line->addEvent(call("Withheld", nullptr, "11:00"));
    open();
    harness.tapRow(IndexPath{0, 0});
    ASSERT_EQ(recorded.sheets.size(), 1);
    EXPECT_EQ(recorded.sheets.first().title, QStringLiteral("Withheld not found."));
}

TEST_F(PhoneScreensTest, AddToContactsOpensAPrefilledCardThatSavesToTheBook) {
    open();
    harness.tapRow(IndexPath{0, 2}); // Pizza & Pasta, 5550199
    ASSERT_TRUE(recorded.chooseInSheet(QStringLiteral("Add to Contacts")));
    auto* card = harness.topAs<ContactCardViewController>();
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isNewPerson());
    EXPECT_EQ(card->title(), QStringLiteral("New Contact"));
    // The table text gives the fields' placeholders, not their contents, so the prefilled name is
    // read from the line edit below.
    EXPECT_EQ(harness.tableText(), ScreenHarness::block(R"(
        #
        value2 "name" field "Name"
        #
        value2 "mobile" field "Phone"
    )"));
    auto* name = qobject_cast<QLineEdit*>(card->tableView()->controlForRow({0, 0}));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("Pizza & Pasta"));
    // setText does not emit editingFinished, so the new name reaches the book only if Save takes
    // in the field's current text.
    name->setText(QStringLiteral("Pizza & Pasta Uptown")); // still being typed when Save is touched

    ASSERT_TRUE(harness.tapRightButton()); // Save
    EXPECT_TRUE(harness.topAs<PhoneViewController>()) << "back on the line";
    const QList<AddressBook::Person> people = AddressBook::open()->people();
    ASSERT_EQ(people.size(), 1);
    EXPECT_EQ(people.first().name, QStringLiteral("Pizza & Pasta Uptown"));
    ASSERT_EQ(people.first().phoneNumbers.size(), 1);
    // The book gets the digits as the line reported them, not the 555-0199 shown in the list.
    EXPECT_EQ(people.first().phoneNumbers.first().number, QStringLiteral("5550199"));

    // The caller is known now.
    harness.tapRow(IndexPath{0, 2});
    // Still the one sheet from the first tap. The line's screen was not reopened, so the lookup
    // must read the book at the time of the tap.
    EXPECT_EQ(recorded.sheets.size(), 1);
    ASSERT_TRUE(harness.topAs<ContactCardViewController>());
    EXPECT_FALSE(harness.topAs<ContactCardViewController>()->isNewPerson());
}

// A book that cannot be replaced (a folder in its place) or that is there but cannot be read whole
// (too large, unopenable, not vCards, cut short): Save says so, the new card stays, the book is
// left exactly as it was.
TEST_F(PhoneScreensTest, ABookThatCannotBeWrittenKeepsTheNewCardAndSaysSo) {
    const QString book = AddressBook::defaultFilePath();
    for (const DamagedAddressBooks::Case& c : DamagedAddressBooks::cases()) {
        SCOPED_TRACE(c.what);
        // isDir() follows links, so a link to a folder is sorted out here and removed as a link,
        // leaving its target's contents alone. QFile::remove cannot delete a real folder, hence
        // the two branches.
        if (QFileInfo(book).isDir() && !QFileInfo(book).isSymLink())
            QDir(book).removeRecursively();
        else
            QFile::remove(book);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(book).absolutePath()));
        ASSERT_TRUE(c.make(book));
        // Taken after the damage is done and before the screen opens, so any difference later
        // comes from the lookup or the save.
        const QByteArray before = FileContents::snapshot(book);
        recorded.alerts.clear();

        open();
        harness.tapRow(IndexPath{0, 2});
        ASSERT_TRUE(recorded.chooseInSheet(QStringLiteral("Add to Contacts")));
        ASSERT_TRUE(harness.tapRightButton());
        ASSERT_EQ(recorded.alerts.size(), 1);
        EXPECT_EQ(recorded.alerts.first().title, QStringLiteral("Contact Not Saved"));
        EXPECT_EQ(recorded.alerts.first().button, QStringLiteral("OK"));
        EXPECT_TRUE(harness.topAs<ContactCardViewController>());
        EXPECT_TRUE(FileContents::snapshot(book) == before) << "the book changed";
        // Save failed, so the card is still up; it is cleared away before the next case opens a
        // new line screen.
        harness.dismiss();
    }
}

// KContacts comes with the address book module. Without it the book reads as empty and cannot be
// written: a known caller is offered as unknown, and saving says the contact was not saved.
TEST_F(PhoneScreensTest, WithoutTheAddressBookModuleCallersAreUnknownAndSavingSaysSo) {
    // Must come before the block, while the module can still be loaded. The number is exactly
    // Grandma's, so with the module she would be found.
    addToBook(QStringLiteral("Grandma"), QStringLiteral("2125550187"));
    {
        // An empty folder stands in for the modules. It is declared before the ModuleFolder, so it
        // is destroyed after it and exists for as long as it is in use.
        QTemporaryDir noModules;
        ModuleFolder modules(noModules.path());
        open();
        harness.tapRow(IndexPath{0, 1}); // Grandma
        ASSERT_EQ(recorded.sheets.size(), 1);
        EXPECT_EQ(recorded.sheets.first().title, QStringLiteral("Grandma not found."));
        ASSERT_TRUE(recorded.chooseInSheet(QStringLiteral("Add to Contacts")));
        ASSERT_TRUE(harness.tapRightButton()); // Save
        ASSERT_EQ(recorded.alerts.size(), 1);
        EXPECT_EQ(recorded.alerts.first().title, QStringLiteral("Contact Not Saved"));
        EXPECT_TRUE(harness.topAs<ContactCardViewController>());
    }
    // The book itself is as it was.
    const QList<AddressBook::Person> people = AddressBook::open()->people();
    // Reading the person back relies on the block having ended: with the module still out of reach
    // the book would read as empty.
    ASSERT_EQ(people.size(), 1);
    EXPECT_EQ(people.first().name, QStringLiteral("Grandma"));
}
