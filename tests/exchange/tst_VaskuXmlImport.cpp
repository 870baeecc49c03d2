/*
 * Checks how VaskuXmlImport turns a registration file into clubs, athletes, competitors and a
 * competition, and how it refuses bad input or reports it. Each test writes the seed file into a
 * temporary directory, often after first-occurrence text replacements, and builds a reader on that
 * path. It then calls readAll, readCompetition or reglementYear and compares the lists, errorText
 * and the boxes that a RecordingResponder recorded. Several tests read the same reader two or
 * three times to show that every read starts over. Others bound the heap a read may grow, or check
 * the log category that its lines go through.
 */
#include "ZelmoTest.h"

#include "db/Competition.h"
#include "exchange/formats/ImportProgress.h"
#include "exchange/formats/VaskuXmlImport.h"
#include "helper_HeapAtSteps.h"
#include "helper_ListContents.h"
#include "helper_SpreadsheetFiles.h"

#include <QLoggingCategory>
#include <QRegularExpression>

namespace {

// One captured log line: its type, its category as text and its message.
struct LogLine
{
    QtMsgType type;
    QString category;
    QString text;
};
// keepLogLine appends to this list, and LogLines clears and searches it. It is global because an
// installed message handler is a plain function without a context of its own.
QList<LogLine> logLines;
// The handler installed before LogLines took over; the destructor puts it back.
QtMessageHandler chainedHandler = nullptr;

// Each line is kept and passed on to no other handler, so lines written while a LogLines lives do
// not reach the test output.
void keepLogLine(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    logLines.append({ type, QString::fromUtf8(context.category), message });
}

/** Keeps the debug and warning lines, with their category, written while it lives. */
class LogLines
{
public:
    // Clearing first makes categoryOf see only the lines written during this object's life.
    LogLines()
    {
        logLines.clear();
        chainedHandler = qInstallMessageHandler(keepLogLine);
    }
    ~LogLines() { qInstallMessageHandler(chainedHandler); }
    Q_DISABLE_COPY(LogLines)

    /** The category of the first line holding the text; empty when there is none. */
    static QString categoryOf(QtMsgType type, const QString &text)
    {
        // The lines are searched in the order they were written, so the first matching line
        // decides the category.
        for (const LogLine &line : qAsConst(logLines)) {
            if (line.type == type && line.text.contains(text))
                return line.category;
        }
        return QString();
    }
};

} // namespace

// The registration file is the fuzzer's seed: the reporting club with its
// responsible person, a single rider of that club and a pair of a club named
// in its head. Each case edits it where it shows the behaviour.
class tst_VaskuXmlImport : public QObject
{
    Q_OBJECT

private:
    // Holds every file the tests write. QTemporaryDir removes it, with its contents, when the test
    // object is destroyed. Most tests reuse one file name, and write truncates, so each reader
    // sees only its own document.
    QTemporaryDir m_dir;

    // The errorText expected for a well-formed file whose root element is not the registration
    // root.
    static QString wrongFormat()
    {
        return QStringLiteral("Die Datei enthält nicht das erwartete Datenformat.<br>Wahrscheinlich handelt es "
                              "sich um eine <b>ViLo XML</b> Meldung.");
    }

    // QFINDTESTDATA looks the seed up relative to the test's sources. An empty array stands for an
    // unreadable seed, which initTestCase refuses before any other test runs.
    static QByteArray fixture()
    {
        QFile file(QFINDTESTDATA("../../fuzz/seeds/vaskuxml/full.xml"));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    }

    // The fixture with the replacements (from, to, from, to, ...), each of the
    // first occurrence; empty when a text to replace is missing.
    static QByteArray edited(const QStringList &edits)
    {
        QByteArray document = fixture();
        for (int i = 0; i + 1 < edits.size(); i += 2) {
            const QByteArray from = edits.at(i).toUtf8();
            const int at = document.indexOf(from);
            if (at < 0)
                return QByteArray();
            document.replace(at, from.size(), edits.at(i + 1).toUtf8());
        }
        return document;
    }

    // Returns an empty path when there is nothing to write, when the file cannot be opened or when
    // fewer bytes are written than given.
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("meldung.xml"))
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // The pointer points into reader.clubs and stays valid only while that list is unchanged. It
    // is null when no club has the ID.
    static const Club *club(const VaskuXmlImport &reader, int id)
    {
        for (const Club &club : reader.clubs) {
            if (club.ID == id)
                return &club;
        }
        return nullptr;
    }

    // Returns the first athlete with that first name, or null. Tests dereference it directly where
    // the seed is known to hold the name.
    static const Athlete *athlete(const VaskuXmlImport &reader, const QString &firstName)
    {
        for (const Athlete &athlete : reader.athletes) {
            if (athlete.Vorname == firstName)
                return &athlete;
        }
        return nullptr;
    }

    // An extra athlete element with the given first name and the surname of the seed's pair.
    static QString sportler(const QString &firstName)
    {
        return QStringLiteral("<Sportler><Vorname>%1</Vorname><Nachname>Huber</Nachname></Sportler>").arg(firstName);
    }

private slots:
    // Every test depends on the directory and the seed; stopping here avoids a run of misleading
    // failures.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(!fixture().isEmpty());
    }

    // The untouched seed, read once: two clubs, three athletes, two competitors and the
    // competition, with no error and no box.
    void registrationIsRead()
    {
        RecordingResponder boxes;
        VaskuXmlImport reader(write(fixture()));
        QCOMPARE(reader.errorText, QString());
        QVERIFY(reader.readAll());
        QCOMPARE(reader.errorText, QString());
        QCOMPARE(boxes.count(), 0);

        // The reporting club first, with the responsible person as its contact.
        QCOMPARE(reader.clubs.size(), 2);
        const Club &reporting = reader.clubs.at(0);
        QCOMPARE(reporting.Name, QStringLiteral("RV Musterstadt"));
        QCOMPARE(reporting.contact.Vorname, QStringLiteral("Anna"));
        QCOMPARE(reporting.contact.Nachname, QStringLiteral("Meier"));
        QCOMPARE(reporting.contact.Str, QStringLiteral("Hauptstr. 1"));
        QCOMPARE(reporting.contact.PLZ, QStringLiteral("12345"));
        QCOMPARE(reporting.contact.Ort, QStringLiteral("Musterstadt"));
        QCOMPARE(reporting.contact.Tel, QStringLiteral("0123 456"));
        QCOMPARE(reporting.contact.Fax, QStringLiteral("0123 457"));
        QCOMPARE(reporting.contact.Email, QStringLiteral("anna@example.org"));
        const Club &neighbour = reader.clubs.at(1);
        QCOMPARE(neighbour.Name, QStringLiteral("RSV Nachbarort"));
        QCOMPARE(neighbour.Verband, QStringLiteral("BAY"));

        QCOMPARE(reader.athletes.size(), 3);
        const Athlete *lena = athlete(reader, "Lena");
        QVERIFY(lena);
        QCOMPARE(lena->Nachname, QStringLiteral("Sommer"));
        // The seed's UCIId "100 234 567 89" becomes the licence 10023456789, with its spaces
        // dropped.
        QCOMPARE(lena->Lizense, QStringLiteral("10023456789"));
        QCOMPARE(lena->Nation, QStringLiteral("GER"));
        QCOMPARE(lena->birthDate, QDate(2008, 5, 17));
        QCOMPARE(lena->gender, Geschlecht(2));
        QCOMPARE(lena->PLZ, QStringLiteral("12345"));
        QCOMPARE(lena->Ort, QStringLiteral("Musterstadt"));
        QCOMPARE(lena->Str, QStringLiteral("Weg 2"));
        QCOMPARE(lena->Tel, QStringLiteral("0123 99"));
        QCOMPARE(lena->Email, QStringLiteral("lena@example.org"));
        QCOMPARE(lena->Verein, reporting.ID);
        const Athlete *max = athlete(reader, "Max");
        QVERIFY(max);
        QCOMPARE(max->Nation, QStringLiteral("AUT")); // from "LKZ"
        QCOMPARE(max->gender, Geschlecht(1));
        // Without club elements an athlete belongs to the club of its head.
        QCOMPARE(max->Verein, neighbour.ID);

        QCOMPARE(reader.competitors.size(), 2);
        const ACCompetitorData &single = reader.competitors.at(0);
        QCOMPARE(single.ID, 1);
        QCOMPARE(single.clubID, reporting.ID);
        QCOMPARE(single.name, QStringLiteral("Lena Sommer"));
        QCOMPARE(single.getGender(), Geschlecht(2));
        QCOMPARE(single.getAgeClass(), AK(3));
        // The seed's "123,45" reads as 12345. Decimal-comma values are kept in hundredths, as
        // "45,60" below becomes 4560.
        QCOMPARE(int(single.team.bestValue), 12345);
        QCOMPARE(single.team.bestDate, QDate(2019, 4, 1));
        QCOMPARE(single.getAthlete(0), lena->ID);
        QCOMPARE(single.getAthlete(1), 0);
        QCOMPARE(single.getFigure(0), QStringLiteral("1001a"));
        QCOMPARE(single.getFigure(1), QStringLiteral("1002b"));
        QCOMPARE(single.given, Punkte_t(4560));

        const ACCompetitorData &pair = reader.competitors.at(1);
        QCOMPARE(pair.ID, 2);
        QCOMPARE(pair.clubID, neighbour.ID);
        QCOMPARE(pair.getAthlete(0), max->ID);
        QCOMPARE(pair.getAthlete(1), athlete(reader, "Eva")->ID);
        QCOMPARE(pair.getFigure(29), QStringLiteral("2030a")); // "Reihenfolge" 30: the last slot

        Competition competition;
        QVERIFY(reader.readCompetition(competition));
        QCOMPARE(competition.Name, QStringLiteral("Landesmeisterschaft"));
        QCOMPARE(competition.Ort, QStringLiteral("Bad Xyz"));
        QCOMPARE(competition.Veranstalter, QStringLiteral("RV Ausrichter"));
        QCOMPARE(competition.Datum, QDate(2019, 5, 12));
        // The seed's main version 16 gives 2021. reglementYear_data covers the other numbers.
        QCOMPARE(reader.reglementYear(), 2021);
    }

    // A second readAll must replace the lists, not append to them. Lists equal to those of the
    // first read show this.
    void readAllTwiceGivesTheSameLists()
    {
        VaskuXmlImport reader(write(fixture()));
        QVERIFY(reader.readAll());
        const TuvoDBList<Club> clubs = reader.clubs;
        const TuvoDBList<Athlete> athletes = reader.athletes;
        const TuvoDBList<ACCompetitorData> competitors = reader.competitors;
        QVERIFY(reader.readAll());
        QVERIFY(reader.clubs == clubs);
        QVERIFY(reader.athletes == athletes);
        QVERIFY(reader.competitors == competitors);
    }

    // The contact block or the reporting-club element is moved to the document's end, so a single
    // forward pass meets it only after the Starters.
    void everyReadTakesWhatTheListHolds_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("as the federation writes it") << fixture();
        QByteArray late = fixture();
        const int from = late.indexOf("  <Verantwortlich>");
        // 18 is the length of the closing tag plus its newline, so the cut takes the whole block,
        // from its two-space indent to the end of its line.
        const int to = late.indexOf("</Verantwortlich>\n") + 18;
        // A missing tag would leave from at -1 or to at 17, and this check refuses both.
        QVERIFY(from > 0 && to > from);
        const QByteArray contact = late.mid(from, to - from);
        late.remove(from, to - from);
        late.replace("</Kunstradmeldung>", contact + "</Kunstradmeldung>");
        QTest::newRow("the contact after the Starters") << late;
        QTest::newRow("the reporting club after a Starter") << edited({ "<VereinMeldung>RV Musterstadt</VereinMeldung>",
            "", "</Kunstradmeldung>", "<VereinMeldung>RV Musterstadt</VereinMeldung></Kunstradmeldung>" });
    }

    void everyReadTakesWhatTheListHolds()
    {
        // The import window reads a list for its question and the run reads it again: each read starts at the
        // file's beginning, wherever the read before it left the file.
        QFETCH(QByteArray, document);
        const QString path = write(document);
        QVERIFY(!path.isEmpty());
        RecordingResponder boxes;
        VaskuXmlImport reader(path);
        const QStringList holds { "Verein RV Musterstadt, Kontakt Anna Meier",
            "Verein RSV Nachbarort, Kontakt Anna Meier", "Sportler Lena Sommer, RV Musterstadt",
            "Sportler Max Huber, RSV Nachbarort", "Sportler Eva Huber, RSV Nachbarort",
            "Bogen Lena Sommer: Lena Sommer", "Bogen Paar Nachbarort: Max Huber / Eva Huber" };
        // Each round reads everything, then the competition section alone, three times over. A
        // read that began where readCompetition left the file would show up in the next round's
        // lists.
        for (int reading = 0; reading < 3; ++reading) {
            QVERIFY2(reader.readAll(), qPrintable(reader.errorText));
            QCOMPARE(reader.errorText, QString());
            QCOMPARE(listContents(reader), holds);
            // A read of one section, which leaves the file where its pass ended.
            Competition competition;
            QVERIFY(reader.readCompetition(competition));
            QCOMPARE(reader.reglementYear(), 2021);
        }
        QCOMPARE(boxes.count(), 0);
    }

    // Expected years: text that is no number and versions below 8 give 2006, 8 gives 2008, 10
    // gives 2012, 14 gives 2017, 18 gives 2025, and 19 and above give 2026. A missing element
    // gives 2017, the same year an unreadable file gives.
    void reglementYear_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("year");
        QTest::newRow("abc") << "<Hauptversion>abc</Hauptversion>" << 2006;
        QTest::newRow("7") << "<Hauptversion>7</Hauptversion>" << 2006;
        QTest::newRow("8") << "<Hauptversion>8</Hauptversion>" << 2008;
        QTest::newRow("10") << "<Hauptversion>10</Hauptversion>" << 2012;
        QTest::newRow("14") << "<Hauptversion>14</Hauptversion>" << 2017;
        QTest::newRow("18") << "<Hauptversion>18</Hauptversion>" << 2025;
        QTest::newRow("19") << "<Hauptversion>19</Hauptversion>" << 2026;
        QTest::newRow("40") << "<Hauptversion>40</Hauptversion>" << 2026;
        // 2^32 + 8 would name the 2008 book cut to 32 bits: too large, it is no number.
        QTest::newRow("2^32 + 8") << "<Hauptversion>4294967304</Hauptversion>" << 2006;
        // The empty replacement removes the element entirely.
        QTest::newRow("missing") << "" << 2017;
    }

    // reglementYear is asked on a fresh reader, with no readAll before it.
    void reglementYear()
    {
        QFETCH(QString, version);
        QFETCH(int, year);
        VaskuXmlImport reader(write(edited({ "<Hauptversion>16</Hauptversion>", version })));
        QCOMPARE(reader.reglementYear(), year);
    }

    // Three documents to refuse: one whose root has another name, and two with document type
    // declarations declaring entities, one internal and one external. In both entity rows the
    // organiser's name is replaced by entity references, so an accepted entity would reach the
    // competition's organiser.
    void foreignDocumentsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("error");
        const QString entities = QStringLiteral("Die Datei deklariert Entitäten in ihrer Dokumenttyp-Deklaration; "
                                                "Meldedateien mit Entitäten werden nicht angenommen.");
        QTest::newRow("entry list of the family (root Meldung)")
            << edited({ "<Kunstradmeldung>", "<Meldung>", "</Kunstradmeldung>", "</Meldung>" }) << wrongFormat();
        QTest::newRow("document type declaring entities") << edited({ "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
            "<?xml version=\"1.0\"?><!DOCTYPE Kunstradmeldung [<!ENTITY a \"aaaaaaaa\">]>", "RV Ausrichter", "&a;&a;" })
                                                          << entities;
        QTest::newRow("external entity") << edited({ "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
            "<?xml version=\"1.0\"?><!DOCTYPE Kunstradmeldung [<!ENTITY e "
            "SYSTEM \"file:///etc/passwd\">]>",
            "RV Ausrichter", "&e;" }) << entities;
    }

    // A refused file fills no list, leaves the organiser empty and shows no box; errorText alone
    // carries the reason.
    void foreignDocumentsAreRefused()
    {
        QFETCH(QByteArray, document);
        RecordingResponder boxes;
        VaskuXmlImport reader(write(document));
        QVERIFY(!reader.readAll());
        QTEST(reader.errorText, "error");
        QVERIFY(reader.clubs.isEmpty());
        QVERIFY(reader.competitors.isEmpty());
        Competition competition;
        QVERIFY(!reader.readCompetition(competition));
        QCOMPARE(competition.Veranstalter, QString());
        QCOMPARE(boxes.count(), 0);
    }

    // A missing file is reported by the constructor already, before any read.
    void unreadableFiles()
    {
        VaskuXmlImport missing(m_dir.filePath("missing.xml"));
        QCOMPARE(missing.errorText, QStringLiteral("file couldn't be opened"));
        QVERIFY(!missing.readAll());

        // Beyond 32 MiB a file is not read at all.
        QByteArray big = fixture();
        // 33 << 20 is 34,603,008 bytes of comment, past the 32 MiB limit on its own.
        big.replace("<Kunstradmeldung>", "<Kunstradmeldung><!--" + QByteArray(33 << 20, 'x') + "-->");
        VaskuXmlImport tooLarge(write(big, "big.xml"));
        QVERIFY(!tooLarge.readAll());
        QCOMPARE(tooLarge.errorText, QStringLiteral("Die Datei ist zu groß für eine Meldedatei (höchstens 32 MiB)."));
        // A file refused for its size gives the year used for a missing version.
        QCOMPARE(tooLarge.reglementYear(), 2017);
    }

    void denseRegistrationIsReadOrRefusedWithinBoundedMemory_data()
    {
        QTest::addColumn<QByteArray>("starter");
        QTest::addColumn<QString>("error");
        // A million empty elements: read as a stream they cost nothing (a DOM
        // of them was hundreds of megabytes), as any number up to the byte
        // limit would. Inside a Starter, which is taken whole, more than one
        // part may hold are refused for what they would cost.
        QTest::newRow("below the root") << QByteArray() << "keinen Verein gefunden<br><br>";
        QTest::newRow("in one Starter") << QByteArray("<Starter>")
                                        << "Das Element „Starter“ in Zeile 2 ist zu groß für eine Meldedatei "
                                           "(höchstens 250000 Elemente, Attribute und Texte, 16777216 Zeichen Text).";
    }

    void denseRegistrationIsReadOrRefusedWithinBoundedMemory()
    {
        QFETCH(QByteArray, starter);
        // Below the root the body is 1 << 20 copies of "<a/>", 4 MiB. Inside the Starter it is
        // 300,000 copies, 1.2 MB, closed by the Starter's end tag.
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kunstradmeldung>" + starter;
        const QByteArray tail = (starter.isEmpty() ? QByteArray() : QByteArray("</Starter>")) + "</Kunstradmeldung>\n";
        const QByteArray dense = head + QByteArray("<a/>").repeated(starter.isEmpty() ? 1 << 20 : 300000) + tail;
        const QString path = write(dense, QStringLiteral("dense.xml"));
        QVERIFY(!path.isEmpty());
        // Measured first, before this process has read the file itself.
        const SpreadsheetFiles::ChildCost cost = SpreadsheetFiles::costInChild([&path] {
            VaskuXmlImport reader(path);
            reader.readAll();
        });
        QVERIFY(cost.ran);
        qInfo("dense registration: peak grew by %lld MiB in %lld ms", cost.peakGrowth >> 20, cost.milliseconds);
        QVERIFY2(cost.peakGrowth < 300 * 1024 * 1024, qPrintable(QString::number(cost.peakGrowth >> 20)));

        // A second read in this process must keep its heap peak under 2 MiB while refusing the
        // file with the row's error and leaving the lists empty.
        VaskuXmlImport reader(path);
        qint64 held = 0;
        {
            const HeapAtSteps heap;
            reader.readAll();
            held = heap.peakGrowth();
        }
        QVERIFY2(held < 2 * 1024 * 1024, qPrintable(QString::number(held)));
        QTEST(reader.errorText, "error");
        QVERIFY(reader.clubs.isEmpty());
        QVERIFY(reader.competitors.isEmpty());
    }

    // Each row gives the edits to the seed and what is expected: readAll's result, errorText, the
    // lines of listContents and the number of boxes.
    void oneStreamReadsWhatTheListHolds_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("holds");
        QTest::addColumn<int>("boxCount");

        // What the seed yields: two clubs with the contact, three athletes and two competitors.
        const QStringList written { "Verein RV Musterstadt, Kontakt Anna Meier",
            "Verein RSV Nachbarort, Kontakt Anna Meier", "Sportler Lena Sommer, RV Musterstadt",
            "Sportler Max Huber, RSV Nachbarort", "Sportler Eva Huber, RSV Nachbarort",
            "Bogen Lena Sommer: Lena Sommer", "Bogen Paar Nachbarort: Max Huber / Eva Huber" };
        QTest::newRow("as the federation writes it") << QStringList() << true << QString() << written << 0;
        // The first Starter names the club itself: the reporting club, with the contact, is listed first all the same.
        QTest::newRow("the reporting club after a Starter")
            << QStringList { "<VereinMeldung>RV Musterstadt</VereinMeldung>", "", "</Kunstradmeldung>",
                   "<VereinMeldung>RV Musterstadt</VereinMeldung></Kunstradmeldung>", "<Startername>Lena Sommer",
                   "<VereinStarter>RV Musterstadt</VereinStarter><Startername>Lena Sommer" }
            << true << QString() << written << 0;
        // Its athletes belong to the list's first club, which a later Starter names; no club takes the contact.
        QTest::newRow("a first Starter of no club")
            << QStringList { "<VereinMeldung>RV Musterstadt</VereinMeldung>", "" } << true << QString()
            << QStringList { "Verein RSV Nachbarort, Kontakt ", "Sportler Lena Sommer, RSV Nachbarort",
                   "Sportler Max Huber, RSV Nachbarort", "Sportler Eva Huber, RSV Nachbarort",
                   "Bogen Lena Sommer: Lena Sommer", "Bogen Paar Nachbarort: Max Huber / Eva Huber" }
            << 0;
        // The contact is still found when it is wrapped in another element.
        QTest::newRow("the contact below another element") << QStringList { "<Verantwortlich>",
            "<Teil><Verantwortlich>", "</Verantwortlich>", "</Verantwortlich></Teil>" }
                                                           << true << QString() << written << 0;
        // The original contact block is renamed so it no longer counts, and a block holding only
        // the names closes the document. The listed contact stays the same.
        QTest::newRow("the contact after the Starters")
            << QStringList { "<Verantwortlich>", "<Alt>", "</Verantwortlich>", "</Alt>", "</Kunstradmeldung>",
                   "<Verantwortlich><VornameVerantwortlich>Anna</VornameVerantwortlich><NachnameVerantwortlich>"
                   "Meier</NachnameVerantwortlich></Verantwortlich></Kunstradmeldung>" }
            << true << QString() << written << 0;
        // The first Starter holds more than a part taken on the first look: 10,000 elements and texts of notes.
        QTest::newRow("a big Starter") << QStringList { "<Kopf>",
            "<Notizen>" + QStringLiteral("<Notiz>x</Notiz>").repeated(5000) + "</Notizen><Kopf>" }
                                       << true << QString() << written << 0;
        // The root's end tag is misspelled. The read still succeeds with all the records, keeps
        // the syntax error with its position as errorText and shows one box.
        QTest::newRow("a syntax error after the Starters")
            << QStringList { "</Kunstradmeldung>", "</Kunstradmeldun>" } << true
            << QStringLiteral("XML-Syntax-Error Opening and ending tag mismatch. (line 73, column 17)") << written << 1;
        // Renaming the exercise number stops the read at the first competitor. The two clubs and
        // three athletes before it stay, and no competitor is listed.
        QTest::newRow("a Starter without exercise number")
            << QStringList { "<Nr>", "<Nummer>", "</Nr>", "</Nummer>" } << false
            << QStringLiteral("keine Übungs Nummer") << QStringList(written.mid(0, 5)) << 0;
    }

    void oneStreamReadsWhatTheListHolds()
    {
        // Whatever the list's shape, readAll takes it in one stream (again, where the end shows what the stream
        // could not know on its way) into what the list holds, its reason and its boxes, on a second reading too.
        QFETCH(QStringList, edits);
        const QString path = write(edited(edits));
        QVERIFY(!path.isEmpty());
        RecordingResponder boxes;
        VaskuXmlImport reader(path);
        // Two readings on one reader. Because the box count must equal the row's number after each
        // reading, a second reading may show no new box.
        for (int reading = 0; reading < 2; ++reading) {
            int readingPieces = 0;
            // The watcher counts the Reading phases reported during readAll; none are expected.
            ImportProgress::setWatcher([&readingPieces](ImportProgress::Phase phase) {
                if (phase == ImportProgress::Reading)
                    ++readingPieces;
            });
            const bool read = reader.readAll();
            // The watcher is cleared before the checks. QTEST returns on failure, and a watcher
            // left installed would keep a reference to readingPieces after it is gone.
            ImportProgress::setWatcher({});
            QTEST(read, "read");
            QTEST(reader.errorText, "error");
            QTEST(listContents(reader), "holds");
            // The syntax error is shown once, by the first reading; no pass reads the list again.
            QTEST(boxes.count(), "boxCount");
            QCOMPARE(readingPieces, 0);
        }
    }

    void contactAfterTheStartersGivesWhatTheContactFirstGives()
    {
        // The same list twice, its contact first and after its Starters: the same records, read after read.
        const QByteArray first = fixture();
        QByteArray after = first;
        const int from = after.indexOf("  <Verantwortlich>");
        const int to = after.indexOf("</Verantwortlich>\n") + 18;
        QVERIFY(from > 0 && to > from);
        const QByteArray contact = after.mid(from, to - from);
        after.remove(from, to - from);
        after.replace("</Kunstradmeldung>", contact + "</Kunstradmeldung>");
        VaskuXmlImport contactFirst(write(first, QStringLiteral("first.xml")));
        VaskuXmlImport contactAfter(write(after, QStringLiteral("after.xml")));
        for (int reading = 0; reading < 2; ++reading) {
            QVERIFY(contactFirst.readAll());
            QVERIFY(contactAfter.readAll());
            QCOMPARE(listContents(contactAfter), listContents(contactFirst));
            QVERIFY(contactAfter.clubs == contactFirst.clubs);
            QVERIFY(contactAfter.athletes == contactFirst.athletes);
            QVERIFY(contactAfter.competitors == contactFirst.competitors);
            // The second club also carries the contact's e-mail, wherever the contact block
            // stands.
            QCOMPARE(contactAfter.clubs.at(1).contact.Email, QStringLiteral("anna@example.org"));
        }
    }

    void realSizedRegistrationReadsWithinFourBytesAByte()
    {
        // 5,000 Starters, each a singles sheet of 30 exercises with its athlete, as the federation writes them:
        // some 10 MB of list. What the reader keeps is its records: a single starter's line-up is one athlete.
        QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kunstradmeldung>\n"
                              " <Hauptversion>16</Hauptversion>\n <VereinMeldung>RV Verein 0</VereinMeldung>\n";
        // The Starters' club names cycle through 100 values and their birth years through 20,
        // while every surname and UCIId is different.
        for (int i = 0; i < 5000; ++i) {
            const QByteArray n = QByteArray::number(i);
            document += " <Starter>\n  <Kopf>\n   <Disziplin>1er Kunstradsport Frauen</Disziplin>\n"
                        "   <VereinStarter>RV Verein "
                + QByteArray::number(i % 100) + "</VereinStarter>\n   <Verband>BAY</Verband>\n   <Startername>Bogen "
                + n + "</Startername>\n  </Kopf>\n  <Sportler>\n   <Vorname>Anna</Vorname>\n   <Nachname>Muster" + n
                + "</Nachname>\n   <UCIId>100 " + QByteArray::number(10000000 + i)
                + "</UCIId>\n   <Nation>GER</Nation>\n" + "   <Gebdat>" + QByteArray::number(1990 + i % 20)
                + "-04-12</Gebdat>\n   <Geschlecht>weiblich</Geschlecht>\n" + "  </Sportler>\n  <Uebungen>\n";
            // Slot s of Starter i gets the number "1" followed by 100 + (i + s) % 200. For i =
            // 4999 and s = 30, 5029 % 200 = 29 gives "1129a", which is checked below.
            for (int slot = 1; slot <= 30; ++slot)
                document += "   <Uebung><Reihenfolge>" + QByteArray::number(slot) + "</Reihenfolge><Nr>1"
                    + QByteArray::number(100 + (i + slot) % 200) + "a</Nr></Uebung>\n";
            document += "  </Uebungen>\n  <Aufgestellt>123,45</Aufgestellt>\n </Starter>\n";
        }
        document += "</Kunstradmeldung>\n";
        // The size is taken before the buffer is freed, because the heap bound below is four times
        // this size.
        const qint64 bytes = document.size();
        const QString path = write(document, QStringLiteral("real.xml"));
        // The document's own buffer is released before the read begins.
        document.clear();
        // Five lines of log per Starter would only flood the test's output.
        QLoggingCategory::setFilterRules(QStringLiteral("zelmo.exchange.debug=false"));
        VaskuXmlImport reader(path);
        bool read = false;
        qint64 held = 0;
        {
            const HeapAtSteps heap;
            read = reader.readAll();
            held = heap.peakGrowth();
        }
        // Empty rules restore the default filtering for the tests that follow.
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(read);
        qInfo("%lld bytes of list held %lld bytes at most (%.2f a byte)", bytes, held, double(held) / double(bytes));
        QVERIFY2(held <= 4 * bytes, qPrintable(QStringLiteral("%1 bytes for %2").arg(held).arg(bytes)));
        QCOMPARE(reader.athletes.size(), 5000);
        QCOMPARE(reader.competitors.size(), 5000);
        // A single starter's line-up holds exactly one athlete.
        QCOMPARE(reader.competitors.last().team.athletes.size(), 1);
        QCOMPARE(reader.competitors.last().getFigure(29), QStringLiteral("1129a"));
    }

    void syntaxErrorShowsTheBoxOnceAndReadingGoesOn()
    {
        RecordingResponder boxes;
        VaskuXmlImport reader(write(edited({ "</Kunstradmeldung>", "</Kunstradmeldun>" })));
        // The list is looked at by its first read, not when its reader is made.
        QCOMPARE(boxes.count(), 0);
        // The first look at the file, here through reglementYear, shows the box once and still
        // gives the year.
        QCOMPARE(reader.reglementYear(), 2021);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("VaskuXmlImport"));
        QCOMPARE(boxes.last().buttons, MessageBox::StandardButtons(MessageBox::Ok));
        QVERIFY2(boxes.last().text.startsWith(QStringLiteral(
                     "Beim Einlesen der Meldedatei ist folgende Warnung aufgetreten:<br>XML-Syntax-Error ")),
            qPrintable(boxes.last().text));
        QVERIFY(reader.errorText.contains(
            QRegularExpression(QStringLiteral("^XML-Syntax-Error .* \\(line 73, column \\d+\\)$"))));

        // Both starters stand before the broken end tag.
        QVERIFY(reader.readAll());
        QCOMPARE(reader.competitors.size(), 2);
        // readAll shows no second box for the same error.
        QCOMPARE(boxes.count(), 1);
    }

    void clubOfTheHead_data()
    {
        // Each row replaces the pair head's club and federation elements. A Verein element wins
        // over VereinStarter. A federation alone, an empty VereinStarter or no element at all
        // leaves the pair with the reporting club and no federation.
        QTest::addColumn<QString>("clubElements");
        QTest::addColumn<QString>("club");
        QTest::addColumn<QString>("federation");
        QTest::newRow("Verein wins over VereinStarter")
            << "<Verein>RC Verein</Verein><VereinStarter>RSV Nachbarort</VereinStarter><Verband>BAY</Verband>"
            << "RC Verein"
            << "BAY";
        QTest::newRow("VereinStarter with Verband")
            << "<VereinStarter>RSV Nachbarort</VereinStarter><Verband>BAY</Verband>"
            << "RSV Nachbarort"
            << "BAY";
        QTest::newRow("Verband alone is no club") << "<Verband>BAY</Verband>"
                                                  << "RV Musterstadt"
                                                  << "";
        QTest::newRow("empty VereinStarter") << "<VereinStarter></VereinStarter><Verband>BAY</Verband>"
                                             << "RV Musterstadt"
                                             << "";
        QTest::newRow("none: the reporting club") << ""
                                                  << "RV Musterstadt"
                                                  << "";
    }

    void clubOfTheHead()
    {
        QFETCH(QString, clubElements);
        QFETCH(QString, club);
        QFETCH(QString, federation);
        // The text replaced is the pair head's club element, with its newline and indent exactly
        // as in the seed.
        VaskuXmlImport reader(write(
            edited({ "<VereinStarter>RSV Nachbarort</VereinStarter>\n      <Verband>BAY</Verband>", clubElements })));
        QVERIFY2(reader.readAll(), qPrintable(reader.errorText));
        const ACCompetitorData &pair = reader.competitors.at(1);
        const Club *listed = this->club(reader, pair.clubID);
        QVERIFY(listed);
        QCOMPARE(listed->Name, club);
        QCOMPARE(listed->Verband, federation);
        // The pair's athletes, without club elements, belong to the same club.
        QCOMPARE(athlete(reader, "Max")->Verein, pair.clubID);
    }

    void clubNamedAgainTakesWhatOnlyTheLaterNamingKnows()
    {
        // The first starter names the club without its federation, the second with it: one club, with both.
        VaskuXmlImport reader(write(edited({ "<Disziplin>1er Schülerinnen U13</Disziplin>",
            "<Disziplin>1er Schülerinnen U13</Disziplin><VereinStarter>RSV Nachbarort</VereinStarter>" })));
        QVERIFY2(reader.readAll(), qPrintable(reader.errorText));
        QStringList named;
        for (const Club &club : reader.clubs) {
            if (club.Name == QLatin1String("RSV Nachbarort"))
                named << club.Verband;
        }
        // Exactly one club has that name, and it holds the federation that only the second naming
        // gave.
        QCOMPARE(named, QStringList { QStringLiteral("BAY") });
        QCOMPARE(reader.competitors.at(0).clubID, reader.competitors.at(1).clubID);
    }

    void athleteOfAnotherClubMakesAJointStart()
    {
        // Eva is moved to the reporting club, while Max stays with the pair's club.
        VaskuXmlImport reader(
            write(edited({ "<Vorname>Eva</Vorname>", "<Vorname>Eva</Vorname><Verein>RV Musterstadt</Verein>" })));
        QVERIFY2(reader.readAll(), qPrintable(reader.errorText));
        QCOMPARE(athlete(reader, "Eva")->Verein, reader.clubs.at(0).ID);
        QCOMPARE(athlete(reader, "Max")->Verein, reader.clubs.at(1).ID);
        // With its athletes in two clubs the pair has club ID 0, while the single starter keeps
        // the reporting club.
        QCOMPARE(reader.competitors.at(1).clubID, 0);
        QCOMPARE(reader.competitors.at(0).clubID, reader.clubs.at(0).ID);
    }

    void linesGoThroughTheExchangeCategory_data()
    {
        // Two reads that log: a pair spanning two clubs, logged at debug level, and an athlete
        // lacking both surname and UCIId, logged as a warning, which also fails the read.
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("line");
        QTest::newRow("joint start") << QStringList(
            { "<Vorname>Eva</Vorname>", "<Vorname>Eva</Vorname><Verein>RV Musterstadt</Verein>" })
                                     << true << int(QtDebugMsg) << "STARTGEMEINSCHAFT";
        QTest::newRow("undecodable athlete")
            << QStringList({ "<Nachname>Sommer</Nachname>", "", "<UCIId>100 234 567 89</UCIId>", "" }) << false
            << int(QtWarningMsg) << "inv. sportler";
    }

    void linesGoThroughTheExchangeCategory()
    {
        QFETCH(QStringList, edits);
        QFETCH(bool, reads);
        QFETCH(int, type);
        QFETCH(QString, line);
        VaskuXmlImport reader(write(edited(edits)));
        QString category;
        {
            // LogLines captures only within this block; its destructor puts the earlier handler
            // back before the category is compared.
            LogLines lines;
            QCOMPARE(reader.readAll(), reads);
            category = LogLines::categoryOf(QtMsgType(type), line);
        }
        QCOMPARE(category, QStringLiteral("zelmo.exchange"));
    }

    void athletesWithoutClubFollowTheirHead_data()
    {
        QTest::addColumn<QByteArray>("document");
        // No reporting club: the single rider's head names the first club of the list.
        const QStringList common
            = { "<VereinMeldung>RV Musterstadt</VereinMeldung>", "", "<Disziplin>1er Schülerinnen U13</Disziplin>",
                  "<Disziplin>1er Schülerinnen U13</Disziplin><Verein>RV Musterstadt</Verein>" };
        QTest::newRow("head before the athletes") << edited(common);
        // The head after its athletes counts for them just the same.
        const QString head = "<Kopf>\n      <Disziplin>Zweier offene Klasse</Disziplin>\n      "
                             "<VereinStarter>RSV Nachbarort</VereinStarter>\n      <Verband>BAY</Verband>\n      "
                             "<Startername>Paar Nachbarort</Startername>\n    </Kopf>";
        // The pair's head is removed and inserted again before its exercises, after its athletes.
        QTest::newRow("head after the athletes") << edited(QStringList(common)
            << head << ""
            << "<Uebungen>\n      <Uebung><Reihenfolge>30" << head + "<Uebungen>\n      <Uebung><Reihenfolge>30");
    }

    void athletesWithoutClubFollowTheirHead()
    {
        QFETCH(QByteArray, document);
        VaskuXmlImport reader(write(document));
        QVERIFY2(reader.readAll(), qPrintable(reader.errorText));
        // With the reporting-club element gone, the two clubs are the one named in the single's
        // head and the pair's club.
        QCOMPARE(reader.clubs.size(), 2);
        const int neighbour = reader.clubs.at(1).ID;
        QCOMPARE(reader.clubs.at(1).Name, QStringLiteral("RSV Nachbarort"));
        QCOMPARE(athlete(reader, "Max")->Verein, neighbour);
        QCOMPARE(athlete(reader, "Eva")->Verein, neighbour);
        QCOMPARE(reader.competitors.at(1).clubID, neighbour);
        QCOMPARE(reader.competitors.at(1).getAthlete(1), athlete(reader, "Eva")->ID);
    }

    void birthDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("1990-05-17") << "1990-05-17" << true;
        QTest::newRow("17.05.1990") << "17.05.1990" << false;
        QTest::newRow("1990-02-30") << "1990-02-30" << false;
        QTest::newRow("1990-05") << "1990-05" << false;
        // 2^32 + 2011 and 2^32 + 5: cut to 32 bits they would name a valid day.
        QTest::newRow("year 2^32 + 2011") << "4294969307-05-17" << false;
        QTest::newRow("month 2^32 + 5") << "1990-4294967301-17" << false;
    }

    void birthDate()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // Max's birth date in the seed is replaced; Lena's is left as it is.
        VaskuXmlImport reader(write(edited({ "<Gebdat>1990-05-17</Gebdat>", "<Gebdat>" + text + "</Gebdat>" })));
        QVERIFY(reader.readAll());
        const Athlete *max = athlete(reader, "Max");
        QCOMPARE(max->birthDate.isValid(), valid);
        if (valid)
            QCOMPARE(max->birthDate, QDate(1990, 5, 17));
    }

    void competitionChain()
    {
        // A date in another form: false, with the texts before it already taken.
        VaskuXmlImport reader(write(edited({ "2019-05-12", "12.05.2019" })));
        Competition competition;
        QVERIFY(!reader.readCompetition(competition));
        QCOMPARE(competition.Name, QStringLiteral("Landesmeisterschaft"));
        QCOMPARE(competition.Ort, QStringLiteral("Bad Xyz"));
        QCOMPARE(competition.Veranstalter, QStringLiteral("RV Ausrichter"));
        QVERIFY(!competition.Datum.isValid());

        // Without a name nothing is taken.
        VaskuXmlImport nameless(
            write(edited({ "<Wettbewerbsname>Landesmeisterschaft</Wettbewerbsname>", "" }), "b.xml"));
        Competition untouched;
        QVERIFY(!nameless.readCompetition(untouched));
        QCOMPARE(untouched.Ort, QString());
        QCOMPARE(untouched.Veranstalter, QString());
    }

    void seventhAthleteIsIgnored()
    {
        // Five more athletes go into the pair before its exercises, which makes seven with its own
        // two.
        QStringList more;
        for (const char *name : { "A", "B", "C", "D", "E" })
            more << sportler(QString::fromLatin1(name));
        VaskuXmlImport reader(write(edited({ "<Uebungen>\n      <Uebung><Reihenfolge>30",
            more.join(QString()) + "<Uebungen>\n      <Uebung><Reihenfolge>30" })));
        // The expected warning is declared before the read, so QTest counts it as wanted and not
        // as stray output.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Warning: to many Sportler for.*Paar Nachbarort")));
        QVERIFY(reader.readAll());
        // The seed's 3 athletes plus the 5 added make 8. The seventh, E, still becomes an athlete
        // but takes none of the pair's six places; D, the sixth, takes place index 5.
        QCOMPARE(reader.athletes.size(), 8);
        const ACCompetitorData &pair = reader.competitors.at(1);
        QCOMPARE(pair.getAthlete(5), athlete(reader, "D")->ID);
        for (int i = 0; i < 6; ++i)
            QVERIFY(pair.getAthlete(i) != athlete(reader, "E")->ID);
    }

    void declaredPoints_data()
    {
        // The declared points stand inside the exercise block, both inside it and directly in the
        // Starter, or in a Starter without any exercise block. "7,5" reads as 750 and "45,60" as
        // 4560, and the direct one wins.
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<int>("given");
        QTest::newRow("inside Uebungen") << QStringList(
            { "</Uebungen>\n    <Aufgestellt>45,60</Aufgestellt>", "<Aufgestellt>7,5</Aufgestellt></Uebungen>" })
                                         << 750;
        QTest::newRow("a direct one wins") << QStringList({ "</Uebungen>\n    <Aufgestellt>45,60</Aufgestellt>",
            "<Aufgestellt>7,5</Aufgestellt></Uebungen><Aufgestellt>45,60</Aufgestellt>" })
                                           << 4560;
        // Both exercises and the block's tags are removed, leaving the declared points directly in
        // the Starter.
        QTest::newRow("without Uebungen")
            << QStringList({ "<Uebung><Reihenfolge>1</Reihenfolge><Nr>1001a</Nr></Uebung>", "",
                   "<Uebung><Reihenfolge>2</Reihenfolge><Nr>1002b</Nr></Uebung>", "", "<Uebungen>", "",
                   "</Uebungen>\n    <Aufgestellt>45,60", "<Aufgestellt>45,60" })
            << 4560;
    }

    void declaredPoints()
    {
        QFETCH(QStringList, edits);
        QFETCH(int, given);
        VaskuXmlImport reader(write(edited(edits)));
        QVERIFY2(reader.readAll(), qPrintable(reader.errorText));
        QCOMPARE(reader.competitors.at(0).given, Punkte_t(given));
    }

    void failures_data()
    {
        // Each row breaks one rule for the single's first exercise, its points, its athlete or the
        // clubs, and names the errorText expected.
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("error");
        const QString first = "<Reihenfolge>1</Reihenfolge>";
        QTest::newRow("Reihenfolge 0") << QStringList({ first, "<Reihenfolge>0</Reihenfolge>" })
                                       << "ungültige Übungsanzahl";
        QTest::newRow("Reihenfolge 31") << QStringList({ first, "<Reihenfolge>31</Reihenfolge>" })
                                        << "ungültige Übungsanzahl";
        QTest::newRow("Reihenfolge x") << QStringList({ first, "<Reihenfolge>x</Reihenfolge>" })
                                       << "ungültige Übungsanzahl";
        // 2^32 + 1 is refused, not read as 1 after being cut to 32 bits.
        QTest::newRow("Reihenfolge 2^32 + 1")
            << QStringList({ first, "<Reihenfolge>4294967297</Reihenfolge>" }) << "ungültige Übungsanzahl";
        QTest::newRow("no Reihenfolge") << QStringList({ first, "" }) << "keine laufende Nummer";
        // The second exercise's position becomes 1, so position 1 appears twice.
        QTest::newRow("position twice") << QStringList({ "<Reihenfolge>2</Reihenfolge>", first })
                                        << "Übung doppelt definiert";
        QTest::newRow("no Nr") << QStringList({ "<Nr>1001a</Nr>", "" }) << "keine Übungs Nummer";
        // A number beginning with 2 is refused for the single's discipline.
        QTest::newRow("Nr of another discipline")
            << QStringList({ "<Nr>1002b</Nr>", "<Nr>2002b</Nr>" }) << "ungültige Ügungsnummer";
        QTest::newRow("no Aufgestellt") << QStringList({ "<Aufgestellt>45,60</Aufgestellt>", "" })
                                        << "keine aufgestellten Punkte";
        QTest::newRow("Sportler with a first name only")
            << QStringList({ "<Nachname>Sommer</Nachname>", "", "<UCIId>100 234 567 89</UCIId>", "" })
            << "nicht decodierbare Sporter data";
        // With both the reporting club and the pair's club removed, no club is left.
        QTest::newRow("no club at all") << QStringList({ "<VereinMeldung>RV Musterstadt</VereinMeldung>", "",
            "<VereinStarter>RSV Nachbarort</VereinStarter>", "" })
                                        << "kein Verein gefunden";
        // The error text stays as it was: here empty.
        QTest::newRow("Kopf without Disziplin")
            << QStringList({ "<Disziplin>1er Schülerinnen U13</Disziplin>", "" }) << "";
    }

    void failures()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, error);
        const QByteArray document = edited(edits);
        // A replacement text that is not found makes edited return empty. This check keeps such a
        // row from failing as a file that could not be opened.
        QVERIFY(!document.isEmpty());
        VaskuXmlImport reader(write(document));
        QVERIFY(!reader.readAll());
        QCOMPARE(reader.errorText, error);
    }

    void onlyUciIdReadsAnAthlete()
    {
        // With both names removed, the UCIId alone still yields the athlete.
        VaskuXmlImport reader(write(edited({ "<Vorname>Lena</Vorname>", "", "<Nachname>Sommer</Nachname>", "" })));
        QVERIFY2(reader.readAll(), qPrintable(reader.errorText));
        QCOMPARE(reader.competitors.at(0).getAthlete(0), reader.athletes.at(0).ID);
        QCOMPARE(reader.athletes.at(0).Lizense, QStringLiteral("10023456789"));
    }

    void bestBeyondTheFieldIsCapped()
    {
        // 700 in hundredths is 70000, beyond 65535, so the best value is capped at 65535.
        VaskuXmlImport reader(write(edited({ "<PunkteBestleistung>123,45", "<PunkteBestleistung>700" })));
        QVERIFY(reader.readAll());
        QCOMPARE(int(reader.competitors.at(0).team.bestValue), 65535);
    }

    void starterInOtherCaseIsIgnored()
    {
        // The first Starter's tags are changed to lower case. Only the pair is read, and it takes
        // ID 1.
        VaskuXmlImport reader(
            write(edited({ "<Starter>\n    <Kopf>\n      <Disziplin>1er", "<starter>\n    <Kopf>\n      <Disziplin>1er",
                "</Aufgestellt>\n  </Starter>\n  <Starter>", "</Aufgestellt>\n  </starter>\n  <Starter>" })));
        QVERIFY2(reader.readAll(), qPrintable(reader.errorText));
        QCOMPARE(reader.competitors.size(), 1);
        QCOMPARE(reader.competitors.at(0).ID, 1);
        QCOMPARE(reader.competitors.at(0).name, QStringLiteral("Paar Nachbarort"));
    }
};

ZELMO_TEST_MAIN(tst_VaskuXmlImport)
#include "tst_VaskuXmlImport.moc"
