// The address book: its vCard file read and written through KContacts, and the lookup of a
// caller's number among its people.
#include <iostream>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "platform/AddressBook.h"
#include "platform/Dialler.h"
#include "support/ChildProcess.h"
#include "support/DamagedAddressBooks.h"
#include "support/FileContents.h"
#include "support/LogRecorder.h"
#include "support/ModelFixtures.h"
#include "support/TestEnvironment.h"

namespace {
using Person = AddressBook::Person;

// Gives the tests one book path in the environment's data folder, a way to put raw bytes there,
// and a short form for a person's numbers. No book is written up front, so a test that needs one
// calls write first.
class AddressBookTest : public TestEnvironment {
protected:
    QString path() const { return dataDirectory() + QStringLiteral("/contacts.vcf"); }
    // Replaces whatever the file held. The file closes as the function returns, so the bytes are
    // there for the next open. A failed assertion leaves only this helper, and the calling test
    // goes on.
    void write(const QByteArray& text) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Gives label=number for each entry, such as Mobile=415-555-0142, so labels, numbers and their
    // order are compared in one go.
    static QStringList numbers(const Person& person) {
        QStringList list;
        for (const auto& number : person.phoneNumbers)
            list << number.label + QLatin1Char('=') + number.number;
        return list;
    }
};

// A card as another program writes it: a line folded in two (the continuation starts with a
// space), escaped commas in the name and the note, and two TEL entries with their types.
const char foldedCard[] = "BEGIN:VCARD\r\n"
                          "VERSION:3.0\r\n"
                          "UID:7d9f1c2e-0001\r\n"
                          "FN:M\xc3\xbcller\\, Hans\r\n"
                          "N:M\xc3\xbcller;Hans;;;\r\n"
                          "NOTE:Plumber\\, weekdays only\\, call before 9. This note is long enough to be fo\r\n"
                          " lded by the program that wrote it.\r\n"
                          "TEL;TYPE=WORK:+1 (555) 123-4567\r\n"
                          "TEL;TYPE=CELL:415-555-0142\r\n"
                          "END:VCARD\r\n";
} // namespace

TEST_F(AddressBookTest, ReadsFoldedLinesEscapedCommasAndEveryNumber) {
    write(foldedCard);
    const QList<Person> people = AddressBook::open(path())->people();
    ASSERT_EQ(people.size(), 1);
    // The comma of the FN line arrives without its backslash.
    EXPECT_EQ(people.first().name, QStringLiteral("Müller, Hans"));
    // TYPE=WORK reads as Work and TYPE=CELL as Mobile, while the punctuation inside the numbers
    // stays as the card has it.
    EXPECT_EQ(numbers(people.first()),
              (QStringList{QStringLiteral("Work=+1 (555) 123-4567"), QStringLiteral("Mobile=415-555-0142")}));
}

TEST_F(AddressBookTest, AddingAPersonWritesBackTheOthersUnchangedInMeaning) {
    write(foldedCard);
    const auto book = AddressBook::open(path());
    // Neither an identifier nor a label for the number is given. The checks below expect the book
    // to supply both, with Mobile as the label.
    ASSERT_TRUE(
        book->addPerson({QString(), QStringLiteral("Pizza & Pasta"), {{QString(), QStringLiteral("5550199")}}}));

    // The same book object is asked again without reopening, so it has to know about its own
    // addition.
    const QList<Person> people = book->people();
    ASSERT_EQ(people.size(), 2);
    EXPECT_EQ(people.at(0).identifier, QStringLiteral("7d9f1c2e-0001"));
    EXPECT_EQ(people.at(0).name, QStringLiteral("Müller, Hans"));
    EXPECT_EQ(numbers(people.at(0)),
              (QStringList{QStringLiteral("Work=+1 (555) 123-4567"), QStringLiteral("Mobile=415-555-0142")}));
    EXPECT_EQ(people.at(1).name, QStringLiteral("Pizza & Pasta"));
    EXPECT_EQ(numbers(people.at(1)), QStringList{QStringLiteral("Mobile=5550199")});
    EXPECT_FALSE(people.at(1).identifier.isEmpty()) << "a stored person gets an identifier";

    // A field the application never shows survives, escapes and all.
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // A writer may fold a long line at another column, so the search runs on unfolded text.
    // Removing each line break that is followed by a space joins "be fo" and "lded" into "be
    // folded".
    QByteArray unfolded = written;
    unfolded.replace("\r\n ", "");
    EXPECT_TRUE(unfolded.contains("NOTE:Plumber\\, weekdays only\\, call before 9. This note is long enough to be "
                                  "folded by the program that wrote it."))
        << written.constData();
}

// Cards other programs wrote keep every byte when someone is added: vCard 4.0, properties
// KContacts does not know (it would drop KIND, GENDER, CALURI and FBURL and rename X- ones), and
// a last card without a line break after it.
TEST_F(AddressBookTest, AddingAPersonKeepsEveryOtherCardByteForByte) {
    const QByteArray version4 = "BEGIN:VCARD\r\n"
                                "VERSION:4.0\r\n"
                                "UID:urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1\r\n"
                                "KIND:individual\r\n"
                                "FN:Jane Doe\r\n"
                                "N:Doe;Jane;;;\r\n"
                                "GENDER:F\r\n"
                                "TEL;VALUE=uri;TYPE=\"voice,home\";PREF=1:tel:+1-555-555-5555;ext=5555\r\n"
                                "CALURI:http://example.com/calendar/jdoe\r\n"
                                "FBURL;MEDIATYPE=text/calendar:ftp://example.com/busy/project-a.ifb\r\n"
                                "X-ABLabel:Neighbour\r\n"
                                "x-custom-field;x-param=1:lower-case name\r\n"
                                "END:VCARD\r\n";
    // This card has bare line feeds and nothing after END:VCARD, so a card appended directly would
    // run into its last line.
    const QByteArray group = "BEGIN:VCARD\nVERSION:4.0\nKIND:group\nFN:Book Club\nMEMBER:urn:uuid:4fbe8971-0bc3-424c-"
                             "9c26-36c3e1eff6b1\nEND:VCARD";
    // The first book ends with a line break and the second does not, so both outcomes of the last
    // check in the loop are exercised. Each book also mixes a 3.0 card with a 4.0 card.
    const QByteArray books[] = {version4 + foldedCard, foldedCard + group};
    for (const QByteArray& old : books) {
        SCOPED_TRACE(old.constData());
        write(old);
        const auto book = AddressBook::open(path());
        // The group card counts as a person as well, so both books start with two.
        ASSERT_EQ(book->people().size(), 2);
        ASSERT_TRUE(
            book->addPerson({QString(), QStringLiteral("Pizza & Pasta"), {{QString(), QStringLiteral("5550199")}}}));

        const QByteArray written = FileContents::bytes(path());
        // The old bytes must be an exact prefix of the new file, which leaves appending as the
        // only way to add someone.
        EXPECT_TRUE(written.startsWith(old)) << written.constData();
        const QList<Person> people = book->people();
        ASSERT_EQ(people.size(), 3) << written.constData();
        EXPECT_EQ(people.at(2).name, QStringLiteral("Pizza & Pasta"));
        EXPECT_EQ(numbers(people.at(2)), QStringList{QStringLiteral("Mobile=5550199")});
        EXPECT_FALSE(people.at(2).identifier.isEmpty());
        // The new card starts on a line of its own.
        EXPECT_TRUE(written.mid(old.size()).startsWith(old.endsWith('\n') ? "BEGIN:VCARD" : "\r\nBEGIN:VCARD"))
            << written.constData();
    }
}

TEST_F(AddressBookTest, AMissingOrBrokenFileIsAnEmptyBookAndAddingCreatesTheFile) {
    EXPECT_TRUE(AddressBook::open(path())->people().isEmpty());
    // A BEGIN line with no matching END gives no person.
    write("this is not a vCard\r\nBEGIN:VCARD\r\n");
    EXPECT_TRUE(AddressBook::open(path())->people().isEmpty());

    QFile::remove(path());
    // Nothing here creates the folder named new, so adding has to make the folder as well as the
    // file.
    const auto book = AddressBook::open(dataDirectory() + QStringLiteral("/new/contacts.vcf"));
    ASSERT_TRUE(book->addPerson({QString(), QStringLiteral("Grandma"), {{QString(), QStringLiteral("2125550187")}}}));
    ASSERT_EQ(book->people().size(), 1);
    EXPECT_EQ(book->people().first().name, QStringLiteral("Grandma"));
}

// A book that is there but was not read whole (too large, unopenable, not vCards, cut short) is
// left exactly as it is: adding someone fails and says so in the log.
TEST_F(AddressBookTest, ABookThatCannotBeReadWholeIsNeverWritten) {
    const QList<DamagedAddressBooks::Case> cases = DamagedAddressBooks::cases();
    for (int index = 0; index < cases.size(); ++index) {
        const DamagedAddressBooks::Case& c = cases.at(index);
        SCOPED_TRACE(c.what);
        // A folder per case lets the listing further down see the files of that case alone.
        const QString folder = dataDirectory() + QStringLiteral("/book%1").arg(index);
        const QString book = folder + QStringLiteral("/contacts.vcf");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(c.make(book));
        // Checks the setup rather than the book: if the file could be opened all the same, the
        // case would no longer test an unopenable book.
        if (c.unopenable)
            ASSERT_FALSE(QFile(book).open(QIODevice::ReadOnly)) << "the damaged book opens after all";
        const QByteArray before = FileContents::snapshot(book);

        // Created after the setup and anew for each case, so the single warning counted below
        // belongs to this one attempt.
        LogRecorder log("velmo.platform");
        EXPECT_FALSE(AddressBook::open(book)->addPerson(
            {QString(), QStringLiteral("Grandma"), {{QString(), QStringLiteral("2125550187")}}}));
        const QByteArray after = FileContents::snapshot(book);
        // Compared as a plain condition so that a failure prints at most the first 200 bytes
        // instead of two whole books.
        EXPECT_TRUE(after == before) << "the book changed: " << after.left(200).toStdString();
        // Nothing may be left beside the book, neither a temporary nor a backup.
        EXPECT_EQ(FileContents::entries(folder), QStringList{QStringLiteral("contacts.vcf")});
        // Exactly one warning must both say "not written" and name this book's path.
        EXPECT_EQ(log.warnings().filter(QStringLiteral("not written")).filter(book).size(), 1)
            << log.warnings().join(QLatin1Char('\n')).toStdString();
    }
}

// Books that are written: an empty file, cards with blank lines between them, and a book kept
// elsewhere behind a link (the link stays, its target gets the new person).
TEST_F(AddressBookTest, AnEmptyFileBlankLinesAndALinkedBookAreWrittenWithEveryoneKept) {
    const QByteArray secondCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Front Desk\r\nTEL:5551234567\r\nEND:VCARD\r\n";
    const QString elsewhere = dataDirectory() + QStringLiteral("/synced/contacts.vcf");
    // The expected names are in file order with Grandma last, since a new person goes after those
    // already there. A file of zero bytes counts as a whole book with nobody in it, so unlike a
    // damaged book it accepts an addition.
    const struct {
        const char* what;
        QByteArray bytes;
        bool linked;
        QStringList names; // after adding Grandma
    } cases[] = {
        {"an empty file", QByteArray(), false, {QStringLiteral("Grandma")}},
        {"blank lines between cards",
         QByteArray("\r\n") + foldedCard + "\r\n\r\n" + secondCard + "\n",
         false,
         {QStringLiteral("Müller, Hans"), QStringLiteral("Front Desk"), QStringLiteral("Grandma")}},
        {"a link to the book", foldedCard, true, {QStringLiteral("Müller, Hans"), QStringLiteral("Grandma")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left a file at this path, and QFile::link does not replace an existing
        // one. Removing a link deletes the link itself and not its target.
        QFile::remove(path());
        const QString target = c.linked ? elsewhere : path();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the buffered bytes, so the book opened below sees the complete file.
        file.close();
        if (c.linked)
            ASSERT_TRUE(QFile::link(elsewhere, path()));

        ASSERT_TRUE(AddressBook::open(path())->addPerson(
            {QString(), QStringLiteral("Grandma"), {{QString(), QStringLiteral("2125550187")}}}));
        QStringList names;
        // Read through the target and not the link: had the write replaced the link with a plain
        // file, Grandma would be missing here.
        for (const Person& person : AddressBook::open(target)->people())
            names << person.name;
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(QFileInfo(path()).isSymLink(), c.linked);
    }
}

// What KContacts reads of a damaged book is still looked up; only writing is refused.
TEST_F(AddressBookTest, ADamagedBookStillFindsItsWholeCards) {
    // One whole card followed by a line that belongs to no card: enough to find the person, but
    // not a book that was read whole.
    write(QByteArray(foldedCard) + "\r\nnot a card\r\n");
    const auto book = AddressBook::open(path());
    ASSERT_EQ(book->people().size(), 1);
    EXPECT_EQ(book->people().first().name, QStringLiteral("Müller, Hans"));
    EXPECT_FALSE(book->addPerson({QString(), QStringLiteral("Grandma"), {{QString(), QStringLiteral("2125550187")}}}));
    // The refused person must not stay in the book's own list either, or it would differ from the
    // file.
    EXPECT_EQ(book->people().size(), 1);
}

TEST_F(AddressBookTest, TheApplicationsBookLivesInItsDataFolder) {
    EXPECT_EQ(AddressBook::defaultFilePath(), path());
    write(foldedCard);
    // Opened without a path, the book finds the card written to path(), so both ways of opening
    // lead to the same file.
    EXPECT_EQ(AddressBook::open()->people().size(), 1);
}

TEST_F(AddressBookTest, ACallMatchesAPersonWhoseNumberDigitsContainIt) {
    // The person without numbers stands first to show that an empty list of numbers is passed
    // over. The two desks share the digits 5551234567, so their order decides which one a call
    // finds.
    const QList<Person> people{
        {QStringLiteral("1"), QStringLiteral("Nobody"), {}},
        {QStringLiteral("2"),
         QStringLiteral("Front Desk"),
         {{QStringLiteral("Home"), QStringLiteral("212-555-0187")},
          {QStringLiteral("Work"), QStringLiteral("+1 (555) 123-4567")}}},
        {QStringLiteral("3"),
         QStringLiteral("Second Desk"),
         {{QStringLiteral("Work"), QStringLiteral("555 123 4567")}}},
    };
    // The stored number is reduced to digits and searched for the call's text: +1 (555) 123-4567
    // becomes 15551234567, which contains 1234567. The text 555-1234 finds nobody because of its
    // hyphen, although 5551234 would be found in the same digits. An empty text is contained in
    // any string, so it needs a rule of its own to match nobody.
    const struct {
        const char* number;
        const char* match; // null: nobody
    } cases[] = {
        {"1234567", "2"},                            // the last seven digits of a number stored with an area code
        {"15551234567", "2"},                        // the whole number
        {"5551234567", "2"},                         // the first match in book order wins
        {"2125550187", "2"},  {"555-1234", nullptr}, // the call's number is taken as it is, not reduced to digits
        {"9999999", nullptr}, {"", nullptr},         // a call without a number matches nobody
    };
    for (const auto& c : cases) {
        const auto found = AddressBook::personMatchingNumber(people, QString::fromLatin1(c.number));
        if (!c.match) {
            EXPECT_FALSE(found) << c.number;
            // A case that expects nobody ends here, as there is no person to compare.
            continue;
        }
        // Fatal, because the next line dereferences the result.
        ASSERT_TRUE(found) << c.number;
        EXPECT_EQ(found->identifier, QString::fromLatin1(c.match)) << c.number;
    }
}

TEST_F(AddressBookTest, TelAddressesKeepTheNumberAsWritten) {
    // The space becomes %20 and the hash %23, while the plus, star and brackets stay. A bare hash
    // would start the URL's fragment and cut the number short.
    const struct {
        const char* number;
        const char* url;
    } cases[] = {
        {"5551234567", "tel:5551234567"},
        {"+1 (555) 123-4567", "tel:+1%20(555)%20123-4567"},
        {"*67#", "tel:*67%23"},
    };
    // The fully encoded form is asked for because the default text of a QUrl turns some escapes,
    // such as %20, back into characters.
    for (const auto& c : cases)
        EXPECT_EQ(Dialler::telUrl(QString::fromLatin1(c.number)).toString(QUrl::FullyEncoded),
                  QString::fromLatin1(c.url))
            << c.number;
}

// File faults: the book is replaced whole or not at all.
namespace {
using FileContents::entries;

// Someone whose card alone is about `bytes` long.
Person largePerson(int bytes) {
    // The size is carried by the name alone, so the finished card is somewhat longer than the
    // count given.
    return {QString(), QString(bytes, QLatin1Char('x')), {{QString(), QStringLiteral("5550100")}}};
}
} // namespace

TEST_F(AddressBookTest, AWriterKilledMidWayLeavesTheOldBookAndNoPartialFile) {
    write(foldedCard);
    const QByteArray old = FileContents::bytes(path());
    // The name alone is 1 MiB, four times the 256 KiB at which the writer is to be killed, so the
    // write cannot have finished by then.
    const auto killed = ChildProcess::killWriterMidway(
        dataDirectory(), 256 * 1024, [&] { AddressBook::open(path())->addPerson(largePerson(1 << 20)); });
    // Fatal, since without a writer killed as planned the checks that follow would show nothing.
    ASSERT_TRUE(killed.error.isEmpty()) << killed.error.toStdString();
    EXPECT_EQ(killed.partialBytes, 256 * 1024) << "the writer was killed with 256 KiB of its file written";
    // The old book must be intact before it is opened again, so that no repair on opening can hide
    // a damaged file.
    EXPECT_EQ(FileContents::bytes(path()), old);
    // Anything besides the book is the killed writer's temporary, gone once the book is opened.
    for (const QString& name : entries(dataDirectory()).filter(QStringLiteral("contacts")))
        EXPECT_TRUE(name == QLatin1String("contacts.vcf") || name.startsWith(QLatin1String("contacts.vcf.")))
            << name.toStdString();
    // Opening is what clears the leftover away, so it has to come before the folder is listed
    // again.
    const auto book = AddressBook::open(path());
    EXPECT_FALSE(entries(dataDirectory()).join(QLatin1Char(' ')).contains(QLatin1String("contacts.vcf.")));
    ASSERT_EQ(book->people().size(), 1);
    EXPECT_EQ(book->people().first().name, QStringLiteral("Müller, Hans"));

    // A temporary as a killed writer leaves it on a file system without unnamed temporary files.
    QFile stale(path() + QStringLiteral(".Ab12Cd"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // Half a card: if opening took this file for the book or merged it in, the bytes compared at
    // the end would differ.
    stale.write("BEGIN:VCARD\r\nFN:half");
    stale.close();
    const auto reopened = AddressBook::open(path());
    // The file is asked for by name, so this holds only if opening the book deleted it from the
    // folder.
    EXPECT_FALSE(stale.exists());
    EXPECT_EQ(FileContents::bytes(path()), old);
}

TEST_F(AddressBookTest, AFullDiskFailsTheWriteWithALogLineAndLosesNothing) {
    QByteArray old;
    // The first callback writes the book and keeps its bytes in old, the second tries to add to
    // it. The second reads what the first stored, so their order matters. The new name of 512 KiB
    // is twice the 256 KiB passed to the helper.
    const auto report = ChildProcess::runOnFullDisk(
        dataDirectory(), 256 * 1024,
        [&] {
            write(foldedCard);
            old = FileContents::bytes(path());
        },
        [&] {
            // Problems are gathered as text and handed back, and the test judges them once the
            // helper has returned.
            QStringList failures;
            LogRecorder log("velmo.platform");
            const auto book = AddressBook::open(path());
            if (book->addPerson(largePerson(512 * 1024)))
                failures.append(QStringLiteral("adding reported success"));
            // The empty check comes first because first() may not be called on an empty list.
            if (log.warnings().isEmpty() || !log.warnings().first().contains(path()))
                failures.append(QStringLiteral("no log line names the book: ") + log.warnings().join(QLatin1Char('|')));
            if (FileContents::bytes(path()) != old)
                failures.append(QStringLiteral("the book changed: %1 bytes, was %2")
                                    .arg(FileContents::bytes(path()).size())
                                    .arg(old.size()));
            // The dot at the end of the filter keeps the book itself out, so only names such as
            // contacts.vcf.Ab12Cd count.
            if (entries(dataDirectory()).filter(QStringLiteral("contacts.vcf.")).size() != 0)
                failures.append(QStringLiteral("a partial file was left: ") +
                                entries(dataDirectory()).join(QLatin1Char(' ')));
            // The failed addition must not show in the list of the open book, which still holds
            // the one person from the card.
            if (book->people().size() != 1)
                failures.append(QStringLiteral("%1 people in the book").arg(book->people().size()));
            return failures;
        });
    std::cout << "full disk made by: " << report.method.toStdString() << "\n";
    RecordProperty("full_disk", report.method.toStdString());
    // Checked separately, because an empty list of failures does not by itself show that a full
    // disk was made.
    EXPECT_FALSE(report.method.isEmpty());
    EXPECT_TRUE(report.failures.isEmpty()) << report.failures.join(QLatin1Char('\n')).toStdString();
}
