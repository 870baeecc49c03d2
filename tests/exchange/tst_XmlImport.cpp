/*
 * Tests XmlImport, the reader of entry lists, on plain files and on files packed with qCompress,
 * with each document written into a temporary directory before it is read. A typical case loads a
 * seed with fixture, changes it with edit, writes it with writeFile and opens a reader on that
 * path. It then compares the reader's clubs, athletes and competitors lists, its errorText and the
 * message boxes a RecordingResponder recorded. readAll fills the three lists, while
 * readCompetition, reglementYear and readResults each read one section and may be called in any
 * order and more than once. Other cases bound the memory a read may take, refuse files that are
 * too large, too deep or declare entities, and check that numbers too large for their fields are
 * not cut down to fit.
 */
#include "TestPictures.h"
#include "ZelmoTest.h"

#include "competition/Wertung_t.h"
#include "db/Competition.h"
#include "entrylist/ExampleEntryList.h"
#include "exchange/formats/ImportProgress.h"
#include "exchange/formats/XmlImport.h"
#include "exchange/formats/XqzFormat.h"
#include "helper_HeapAtSteps.h"
#include "helper_ListContents.h"
#include "helper_SpreadsheetFiles.h"

#include <QDir>
#include <QImage>
#include <QLoggingCategory>
#include <QtEndian>

// The documents are the small entry lists that also seed the fuzzer: a full
// entry with judgements and a logo, a line-up from two clubs, and the least
// document. Each case edits one of them where it shows the behaviour.
class tst_XmlImport : public QObject
{
    Q_OBJECT

private:
    // Every case writes its files here. Rows reuse names such as "failure.xml", so writeFile
    // truncates rather than appends, and QTemporaryDir removes the whole directory when the test
    // object is destroyed.
    QTemporaryDir m_dir;

    // The text is compared whole, HTML tags included, so it must match the reader's errorText
    // character for character. Both the wrong-root row and the case with compressed bytes under a
    // .xml name expect it.
    static const QString wrongFormat()
    {
        return QStringLiteral("Die Datei enthält nicht das erwartete Datenformat.<br>Wahrscheinlich handelt es "
                              "sich um eine <b>BDR/Vasku XML</b> Meldung.");
    }

    // The path is resolved by QFINDTESTDATA against the plain seed directory. A file that is
    // missing or unreadable gives an empty array rather than a failure, which is why initTestCase
    // checks full.xml once for all cases.
    QByteArray fixture(const QString &name)
    {
        QFile file(QFINDTESTDATA(QStringLiteral("../../fuzz/seeds/xmlimport_plain/") + name));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    }

    // Applies the replacements (from, to, from, to, ...); false when a text to replace is missing.
    static bool edit(QByteArray &document, const QStringList &edits)
    {
        // Pairs are applied in order, so a later pair sees the text that earlier pairs produced.
        // An odd last entry is ignored. QByteArray::replace changes every occurrence, not only the
        // first, and an empty replacement deletes the text, which is how many rows drop an
        // element.
        for (int i = 0; i + 1 < edits.size(); i += 2) {
            const QByteArray from = edits.at(i).toUtf8();
            if (!document.contains(from))
                return false;
            document.replace(from, edits.at(i + 1).toUtf8());
        }
        return true;
    }

    // An empty path tells of a failed open or a short write. The cases that must not go on with
    // one check it with QVERIFY(!path.isEmpty()).
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // qCompress output begins with the uncompressed size as four big-endian bytes. Callers pass a
    // stream with those four already cut off (mid(4)), so the result declares whatever length they
    // choose. With 0xFFFFFFF0 the reader's error names 4294967280 bytes.
    static QByteArray withLength(quint32 length, const QByteArray &stream)
    {
        QByteArray bytes(4, '\0');
        qToBigEndian(length, bytes.data());
        return bytes + stream;
    }

    static QByteArray logoEdit(QByteArray document, const QByteArray &picture)
    {
        // 30 is the length of the opening tag searched for, so start lands just after its '>'. The
        // Base64 of picture then replaces everything up to "</Logo>", whatever the seed held
        // there.
        const int start = document.indexOf("<Logo Verein=\"RV Musterstadt\">") + 30;
        const int end = document.indexOf("</Logo>");
        return document.replace(start, end - start, picture.toBase64());
    }

    // Only the names are kept, in list order, so the comparisons that use them don't depend on the
    // clubs' IDs, contacts or logos.
    static QStringList names(const TuvoDBList<Club> &clubs)
    {
        QStringList result;
        for (const Club &club : clubs)
            result << club.Name;
        return result;
    }

private slots:
    // Stops the run at once if the directory can't be made or the seeds can't be found: every case
    // writes into m_dir, and most of them read full.xml.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(!fixture("full.xml").isEmpty());
    }

    // The rows are plain bytes, compressed bytes under an upper-case suffix, and plain bytes under
    // the compressed suffix. All three must read alike, so the suffix's case does not matter and
    // plain content named .xqz is still accepted.
    void fullEntryListIsRead_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("compress");
        QTest::newRow("plain") << "entry.xml" << false;
        QTest::newRow("compressed, suffix in capitals") << "entry.XQZ" << true;
        QTest::newRow("plain bytes named .xqz") << "plain.xqz" << false;
    }

    // Negative numbers name records by their place in the reader's own lists: -1 is the first club
    // or athlete, -2 the second. This is how athletes point to their club and sheets to their
    // riders before anything is stored.
    void fullEntryListIsRead()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, compress);
        const QByteArray plain = fixture("full.xml");
        const QString path = writeFile(fileName, compress ? qCompress(plain, 9) : plain);
        // The directory listing is taken before the reader exists, so any file the read left
        // beside the list would show up in the comparison below.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        RecordingResponder boxes;
        XmlImport reader(path);

        QVERIFY(reader.readAll());
        QCOMPARE(reader.errorText, QString());
        QCOMPARE(boxes.count(), 0);
        // Compressed files are uncompressed in memory: nothing appears beside them.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);

        QCOMPARE(reader.clubs.size(), 1);
        const Club &club = reader.clubs.first();
        QCOMPARE(club.ID, -1);
        QCOMPARE(club.Name, QStringLiteral("RV Musterstadt"));
        QCOMPARE(club.Verband, QStringLiteral("BAY"));
        QCOMPARE(club.contact.Vorname, QStringLiteral("Anna"));
        QCOMPARE(club.contact.Nachname, QStringLiteral("Meier"));
        QCOMPARE(club.contact.Str, QStringLiteral("Hauptstr. 1"));
        QCOMPARE(club.contact.PLZ, QStringLiteral("12345"));
        QCOMPARE(club.contact.Ort, QStringLiteral("Bad Xyz/Süd"));
        QCOMPARE(club.contact.Tel, QStringLiteral("0123 4567"));
        QCOMPARE(club.contact.Email, QStringLiteral("anna@example.org"));
        // The contact's flag is checked as a mask, while Eva's attributes are compared for
        // equality, so no other flag may be set on an athlete.
        QVERIFY(club.contact.Attributes & ATTRIBUTE_CONTACT);
        // The seed's logo is a 4 by 3 picture. Reading it at that size shows it was decoded from
        // Base64 and kept unscaled, since it is well inside the 300 by 300 bound tested further
        // down.
        QCOMPARE(club.logo.image().size(), QSize(4, 3));

        QCOMPARE(reader.athletes.size(), 3);
        const Athlete &eva = reader.athletes.at(0);
        QCOMPARE(eva.ID, -1);
        QCOMPARE(eva.Verein, -1);
        QCOMPARE(eva.Vorname, QStringLiteral("Eva"));
        QCOMPARE(eva.birthDate, QDate(2006, 3, 4));
        QCOMPARE(eva.gender, 2);
        QCOMPARE(eva.Lizense, QStringLiteral("10012345678"));
        QCOMPARE(eva.Nation, QStringLiteral("GER"));
        QCOMPARE(eva.Attributes, quint32(ATTRIBUTE_ATHLETE));
        // Without first and surname elements the full name is split; an old licence names the nation.
        const Athlete &ada = reader.athletes.at(1);
        QCOMPARE(ada.Vorname, QStringLiteral("Ada"));
        QCOMPARE(ada.Nachname, QStringLiteral("Alt"));
        QCOMPARE(ada.Nation, QStringLiteral("GER"));
        const Athlete &ida = reader.athletes.at(2);
        QCOMPARE(ida.Lizense, QStringLiteral("10012345679"));
        QCOMPARE(ida.Nation, QStringLiteral("AUT"));
        QCOMPARE(ida.birthDate, QDate(2006, 1, 1));

        QCOMPARE(reader.competitors.size(), 1);
        const ACCompetitorData &sheet = reader.competitors.first();
        QCOMPARE(sheet.ID, 1);
        QCOMPARE(sheet.clubID, -1);
        QCOMPARE(sheet.name, QStringLiteral("Paar Berg/Alt"));
        QCOMPARE(sheet.startNumber, 7);
        QCOMPARE(sheet.getGender(), 2);
        QCOMPARE(sheet.getAgeClass(), 2);
        QCOMPARE(sheet.getFigure(0), QStringLiteral("2001a"));
        QCOMPARE(sheet.getFigure(1), QStringLiteral("2002b"));
        // The sheet's figures sit at the positions its exercises name. Position 3 has no exercise,
        // so its figure is empty while position 4 still holds one.
        QCOMPARE(sheet.getFigure(2), QString());
        QCOMPARE(sheet.getFigure(3), QStringLiteral("2010c"));
        QCOMPARE(sheet.getDisci(), 2);
        // Points are kept in hundredths: the declared "12,34" becomes 1234, just as the personal
        // best "45,20" becomes 4520 below.
        QCOMPARE(sheet.given, 1234);
        QCOMPARE(int(sheet.team.bestValue), 4520);
        QCOMPARE(sheet.team.bestDate, QDate(2015, 5, 14));
        QCOMPARE(sheet.team.bestPlace, QStringLiteral("Ulm"));
        QCOMPARE(sheet.team.Name, QStringLiteral("Die Zwei"));
        QCOMPARE(sheet.team.Email, QStringLiteral("zwei@example.org"));
        // The team lists its riders by their place in athletes: -1 and -2 are Eva and Ada, and the
        // substitute -3 is Ida.
        QCOMPARE(sheet.team.athletes, QList<int>({ -1, -2 }));
        QCOMPARE(sheet.team.substitutes, QList<int>({ -3 }));

        Competition competition;
        // readCompetition is called after readAll here and gets the competition section on its
        // own. The reglement year comes from the "Reglement" date 01.01.2015 of the software
        // section.
        QVERIFY(reader.readCompetition(competition));
        QCOMPARE(competition.Name, QStringLiteral("Bezirksmeisterschaft"));
        QCOMPARE(competition.Ort, QStringLiteral("Musterstadt"));
        QCOMPARE(competition.Veranstalter, QStringLiteral("RV Musterstadt"));
        QCOMPARE(competition.Datum, QDate(2016, 3, 12));
        QCOMPARE(reader.reglementYear(), 2015);
    }

    // A second readAll on the same reader must give equal lists, so each read replaces what the
    // one before it filled instead of adding to it.
    void secondReadAllGivesTheSameLists()
    {
        XmlImport reader(writeFile("twice.xml", fixture("two-clubs.xml")));
        QVERIFY(reader.readAll());
        const TuvoDBList<Club> clubs = reader.clubs;
        const TuvoDBList<Athlete> athletes = reader.athletes;
        const TuvoDBList<ACCompetitorData> competitors = reader.competitors;
        QVERIFY(reader.readAll());
        QVERIFY(reader.clubs == clubs);
        QVERIFY(reader.athletes == athletes);
        QVERIFY(reader.competitors == competitors);
    }

    void everyReadTakesWhatTheListHolds_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("compress");
        QTest::addColumn<QStringList>("holds");

        // Each "Kontakt " ends in a space because neither club in this seed has a contact.
        // listContents writes the contact's name after it, which is what the later rows fill in.
        const QStringList twoClubs { "Verein RV Nord, Kontakt ", "Verein RV Süd, Kontakt ",
            "Sportler Lena Nord, RV Nord", "Sportler Mia Nord, RV Nord", "Sportler Sue Süd, RV Süd",
            "Sportler Tara Süd, RV Süd", "Sportler Tom Nord, RV Nord",
            "Bogen Einrad Vier: Lena Nord / Mia Nord / Sue Süd / Tara Süd", "Bogen Solo: Tom Nord" };
        QTest::newRow("plain") << fixture("two-clubs.xml") << false << twoClubs;
        QTest::newRow("compressed") << fixture("two-clubs.xml") << true << twoClubs;
        // The first contact is the list's: every club without one of its own gets it.
        QByteArray late = fixture("two-clubs.xml");
        QVERIFY(edit(late,
            { "</Startpositionen>",
                "</Startpositionen><Verantwortlich><Name>Spät, Sam</Name><Ort>1/Ulm</Ort></Verantwortlich>" }));
        QStringList lateHolds = twoClubs;
        lateHolds[0] = QStringLiteral("Verein RV Nord, Kontakt Sam Spät");
        lateHolds[1] = QStringLiteral("Verein RV Süd, Kontakt Sam Spät");
        QTest::newRow("the contact after the entries") << late << false << lateHolds;
        QTest::newRow("the contact after the entries, compressed") << late << true << lateHolds;

        // The program's own example list: one club with its contact, four riders and three sheets.
        const QString example = m_dir.filePath(QString::fromLatin1(ExampleEntryListName));
        // The program's own writer makes the example list with a fixed date into the temporary
        // directory. Its bytes become the row's document, so the reader is tested on what the
        // writer produces.
        QVERIFY(writeExampleEntryList(example, QDate(2022, 1, 1)));
        QFile exampleFile(example);
        QVERIFY(exampleFile.open(QIODevice::ReadOnly));
        const QString club = QStringLiteral("RV Schönbühl 1908");
        QTest::newRow("the example list, compressed")
            << exampleFile.readAll() << true
            << QStringList { "Verein " + club + ", Kontakt Jürgen Öztürk", "Sportler Anna-Lena Größer, " + club,
                   "Sportler Jonas Weiß, " + club, "Sportler Zoë Kühn, " + club, "Sportler Mia Dürr, " + club,
                   "Bogen Kür Anna-Lena: Anna-Lena Größer", "Bogen Kür Jonas: Jonas Weiß",
                   "Bogen Paarkür Dürr/Kühn: Zoë Kühn / Mia Dürr" };
    }

    void everyReadTakesWhatTheListHolds()
    {
        // The import window reads a list for its question and the run reads it again: each read starts at the
        // file's beginning, wherever the read before it left the file.
        QFETCH(QByteArray, document);
        QFETCH(bool, compress);
        const QString path = writeFile(compress ? QStringLiteral("again.xqz") : QStringLiteral("again.xml"),
            compress ? qCompress(document, 9) : document);
        QVERIFY(!path.isEmpty());
        RecordingResponder boxes;
        XmlImport reader(path);
        // Three rounds, each a full readAll followed by the one-section reads. Later rounds
        // therefore start after reads that stopped somewhere in the middle of the file.
        for (int reading = 0; reading < 3; ++reading) {
            QVERIFY2(reader.readAll(), qPrintable(reader.errorText));
            QCOMPARE(reader.errorText, QString());
            QTEST(listContents(reader), "holds");
            // Reads of one section each, which leave the file where their pass ended.
            Competition competition;
            reader.readCompetition(competition);
            PtrList<Wertung_t> results;
            reader.readResults(results);
            reader.reglementYear();
        }
        // No box in any round: none of these documents holds a syntax error.
        QCOMPARE(boxes.count(), 0);
    }

    void compressedListCutShortIsToldAsEndingEarly_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<QString>("error");
        const QString endsEarly = QStringLiteral("Die komprimierte Datei endet vorzeitig: Die Datei ist beschädigt.");
        // A list of some 600 KB compresses to some 20 KB: cut in its first 2 KB, the stream declares more than 256
        // times what is left of it, which only a cut list does.
        QTest::newRow("after the zlib header") << 6 << endsEarly;
        QTest::newRow("after 10 bytes") << 10 << endsEarly;
        QTest::newRow("after 100 bytes") << 100 << endsEarly;
        QTest::newRow("after 1,000 bytes") << 1000 << endsEarly;
        QTest::newRow("after 2,000 bytes") << 2000 << endsEarly;
        // -2 keeps half of the compressed bytes and -1 all but the last one. 0 keeps the stream
        // whole and is the only row whose read succeeds.
        QTest::newRow("in the middle") << -2 << endsEarly;
        QTest::newRow("before its last byte") << -1 << endsEarly;
        QTest::newRow("whole") << 0 << QString();
    }

    void compressedListCutShortIsToldAsEndingEarly()
    {
        QFETCH(int, cut);
        // Entries that differ in their names and exercises, as a club's list does.
        QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Meldung>\n <Version>20030602</Version>\n"
                              " <Startpositionen>\n";
        // 600 entries of 12 exercises each. The multipliers and moduli give every entry different
        // numbers in its names and exercises, so compression can't fold the list into a few
        // repeated patterns.
        for (int i = 0; i < 600; ++i) {
            const QByteArray n = QByteArray::number(i * 7919 % 100003);
            document
                += "  <Starter>\n   <Kopfdaten>\n    <AK>E</AK>\n    <Geschlecht>w</Geschlecht>\n    <WBName>Bogen " + n
                + "</WBName>\n    <Verein>RV Verein</Verein>\n    <Sportler>\n     <Vorname>Anna" + n
                + "</Vorname>\n     <Nachname>Muster" + QByteArray::number(i * 104729 % 99991)
                + "</Nachname>\n     <Jahrgang>" + QByteArray::number(1990 + i % 20)
                + "</Jahrgang>\n    </Sportler>\n   </Kopfdaten>\n   <Wertungsbogen>\n";
            for (int slot = 1; slot <= 12; ++slot)
                document += "    <Uebung><LaufendeNummer>" + QByteArray::number(slot)
                    + "</LaufendeNummer><Uebungsnummer>1" + QByteArray::number(100 + (i * 31 + slot * 17) % 200)
                    + "a</Uebungsnummer></Uebung>\n";
            document += "    <Aufgestellt>" + QByteArray::number(10 + i % 80)
                + ",50</Aufgestellt>\n"
                  "   </Wertungsbogen>\n  </Starter>\n";
        }
        document += " </Startpositionen>\n</Meldung>\n";
        const QByteArray compressed = qCompress(document, 9);
        // Cut in its first rows, the list declares more than 256 times what is left of its stream.
        QVERIFY(document.size() > 256 * 2000);
        // For example, cut 100 keeps the first 100 bytes, -2 keeps size/2, -1 keeps size-1, and 0
        // keeps every byte.
        const int kept = cut > 0 ? cut : cut == -2 ? compressed.size() / 2 : compressed.size() + cut;
        RecordingResponder boxes;
        XmlImport reader(writeFile(QStringLiteral("cut.xqz"), compressed.left(kept)));
        // Every cut fails with the ending-early text and yields no athletes at all, not a part of
        // the list. Only the whole stream reads, and it gives all 600.
        QVERIFY2(reader.readAll() == (cut == 0), qPrintable(reader.errorText));
        QTEST(reader.errorText, "error");
        QCOMPARE(reader.athletes.size(), cut == 0 ? 600 : 0);
        // The cut is reported only through errorText; no message box is shown for it.
        QCOMPARE(boxes.count(), 0);
    }

    void lineUpFromTwoClubsBelongsToNone()
    {
        XmlImport reader(writeFile("two.xml", fixture("two-clubs.xml")));
        QVERIFY(reader.readAll());
        QCOMPARE(names(reader.clubs), QStringList({ "RV Nord", "RV Süd" }));
        QCOMPARE(reader.clubs.at(0).Verband, QStringLiteral("NRW"));
        QCOMPARE(reader.clubs.at(1).Verband, QStringLiteral("BW"));

        QList<int> clubOfAthlete;
        for (const Athlete &athlete : reader.athletes)
            clubOfAthlete << athlete.Verein;
        // -1 is RV Nord and -2 is RV Süd, in the order the clubs are listed. Lena, Mia and Tom
        // ride for Nord, Sue and Tara for Süd.
        QCOMPARE(clubOfAthlete, QList<int>({ -1, -1, -2, -2, -1 }));

        QCOMPARE(reader.competitors.size(), 2);
        const ACCompetitorData &four = reader.competitors.at(0);
        // A team whose riders come from two clubs gets clubID 0 rather than the number of either
        // club. Its riders -1 to -4 are Lena, Mia, Sue and Tara.
        QCOMPARE(four.clubID, 0);
        QCOMPARE(four.team.athletes, QList<int>({ -1, -2, -3, -4 }));
        // Category from the discipline text when gender or age-class letter is missing.
        QCOMPARE(four.getGender(), 2);
        QCOMPARE(four.getAgeClass(), 6);
        QCOMPARE(four.given, 8850);
        QCOMPARE(four.getFigure(2), QString());
        // Two Starter of one club: the second names the club listed first.
        const ACCompetitorData &solo = reader.competitors.at(1);
        QCOMPARE(solo.clubID, -1);
        QCOMPARE(solo.getGender(), 1);
        QCOMPARE(solo.getAgeClass(), 7);
        QCOMPARE(reader.athletes.at(4).birthDate, QDate(1990, 12, 31));
    }

    // A "Verein" nested deeper and placed earlier still becomes a club, listed second. The sheet's
    // own club, however, is the one that is a direct child of its header.
    void directChildWinsTheLookup()
    {
        QByteArray document = fixture("full.xml");
        // A deeper "Verein" earlier in the document than the header's own.
        QVERIFY(edit(document, { "<Disziplin>", "<Vorher><Verein>RV Tief</Verein></Vorher><Disziplin>" }));
        XmlImport reader(writeFile("lookup.xml", document));
        QVERIFY(reader.readAll());
        QCOMPARE(names(reader.clubs), QStringList({ "RV Musterstadt", "RV Tief" }));
        QCOMPARE(reader.competitors.first().clubID, reader.clubs.first().ID);
    }

    void sectionsAreFoundWhereverTheListPutsThem_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QSize>("logo");
        QTest::addColumn<QString>("competition");
        QTest::addColumn<int>("year");

        // Each text below is cut from full.xml by the edits and put back elsewhere. The rows then
        // expect the same records, showing that order does not matter.
        const QString responsible
            = QStringLiteral(" <Verantwortlich>\n  <Name>Meier, Anna</Name>\n  <Strasse>Hauptstr. 1</Strasse>\n"
                             "  <Ort>12345/Bad Xyz/Süd</Ort>\n  <Telefon>0123 4567</Telefon>\n  <Fax></Fax>\n"
                             "  <Email>anna@example.org</Email>\n </Verantwortlich>\n");
        const QString software = QStringLiteral(" <Software>\n  <Programm>ViLo2008-Qt</Programm>\n"
                                                "  <Release>4.4.7.1</Release>\n  <Reglement>01.01.2015</Reglement>\n"
                                                " </Software>\n");
        const QByteArray full = fixture("full.xml");
        const int logoAt = full.indexOf(" <Logo ");
        // 8 is the length of "</Logo>\n", so the slice runs from the logo's leading space through
        // its closing tag and newline.
        const QString logo = QString::fromUtf8(full.mid(logoAt, full.indexOf("</Logo>\n") + 8 - logoAt));
        const QString deeper = QStringLiteral("<Vorab><Wettkampf><Name>Vorrunde</Name><Ort>Ulm</Ort><Ausrichter>RV Ulm"
                                              "</Ausrichter><Datum>01.01.2016</Datum></Wettkampf></Vorab>\n");
        QTest::newRow("as written") << QStringList() << "Meier" << QSize(4, 3) << "Bezirksmeisterschaft" << 2015;
        // Each part is read where it stands, in the order the reads need them.
        QTest::newRow("person responsible after the entries")
            << QStringList { responsible, "", " </Startpositionen>\n", " </Startpositionen>\n" + responsible }
            << "Meier" << QSize(4, 3) << "Bezirksmeisterschaft" << 2015;
        // The logo is moved before the entries, with an empty logo of "Früher", a club that isn't
        // listed, placed ahead of it. The 4 by 3 picture is still expected, so a logo for an
        // unknown club doesn't take the place of the right one.
        QTest::newRow("logo before the clubs") << QStringList { logo, "", " <Startpositionen>",
            " <Logo Verein=\"Früher\"/>\n" + logo + " <Startpositionen>" }
                                               << "Meier" << QSize(4, 3) << "Bezirksmeisterschaft" << 2015;
        QTest::newRow("rule book after the entries")
            << QStringList { software, "", "</Meldung>", software + "</Meldung>" } << "Meier" << QSize(4, 3)
            << "Bezirksmeisterschaft" << 2015;
        QTest::newRow("entries inside an unknown element") << QStringList { " <Startpositionen>",
            " <Anhang><Startpositionen>", " </Startpositionen>", " </Startpositionen></Anhang>" }
                                                           << "Meier" << QSize(4, 3) << "Bezirksmeisterschaft" << 2015;
        // The lookup: a direct child of the root wins over a deeper one before it; without it, the deeper one counts.
        QTest::newRow("a deeper competition before the root's own")
            << QStringList { " <Wettkampf>", deeper + " <Wettkampf>" } << "Meier" << QSize(4, 3)
            << "Bezirksmeisterschaft" << 2015;
        // The pairs act in order. First the root competition's Name becomes Nimm. Then the deeper
        // block is put before " <Wettkampf>". Next, only the root's tag is followed by "\n
        // <Nimm>", so it alone is renamed Wettbewerb, along with its closing tag. The deeper
        // "Vorrunde" is then the only competition.
        QTest::newRow("only a deeper competition") << QStringList { "<Name>Bezirksmeisterschaft</Name>",
            "<Nimm>Bezirksmeisterschaft</Nimm>", " <Wettkampf>", deeper + " <Wettkampf>", " <Wettkampf>\n  <Nimm>",
            " <Wettbewerb>\n  <Nimm>", "</Datum>\n </Wettkampf>", "</Datum>\n </Wettbewerb>" }
                                                   << "Meier" << QSize(4, 3) << "Vorrunde" << 2015;
    }

    void sectionsAreFoundWhereverTheListPutsThem()
    {
        QFETCH(QStringList, edits);
        QByteArray document = fixture("full.xml");
        QVERIFY(edit(document, edits));
        RecordingResponder boxes;
        XmlImport reader(writeFile("placed.xml", document));
        QVERIFY2(reader.readAll(), qPrintable(reader.errorText));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(reader.clubs.size(), 1);
        QTEST(reader.clubs.first().contact.Nachname, "contact");
        QTEST(reader.clubs.first().logo.image().size(), "logo");
        QCOMPARE(reader.athletes.size(), 3);
        QCOMPARE(reader.competitors.size(), 1);
        // Position 4's figure shows that the whole sheet was read, wherever its section stood.
        QCOMPARE(reader.competitors.first().getFigure(3), QStringLiteral("2010c"));
        Competition competition;
        QVERIFY(reader.readCompetition(competition));
        QTEST(competition.Name, "competition");
        QTEST(reader.reglementYear(), "year");
        PtrList<Wertung_t> results;
        QVERIFY(reader.readResults(results));
        // readResults gives the seed's three judgement records even after the sections have been
        // moved.
        QCOMPARE(results.size(), 3);
    }

    void readerIsMadeWithoutReadingTheList()
    {
        // The list is read under the run's progress window, not before it shows.
        int steps = 0;
        // The watcher is called for each progress phase. None may come while the reader is being
        // made, and more than three must come during readAll.
        ImportProgress::setWatcher([&steps](ImportProgress::Phase) { ++steps; });
        const QString path = writeFile("made.xml", fixture("full.xml"));
        XmlImport reader(path);
        QCOMPARE(steps, 0);
        QCOMPARE(reader.errorText, QString());
        QVERIFY(reader.readAll());
        // Cleared before the last check so later cases don't call a lambda that refers to this
        // case's local counter.
        ImportProgress::setWatcher({});
        QVERIFY2(steps > 3, qPrintable(QString::number(steps)));
    }

    void failuresStopTheReadWithTheirText_data()
    {
        QTest::addColumn<QString>("fixtureName");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("error");

        // Errors about a single sheet begin with that sheet's name and a "<br>", which several
        // rows below build on.
        const QString sheet = QStringLiteral("Paar Berg/Alt<br>");
        QTest::newRow("not an entry list")
            << "full.xml" << QStringList { "<Meldung>", "<Kunstradmeldung>", "</Meldung>", "</Kunstradmeldung>" }
            << "all" << wrongFormat();
        QTest::newRow("no club of a Starter")
            << "full.xml" << QStringList { "<Verein>RV Musterstadt</Verein>", "" } << "clubs"
            << "Zuordnung des Vereins fehlgeschlagen.";
        // The minimal seed has no Starter, so no club is found. Its text ends in two "<br>" with
        // nothing after them.
        QTest::newRow("no Starter at all") << "minimal.xml" << QStringList() << "all"
                                           << "keinen Verein gefunden<br><br>";
        // These steps run on a fresh reader without readClubs having run first. With the clubs
        // list empty, every athlete's or sheet's club is unknown.
        QTest::newRow("athletes of an unknown club")
            << "full.xml" << QStringList() << "athletes" << QStringLiteral("unbekannter Verein");
        QTest::newRow("competitors of an unknown club") << "full.xml" << QStringList() << "competitors"
                                                        << "unbekannter Verein";
        QTest::newRow("athlete without name, licence or nation")
            << "full.xml"
            << QStringList { "<Substitute>", "<Sportler><Jahrgang>2006</Jahrgang></Sportler><Substitute>" } << "all"
            << "nicht decodierbare Sporter data";
        // The extra Starter's header is empty, so the entry names no athlete it could point to in
        // the athletes list.
        QTest::newRow("athlete never listed") << "full.xml"
                                              << QStringList { "</Starter>\n </Startpositionen>",
                                                     "</Starter><Starter><Kopfdaten/></Starter></Startpositionen>" }
                                              << "all" << QStringLiteral("invalid Sporter reference");
        // A refused category names the sheet.
        QTest::newRow("age class in lower case") << "full.xml" << QStringList { "<AK>C</AK>", "<AK>c</AK>" } << "all"
                                                 << "Paar Berg/Alt<br>keine gültige Altersklasse (AK 'c')";
        QTest::newRow("unknown age class") << "full.xml" << QStringList { "<AK>C</AK>", "<AK>X</AK>" } << "all"
                                           << "Paar Berg/Alt<br>keine gültige Altersklasse (AK 'X')";
        QTest::newRow("age class of two letters") << "full.xml" << QStringList { "<AK>C</AK>", "<AK>CC</AK>" } << "all"
                                                  << "Paar Berg/Alt<br>keine gültige Altersklasse (AK 'CC')";
        // The parser turns "&lt;" into "<", yet the error shows "&lt;" again. The reader escapes
        // the sheet name before placing it in front of "<br>", so the name can never become markup
        // in the box.
        QTest::newRow("sheet stored without age class")
            << "full.xml"
            << QStringList { "<AK>C</AK>", "<AK>?</AK>", "<WBName>Paar Berg/Alt</WBName>",
                   "<WBName>&lt;a href='file:///tmp'&gt;Paar&lt;/a&gt; &amp; Co</WBName>" }
            << "all"
            << "&lt;a href='file:///tmp'&gt;Paar&lt;/a&gt; &amp; Co<br>keine gültige Altersklasse (AK '?')";
        // With both the age class and the discipline text removed, there is nothing left to take
        // the category from.
        QTest::newRow("no category") << "full.xml"
                                     << QStringList { "<AK>C</AK>", "",
                                            "<Disziplin>2er Kunstradsport Schülerinnen C</Disziplin>", "" }
                                     << "all"
                                     << "Paar Berg/Alt<br>keine Disziplin und Altersklasse";
        // A missing position is reported without the sheet's name, unlike the other exercise
        // errors below.
        QTest::newRow("exercise without position")
            << "full.xml" << QStringList { "<LaufendeNummer>2</LaufendeNummer>", "" } << "all"
            << "keine laufende Nummer";
        // Positions 0 and 31 are refused, which leaves 1 to 30. The real-sized list below fills
        // all 30.
        QTest::newRow("position 0") << "full.xml"
                                    << QStringList { "<LaufendeNummer>2</LaufendeNummer>",
                                           "<LaufendeNummer>0</LaufendeNummer>" }
                                    << "all" << sheet + "ungültige Übungsanzahl";
        QTest::newRow("position 31") << "full.xml"
                                     << QStringList { "<LaufendeNummer>2</LaufendeNummer>",
                                            "<LaufendeNummer>31</LaufendeNummer>" }
                                     << "all" << sheet + "ungültige Übungsanzahl";
        // 2^32 + 2 would be position 2 again cut to 32 bits.
        QTest::newRow("position 2^32 + 2")
            << "full.xml"
            << QStringList { "<LaufendeNummer>2</LaufendeNummer>", "<LaufendeNummer>4294967298</LaufendeNummer>" }
            << "all" << sheet + "ungültige Übungsanzahl";
        QTest::newRow("position beyond 64 bits") << "full.xml"
                                                 << QStringList { "<LaufendeNummer>2</LaufendeNummer>",
                                                        "<LaufendeNummer>18446744073709551618</LaufendeNummer>" }
                                                 << "all" << sheet + "ungültige Übungsanzahl";
        // With the second exercise renumbered 1, two exercises claim the same position.
        QTest::newRow("position twice") << "full.xml"
                                        << QStringList { "<LaufendeNummer>2</LaufendeNummer>",
                                               "<LaufendeNummer>1</LaufendeNummer>" }
                                        << "all" << sheet + "Übung doppelt definiert";
        QTest::newRow("no exercise number") << "full.xml" << QStringList { "<Uebungsnummer>2002b</Uebungsnummer>", "" }
                                            << "all" << sheet + "keine Übungs Nummer";
        // Replacing "2002b" changes the exercise text everywhere it appears. The reader refuses
        // both another discipline's number and a text that isn't a number, with the same message.
        QTest::newRow("exercise of another discipline")
            << "full.xml" << QStringList { "2002b", "1002b" } << "all" << sheet + "ungültige Ügungsnummer";
        QTest::newRow("no exercise number at all")
            << "full.xml" << QStringList { "2002b", "Rolle" } << "all" << sheet + "ungültige Ügungsnummer";
        QTest::newRow("no declared points") << "full.xml" << QStringList { "<Aufgestellt>12,34</Aufgestellt>", "" }
                                            << "all" << sheet + "keine aufgestellten Punkte";
        QTest::newRow("sheet name enters escaped")
            << "full.xml"
            << QStringList { "<Aufgestellt>12,34</Aufgestellt>", "", "Paar Berg/Alt", "Paar &lt;b&gt;Berg&lt;/b&gt;" }
            << "all"
            << "Paar &lt;b&gt;Berg&lt;/b&gt;<br>keine aufgestellten Punkte";
    }

    void failuresStopTheReadWithTheirText()
    {
        QFETCH(QString, fixtureName);
        QFETCH(QStringList, edits);
        QFETCH(QString, step);
        QByteArray document = fixture(fixtureName);
        QVERIFY(edit(document, edits));
        RecordingResponder boxes;
        XmlImport reader(writeFile("failure.xml", document));

        // Any step other than "all", "clubs" or "athletes" calls readCompetitors.
        bool result = true;
        if (step == QLatin1String("all"))
            result = reader.readAll();
        else if (step == QLatin1String("clubs"))
            result = reader.readClubs();
        else if (step == QLatin1String("athletes"))
            result = reader.readAthletes();
        else
            result = reader.readCompetitors();
        // Every row must fail with its own text, show no box, and leave no competitors behind,
        // whichever step was run.
        QVERIFY(!result);
        QTEST(reader.errorText, "error");
        QCOMPARE(boxes.count(), 0);
        QVERIFY(reader.competitors.isEmpty());
    }

    void missingFileFindsNothing()
    {
        XmlImport reader(m_dir.filePath("missing.xml"));
        // The missing file is reported as soon as the reader is made, and readAll keeps the same
        // text instead of replacing it.
        QCOMPARE(reader.errorText, QStringLiteral("file couldn't be opened"));
        QVERIFY(!reader.readAll());
        QCOMPARE(reader.errorText, QStringLiteral("file couldn't be opened"));
        Competition competition;
        QVERIFY(!reader.readCompetition(competition));
        // 2006 is the year given when nothing could be read, the same as for a list whose software
        // section names no rule book.
        QCOMPARE(reader.reglementYear(), 2006);
        PtrList<Wertung_t> results;
        QVERIFY(!reader.readResults(results));
    }

    void syntaxErrorIsShownAndReadingGoesOn()
    {
        QByteArray document = fixture("full.xml");
        // The list is cut just before the first "<Substitute>", so the parser meets the end of the
        // file inside open elements.
        document.truncate(document.indexOf("<Substitute>"));
        RecordingResponder boxes;
        XmlImport reader(writeFile("broken.xml", document));
        // The list is looked at by its first read, not when its reader is made.
        QCOMPARE(boxes.count(), 0);
        // reglementYear is the first read and the one that meets the syntax error. It still gives
        // 2015, because the software section stands before the cut.
        QCOMPARE(reader.reglementYear(), 2015);

        QVERIFY2(reader.errorText.startsWith("XML-Syntax-Error "), qPrintable(reader.errorText));
        // The line named is the last one: a document with k newlines has k + 1 lines, and the
        // parser stops at the end of the file.
        QVERIFY(reader.errorText.contains(QStringLiteral("(line %1, column ").arg(document.count('\n') + 1)));
        // Exactly one box, titled with the class name, with an information icon and only an Ok
        // button. Its text starts with the warning sentence followed by errorText.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("XmlImport"));
        QCOMPARE(boxes.last().icon, MessageBox::Information);
        QCOMPARE(boxes.last().buttons, MessageBox::StandardButtons(MessageBox::Ok));
        QVERIFY(boxes.last().text.startsWith(
            QStringLiteral("Beim Einlesen der Meldedatei ist folgende Warnung aufgetreten:<br>") + reader.errorText));

        // What was parsed is read: the club and both athletes; the sheet misses its exercises.
        QVERIFY(!reader.readAll());
        // The syntax error was already shown by the earlier read, so readAll doesn't show a second
        // box.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(reader.clubs.size(), 1);
        QCOMPARE(reader.athletes.size(), 2);
        // The cut sheet lacks its exercises and its declared points. The first missing item
        // reported is the declared points.
        QCOMPARE(reader.errorText, QStringLiteral("Paar Berg/Alt<br>keine aufgestellten Punkte"));
    }

    void syntaxErrorTextEntersTheBoxEscaped()
    {
        // The parser quotes the character it did not expect.
        RecordingResponder boxes;
        // The attribute value is unquoted, so the parser stops at the "<" of "<b>" and quotes it
        // in its message.
        XmlImport reader(writeFile("quote.xml", "<Meldung><Version a=<b>/></Meldung>"));
        QCOMPARE(reader.reglementYear(), 2006);
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(reader.errorText.contains(QStringLiteral("but got '&lt;'")), qPrintable(reader.errorText));
        // errorText contains no "<" at all, which shows the parser's whole message is escaped, not
        // only the quoted character.
        QVERIFY2(!reader.errorText.contains(QLatin1Char('<')), qPrintable(reader.errorText));
        QVERIFY(boxes.last().text.contains(QStringLiteral("but got '&lt;'.")));
    }

    void compressedBytesWithoutTheSuffixAreNoEntryList()
    {
        RecordingResponder boxes;
        // Under a .xml name the compressed bytes are parsed as XML. The parser's complaint becomes
        // a box, and the read then ends with the wrong-format text.
        XmlImport reader(writeFile("entry.xml", qCompress(fixture("full.xml"), 9)));
        QVERIFY(!reader.readAll());
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.contains(QStringLiteral("XML-Syntax-Error")));
        QCOMPARE(reader.errorText, wrongFormat());
        QVERIFY(reader.clubs.isEmpty());
    }

    void hostileFilesAreRefused_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("boxCount");
        QTest::addColumn<QString>("error");

        const QByteArray full = fixture("full.xml");
        const QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        const QByteArray body = full.mid(full.indexOf("<Meldung>"));

        const QString entities = QStringLiteral("Die Datei deklariert Entitäten in ihrer Dokumenttyp-Deklaration; "
                                                "Meldedateien mit Entitäten werden nicht angenommen.");
        // The declared size is refused from the four-byte prefix alone, without a box, and the
        // message names both the declared size and the 32 MiB bound.
        QTest::newRow("declared length near 4 GiB")
            << "huge.xqz" << withLength(0xFFFFFFF0u, qCompress(full, 9).mid(4)) << 0
            << "Die Datei ist entpackt zu groß für eine Meldedatei (4294967280 Bytes, höchstens 32 MiB).";
        // Ten entities, each made of ten copies of the one below. l9 would stand for 10^9 copies
        // of "ha", two billion characters, inside the Version element.
        QByteArray laughs = header + "<!DOCTYPE Meldung [\n <!ENTITY l0 \"ha\">\n";
        for (int i = 1; i <= 9; ++i)
            laughs += QStringLiteral(" <!ENTITY l%1 \"&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;&l%2;\">\n")
                          .arg(i)
                          .arg(i - 1)
                          .toUtf8();
        laughs += "]>\n" + QByteArray(body).replace("<Version>20030602</Version>", "<Version>&l9;</Version>");
        QTest::newRow("entity expansion") << "laughs.xml" << laughs << 0 << entities;
        QTest::newRow("external entity") << "external.xml"
                                         << header
                + "<!DOCTYPE Meldung [<!ENTITY host SYSTEM \"file:///etc/hostname\">]>\n"
                + QByteArray(body).replace("<Fax></Fax>", "<Fax>&host;</Fax>")
                                         << 0 << entities;
        // The parameter entity is declared but never used, yet it gets the same refusal. The
        // declaration is enough, and nothing needs to be expanded first.
        QTest::newRow("parameter entity")
            << "parameter.xml" << header + "<!DOCTYPE Meldung [<!ENTITY % p \"x\">]>\n" + body << 0 << entities;
        // 150 nested elements inside Fax go beyond the bound of 100 levels named in the message.
        QTest::newRow("nested too deep") << "deep.xml"
                                         << QByteArray(body).replace("<Fax></Fax>",
                                                QByteArray("<a>").repeated(150) + QByteArray("</a>").repeated(150))
                                         << 0
                                         << "Die Elemente der Datei sind zu tief verschachtelt für eine Meldedatei "
                                            "(höchstens 100 Ebenen).";
    }

    void hostileFilesAreRefused()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        RecordingResponder boxes;
        XmlImport reader(writeFile(fileName, bytes));
        QVERIFY(!reader.readAll());
        // No row shows a box: each refusal goes to errorText only.
        QTEST(boxes.count(), "boxCount");
        QTEST(reader.errorText, "error");
        QVERIFY(reader.clubs.isEmpty());
        QVERIFY(reader.athletes.isEmpty());
        // Nothing else of the list is read either.
        Competition competition;
        QVERIFY(!reader.readCompetition(competition));
        QCOMPARE(reader.reglementYear(), 2006);
        PtrList<Wertung_t> results;
        QVERIFY(!reader.readResults(results));
    }

    void documentTypeWithoutEntitiesIsRead()
    {
        // The named DTD is never loaded; the document reads as usual.
        QByteArray document = fixture("full.xml");
        QVERIFY(edit(
            document, { "<Meldung>", "<!DOCTYPE Meldung SYSTEM \"file:///nonexistent/meldung.dtd\">\n<Meldung>" }));
        RecordingResponder boxes;
        XmlImport reader(writeFile("doctype.xml", document));
        QVERIFY(reader.readAll());
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(reader.athletes.size(), 3);
    }

    void fileAboveTheSizeLimitIsRefused()
    {
        const QString path = m_dir.filePath("large.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(fixture("full.xml")) > 0);
        // resize pads the file with zero bytes up to 33 MiB, which is above the 32 MiB bound. The
        // error names that bound, and no box is shown.
        QVERIFY(file.resize(33 * 1024 * 1024));
        file.close();
        RecordingResponder boxes;
        XmlImport reader(path);
        QVERIFY(!reader.readAll());
        QCOMPARE(reader.errorText, QStringLiteral("Die Datei ist zu groß für eine Meldedatei (höchstens 32 MiB)."));
        QCOMPARE(boxes.count(), 0);
        // The refused file gives the same 2006 as a missing one.
        QCOMPARE(reader.reglementYear(), 2006);
    }

    void logosAreReadWithinTheirLimits_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QSize>("size");
        QTest::newRow("small picture") << pngOfSize(40, 20) << QSize(40, 20);
        // 600 by 150 is halved to 300 by 75: the longer side is fitted to 300 and the aspect ratio
        // is kept.
        QTest::newRow("scaled into 300 x 300") << pngOfSize(600, 150) << QSize(300, 75);
        // The PNG only declares a size of 30000 by 30000. The logo is left without a picture,
        // while readAll still succeeds.
        QTest::newRow("30000 x 30000 declared") << pngDeclaringSize(30000, 30000) << QSize(0, 0);
        // 3 MiB + 10 bytes, that is 3145738, becomes 1048580 groups of four Base64 characters:
        // 4194320, above the 4194304 of 4 MiB. The logo is dropped, but the list is still read.
        QTest::newRow("text above 4 MiB") << QByteArray(3 * 1024 * 1024 + 10, 'x') << QSize(0, 0);
    }

    void logosAreReadWithinTheirLimits()
    {
        QFETCH(QByteArray, picture);
        XmlImport reader(writeFile("logo.xml", logoEdit(fixture("full.xml"), picture)));
        QVERIFY(reader.readAll());
        QTEST(reader.clubs.first().logo.image().size(), "size");
    }

    void personalBestIsReadIntoItsField_data()
    {
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("value");
        QTest::addColumn<QDate>("expectedDate");

        // Points go into hundredths, with a comma or a dot as the decimal mark. A date with only
        // month and year takes the first of the month, and a year alone takes January 1.
        QTest::newRow("full date") << "45,20"
                                   << "14.05.2015" << 4520 << QDate(2015, 5, 14);
        QTest::newRow("month and year") << "45.20"
                                        << "05.2014" << 4520 << QDate(2014, 5, 1);
        QTest::newRow("year") << "1,5"
                              << "2014" << 150 << QDate(2014, 1, 1);
        QTest::newRow("empty") << ""
                               << "" << 0 << QDate();
        // 655,35 gives 65535. 700,00 also gives 65535, while a negative value gives 0, and in both
        // cases the date is still read.
        QTest::newRow("year 1") << "655,35"
                                << "1" << 65535 << QDate();
        // A date of the year 1 alone, of four parts, or naming a day that doesn't exist gives no
        // date, but the points are still read.
        QTest::newRow("four parts") << "0,07"
                                    << "1.2.3.2014" << 7 << QDate();
        QTest::newRow("no such day") << "700,00"
                                     << "31.02.2015" << 65535 << QDate();
        QTest::newRow("negative") << "-3,00"
                                  << "14.05.2015" << 0 << QDate(2015, 5, 14);
    }

    void personalBestIsReadIntoItsField()
    {
        QFETCH(QString, points);
        QFETCH(QString, date);
        QByteArray document = fixture("full.xml");
        // Both elements are replaced in one edit, so every row sets points and date together.
        QVERIFY(edit(document,
            { "<Punkte>45,20</Punkte>", "<Punkte>" + points + "</Punkte>", "<Datum>14.05.2015</Datum>",
                "<Datum>" + date + "</Datum>" }));
        XmlImport reader(writeFile("best.xml", document));
        QVERIFY(reader.readAll());
        QTEST(int(reader.competitors.first().team.bestValue), "value");
        QTEST(reader.competitors.first().team.bestDate, "expectedDate");
    }

    void oneEntryTakesItsStartNumberFromTheFileName_data()
    {
        QTest::addColumn<QString>("fixtureName");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("startElement");
        QTest::addColumn<QList<int>>("numbers");

        const QString own = QStringLiteral("<Startnummer>7</Startnummer>");
        // A single entry without its own start number takes the number the file name begins with.
        // Its own number 7 wins when present, and a start number that isn't a number falls back to
        // the file name.
        QTest::newRow("123.xml without number") << "full.xml"
                                                << "123.xml"
                                                << "" << QList<int> { 123 };
        QTest::newRow("123.xml with number") << "full.xml"
                                             << "123.xml" << own << QList<int> { 7 };
        // 1234 and 100 in the file name give 0. A name like "999 Paar" still gives 999, so only
        // the leading digits count.
        QTest::newRow("1234.xml") << "full.xml"
                                  << "1234.xml"
                                  << "" << QList<int> { 0 };
        QTest::newRow("100.xml") << "full.xml"
                                 << "100.xml"
                                 << "" << QList<int> { 0 };
        QTest::newRow("999 Paar.xml") << "full.xml"
                                      << "999 Paar.xml"
                                      << "" << QList<int> { 999 };
        QTest::newRow("not a number") << "full.xml"
                                      << "123.xml"
                                      << "<Startnummer>sieben</Startnummer>" << QList<int> { 123 };
        // 2^32 + 123: cut to 32 bits it would be start number 123.
        QTest::newRow("4294967419.xml") << "full.xml"
                                        << "4294967419.xml"
                                        << "" << QList<int> { 0 };
        // With two entries neither takes the file name's number, and both stay 0.
        QTest::newRow("two entries") << "two-clubs.xml"
                                     << "123.xml"
                                     << "" << QList<int> { 0, 0 };
    }

    void oneEntryTakesItsStartNumberFromTheFileName()
    {
        QFETCH(QString, fixtureName);
        QFETCH(QString, fileName);
        QFETCH(QString, startElement);
        QByteArray document = fixture(fixtureName);
        // Only full.xml has a "Startnummer" to replace; the two-club seed is read as it is.
        if (fixtureName == QLatin1String("full.xml"))
            QVERIFY(edit(document, { "<Startnummer>7</Startnummer>", startElement }));
        XmlImport reader(writeFile(fileName, document));
        QVERIFY(reader.readAll());
        QList<int> numbers;
        for (const ACCompetitorData &competitor : reader.competitors)
            numbers << competitor.startNumber;
        QTEST(numbers, "numbers");
    }

    void ruleBookYear_data()
    {
        QTest::addColumn<QString>("software");
        QTest::addColumn<int>("year");

        // Without a rule book the year is 2006. A date gives its year, whether written with dots
        // or in ISO form, and "neu", which isn't a date, gives 0.
        QTest::newRow("no rule book") << "<Programm>ViLo2008-Qt</Programm>" << 2006;
        QTest::newRow("edition date") << "<Reglement>01.03.2009</Reglement>" << 2009;
        QTest::newRow("ISO date") << "<Reglement>2010-01-01</Reglement>" << 2010;
        QTest::newRow("no date") << "<Reglement>neu</Reglement>" << 0;
        QTest::newRow("Zelmo 2.0.9.27")
            << "<Programm>Zelmo</Programm><Release>2.0.9.27</Release><Reglement>01.03.2009</Reglement>" << 2012;
        QTest::newRow("Zelmo of another release")
            << "<Programm>Zelmo</Programm><Release>2.0.9.28</Release><Reglement>01.03.2009</Reglement>" << 2009;
    }

    void ruleBookYear()
    {
        QFETCH(QString, software);
        // The smallest document a year can be read from: the root, the software section, and an
        // empty Startpositionen.
        const QByteArray document
            = "<Meldung><Software>" + software.toUtf8() + "</Software><Startpositionen/></Meldung>";
        XmlImport reader(writeFile("year.xml", document));
        // reglementYear is called on a fresh reader without readAll, so it reads its section on
        // its own.
        QTEST(reader.reglementYear(), "year");
    }

    void resultsAreReadPerJury()
    {
        XmlImport reader(writeFile("results.xml", fixture("full.xml")));
        PtrList<Wertung_t> results;
        QVERIFY(reader.readResults(results));
        // The list owns the records it is given and deletes them with itself.
        QVERIFY(results.isAutoDelete());
        QCOMPARE(results.size(), 3);

        const Wertung_t &first = *results.at(0);
        QCOMPARE(first.State, 4);
        QCOMPARE(first.Gericht, 0);
        QCOMPARE(QByteArray(first.Obmann), QByteArray("Otto Kern"));
        QCOMPARE(QByteArray(first.Ansager), QByteArray("Uwe Ruf"));
        QCOMPARE(QByteArray(first.Schreiber), QByteArray("Sara Stift"));
        QCOMPARE(first.AbzugAusf, 150);
        QCOMPARE(first.AbzugSchw, 30);
        // Rows 0 and 31 are the marks before the start and after the end.
        QCOMPARE(int(first.Anfang.X), 1);
        QCOMPARE(int(first.Ende.W), 2);
        QCOMPARE(int(first.Uebung[0].X), 2);
        QCOMPARE(int(first.Uebung[0].W), 1);
        QCOMPARE(int(first.Uebung[0].P), 10);
        QCOMPARE(int(first.Uebung[1].S), 1);
        QCOMPARE(int(first.Uebung[1].O), 1);
        QCOMPARE(int(first.Taktisch[0].LfdNr), 2);
        QCOMPARE(int(first.Taktisch[0].Anzahl), 1);
        QCOMPARE(first.Taktisch[0].Punkte, 20);
        // A tactical slot with no entry stays at position 0.
        QCOMPARE(int(first.Taktisch[1].LfdNr), 0);

        const Wertung_t &second = *results.at(1);
        QCOMPARE(second.Gericht, 1);
        QCOMPARE(QByteArray(second.Obmann), QByteArray("Otto Kern"));
        QCOMPARE(int(second.Anfang.X), 1);
        QCOMPARE(int(second.Ende.O), 1);
        QCOMPARE(second.AbzugAusf, 200);

        // The block whose only judgement is of jury 4 still gives its state.
        const Wertung_t &third = *results.at(2);
        QCOMPARE(third.State, 6);
        QCOMPARE(third.Gericht, 0);
        QCOMPARE(QByteArray(third.Obmann), QByteArray());
    }

    void judgementsOutsideTheFormatAreLeftOut_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QList<int>>("juries");

        // As written, the seed gives three records of juries 0, 1 and 0.
        QTest::newRow("as written") << QStringList() << QList<int> { 0, 1, 0 };
        // The edit replaces the jury-1 judgement's VorStart with an out-of-range row, so that
        // judgement is left out and only the two of jury 0 remain.
        QTest::newRow("row 32") << QStringList { "<VorStart X=\"1\"/>", "<Uebung LfdNr=\"32\" X=\"1\"/>" }
                                << QList<int> { 0, 0 };
        QTest::newRow("row -1") << QStringList { "<VorStart X=\"1\"/>", "<Uebung LfdNr=\"-1\" X=\"1\"/>" }
                                << QList<int> { 0, 0 };
        QTest::newRow("negative jury") << QStringList { "Kampfgericht=\"1\"", "Kampfgericht=\"-1\"" }
                                       << QList<int> { 0, 0 };
        // 2^32 + 1 and 2^32: cut to 32 bits, jury 1 and jury 0.
        QTest::newRow("jury 2^32 + 1") << QStringList { "Kampfgericht=\"1\"", "Kampfgericht=\"4294967297\"" }
                                       << QList<int> { 0, 0 };
        QTest::newRow("jury 2^32") << QStringList { "Kampfgericht=\"1\"", "Kampfgericht=\"4294967296\"" }
                                   << QList<int> { 0, 0 };
        QTest::newRow("row 2^32 + 1") << QStringList { "<VorStart X=\"1\"/>", "<Uebung LfdNr=\"4294967297\" X=\"1\"/>" }
                                      << QList<int> { 0, 0 };
        // Ten tactical entries drop the judgement and nine keep it, so nine is the most a
        // judgement may hold.
        QTest::newRow("ten tactical entries") << QStringList { "<VorStart X=\"1\"/>",
            QString("<Taktisch LfdNr=\"3\" Anzahl=\"1\" Pkt=\"0,2\"/>").repeated(10) }
                                              << QList<int> { 0, 0 };
        QTest::newRow("nine tactical entries") << QStringList { "<VorStart X=\"1\"/>",
            QString("<Taktisch LfdNr=\"3\" Anzahl=\"1\" Pkt=\"0,2\"/>").repeated(9) }
                                               << QList<int> { 0, 1, 0 };
        // The replacements change every Kampfgericht of 0 to 5 and every 1 to 4, throughout the
        // document.
        QTest::newRow("no readable judgement in the block") << QStringList { "Kampfgericht=\"0\"", "Kampfgericht=\"5\"",
            "Kampfgericht=\"1\"", "Kampfgericht=\"4\"" } << QList<int> { 0, 0 };
    }

    void judgementsOutsideTheFormatAreLeftOut()
    {
        QFETCH(QStringList, edits);
        QByteArray document = fixture("full.xml");
        QVERIFY(edit(document, edits));
        XmlImport reader(writeFile("juries.xml", document));
        PtrList<Wertung_t> results;
        QVERIFY(reader.readResults(results));
        QList<int> juries;
        // Only the jury numbers are collected, in the order readResults gives the records.
        for (const Wertung_t *record : results)
            juries << record->Gericht;
        QTEST(juries, "juries");
        // In every row the first record's state stays 4: leaving out a judgement doesn't change
        // the ones that are kept.
        QCOMPARE(results.at(0)->State, 4);
    }

    void numbersBeyondTheirFieldAreNotGiven_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QDate>("born");

        QTest::newRow("as written") << QStringList() << QDate(2006, 3, 4);
        // 2^32 + 2012 and 2^32 + 4: cut to 32 bits they would name a valid day.
        QTest::newRow("year 2^32 + 2012")
            << QStringList { "<Jahrgang>2006</Jahrgang>", "<Jahrgang>4294969308</Jahrgang>" } << QDate();
        QTest::newRow("day 2^32 + 4") << QStringList { "Tag=\"4\"", "Tag=\"4294967300\"" } << QDate();
        QTest::newRow("month 2^32 + 3") << QStringList { "Monat=\"3\"", "Monat=\"4294967299\"" } << QDate();
    }

    void numbersBeyondTheirFieldAreNotGiven()
    {
        QFETCH(QStringList, edits);
        QByteArray document = fixture("full.xml");
        QVERIFY(edit(document, edits));
        XmlImport reader(writeFile("numbers.xml", document));
        QVERIFY(reader.readAll());
        const Athlete *eva = nullptr;
        // Eva is found by her first name, not by her place in the list, so the edits can't change
        // which record is checked.
        for (const Athlete &athlete : reader.athletes) {
            if (athlete.Vorname == QLatin1String("Eva"))
                eva = &athlete;
        }
        QVERIFY(eva);
        QTEST(eva->birthDate, "born");
    }

    void marksBeyondTheirFieldAreNotGiven()
    {
        // A mark field holds one byte: 257 is no mark, not the mark 1 its low byte names.
        QByteArray document = fixture("full.xml");
        // Row 3 replaces the marks before the start: X is 257, W is -1 and S is 2. Rows 1 to 30
        // are stored at Uebung[row - 1], so row 3 lands in Uebung[2].
        QVERIFY(edit(document, { "<VorStart X=\"1\"/>", "<Uebung LfdNr=\"3\" X=\"257\" W=\"-1\" S=\"2\"/>" }));
        XmlImport reader(writeFile("marks.xml", document));
        PtrList<Wertung_t> results;
        QVERIFY(reader.readResults(results));
        // The second jury's judgement is the one that had the marks before the start.
        const Wertung_t &second = *results.at(1);
        QCOMPARE(second.Gericht, 1);
        // 257 gives 0, not its low byte 1, and -1 gives 0 as well. Only S, which fits its byte,
        // keeps its value 2.
        QCOMPARE(int(second.Uebung[2].X), 0);
        QCOMPARE(int(second.Uebung[2].W), 0);
        QCOMPARE(int(second.Uebung[2].S), 2);
    }

    void denseListsAreReadOrRefusedWithinBoundedMemory_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("boxCount");
        // What reading it may hold at once, in bytes per byte of the list: a piece of it and the parser's state,
        // or the one text the parser holds whole.
        QTest::addColumn<int>("perByte");

        // Every row is expected to fail: a list of nothing but filler names no club, and the other
        // rows are refused outright.
        const QString noClub = QStringLiteral("keinen Verein gefunden<br><br>");
        const QString entryTooLarge = QStringLiteral("Das Element „Starter“ in Zeile 2 ist zu groß für eine Meldedatei "
                                                     "(höchstens 250000 Elemente, Attribute und Texte, 16777216 "
                                                     "Zeichen Text).");

        // A quarter of a million empty elements below "Meldung": read as a
        // stream they cost nothing (a DOM of them was tens of megabytes), as any
        // number up to the byte limit would; what reading costs does not grow
        // with them. Compressed they fill 1 KiB.
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Meldung>";
        const QByteArray tail = "</Meldung>\n";
        // The head is 48 bytes and the tail 11, so room is 1048517. That gives 262129 elements of
        // four bytes and a document of 1048575 bytes, one byte short of 1 MiB.
        const int room = (1 << 20) - int(head.size() + tail.size());
        const QByteArray empty = head + QByteArray("<a/>").repeated(room / 4) + tail;
        QTest::newRow("plain, empty elements") << "dense.xml" << empty << noClub << 0 << 0;
        // Declaring a thousand times its size, the stream is refused for that as soon as its first piece shows it.
        const QByteArray dense = qCompress(empty, 9);
        // The message names the declared size and the compressed size without its four-byte
        // prefix, which is why it is dense.size() - 4.
        QTest::newRow("compressed, empty elements")
            << "dense.xqz" << dense
            << QStringLiteral("Die Datei gibt entpackt %1 Bytes an, mehr als das 256-fache ihrer %2 komprimierten "
                              "Bytes: Das ist keine Meldedatei.")
                   .arg(empty.size())
                   .arg(dense.size() - 4)
            << 0 << 0;
        // Elements whose attributes differ compress within the plausible ratio.
        QByteArray varied = head;
        // Elements are added until the document reaches 2 MiB. Each attribute is a different
        // number written in base 36, so the whole compresses within the ratio the reader accepts.
        for (int i = 0; varied.size() < 2 << 20; ++i)
            varied += "<a b=\"" + QByteArray::number(i * 2654435761u, 36) + "\"/>";
        varied += tail;
        QTest::newRow("compressed, elements with attributes")
            << "varied.xqz" << qCompress(varied, 9) << noClub << 0 << 0;
        // 1048517 / 7 gives 149788 empty comments, again just under 1 MiB.
        QTest::newRow("plain, comments") << "comments.xml" << head + QByteArray("<!---->").repeated(room / 7) + tail
                                         << noClub << 0 << 0;
        // An entry is taken whole: one of more elements than one may hold is refused for what it would cost.
        const QByteArray entry = head + "<Startpositionen><Starter>";
        const QByteArray entryEnd = "</Starter></Startpositionen>" + tail;
        // 300000 elements in one entry are above its bound of 250000, so the entry is refused
        // before it is taken whole.
        QTest::newRow("plain, empty elements in one entry")
            << "entry.xml" << entry + QByteArray("<a/>").repeated(300000) + entryEnd << entryTooLarge << 0 << 0;
        // 17 MiB of text is above the 16777216 characters of the bound. perByte 4 leaves room for
        // the parser to hold that one text whole before it is refused.
        QTest::newRow("plain, a text of 17 MiB in one entry")
            << "text.xml" << entry + "<Verein>" + QByteArray(17 << 20, 'x') + "</Verein>" + entryEnd << entryTooLarge
            << 0 << 4;
        // Each entry and athlete is a record kept: a list of more than any real one is refused for their number.
        QTest::newRow("plain, an entry of 200,000 athletes")
            << "entries.xml"
            << head + "<Startpositionen><Starter>" + QByteArray("<Sportler/>").repeated(200000)
                + "</Starter></Startpositionen>" + tail
            << "Die Datei hat zu viele Einträge für eine Meldedatei (höchstens 200000 Starter und Sportler)." << 0 << 0;
    }

    void denseListsAreReadOrRefusedWithinBoundedMemory()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        const QString path = writeFile(name, file);
        QVERIFY(!path.isEmpty());
        // The size is kept and the row's bytes are freed, so the test's own copy doesn't count in
        // the heap measured below.
        const qint64 bytes = file.size();
        file.clear();
        RecordingResponder boxes;
        // Measured first, before this process has read the file itself.
        const SpreadsheetFiles::ChildCost cost = SpreadsheetFiles::costInChild([&path] {
            XmlImport reader(path);
            reader.readAll();
        });
        QVERIFY(cost.ran);
        qInfo("%s: peak grew by %lld MiB in %lld ms", qPrintable(name), cost.peakGrowth >> 20, cost.milliseconds);
        // The read may grow the peak by less than 300 MiB, which is a far wider bound than the
        // in-process check below.
        QVERIFY2(cost.peakGrowth < 300 * 1024 * 1024, qPrintable(QString::number(cost.peakGrowth >> 20)));

        XmlImport reader(path);
        qint64 held = 0;
        {
            // heap is measured between its creation and the end of this block, which holds nothing
            // but the read.
            const HeapAtSteps heap;
            QVERIFY(!reader.readAll());
            held = heap.peakGrowth();
        }
        QFETCH(int, perByte);
        // The bound is 2 MiB plus perByte times the list's size: for the 1 MiB rows with perByte 0
        // it is a flat 2 MiB, so the cost can't grow with the elements.
        QVERIFY2(held < 2 * 1024 * 1024 + perByte * bytes,
            qPrintable(QStringLiteral("%1 bytes for %2").arg(held).arg(bytes)));
        QTEST(reader.errorText, "error");
        QTEST(boxes.count(), "boxCount");
    }

    void realSizedListStillReads()
    {
        // 5,000 athletes, each on a singles sheet of 30 exercises, compressed
        // as the writer does: some 18 MB of list.
        // A logo stands before the entries: what follows it is looked at for logos, not taken whole.
        QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Meldung>\n <Version>20030602</Version>\n"
                              " <Logo Verein=\"RV Verein 0\">"
            + pngOfSize(4, 3).toBase64()
            + "</Logo>\n"
              " <Startpositionen>\n  <Anzahl>5000</Anzahl>\n";
        // 5000 entries spread over 100 club names, with 30 exercises each and every field of a
        // real entry.
        for (int i = 0; i < 5000; ++i) {
            const QByteArray n = QByteArray::number(i);
            document += "  <Starter>\n   <Kopfdaten>\n    <Disziplin>1er Kunstradsport Frauen</Disziplin>\n"
                        "    <AK>E</AK>\n    <Geschlecht>w</Geschlecht>\n    <WBName>Bogen "
                + n + "</WBName>\n    <Startnummer>" + QByteArray::number(101 + i % 800)
                + "</Startnummer>\n    <Verein>RV Verein " + QByteArray::number(i % 100)
                + "</Verein>\n    <Verband>BAY</Verband>\n    <Bestleistung>\n     <Punkte>98,40</Punkte>\n"
                  "     <Datum>01.05.2025</Datum>\n     <Ort>Musterstadt</Ort>\n    </Bestleistung>\n"
                  "    <Sportler>\n     <Lizenznummer>100"
                + QByteArray::number(10000000 + i) + "</Lizenznummer>\n     <Nation>GER</Nation>\n     <Jahrgang>"
                + QByteArray::number(1990 + i % 20) + "</Jahrgang>\n     <Name>Anna Muster" + n
                + "</Name>\n     <Vorname>Anna</Vorname>\n     <Nachname>Muster" + n
                + "</Nachname>\n     <Geschlecht>w</Geschlecht>\n     <Geb Tag=\"" + QByteArray::number(1 + i % 28)
                + "\" Monat=\"" + QByteArray::number(1 + i % 12) + "\"/>\n    </Sportler>\n   </Kopfdaten>\n"
                + "   <Wertungsbogen>\n";
            for (int slot = 1; slot <= 30; ++slot)
                document += "    <Uebung>\n     <LaufendeNummer>" + QByteArray::number(slot)
                    + "</LaufendeNummer>\n     <Uebungsnummer>1" + QByteArray::number(100 + (i + slot) % 200)
                    + "a</Uebungsnummer>\n    </Uebung>\n";
            document += "    <Aufgestellt>123,45</Aufgestellt>\n    <Pruefsumme>0A1B2C3D</Pruefsumme>\n"
                        "   </Wertungsbogen>\n  </Starter>\n";
        }
        document += " </Startpositionen>\n</Meldung>\n";
        // The list must stay below the byte bound, so that what this case meets is the reading
        // itself and not the size refusal.
        QVERIFY(document.size() < MaxEntryListBytes);
        const qint64 bytes = document.size();
        const QString path = writeFile("real.xqz", qCompress(document, 9));
        // Freed before the read so the document's own bytes don't count in the peak the read is
        // measured by.
        document.clear();
        RecordingResponder boxes;
        // Five lines of log per entry would only flood the test's output.
        QLoggingCategory::setFilterRules(QStringLiteral("zelmo.exchange.debug=false"));
        XmlImport reader(path);
        QCOMPARE(reader.errorText, QString());
        bool read = false;
        qint64 held = 0;
        {
            const HeapAtSteps heap;
            read = reader.readAll();
            held = heap.peakGrowth();
        }
        // Restores the default logging rules so later cases log as usual.
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(read);
        // What the list's records hold, and one entry at a time: at most 4 bytes per byte of the list.
        qInfo("%lld bytes of list held %lld bytes at most (%.2f a byte)", bytes, held, double(held) / double(bytes));
        // The limit is four bytes held per byte of the uncompressed list, measured across the
        // whole readAll.
        QVERIFY2(held <= 4 * bytes, qPrintable(QStringLiteral("%1 bytes for %2").arg(held).arg(bytes)));
        QCOMPARE(reader.athletes.size(), 5000);
        QCOMPARE(reader.competitors.size(), 5000);
        // The last entry, i = 4999, at slot 30: 100 + (5029 % 200) = 129, so its exercise reads
        // "1" + "129" + "a".
        QCOMPARE(reader.competitors.last().getFigure(29), QStringLiteral("1129a"));
        // Clubs are told apart by their letters: the hundred names are one club, the first one's.
        QCOMPARE(reader.clubs.first().Name, QStringLiteral("RV Verein 0"));
        // The logo names "RV Verein 0", the first club, and is read at its 4 by 3 size even though
        // it stands before the entries.
        QCOMPARE(reader.clubs.first().logo.image().size(), QSize(4, 3));
    }

    void oneStreamReadsWhatTheListHolds_data()
    {
        QTest::addColumn<QString>("fixtureName");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("holds");
        QTest::addColumn<int>("boxCount");
        // Whether readAll reads the list's bytes in its looks only, and no pass reads them again.
        QTest::addColumn<bool>("once");

        const QStringList twoClubs { "Verein RV Nord, Kontakt ", "Verein RV Süd, Kontakt ",
            "Sportler Lena Nord, RV Nord", "Sportler Mia Nord, RV Nord", "Sportler Sue Süd, RV Süd",
            "Sportler Tara Süd, RV Süd", "Sportler Tom Nord, RV Nord",
            "Bogen Einrad Vier: Lena Nord / Mia Nord / Sue Süd / Tara Süd", "Bogen Solo: Tom Nord" };
        // The full seed's contents: one club with its contact, three riders, and the pair's sheet
        // with its two riders.
        const QStringList full { "Verein RV Musterstadt, Kontakt Anna Meier", "Sportler Eva Berg, RV Musterstadt",
            "Sportler Ada Alt, RV Musterstadt", "Sportler Ida Iff, RV Musterstadt",
            "Bogen Paar Berg/Alt: Eva Berg / Ada Alt" };
        // Every club but the ones with a contact of their own takes the list's contact.
        const auto withContact = [&twoClubs](const QString &contact) {
            QStringList holds = twoClubs;
            holds[0] += contact;
            holds[1] += contact;
            return holds;
        };

        QTest::newRow("entries of two clubs")
            << "two-clubs.xml" << QStringList() << true << QString() << twoClubs << 0 << true;
        // full.xml has its logo after the entries, so with the element renamed Bild there is no
        // logo and one stream is enough. The next row keeps it as Logo and expects a further pass.
        QTest::newRow("an entry with its judgements")
            << "full.xml" << QStringList { "<Logo Verein=", "<Bild Verein=", "</Logo>", "</Bild>" } << true << QString()
            << full << 0 << true;
        // The logos name clubs of the whole list: a pass reads them once every club is listed.
        QTest::newRow("a logo after the entries")
            << "full.xml" << QStringList() << true << QString() << full << 0 << false;
        QTest::newRow("the contact after the entries")
            << "two-clubs.xml"
            << QStringList { "</Startpositionen>",
                   "</Startpositionen><Verantwortlich><Name>Spät, Sam</Name><Ort>1/Ulm</Ort></Verantwortlich>" }
            << true << QString() << withContact("Sam Spät") << 0 << true;
        // A contact found below another element is the list's, whatever stands before it.
        QTest::newRow("the contact below another element")
            << "two-clubs.xml"
            << QStringList { "<Startpositionen>",
                   "<Teil><Verantwortlich><Name>Tief, Tom</Name></Verantwortlich></Teil><Startpositionen>" }
            << true << QString() << withContact("Tom Tief") << 0 << true;
        QTest::newRow("the contact inside an entry")
            << "two-clubs.xml"
            << QStringList { "<WBName>Einrad Vier</WBName>",
                   "<WBName>Einrad Vier</WBName><Verantwortlich><Name>Innen, Ida</Name></Verantwortlich>" }
            << true << QString() << withContact("Ida Innen") << 0 << true;
        QTest::newRow("the entries below another element")
            << "two-clubs.xml"
            << QStringList { "<Startpositionen>", "<Teil><Startpositionen>", "</Startpositionen>",
                   "</Startpositionen></Teil>" }
            << true << QString() << twoClubs << 0 << true;
        // Both entries hold more than a part taken on the first look: 10,000 elements and texts of notes.
        QStringList bigEdits { "<Kopfdaten>",
            "<Notizen>" + QStringLiteral("<Notiz>x</Notiz>").repeated(5000) + "</Notizen><Kopfdaten>" };
        QTest::newRow("a big entry") << "two-clubs.xml" << bigEdits << true << QString() << twoClubs << 0 << true;
        // A mismatched closing root tag comes after everything is read. readAll still succeeds,
        // with the parser's text in errorText and one box.
        QTest::newRow("a syntax error after the entries")
            << "two-clubs.xml" << QStringList { "</Meldung>", "</Meldun>" } << true
            << QStringLiteral("XML-Syntax-Error Opening and ending tag mismatch. (line 43, column 9)") << twoClubs << 1
            << true;
        // The entry the error cuts names no club: the clubs are read up to it, and no athlete.
        QTest::newRow("a syntax error in an entry")
            << "two-clubs.xml" << QStringList { "<WBName>Solo</WBName>", "<WBName>Solo</WBNam>" } << false
            << "invalid Sporter reference" << QStringList(twoClubs.mid(0, 2)) << 1 << true;
        QTest::newRow("an entry of no club") << "full.xml" << QStringList { "<Verein>RV Musterstadt</Verein>", "" }
                                             << false << "unbekannter Verein" << QStringList() << 0 << true;
        // Everything before the Solo sheet is kept, the first eight lines of the two-club
        // contents, and the read fails on that sheet.
        QTest::newRow("a sheet without declared points")
            << "two-clubs.xml" << QStringList { "<Aufgestellt>150,10</Aufgestellt>", "" } << false
            << QStringLiteral("Solo<br>keine aufgestellten Punkte") << QStringList(twoClubs.mid(0, 8)) << 0 << true;
    }

    void oneStreamReadsWhatTheListHolds()
    {
        // Whatever the list's shape, readAll takes it in one stream (again, where the end shows what the stream
        // could not know on its way) into what the list holds, its reason and its boxes, on a second reading too.
        QFETCH(QString, fixtureName);
        QFETCH(QStringList, edits);
        QByteArray document = fixture(fixtureName);
        QVERIFY(edit(document, edits));
        const QString path = writeFile(QStringLiteral("once.xml"), document);
        RecordingResponder boxes;
        XmlImport reader(path);
        for (int reading = 0; reading < 2; ++reading) {
            int readingPieces = 0;
            // Only the Reading phase is counted. When no piece is reported, readAll took the whole
            // list in its single stream and no pass read it again.
            ImportProgress::setWatcher([&readingPieces](ImportProgress::Phase phase) {
                if (phase == ImportProgress::Reading)
                    ++readingPieces;
            });
            const bool read = reader.readAll();
            ImportProgress::setWatcher({});
            QTEST(read, "read");
            QTEST(reader.errorText, "error");
            // The second reading must give the same result, error, contents and box count as the
            // first.
            QTEST(listContents(reader), "holds");
            // The syntax error is shown once, by the first reading.
            QTEST(boxes.count(), "boxCount");
            QTEST(readingPieces == 0, "once");
        }
    }

    void contactAfterTheEntriesGivesWhatTheContactFirstGives()
    {
        // The same list twice, its contact first and after its entries: the same records, read after read.
        QByteArray first = fixture("full.xml");
        const int from = first.indexOf(" <Verantwortlich>");
        // 18 is the length of "</Verantwortlich>\n", so to points just past the closing tag's
        // newline.
        const int to = first.indexOf("</Verantwortlich>\n") + 18;
        QVERIFY(from > 0 && to > from);
        QByteArray after = first;
        const QByteArray contact = after.mid(from, to - from);
        after.remove(from, to - from);
        // The cut contact is placed right after the entries, the only change between the two
        // files.
        after.replace("</Startpositionen>\n", "</Startpositionen>\n" + contact);
        XmlImport contactFirst(writeFile(QStringLiteral("first.xml"), first));
        XmlImport contactAfter(writeFile(QStringLiteral("after.xml"), after));
        for (int reading = 0; reading < 2; ++reading) {
            QVERIFY(contactFirst.readAll());
            QVERIFY(contactAfter.readAll());
            QCOMPARE(listContents(contactAfter), listContents(contactFirst));
            QVERIFY(contactAfter.clubs == contactFirst.clubs);
            QVERIFY(contactAfter.athletes == contactFirst.athletes);
            QVERIFY(contactAfter.competitors == contactFirst.competitors);
            // The e-mail shows the contact's later fields are carried over too, not only its name.
            QCOMPARE(contactAfter.clubs.first().contact.Email, QStringLiteral("anna@example.org"));
        }
    }

    void compressedSeedsHoldTheirPlainTwins()
    {
        const QDir seeds(QFINDTESTDATA("../../fuzz/seeds/xmlimport_xqz"));
        const QStringList files = seeds.entryList({ "*.xqz" }, QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QString &name : files) {
            XmlImport compressed(seeds.filePath(name));
            // chopped(4) drops ".xqz", so "full.xqz" is paired with "full.xml".
            const QString twin = name.chopped(4) + QStringLiteral(".xml");
            XmlImport plain(QFINDTESTDATA(QStringLiteral("../../fuzz/seeds/xmlimport_plain/") + twin));
            // Both readers are compared on every read they offer, results and failures alike, so a
            // compressed seed must behave exactly like its plain twin.
            QCOMPARE(compressed.readAll(), plain.readAll());
            QCOMPARE(compressed.errorText, plain.errorText);
            QVERIFY2(compressed.clubs == plain.clubs, qPrintable(name));
            QVERIFY2(compressed.athletes == plain.athletes, qPrintable(name));
            QVERIFY2(compressed.competitors == plain.competitors, qPrintable(name));
            Competition compressedEvent;
            Competition plainEvent;
            QCOMPARE(compressed.readCompetition(compressedEvent), plain.readCompetition(plainEvent));
            QCOMPARE(compressedEvent.Name, plainEvent.Name);
            QCOMPARE(compressed.reglementYear(), plain.reglementYear());
            PtrList<Wertung_t> compressedResults;
            PtrList<Wertung_t> plainResults;
            QCOMPARE(compressed.readResults(compressedResults), plain.readResults(plainResults));
            QCOMPARE(compressedResults.size(), plainResults.size());
        }
    }
};

ZELMO_TEST_MAIN(tst_XmlImport)
#include "tst_XmlImport.moc"
