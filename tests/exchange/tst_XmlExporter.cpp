/*
 * Tests the XML writer that turns competitor sheets and their jury judgements into an entry-list
 * file, reading each result back with QDom and, once, with the matching importer. initTestCase
 * builds one data file and one rule book shared by every test; init clears the stylesheet setting
 * so each test starts from the default. Each test creates an XmlExporter, hands it sheets through
 * exportStarter and lets it go out of scope, since the file is only written and renamed into place
 * when the writer is destroyed. Failure paths are observed through recorded file operations and
 * recorded message boxes instead of real dialogs.
 */
#include "DataFile.h"
#include "LockedFile.h"
#include "ManualTime.h"
#include "RecordingFiles.h"
#include "ZelmoTest.h"

#include "competition/Wertung_t.h"
#include "exchange/formats/XmlExporter.h"
#include "exchange/formats/XmlImport.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"
#include "sheets/ACCompetitorSheet.h"

#include <QDir>
#include <QDomDocument>
#include <QScopeGuard>
#include <QSettings>

#include <csignal>
#include <sys/resource.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing export then fails to parse
// rather than aborting the test.
QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/** The tag names of the element's child elements, in order. */
QStringList childTags(const QDomElement &parent)
{
    // Walks only element siblings, so text and comment nodes between elements never show up in the
    // list.
    QStringList tags;
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        tags << child.tagName();
    return tags;
}

// Each attribute becomes "name=value", and the list is sorted because QDom keeps no attribute
// order; comparisons therefore check the set of attributes, not how the writer ordered them.
QStringList attributes(const QDomElement &element)
{
    QStringList list;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        list << map.item(i).nodeName() + QLatin1Char('=') + map.item(i).nodeValue();
    list.sort();
    return list;
}

// Unlike childTags, only direct children carrying the given tag are collected, in document order;
// deeper elements with the same tag are not included.
QList<QDomElement> childElements(const QDomElement &parent, const QString &tag)
{
    QList<QDomElement> list;
    for (QDomElement child = parent.firstChildElement(tag); !child.isNull(); child = child.nextSiblingElement(tag))
        list << child;
    return list;
}

// Builds one closed or open jury judgement whose fields depend on the jury number, so judgements
// can be told apart in the output: the names get the number appended, the execution deduction is
// 150 plus the number, and the time stamp is 18:30 plus that many minutes. For example jury 1
// gives a deduction of 151 and a time of 18:31.
ACJudgementData judgement(int wettId, int jury, int state)
{
    ACJudgementData data;
    data.WettID = wettId;
    data.Gericht = jury;
    data.State = state;
    data.Ansager = QStringLiteral("Uwe Ruf %1").arg(jury);
    data.Schreiber = QStringLiteral("Sara Stift");
    data.Obmann = QStringLiteral("Otto Kern %1").arg(jury);
    data.AbzugAusf = 150 + jury;
    data.AbzugSchw = 30;
    data.timeStamp = QDateTime(QDate(2026, 4, 1), QTime(18, 30 + jury));
    return data;
}

} // namespace

// Each private slot is one Qt test; the _data slots feed table rows to the slot of the same name
// without that suffix.
class tst_XmlExporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void documentOrderAndHeader();
    void stylesheetSetting_data();
    void stylesheetSetting();
    void writerWithoutSheetWritesOnlyVersionAndDate();
    void emptyFileNameWritesNothing();
    void everyFilledSlotIsWritten();
    void jointStartNamesClubsPerAthlete();
    void responsibleClub_data();
    void responsibleClub();
    void juriesShareABlockTrainingsStandAlone();
    void marksTimesAndTacticalRows();
    void twoSheetsOneHeader();
    void compressedIsQCompressOfPlain();
    void writtenFileIsOnDiskWithItsFolder_data();
    void writtenFileIsOnDiskWithItsFolder();
    void failedWriteKeepsOldFileAndShowsBox();
    void readTheDataFileRefusesWritesNothing();
    void missingFolderShowsEscapedName();
    void exportReadsBackThroughTheReader();

private:
    /** The sheet of the two women with exercises in slots 1, 2 and 5, start number 7. */
    ACCompetitorData pairSheet();
    // Every export file goes to the one temporary work folder, so tests that reuse a name
    // overwrite each other's output.
    QString path(const QString &name) const { return m_work.filePath(name); }
    /** Exports the sheet with its judgements, returns the parsed file. */
    QDomDocument exportAndParse(ACCompetitorSheet &sheet, int responsibleClub = 0);

    // Shared data file holding the clubs, athletes and competition created once in initTestCase.
    DataFile m_file;
    // Holds the generated rule book file for the life of the test object.
    QTemporaryDir m_bookDir;
    QTemporaryDir m_work;
    // Opened on the rule book in m_bookDir; sheets that receive it can resolve exercise numbers
    // through it.
    ReglementDB m_book;
    // Record ids filled in by initTestCase; a value of 0 means creation did not happen.
    int m_club = 0;
    int m_otherClub = 0;
    int m_anna = 0;
    int m_vera = 0;
    int m_bernd = 0;
    int m_competition = 0;
};

// Runs once before all tests: it writes a fresh rule book and opens it, then stores two clubs from
// different federations and three athletes. The first two athletes share the first club and are
// female (gender value 2); the third sits in the other club and has no birth date, licence or
// nation, which drives the zero-date and joint-start cases later. A competition is stored last for
// the jury blocks.
void tst_XmlExporter::initTestCase()
{
    QVERIFY(m_file.opened);
    QString error;
    const QString bookFile = m_bookDir.filePath(QStringLiteral("book.ldb"));
    QVERIFY2(writeRuleBook(bookFile, QDate(2020, 1, 1), RuleBookOptions(), &error), qPrintable(error));
    QVERIFY(m_book.open(bookFile, true));

    m_club = m_file.addClub(QStringLiteral("RV Musterstadt"), QStringLiteral("BDR"));
    m_otherClub = m_file.addClub(QStringLiteral("RSV Beispielheim"), QStringLiteral("HRV"));
    auto store = [this](const QString &first, const QString &last, int club, Geschlecht gender, const QDate &born,
                     const QString &licence, const QString &nation) {
        Athlete athlete;
        athlete.setVorname(first);
        athlete.setNachname(last);
        athlete.setNation(nation);
        athlete.gender = gender;
        athlete.birthDate = born;
        athlete.Verein = club;
        athlete.Lizense = licence;
        athlete.Attributes = ATTRIBUTE_ATHLETE;
        // The insert returns the new record id; a non-positive id is caught by the check below.
        return m_file.db.insertAthlete(athlete);
    };
    m_anna = store(QStringLiteral("Anna"), QStringLiteral("Zeller"), m_club, 2, QDate(1990, 3, 4),
        QStringLiteral("10012345678"), QStringLiteral("GER"));
    m_vera = store(QStringLiteral("Vera"), QStringLiteral("Vogt"), m_club, 2, QDate(1992, 11, 21), QString(),
        QStringLiteral("AUT"));
    m_bernd = store(QStringLiteral("Bernd"), QStringLiteral("Adler"), m_otherClub, 1, QDate(), QString(), QString());
    QVERIFY(m_club > 0 && m_otherClub > 0 && m_anna > 0 && m_vera > 0 && m_bernd > 0);
    m_competition = m_file.addCompetition(QStringLiteral("Bezirksmeisterschaft"));
    QVERIFY(m_competition > 0);
}

// Removing the stylesheet setting before every test keeps a value stored by one stylesheetSetting
// row from leaking into the next row or test.
void tst_XmlExporter::init()
{
    QSettings().remove(QLatin1String(XmlExporter::StylesheetSetting));
}

// Fills slots 0, 1 and 4, leaving the rest empty, so the output shows that empty slots are skipped
// and that slot indices are written one-based (1, 2 and 5).
ACCompetitorData tst_XmlExporter::pairSheet()
{
    ACCompetitorData sheet
        = m_file.makeSheet(m_club, { m_anna, m_vera }, 2, 2, 4, 1234, QStringLiteral("Paar Zeller/Vogt"));
    sheet.setFigure(0, QStringLiteral("2001a"));
    sheet.setFigure(1, QStringLiteral("2002a"));
    sheet.setFigure(4, QStringLiteral("2010c"));
    sheet.startNumber = 7;
    return sheet;
}

// The writer lives in its own block so its destructor writes the file before it is read back. If
// exportStarter refuses, a null document is returned and callers then fail on missing elements; a
// file that does not parse only produces a warning.
QDomDocument tst_XmlExporter::exportAndParse(ACCompetitorSheet &sheet, int responsibleClub)
{
    const QString name = path(QStringLiteral("export.xml"));
    {
        XmlExporter writer(name, 7, responsibleClub, false);
        if (!writer.exportStarter(&sheet))
            return QDomDocument();
    }
    QDomDocument document;
    QString error;
    if (!document.setContent(readFile(name), &error))
        qWarning() << "unparsable export:" << error;
    return document;
}

void tst_XmlExporter::documentOrderAndHeader()
{
    // Pins the clock so the document's date element shows the pinned day in dd.MM.yyyy form
    // instead of today.
    ManualTime clock(1000, QDateTime(QDate(2026, 12, 14), QTime(17, 0)));
    Competition competition;
    // The event strings carry a double quote, ampersand, semicolon and backslash; the checks
    // further down show the writer replacing them with an apostrophe, plus sign, comma and slash
    // respectively.
    competition.Name = QStringLiteral("Pokal \"Rad & Reifen\"; Finale");
    competition.Ort = QStringLiteral("Ulm\\Donau");
    competition.Veranstalter = QStringLiteral("RV Ulm & Neu-Ulm");
    competition.Datum = QDate(2026, 5, 9);
    ACCompetitorSheet sheet(&m_file.db, pairSheet(), &m_book, competition);
    const QDomDocument document = exportAndParse(sheet);
    const QDomElement root = document.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("Meldung"));
    // A Verantwortlich element is absent here because exportAndParse passes responsible club 0.
    QCOMPARE(childTags(root), QStringList({ "Version", "Datum", "Software", "Wettkampf", "Startpositionen" }));
    // The format version is a fixed text independent of the clock or the sheet.
    QCOMPARE(root.firstChildElement(QStringLiteral("Version")).text(), QStringLiteral("20030602"));
    QCOMPARE(root.firstChildElement(QStringLiteral("Datum")).text(), QStringLiteral("14.12.2026"));

    const QDomElement software = root.firstChildElement(QStringLiteral("Software"));
    QCOMPARE(childTags(software), QStringList({ "Programm", "Release", "Reglement" }));
    QCOMPARE(software.firstChildElement(QStringLiteral("Programm")).text(), QStringLiteral("ViLo2008-Qt"));
    QCOMPARE(software.firstChildElement(QStringLiteral("Release")).text(), QStringLiteral("4.4.7.1"));
    // The rule book element carries the version reported by the rule book that was passed to the
    // sheet.
    QCOMPARE(software.firstChildElement(QStringLiteral("Reglement")).text(), m_book.getVersion());

    const QDomElement event = root.firstChildElement(QStringLiteral("Wettkampf"));
    QCOMPARE(childTags(event), QStringList({ "Name", "Ort", "Ausrichter", "Datum" }));
    QCOMPARE(event.firstChildElement(QStringLiteral("Name")).text(), QStringLiteral("Pokal 'Rad + Reifen', Finale"));
    QCOMPARE(event.firstChildElement(QStringLiteral("Ort")).text(), QStringLiteral("Ulm/Donau"));
    QCOMPARE(event.firstChildElement(QStringLiteral("Ausrichter")).text(), QStringLiteral("RV Ulm + Neu-Ulm"));
    QCOMPARE(event.firstChildElement(QStringLiteral("Datum")).text(), QStringLiteral("09.05.2026"));

    const QDomElement starts = root.firstChildElement(QStringLiteral("Startpositionen"));
    QCOMPARE(childTags(starts), QStringList({ "Anzahl", "Starter" }));
    // The constructor's count of 7 never reaches the file.
    QCOMPARE(starts.firstChildElement(QStringLiteral("Anzahl")).text(), QStringLiteral("1"));
    const QDomElement starter = starts.firstChildElement(QStringLiteral("Starter"));
    QCOMPARE(childTags(starter), QStringList({ "Kopfdaten", "Wertungsbogen" }));
    const QDomElement head = starter.firstChildElement(QStringLiteral("Kopfdaten"));
    QCOMPARE(childTags(head),
        QStringList({ "Disziplin", "AK", "Geschlecht", "WBName", "Startnummer", "Verein", "Verband", "Bestleistung",
            "Sportler", "Sportler" }));
    // Age class and gender come from the sheet's category data; gender value 2 of both athletes
    // appears as "w".
    QCOMPARE(head.firstChildElement(QStringLiteral("AK")).text(), QStringLiteral("A"));
    QCOMPARE(head.firstChildElement(QStringLiteral("Geschlecht")).text(), QStringLiteral("w"));
    QCOMPARE(head.firstChildElement(QStringLiteral("WBName")).text(), QStringLiteral("Paar Zeller/Vogt"));
    QCOMPARE(head.firstChildElement(QStringLiteral("Startnummer")).text(), QStringLiteral("7"));
    QCOMPARE(head.firstChildElement(QStringLiteral("Verein")).text(), QStringLiteral("RV Musterstadt"));
    QCOMPARE(head.firstChildElement(QStringLiteral("Verband")).text(), QStringLiteral("BDR"));
    QCOMPARE(
        childTags(head.firstChildElement(QStringLiteral("Bestleistung"))), QStringList({ "Punkte", "Datum", "Ort" }));

    const QDomElement anna = head.firstChildElement(QStringLiteral("Sportler"));
    QCOMPARE(childTags(anna),
        QStringList({ "Lizenznummer", "Nation", "Jahrgang", "Name", "Vorname", "Nachname", "Geschlecht", "Geb" }));
    QCOMPARE(anna.firstChildElement(QStringLiteral("Lizenznummer")).text(), QStringLiteral("10012345678"));
    QCOMPARE(anna.firstChildElement(QStringLiteral("Nation")).text(), QStringLiteral("GER"));
    QCOMPARE(anna.firstChildElement(QStringLiteral("Jahrgang")).text(), QStringLiteral("1990"));
    QCOMPARE(anna.firstChildElement(QStringLiteral("Nachname")).text(), QStringLiteral("Zeller"));
    // The month and day attributes are written without leading zeros, here 3 and 4.
    QCOMPARE(attributes(anna.firstChildElement(QStringLiteral("Geb"))), QStringList({ "Monat=3", "Tag=4" }));

    const QDomElement form = starter.firstChildElement(QStringLiteral("Wertungsbogen"));
    // Three exercise elements match the three filled slots of pairSheet; the checksum must be
    // exactly eight upper-case hexadecimal digits.
    QCOMPARE(childTags(form), QStringList({ "Uebung", "Uebung", "Uebung", "Aufgestellt", "Pruefsumme" }));
    QVERIFY(!form.firstChildElement(QStringLiteral("Aufgestellt")).text().isEmpty());
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}$"))
                .match(form.firstChildElement(QStringLiteral("Pruefsumme")).text())
                .hasMatch());
}

// Each row gives the stored stylesheet setting, or an invalid QVariant for none, and the href text
// expected on the second line of the file.
void tst_XmlExporter::stylesheetSetting_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<QString>("href");

    QTest::newRow("placeholder until set") << QVariant() << "http://www.example.org/xml/2005/ViLoExport.xsl";
    QTest::newRow("user's address") << QVariant("https://xsl.example.net/meldung.xsl")
                                    << "https://xsl.example.net/meldung.xsl";
    // The quote, ampersand and closing "?>" must be escaped so the processing instruction ends
    // where the writer ends it; a literal "?>" inside the href would close it early.
    QTest::newRow("quote and ampersand stay inside the line") << QVariant(
        "https://example.net/a.xsl?x=\"1\"&y=?>") << "https://example.net/a.xsl?x=&quot;1&quot;&amp;y=?&gt;";
}

void tst_XmlExporter::stylesheetSetting()
{
    QFETCH(QVariant, setting);
    QFETCH(QString, href);
    // An invalid QVariant leaves the setting unset, so the first row sees the default that init
    // restored.
    if (setting.isValid())
        QSettings().setValue(QLatin1String(XmlExporter::StylesheetSetting), setting);
    const QString name = path(QStringLiteral("empty.xml"));
    // Creating and destroying the writer at once produces a file with only the header and no
    // sheet.
    delete new XmlExporter(name, 1, 0, false);
    // Split into lines to check that the XML declaration and the stylesheet instruction each stand
    // alone on the first two lines.
    const QList<QByteArray> lines = readFile(name).split('\n');
    QVERIFY(lines.size() > 2);
    QCOMPARE(lines.at(0), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QCOMPARE(
        QString::fromUtf8(lines.at(1)), QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"%1\" ?>").arg(href));
    QDomDocument document;
    // The file must still parse after the escaped href, proving the escaping keeps it well formed.
    QVERIFY(document.setContent(readFile(name)));
}

// Without any exportStarter call the root holds only the version and date, even though a
// responsible club is given: the software, event, responsible and start elements appear only once
// a sheet has been exported.
void tst_XmlExporter::writerWithoutSheetWritesOnlyVersionAndDate()
{
    const QString name = path(QStringLiteral("bare.xml"));
    delete new XmlExporter(name, 7, m_club, false);
    QDomDocument document;
    QVERIFY(document.setContent(readFile(name)));
    QCOMPARE(childTags(document.documentElement()), QStringList({ "Version", "Datum" }));
}

void tst_XmlExporter::emptyFileNameWritesNothing()
{
    // Records any message box the writer would show so the test can check that none appears.
    RecordingResponder boxes;
    const QStringList before = QDir(m_work.path()).entryList(QDir::Files);
    {
        // An empty file name makes exportStarter refuse and leaves the document bytes empty; the
        // folder listing taken before and after shows that no file is created either.
        XmlExporter writer(QString(), 1, 0, false);
        ACCompetitorSheet sheet(&m_file.db, pairSheet(), &m_book, Competition());
        QVERIFY(!writer.exportStarter(&sheet));
        QVERIFY(writer.documentBytes().isEmpty());
    }
    QCOMPARE(QDir(m_work.path()).entryList(QDir::Files), before);
    QCOMPARE(boxes.count(), 0);
}

void tst_XmlExporter::everyFilledSlotIsWritten()
{
    ACCompetitorData data = pairSheet();
    // Slot 5 holds a number the rule book does not know: it is written all the same.
    data.setFigure(4, QStringLiteral("2999z"));
    ACCompetitorSheet sheet(&m_file.db, data, &m_book, Competition());
    const QDomDocument document = exportAndParse(sheet);
    const QDomElement form = document.documentElement()
                                 .firstChildElement(QStringLiteral("Startpositionen"))
                                 .firstChildElement(QStringLiteral("Starter"))
                                 .firstChildElement(QStringLiteral("Wertungsbogen"));
    QStringList written;
    // Each exercise element must hold exactly its running number and exercise number, in that
    // order.
    for (const QDomElement &exercise : childElements(form, QStringLiteral("Uebung"))) {
        QCOMPARE(childTags(exercise), QStringList({ "LaufendeNummer", "Uebungsnummer" }));
        written << exercise.firstChildElement(QStringLiteral("LaufendeNummer")).text() + QLatin1Char(' ')
                + exercise.firstChildElement(QStringLiteral("Uebungsnummer")).text();
    }
    QCOMPARE(written, QStringList({ "1 2001a", "2 2002a", "5 2999z" }));
}

void tst_XmlExporter::jointStartNamesClubsPerAthlete()
{
    // The two athletes come from different clubs, so the team counts as a joint start.
    ACCompetitorData data = m_file.makeSheet(m_club, { m_anna, m_bernd }, 2, 3, 4, 0, QStringLiteral("Gemischt"));
    data.setFigure(0, QStringLiteral("2001a"));
    ACCompetitorSheet sheet(&m_file.db, data, &m_book, Competition());
    QVERIFY(sheet.team.isStartgemeinschaft());
    const QDomDocument document = exportAndParse(sheet);
    const QDomElement head = document.documentElement()
                                 .firstChildElement(QStringLiteral("Startpositionen"))
                                 .firstChildElement(QStringLiteral("Starter"))
                                 .firstChildElement(QStringLiteral("Kopfdaten"));
    // For a joint start the head carries no club or federation; each athlete element ends with its
    // own birth element followed by its club and federation.
    QVERIFY(!childTags(head).contains(QStringLiteral("Verein")));
    QVERIFY(!childTags(head).contains(QStringLiteral("Verband")));
    const QList<QDomElement> athletes = childElements(head, QStringLiteral("Sportler"));
    QCOMPARE(athletes.size(), 2);
    QStringList clubs;
    for (const QDomElement &athlete : athletes) {
        const QStringList tags = childTags(athlete);
        // Only the last three tags are compared because the athletes' earlier tags may differ.
        QCOMPARE(tags.mid(tags.size() - 3), QStringList({ "Geb", "Verein", "Verband" }));
        clubs << athlete.firstChildElement(QStringLiteral("Verein")).text() + QLatin1Char(' ')
                + athlete.firstChildElement(QStringLiteral("Verband")).text();
    }
    QCOMPARE(clubs, QStringList({ "RV Musterstadt BDR", "RSV Beispielheim HRV" }));
    // Bernd has no birth date: year, day and month are 0.
    QCOMPARE(athletes.at(1).firstChildElement(QStringLiteral("Jahrgang")).text(), QStringLiteral("0"));
    QCOMPARE(attributes(athletes.at(1).firstChildElement(QStringLiteral("Geb"))), QStringList({ "Monat=0", "Tag=0" }));
}

// Each row says whether the responsible club can be read and gives the six texts expected in the
// Verantwortlich element.
void tst_XmlExporter::responsibleClub_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("stored club") << true
                                 << QStringList({ "Meier, Anna", "Hauptstr. 1", "12345/Bad Xyz", "0123 4567",
                                        "0123 4568", "anna@example.org" });
    // An unreadable club still writes all six elements; the place text is postal code, slash and
    // town joined, so two empty parts leave just "/".
    QTest::newRow("club that cannot be read") << false << QStringList({ "", "", "/", "", "", "" });
}

void tst_XmlExporter::responsibleClub()
{
    QFETCH(bool, readable);
    QFETCH(QStringList, expected);

    // An id that is not stored unless the row creates a club, so the unreadable row exercises a
    // failed lookup.
    int clubId = 99999;
    if (readable) {
        Club club;
        club.setName(QStringLiteral("RV Kontakt"));
        club.contact.setVorname(QStringLiteral("Anna"));
        club.contact.setNachname(QStringLiteral("Meier"));
        club.contact.setStr(QStringLiteral("Hauptstr. 1"));
        club.contact.setPLZ(QStringLiteral("12345"));
        club.contact.setOrt(QStringLiteral("Bad Xyz"));
        club.contact.setTel(QStringLiteral("0123 4567"));
        club.contact.setFax(QStringLiteral("0123 4568"));
        club.contact.setEmail(QStringLiteral("anna@example.org"));
        clubId = m_file.db.insertVerein(club);
        QVERIFY(clubId > 0);
        Club stored;
        QVERIFY(m_file.db.getVerein(stored, clubId, false));
        // The expected name is taken from the stored contact's own display form rather than
        // spelled out, so the test does not depend on how first and last names are combined.
        expected[0] = stored.contact.displayName();
    }
    ACCompetitorSheet sheet(&m_file.db, pairSheet(), &m_book, Competition());
    const QDomDocument document = exportAndParse(sheet, clubId);
    const QDomElement root = document.documentElement();
    QCOMPARE(childTags(root),
        QStringList({ "Version", "Datum", "Software", "Wettkampf", "Verantwortlich", "Startpositionen" }));
    const QDomElement responsible = root.firstChildElement(QStringLiteral("Verantwortlich"));
    QCOMPARE(childTags(responsible), QStringList({ "Name", "Strasse", "Ort", "Telefon", "Fax", "Email" }));
    QStringList texts;
    for (QDomElement child = responsible.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        texts << child.text();
    QCOMPARE(texts, expected);
    // Guards against the readable row passing with an empty name, which would mean the club data
    // never arrived.
    QVERIFY(!expected.first().isEmpty() || !readable);
}

// Judgements are grouped into Wertungsblatt blocks: judgements of a stored competition share one
// block, while each judgement without a stored competition gets its own block and is labelled as
// training.
void tst_XmlExporter::juriesShareABlockTrainingsStandAlone()
{
    ACCompetitorSheet sheet(&m_file.db, pairSheet(), &m_book, Competition());
    // Three closed juries of the stored competition, expected to merge into the first block.
    for (int jury = 1; jury <= 3; ++jury)
        sheet.judgements.append(judgement(m_competition, jury, ACJudgementData::StateClosed));
    // Three judgements with jury 0 and competition 0, each expected as a separate training block.
    for (int i = 0; i < 3; ++i)
        sheet.judgements.append(judgement(m_competition, 0, ACJudgementData::StateBrokenOff));
    // A jury of a competition that is not stored: written as training.
    sheet.judgements.append(judgement(424242, 1, ACJudgementData::StateWaiting));

    const QDomDocument document = exportAndParse(sheet);
    const QDomElement starter = document.documentElement()
                                    .firstChildElement(QStringLiteral("Startpositionen"))
                                    .firstChildElement(QStringLiteral("Starter"));
    const QList<QDomElement> blocks = childElements(starter, QStringLiteral("Wertungsblatt"));
    // One shared block for the three juries, three training blocks and one for the unknown
    // competition: 1 + 3 + 1 = 5.
    QCOMPARE(blocks.size(), 5);

    const QDomElement juries = blocks.at(0);
    QCOMPARE(childTags(juries), QStringList({ "Wettkampf", "Status", "Obmann", "Wertung", "Wertung", "Wertung" }));
    // A stored competition is named by its name and date from the data file, with no time
    // attribute.
    QCOMPARE(attributes(juries.firstChildElement(QStringLiteral("Wettkampf"))),
        QStringList({ "Datum=2026-05-09", "Name=Bezirksmeisterschaft" }));
    QCOMPARE(juries.firstChildElement(QStringLiteral("Status")).text(), QStringLiteral("Abgeschlossen"));
    // The block's chief judge comes from its first jury only; the other two juries' chief judges
    // are not written.
    QCOMPARE(attributes(juries.firstChildElement(QStringLiteral("Obmann"))), QStringList({ "Name=Otto Kern 1" }));
    QStringList juryNumbers;
    for (const QDomElement &jury : childElements(juries, QStringLiteral("Wertung")))
        juryNumbers << jury.attribute(QStringLiteral("Kampfgericht"));
    QCOMPARE(juryNumbers, QStringList({ "1", "2", "3" }));

    for (int i = 1; i <= 3; ++i) {
        const QDomElement training = blocks.at(i);
        QCOMPARE(childTags(training), QStringList({ "Wettkampf", "Status", "Obmann", "Wertung" }));
        // A training block is dated by the judgement's time stamp; jury 0 gives 18:30.
        QCOMPARE(attributes(training.firstChildElement(QStringLiteral("Wettkampf"))),
            QStringList({ "Datum=2026-04-01", "Name=Training", "Zeit=18:30" }));
        QCOMPARE(training.firstChildElement(QStringLiteral("Status")).text(), QStringLiteral("Abgebrochen"));
    }
    const QDomElement unknown = blocks.at(4);
    QCOMPARE(attributes(unknown.firstChildElement(QStringLiteral("Wettkampf"))),
        QStringList({ "Datum=2026-04-01", "Name=Training", "Zeit=18:31" }));
    // An unlisted state gives an empty text.
    QCOMPARE(unknown.firstChildElement(QStringLiteral("Status")).text(), QString());
    QCOMPARE(unknown.firstChildElement(QStringLiteral("Wertung")).attribute(QStringLiteral("Kampfgericht")),
        QStringLiteral("1"));
}

// Checks which mark fields become row attributes, how times are shown and how the final score is
// derived from the given points and deductions.
void tst_XmlExporter::marksTimesAndTacticalRows()
{
    ACCompetitorData data = pairSheet();
    data.setGiven(1234);
    ACCompetitorSheet sheet(&m_file.db, data, &m_book, Competition());
    ACJudgementData marked = judgement(0, 0, ACJudgementData::StateClosed);
    // Only non-zero mark fields are written, and a row with no marks is omitted; rows are named by
    // their zero-based index, so row 31 appears as LfdNr=31.
    marked.marks[0].X = 1;
    marked.marks[1].X = 2;
    marked.marks[1].W = 1;
    marked.marks[1].P = 10;
    // The tactical count is written with an explicit sign, "+2", and the tactical points through
    // formatPunkte.
    marked.marks[2].taktCount = 2;
    marked.marks[2].taktPoints = 40;
    marked.marks[31].O = 1;
    // A total of 0 is written as an empty total attribute rather than omitted.
    marked.times.total = 0;
    marked.times.u2 = 200; // a signed byte: -56
    ACJudgementData plain = judgement(0, 0, ACJudgementData::StateClosed);
    // 298 seconds shows as 4:58, because 4 × 60 + 58 = 298; u1 is written as attribute m1.
    plain.times.total = 298;
    plain.times.u1 = 3;
    sheet.judgements.append(marked);
    sheet.judgements.append(plain);
    // The third judgement leaves its times at the helper's defaults; no Zeiten element is expected
    // for it.
    sheet.judgements.append(judgement(0, 0, ACJudgementData::StateClosed));

    const QDomDocument document = exportAndParse(sheet);
    const QList<QDomElement> blocks = childElements(document.documentElement()
                                                        .firstChildElement(QStringLiteral("Startpositionen"))
                                                        .firstChildElement(QStringLiteral("Starter")),
        QStringLiteral("Wertungsblatt"));
    QCOMPARE(blocks.size(), 3);
    // u2 appears as m2 and u1 as m1; a total of 0 gives the empty "total=".
    QCOMPARE(attributes(blocks.at(0).firstChildElement(QStringLiteral("Zeiten"))), QStringList({ "m2=-56", "total=" }));
    QCOMPARE(
        attributes(blocks.at(1).firstChildElement(QStringLiteral("Zeiten"))), QStringList({ "m1=3", "total=4:58" }));
    // With no times set the whole Zeiten element is left out.
    QVERIFY(blocks.at(2).firstChildElement(QStringLiteral("Zeiten")).isNull());

    const QDomElement jury = blocks.at(0).firstChildElement(QStringLiteral("Wertung"));
    // The four row elements match the four marked rows; the announcer and scribe come first and
    // the deduction and result last.
    QCOMPARE(childTags(jury),
        QStringList({ "Ansager", "Schreiber", "Uebung", "Uebung", "Uebung", "Uebung", "Abzug", "Ausgefahren" }));
    QStringList rows;
    for (const QDomElement &row : childElements(jury, QStringLiteral("Uebung")))
        rows << attributes(row).join(QLatin1Char(' '));
    const QString tp = QString::fromLatin1(formatPunkte(40));
    QCOMPARE(rows,
        QStringList(
            { "LfdNr=0 X=1", "LfdNr=1 P=10 W=1 X=2", QStringLiteral("LfdNr=2 T=+2 TP=%1").arg(tp), "LfdNr=31 O=1" }));
    const QDomElement deduction = jury.firstChildElement(QStringLiteral("Abzug"));
    QCOMPARE(attributes(deduction),
        QStringList({ QStringLiteral("Ausf=%1").arg(QString::fromLatin1(formatPunkte(150))),
            QStringLiteral("Schw=%1").arg(QString::fromLatin1(formatPunkte(30))),
            QStringLiteral("Taktisch=%1")
                .arg(QString::fromLatin1(formatPunkte(Punkte_t(marked.taktischePunkte())))) }));
    QCOMPARE(attributes(jury.firstChildElement(QStringLiteral("Ansager"))), QStringList({ "Name=Uwe Ruf 0" }));
    // The result is the given points plus the tactical points minus both deductions; jury 0 makes
    // the execution deduction exactly 150, so the numbers here are the helper's 150 and 30.
    const int result = int(sheet.getAufgestellt()) + marked.taktischePunkte() - 150 - 30;
    QCOMPARE(jury.firstChildElement(QStringLiteral("Ausgefahren")).text(),
        QString::fromLatin1(formatPunkte(Punkte_t(result))));
    // Without tactical marks the deduction names none.
    QVERIFY(!blocks.at(1)
                 .firstChildElement(QStringLiteral("Wertung"))
                 .firstChildElement(QStringLiteral("Abzug"))
                 .hasAttribute(QStringLiteral("Taktisch")));
}

// Two sheets through one writer share a single header, and the count element reflects the number
// of sheets actually exported, here 2.
void tst_XmlExporter::twoSheetsOneHeader()
{
    const QString name = path(QStringLiteral("two.xml"));
    {
        XmlExporter writer(name, 7, 0, false);
        ACCompetitorSheet first(&m_file.db, pairSheet(), &m_book, Competition());
        ACCompetitorData otherData = pairSheet();
        otherData.setName(QStringLiteral("Zweiter Bogen"));
        // The second sheet has no rule book and is still exported.
        ACCompetitorSheet second(&m_file.db, otherData, nullptr, Competition());
        QVERIFY(writer.exportStarter(&first));
        QVERIFY(writer.exportStarter(&second));
    }
    QDomDocument document;
    QVERIFY(document.setContent(readFile(name)));
    const QDomElement root = document.documentElement();
    QCOMPARE(childTags(root), QStringList({ "Version", "Datum", "Software", "Wettkampf", "Startpositionen" }));
    const QDomElement starts = root.firstChildElement(QStringLiteral("Startpositionen"));
    QCOMPARE(childTags(starts), QStringList({ "Anzahl", "Starter", "Starter" }));
    QCOMPARE(starts.firstChildElement(QStringLiteral("Anzahl")).text(), QStringLiteral("2"));
}

// The compressed variant must hold exactly qCompress at level 9 of the plain file's bytes, so an
// importer can undo it with qUncompress.
void tst_XmlExporter::compressedIsQCompressOfPlain()
{
    ACCompetitorSheet sheet(&m_file.db, pairSheet(), &m_book, Competition());
    sheet.judgements.append(judgement(m_competition, 1, ACJudgementData::StateClosed));
    const QString plainName = path(QStringLiteral("plain.xml"));
    const QString packedName = path(QStringLiteral("packed.xqz"));
    // A pinned clock keeps the date element equal in both files, which the byte comparison needs.
    ManualTime clock;
    {
        // Both writers are destroyed at the end of the block, which is when each file is written.
        XmlExporter plain(plainName, 1, 0, false);
        XmlExporter packed(packedName, 1, 0, true);
        QVERIFY(plain.exportStarter(&sheet));
        QVERIFY(packed.exportStarter(&sheet));
    }
    const QByteArray plainBytes = readFile(plainName);
    QVERIFY(plainBytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?xml-stylesheet"));
    QCOMPARE(readFile(packedName), qCompress(plainBytes, 9));
}

void tst_XmlExporter::writtenFileIsOnDiskWithItsFolder_data()
{
    QTest::addColumn<bool>("compress");
    QTest::newRow("plain") << false;
    QTest::newRow("compressed") << true;
}

// RecordingFiles captures the writer's file operations as text lines; six are expected, with the
// data synced at index 2, the rename onto the final name at index 4 and the folder sync at index
// 5.
void tst_XmlExporter::writtenFileIsOnDiskWithItsFolder()
{
    QFETCH(bool, compress);
    ACCompetitorSheet sheet(&m_file.db, pairSheet(), &m_book, Competition());
    QTemporaryDir folder;
    const QString name = folder.filePath(compress ? QStringLiteral("liste.xqz") : QStringLiteral("liste.xml"));
    RecordingFiles files;
    {
        XmlExporter writer(name, 1, 0, compress);
        QVERIFY(writer.exportStarter(&sheet));
    }
    // Synced before its rename, and its folder after it.
    const QStringList lines = files.lines();
    QCOMPARE(lines.size(), 6);
    QVERIFY2(lines.at(2).startsWith(QLatin1String("sync ")), qPrintable(lines.join('\n')));
    QVERIFY2(lines.at(4).endsWith(QLatin1String(" -> ") + name), qPrintable(lines.join('\n')));
    QCOMPARE(lines.at(5), QStringLiteral("syncFolder ") + folder.path());
    // The file must exist with content after the rename, for both plain and compressed output.
    QVERIFY(QFileInfo(name).size() > 0);
}

// The old file is written first so the test can prove that a failed write leaves it untouched and
// leaves no stray files beside it.
void tst_XmlExporter::failedWriteKeepsOldFileAndShowsBox()
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("liste.xml"));
    const QByteArray old = "old entry list\n";
    {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), qint64(old.size()));
    }
    RecordingResponder boxes;
    // The recorder answers the box with Ok, so the writer's destructor does not wait for a user.
    boxes.answer({ MessageBox::Ok });
    {
        // Created on the heap so the file-size limit can be set after the export but before the
        // destructor, which is where the writing happens.
        auto *writer = new XmlExporter(name, 1, 0, false);
        ACCompetitorSheet sheet(&m_file.db, pairSheet(), &m_book, Competition());
        QVERIFY(writer->exportStarter(&sheet));
        // The disk takes no more than 64 bytes per file while the writer writes.
        rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // A 64-byte limit is far smaller than any export, so the write fails partway through.
        small.rlim_cur = 64;
        // Exceeding the limit raises SIGXFSZ, which would end the process by default; ignoring it
        // makes the write fail with an error that the writer can report instead.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        delete writer;
        // The old limit and signal handler are restored at once so later tests are not affected.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    QCOMPARE(readFile(name), old);
    // Hidden files are listed as well so a temporary file left over from the failed write would
    // show up.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({ "liste.xml" }));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("XmlExporter"));
    QCOMPARE(boxes.last().icon, MessageBox::Critical);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("Die Datei kann nicht angelegt werden: ")),
        qPrintable(boxes.last().text));
}

// While the data file is locked, the writer cannot read the athletes and clubs it needs, so it
// must refuse and leave the old file as it was.
void tst_XmlExporter::readTheDataFileRefusesWritesNothing()
{
    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("liste.xml"));
    const QByteArray old = "old entry list\n";
    {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), qint64(old.size()));
    }
    RecordingResponder boxes;
    // A busy timeout of 0 makes the locked database fail at once instead of waiting; the scope
    // guard restores the usual timeout even if a check fails early.
    m_file.db.setConnectionBusyTimeout(0);
    const auto usualWait = qScopeGuard([this] { m_file.db.setConnectionBusyTimeout(TuvoDB::busyTimeout()); });
    {
        // The sheet's athletes and clubs are read as the sheet is written.
        ACCompetitorSheet sheet(&m_file.db, pairSheet(), &m_book, Competition());
        XmlExporter writer(name, 1, 0, false);
        // Holds an exclusive lock on the data file so the reads behind exportStarter fail.
        ExclusiveLock lock(m_file.path());
        QVERIFY(lock.held);
        QVERIFY(!writer.exportStarter(&sheet));
        // refusal() keeps the database's in-use text, which later appears in the message box.
        QCOMPARE(writer.refusal(), TuvoDB::inUseText());
        // Once refused, the export takes no further sheet either: the file would lack one.
        QVERIFY(lock.release());
        QVERIFY(!writer.exportStarter(&sheet));
        // No box is shown while the writer is alive; the refusal is only reported when it is
        // destroyed.
        QCOMPARE(boxes.count(), 0);
    }
    QCOMPARE(readFile(name), old);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({ "liste.xml" }));
    // The single box after the block comes from the writer's destructor, in rich text, and names
    // both the in-use reason and the file name.
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Critical);
    QCOMPARE(boxes.last().format, Qt::RichText);
    QVERIFY2(boxes.last().text.contains(QStringLiteral("Die Datei wurde nicht geschrieben: ") + TuvoDB::inUseText()),
        qPrintable(boxes.last().text));
    QVERIFY2(boxes.last().text.contains(name), qPrintable(boxes.last().text));
}

// A missing folder is not detected by exportStarter; the failure only shows in the box raised when
// the writer is destroyed.
void tst_XmlExporter::missingFolderShowsEscapedName()
{
    // The file name contains HTML tags in a folder that does not exist.
    const QString name = path(QStringLiteral("fehlt/<b>liste</b>.xqz"));
    RecordingResponder boxes;
    boxes.answer({ MessageBox::Ok });
    {
        XmlExporter writer(name, 1, 0, true);
        ACCompetitorSheet sheet(&m_file.db, pairSheet(), &m_book, Competition());
        QVERIFY(writer.exportStarter(&sheet));
    }
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("fehlt"))));
    QCOMPARE(boxes.count(), 1);
    const QString text = boxes.last().text;
    QCOMPARE(boxes.last().format, Qt::RichText);
    // Because the box uses rich text, the name must appear escaped, with the line break after it
    // as the only markup, so the tags in the name are shown as text and not applied.
    QVERIFY2(text.contains(QStringLiteral("&lt;b&gt;liste&lt;/b&gt;.xqz<br>")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("<b>")), qPrintable(text));
}

// Writes a compressed file with a responsible club and reads it back through XmlImport, checking
// that clubs, athletes, the competitor, the event and every judgement mark survive the trip.
void tst_XmlExporter::exportReadsBackThroughTheReader()
{
    ACCompetitorData data = pairSheet();
    Competition competition;
    QVERIFY(m_file.db.getWettkampf(competition, m_competition));
    ACCompetitorSheet sheet(&m_file.db, data, &m_book, competition);
    ACJudgementData first = judgement(m_competition, 1, ACJudgementData::StateClosed);
    // Marks are spread over the first rows, the last two rows and several fields, so the
    // row-by-row comparison below covers index handling at both ends.
    first.marks[0].X = 1;
    first.marks[0].S = 2;
    first.marks[3].W = 1;
    first.marks[3].P = 50;
    first.marks[30].O = 1;
    first.marks[31].X = 3;
    first.marks[31].W = 1;
    ACJudgementData second = judgement(m_competition, 2, ACJudgementData::StateClosed);
    second.marks[1].S = 1;
    // A training judgement with the absent state becomes a block of its own.
    ACJudgementData training = judgement(0, 0, ACJudgementData::StateAbsent);
    sheet.judgements.append(first);
    sheet.judgements.append(second);
    sheet.judgements.append(training);
    const QString name = path(QStringLiteral("roundtrip.xqz"));
    {
        // Passing the athletes' club as the responsible club writes a Verantwortlich element; the
        // reader is expected to report one club.
        XmlExporter writer(name, 1, m_club, true);
        QVERIFY(writer.exportStarter(&sheet));
    }

    XmlImport reader(name);
    QVERIFY2(reader.readAll(), qPrintable(reader.errorText));
    QCOMPARE(reader.clubs.size(), 1);
    QCOMPARE(reader.clubs.first().Name, QStringLiteral("RV Musterstadt"));
    QCOMPARE(reader.athletes.size(), 2);
    const QList<int> ids = { m_anna, m_vera };
    // Athletes come back in the order of the sheet, so index i of the reader matches the i-th
    // stored id.
    for (int i = 0; i < 2; ++i) {
        Athlete stored;
        QVERIFY(m_file.db.getPerson(stored, ids.at(i)));
        const Athlete &read = reader.athletes.at(i);
        QCOMPARE(read.Vorname, stored.Vorname);
        QCOMPARE(read.Nachname, stored.Nachname);
        QCOMPARE(read.birthDate, stored.birthDate);
        QCOMPARE(read.gender, stored.gender);
        QCOMPARE(read.Lizense, stored.Lizense);
        QCOMPARE(read.Nation, stored.Nation);
    }
    QCOMPARE(reader.competitors.size(), 1);
    const ACCompetitorData &competitor = reader.competitors.first();
    QCOMPARE(competitor.name, data.name);
    QCOMPARE(competitor.getDisci(), data.getDisci());
    QCOMPARE(competitor.getGender(), data.getGender());
    QCOMPARE(competitor.getAgeClass(), data.getAgeClass());
    QCOMPARE(competitor.startNumber, 7);
    // Every slot is compared, including empty ones, so a filled slot that moves or an empty slot
    // that gains a value both fail.
    for (int i = 0; i < ACFigureIdList::SlotCount; ++i)
        QCOMPARE(competitor.getFigure(i), data.getFigure(i));
    // The given points read back equal the value the sheet itself reports.
    QCOMPARE(competitor.given, sheet.getAufgestellt());

    Competition event;
    QVERIFY(reader.readCompetition(event));
    QCOMPARE(event.Name, competition.Name);
    QCOMPARE(event.Ort, competition.Ort);
    QCOMPARE(event.Datum, competition.Datum);

    PtrList<Wertung_t> results;
    QVERIFY(reader.readResults(results));
    QCOMPARE(results.size(), 3);
    const QList<ACJudgementData> sent = { first, second, training };
    // Judgements come back in the order they were sent, so each result is compared against the
    // judgement at the same index.
    for (int i = 0; i < 3; ++i) {
        const ACJudgementData back = ACJudgementData::fromWertung(*results.at(i));
        const ACJudgementData &original = sent.at(i);
        QCOMPARE(back.Gericht, original.Gericht);
        QCOMPARE(back.AbzugAusf, original.AbzugAusf);
        QCOMPARE(back.AbzugSchw, original.AbzugSchw);
        QCOMPARE(back.Ansager, original.Ansager);
        QCOMPARE(back.Schreiber, original.Schreiber);
        for (int row = 0; row < ACJudgementData::RowCount; ++row)
            QVERIFY2(back.marks.at(size_t(row)) == original.marks.at(size_t(row)), qPrintable(QString::number(row)));
    }
    // State and chief judge belong to the block: the second jury shares the first one's.
    QCOMPARE(results.at(0)->State, int(ACJudgementData::StateClosed));
    // The second jury reads back the first jury's chief judge because the writer stores a single
    // chief judge for the shared block.
    QCOMPARE(QString::fromUtf8(results.at(1)->Obmann), QStringLiteral("Otto Kern 1"));
    // The training judgement keeps its own state because it sits in a block of its own.
    QCOMPARE(results.at(2)->State, int(ACJudgementData::StateAbsent));
}

// Expands to the test program's main function for this class.
ZELMO_TEST_MAIN(tst_XmlExporter)

#include "tst_XmlExporter.moc"
