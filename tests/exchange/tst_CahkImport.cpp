/*
 * Tests the CahkImport reader against entry-form workbooks in XLS and XLSX. Each case opens a
 * workbook through the constructor, which sets errorText, the layout flag and the reglement year.
 * It then calls readAll to fill the clubs, athletes and competitors lists, and readCompetition to
 * fill a Competition from the sheet that is selected at that moment. A RecordingResponder in scope
 * catches the message boxes the reader raises, so cases can count and inspect them instead of
 * showing dialogs. Some cases build workbooks in a temporary directory with the SpreadsheetFiles
 * helpers to probe size, attribute and number limits.
 */
#include "ZelmoTest.h"

#include "db/Competition.h"
#include "exchange/formats/CahkImport.h"
#include "helper_ListContents.h"
#include "helper_SpreadsheetFiles.h"

#include <QFile>
#include <QFileInfo>

// The workbooks are written by fixtures/make-entry-forms.py, each form as .xls
// and .xlsx from one description of its cells: form-2020 (the 2020 layout,
// with a figure list, a sheet without club and two entry sheets), form-older
// (the older layout with labelled values), and small forms for the version in
// A1 and the broken exercise tables.
class tst_CahkImport : public QObject
{
    Q_OBJECT

private:
    // Holds the workbooks written during the run and is removed with the test object; initTestCase
    // checks that it could be created before any case writes into it.
    QTemporaryDir m_dir;

    // QFINDTESTDATA searches for the name near the test's source and binary and gives an empty
    // string when it is not found, which initTestCase checks for one fixture.
    static QString form(const QString &name) { return QFINDTESTDATA(QStringLiteral("fixtures/") + name); }

    // Shared body of the one-column _data functions: each case then runs once per workbook format,
    // with the same form read as .xls and as .xlsx.
    static void addFormats()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("xls") << ".xls";
        QTest::newRow("xlsx") << ".xlsx";
    }

    // Keeps the order of reader.clubs, so a QStringList comparison checks the order of the clubs
    // as well as their names.
    static QStringList clubNames(const CahkImport &reader)
    {
        QStringList names;
        for (const Club &club : reader.clubs)
            names << club.Name;
        return names;
    }

    // Linear search on Nachname that returns the first match or nullptr. The pointer points into
    // reader.athletes, so it is only meaningful while that list is not changed.
    static const Athlete *athlete(const CahkImport &reader, const QString &surname)
    {
        for (const Athlete &athlete : reader.athletes) {
            if (athlete.Nachname == surname)
                return &athlete;
        }
        return nullptr;
    }

    // Collects the athlete IDs of slots 0 to 5 and stops at the first slot that holds 0. For
    // example, slots {7, 9, 0, 4} give [7, 9]: a zero ends the line-up even if later slots are
    // filled.
    static QList<int> lineUp(const ACCompetitorData &competitor)
    {
        QList<int> ids;
        for (int i = 0; i < 6 && competitor.getAthlete(i) != 0; ++i)
            ids << competitor.getAthlete(i);
        return ids;
    }

private slots:
    // Stops the run at the start if the directory or the fixture is missing, rather than letting
    // every case fail on its own.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(!form("form-2020.xls").isEmpty());
    }

    void form2020IsRead_data() { addFormats(); }

    void form2020IsRead()
    {
        QFETCH(QString, suffix);
        RecordingResponder boxes;
        CahkImport reader(form("form-2020" + suffix));
        // The constructor only opens the workbook and reads its version; for a readable form it
        // leaves errorText empty, and only readAll sets the club error checked below.
        QCOMPARE(reader.errorText, QString());
        QVERIFY(reader.isNewLayout());

        // readAll still returns true after raising a box and setting errorText, so a skipped sheet
        // does not count as a failed read.
        QVERIFY(reader.readAll());
        // The sheet without club is reported once, named as it stands.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.requests.at(0).title, QStringLiteral("CAHK import"));
        // The sheet name's angle brackets and ampersand arrive as HTML entities because the box
        // text is rich text, as the next line checks.
        QCOMPARE(boxes.requests.at(0).text, QStringLiteral("invalid/empty sheet '&lt;Leer&gt; &amp; Co' ignored!"));
        QCOMPARE(boxes.requests.at(0).format, Qt::RichText);
        QCOMPARE(reader.errorText, QStringLiteral("Zuordnung des Vereins fehlgeschlagen."));

        // "figure" and "figure list" are no entry sheets.
        QCOMPARE(clubNames(reader), QStringList({ "Kowloon Cyclists", "Island Riders" }));
        const Club &kowloon = reader.clubs.at(0);
        // Kowloon's federation is the three-letter HKG, which is copied as the nation for the club
        // and, below, for its athlete.
        QCOMPARE(kowloon.Verband, QStringLiteral("HKG"));
        QCOMPARE(kowloon.Nation, QStringLiteral("HKG"));
        const Club &island = reader.clubs.at(1);
        QCOMPARE(island.Verband, QStringLiteral("Hong Kong Cycling Association"));
        QCOMPARE(island.Nation, QString());

        // Club A: rows 3 and 4, the empty row 5 ends the list before row 6.
        QCOMPARE(reader.athletes.size(), 7);
        const Athlete *chan = athlete(reader, "CHAN");
        QVERIFY(chan);
        QCOMPARE(chan->Vorname, QStringLiteral("Tai Man"));
        QCOMPARE(chan->Lizense, QStringLiteral("10012345678"));
        QCOMPARE(chan->birthDate, QDate(2005, 3, 16));
        QCOMPARE(chan->Nation, QStringLiteral("HKG"));
        // Genders are compared by their raw enum values, 2 here and 1 for WONG.
        QCOMPARE(chan->gender, Geschlecht(2));
        QCOMPARE(chan->Verein, kowloon.ID);
        const Athlete *chinese = athlete(reader, QStringLiteral("陳大文"));
        QVERIFY(chinese);
        QCOMPARE(chinese->Vorname, QStringLiteral("..."));
        QCOMPARE(chinese->birthDate, QDate(2006, 5, 17));
        // Neither surname is among the athletes read.
        QVERIFY(!athlete(reader, "Read"));
        QVERIFY(!athlete(reader, "Never"));

        // Club B: a long federation is no nation code.
        const Athlete *wong = athlete(reader, "WONG");
        QVERIFY(wong);
        QCOMPARE(wong->Vorname, QStringLiteral("Mei"));
        QCOMPARE(wong->Nation, QString());
        QCOMPARE(wong->gender, Geschlecht(1));
        QCOMPARE(wong->Verein, island.ID);

        QCOMPARE(reader.competitors.size(), 2);
        const ACCompetitorData &single = reader.competitors.at(0);
        // Competitor IDs count from 1 in the order the entries are read, so the single is 1 and
        // the pair is 2.
        QCOMPARE(single.ID, 1);
        QCOMPARE(single.clubID, kowloon.ID);
        QCOMPARE(single.getGender(), Geschlecht(2));
        QCOMPARE(single.getAgeClass(), AK(4));
        // The value is cast to int so the comparison does not depend on the field's own type.
        QCOMPARE(int(single.team.bestValue), 12345);
        QCOMPARE(lineUp(single), QList<int>({ chan->ID, chinese->ID }));
        // "Seq." in A10: the table runs from row 13; four characters or fewer leave a slot empty.
        QCOMPARE(single.getFigure(0), QStringLiteral("1001a"));
        QCOMPARE(single.getFigure(1), QStringLiteral("1002b"));
        // Slot 11 stays empty: this table's row held four characters or fewer.
        QCOMPARE(single.getFigure(11), QString());

        const ACCompetitorData &pair = reader.competitors.at(1);
        QCOMPARE(pair.ID, 2);
        QCOMPARE(pair.clubID, island.ID);
        QCOMPARE(pair.getAgeClass(), AK(7)); // the category names none
        QCOMPARE(int(pair.team.bestValue), 65535);
        // Five athletes, counted by lineUp until the first empty slot.
        QCOMPARE(lineUp(pair).size(), 5);
        // "Seq." in A9: rows 12 to 41, slots by column A, not by the row.
        QCOMPARE(pair.getFigure(29), QStringLiteral("2030a"));
        QCOMPARE(pair.getFigure(0), QStringLiteral("2001c"));

        // The passes leave the last sheet selected: its competition is read.
        Competition competition;
        // The fields come from Club B's sheet, the last one readAll visited; Club A's sheet is not
        // consulted.
        QVERIFY(reader.readCompetition(competition));
        QCOMPARE(competition.Name, QStringLiteral("Island Open"));
        QCOMPARE(competition.Veranstalter, QStringLiteral("Island Organiser"));
        QCOMPARE(competition.Datum, QDate(2019, 5, 12));
        // The year comes from the version read at opening and does not change after readAll.
        QCOMPARE(reader.reglementYear(), 2020);
    }

    // Each row is named by its format without the dot (suffix + 1 skips the '.'), for example "xls
    // WONG". The lambda returns the row so the expected date can be appended to it.
    void birthDates_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QDate>("born");
        for (const char *suffix : { ".xls", ".xlsx" }) {
            const auto row = [suffix](const char *name) -> QTestData & {
                return QTest::addRow("%s %s", suffix + 1, name) << QString::fromLatin1(suffix) << name;
            };
            row("WONG") << QDate(2004, 2, 29); // date cell
            row("LAU") << QDate(2004, 3, 1); // text 01/03/2004
            // A bare number in the range of birth years is taken as that year, with the day set to
            // 1 January.
            row("HO") << QDate(2005, 1, 1); // the number 2005: a year of birth
            // A null QDate: 1935 is taken neither as a year of birth nor as a date, so no birth
            // date is set.
            row("NG") << QDate(); // 1935: too early for a year of birth
            // Counted from the 1900 base, serial 38353 is 1 January 2005, and 75 days later (31 in
            // January, 28 in February, 16 in March) is 17 March.
            row("YIP") << QDate(2005, 3, 17); // the plain serial day 38428
        }
    }

    void birthDates()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, surname);
        QFETCH(QDate, born);
        RecordingResponder boxes;
        // Each row opens the form anew; boxes absorbs the warning about the sheet without club.
        CahkImport reader(form("form-2020" + suffix));
        QVERIFY(reader.readAll());
        const Athlete *found = athlete(reader, surname);
        QVERIFY(found);
        QCOMPARE(found->birthDate, born);
    }

    void olderForm_data() { addFormats(); }

    void olderForm()
    {
        QFETCH(QString, suffix);
        RecordingResponder boxes;
        CahkImport reader(form("form-older" + suffix));
        // This form is of the older layout, which changes where clubs, categories and exercise
        // tables are looked for.
        QVERIFY(!reader.isNewLayout());
        QVERIFY(reader.readAll());
        // No sheet of this form is skipped, so no box is raised.
        QCOMPARE(boxes.count(), 0);

        // Verein 2 names its club, federation and category beside labels; Verein 1 in F4 and G8.
        QCOMPARE(clubNames(reader), QStringList({ "Label Club", "Old Town RC" }));
        QCOMPARE(reader.clubs.at(0).Verband, QStringLiteral("MAC"));
        QCOMPARE(reader.clubs.at(0).Nation, QStringLiteral("MAC"));
        QCOMPARE(reader.clubs.at(1).Nation, QString());

        // The lookup is by Nachname, so the name the form puts in the surname cell is what is
        // searched for.
        const Athlete *ana = athlete(reader, "Ana");
        QVERIFY(ana);
        QCOMPARE(ana->Vorname, QStringLiteral("Silva"));
        QCOMPARE(ana->Nation, QStringLiteral("MAC"));
        QCOMPARE(ana->birthDate, QDate(2006, 6, 6));
        const Athlete *mueller = athlete(reader, QStringLiteral("Müller"));
        QVERIFY(mueller);
        QCOMPARE(mueller->Vorname, QStringLiteral("Anna"));
        QCOMPARE(mueller->birthDate, QDate(2003, 4, 5));
        // The gender is read from the older layout as well.
        QCOMPARE(mueller->gender, Geschlecht(2));
        // A name of Latin-1 and other letters goes whole to the name setter.
        const Athlete *mixed = athlete(reader, QStringLiteral("陳 Tai"));
        QVERIFY(mixed);
        QCOMPARE(mixed->Vorname, QStringLiteral("Chan"));

        QCOMPARE(reader.competitors.size(), 2);
        const ACCompetitorData &first = reader.competitors.at(0);
        QCOMPARE(first.getAgeClass(), AK(6)); // "Pair Open U19" beside the label
        QCOMPARE(first.getFigure(4), QStringLiteral("1005d"));
        const ACCompetitorData &second = reader.competitors.at(1);
        QCOMPARE(second.getGender(), Geschlecht(2));
        QCOMPARE(int(second.team.bestValue), 9850);
        // No "Seq." header: the table starts in row 13.
        QCOMPARE(second.getFigure(2), QStringLiteral("1003a"));

        // Verein 1, the last sheet: "Organisation" in H7 and its value in J7; no name in this layout.
        Competition competition;
        // A name is preset to show that readCompetition leaves fields it finds no value for
        // untouched.
        competition.Name = QStringLiteral("kept");
        QVERIFY(reader.readCompetition(competition));
        QCOMPARE(competition.Veranstalter, QStringLiteral("Old Town Organiser"));
        QCOMPARE(competition.Datum, QDate(2019, 6, 1));
        QCOMPARE(competition.Name, QStringLiteral("kept"));
        // The older layout's version gives 2019, unlike the 2020 form.
        QCOMPARE(reader.reglementYear(), 2019);
    }

    // No readAll runs here, so the sheet the constructor selected is the one readCompetition
    // reads.
    void competitionOfTheSelectedSheet()
    {
        // Opening leaves the first sheet selected: Verein 2 names the organiser
        // in F7 and the date, a text, beside the label "Competition date".
        RecordingResponder boxes;
        CahkImport reader(form("form-older.xlsx"));
        Competition competition;
        QVERIFY(reader.readCompetition(competition));
        QCOMPARE(competition.Veranstalter, QStringLiteral("Direct Organiser"));
        QCOMPARE(competition.Datum, QDate(2019, 5, 12));
    }

    void serialDaysFrom1904()
    {
        // The date here and the birth date below are both counted from the 1904 base of this
        // workbook.
        CahkImport reader(form("form-1904.xlsx"));
        // Before the passes the entry sheet, the first one, is selected.
        Competition competition;
        QVERIFY(reader.readCompetition(competition));
        QCOMPARE(competition.Datum, QDate(2009, 3, 18));
        // readAll still succeeds after readCompetition has read the first sheet, so the two calls
        // may come in either order.
        QVERIFY(reader.readAll());
        QCOMPARE(reader.athletes.size(), 1);
        QCOMPARE(reader.athletes.first().birthDate, QDate(2009, 3, 18));
    }

    // A1 decides both values. "2020B" gives the new layout with 2020, a plain "2020" gives the
    // older layout with 2020, "2021" gives the new layout, and "2019" gives the older one. An
    // empty A1 or "2015x" falls back to the older layout with 2017.
    void versionInA1_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("newLayout");
        QTest::addColumn<int>("year");
        QTest::newRow("2020B xls") << "form-version-2020B.xls" << true << 2020;
        QTest::newRow("2020B xlsx") << "form-version-2020B.xlsx" << true << 2020;
        QTest::newRow("2020") << "form-version-2020.xlsx" << false << 2020;
        QTest::newRow("2021") << "form-version-2021.xlsx" << true << 2021;
        QTest::newRow("2019 xls") << "form-version-2019.xls" << false << 2019;
        QTest::newRow("2019 xlsx") << "form-version-2019.xlsx" << false << 2019;
        QTest::newRow("empty") << "form-version-empty.xlsx" << false << 2017;
        QTest::newRow("2015x") << "form-version-2015x.xlsx" << false << 2017;
    }

    void versionInA1()
    {
        QFETCH(QString, file);
        QFETCH(bool, newLayout);
        QFETCH(int, year);
        CahkImport reader(form(file));
        // The version never sets an error, including when it cannot be parsed.
        QCOMPARE(reader.errorText, QString());
        QCOMPARE(reader.isNewLayout(), newLayout);
        QCOMPARE(reader.reglementYear(), year);
    }

    // Each workbook has one club and one athlete, followed by an exercise table that cannot be
    // counted: a non-number, a count of 31, or no table.
    void badExerciseTable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("x xls") << "form-bad-sequence.xls";
        QTest::newRow("x xlsx") << "form-bad-sequence.xlsx";
        QTest::newRow("31") << "form-sequence-31.xlsx";
        QTest::newRow("missing") << "form-sequence-empty.xlsx";
    }

    void badExerciseTable()
    {
        QFETCH(QString, file);
        CahkImport reader(form(file));
        // readAll fails on the table but keeps what it took before it, so the club and the athlete
        // stay in their lists while no competitor is added.
        QVERIFY(!reader.readAll());
        QCOMPARE(reader.errorText, QStringLiteral("ungültige Übungsanzahl"));
        QCOMPARE(reader.clubs.size(), 1);
        QCOMPARE(reader.athletes.size(), 1);
        QCOMPARE(reader.competitors.size(), 0);
    }

    // Only a workbook that opens but lacks a figure sheet gets its own message. A missing file,
    // plain text named .xlsx and XML named .xls all get the same wrong-format error, so the suffix
    // alone does not make a workbook.
    void notAForm_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        const QString wrongFormat = QStringLiteral("falsches Dateiformat - das ist keine CAHK Datei.");
        QTest::newRow("sheet 'figures' alone") << form(
            "form-figures-only.xlsx") << QStringLiteral("'Figure' sheet nicht gefunden - das ist keine CAHK Datei.");
        QTest::newRow("missing file") << m_dir.filePath("missing.xlsx") << wrongFormat;
        QTest::newRow("text named .xlsx") << m_dir.filePath("text.xlsx") << wrongFormat;
        QTest::newRow("entry list XML named .xls") << m_dir.filePath("text.xls") << wrongFormat;
    }

    void notAForm()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        // Both text files are rewritten before every row, because _data only computes their paths.
        for (const char *name : { "text.xlsx", "text.xls" }) {
            QFile file(m_dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("<?xml version=\"1.0\"?><Meldung/>");
        }
        RecordingResponder boxes;
        CahkImport reader(path);
        QCOMPARE(reader.errorText, error);
        // Once the constructor has failed, readAll fails too and keeps the constructor's message
        // rather than replacing it.
        QVERIFY(!reader.readAll());
        QCOMPARE(reader.errorText, error);
        QVERIFY(reader.clubs.isEmpty());
        Competition competition;
        QVERIFY(!reader.readCompetition(competition));
        // A workbook that was not opened has year 0, which lies below the 2017 fallback.
        QCOMPARE(reader.reglementYear(), 0);
        QCOMPARE(boxes.count(), 0);
    }

    // The limit counts the zip's entries and is inclusive: 10,000 entries open, 10,001 are refused
    // with the size message.
    void aWorkbookOfTooManyEntriesIsToldAsTooLarge_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("error");
        QTest::newRow("10,000 entries") << 10000 << QString();
        QTest::newRow("10,001 entries") << 10001
                                        << QStringLiteral(
                                               "Die Datei ist zu groß für eine Meldedatei (höchstens 10000 Einträge).");
    }

    void aWorkbookOfTooManyEntriesIsToldAsTooLarge()
    {
        // A sound form but for the count of its zip's entries: too large, not of another format.
        QFETCH(int, entries);
        QFETCH(QString, error);
        // A minimal workbook with one "figure" sheet, padded with empty parts named extra/N. N is
        // the current count, so each name is unique, and padding stops when the count equals
        // entries.
        QVector<SpreadsheetFiles::Part> parts
            = SpreadsheetFiles::xlsxParts({ { QStringLiteral("figure"), QByteArray() } });
        while (parts.size() < entries)
            parts.append({ QStringLiteral("extra/%1").arg(parts.size()), QByteArray() });
        const QString path = m_dir.filePath(QStringLiteral("entries-%1.xlsx").arg(entries));
        QFile file(path);
        const QByteArray bytes = SpreadsheetFiles::zip(parts);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
        file.close();
        RecordingResponder boxes;

        CahkImport reader(path);
        QCOMPARE(reader.errorText, error);
        // A positive year shows that the workbook was opened, which happens exactly when no error
        // is given.
        QCOMPARE(reader.reglementYear() > 0, error.isEmpty());
        QCOMPARE(boxes.count(), 0);
    }

    void aWorkbookBeyondItsLimitsIsToldSo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        const QString notAForm = QStringLiteral("'Figure' sheet nicht gefunden - das ist keine CAHK Datei.");

        // An XLS workbook stream of exactly the bytes given: the globals filled with records of no meaning.
        const auto xlsOfBytes = [](qint64 bytes) {
            const QVector<SpreadsheetFiles::Part> sheets { { QStringLiteral("Andere"), QByteArray() } };
            const QByteArray head = SpreadsheetFiles::xf(0);
            qint64 missing = bytes - SpreadsheetFiles::biffWorkbook(head, sheets).size();
            QByteArray filling;
            while (missing > 8004 + 4) {
                filling += SpreadsheetFiles::record(0x00EF, QByteArray(8000, 'x'));
                missing -= 8004;
            }
            filling += SpreadsheetFiles::record(0x00EF, QByteArray(int(missing - 4), 'x'));
            const QByteArray stream = SpreadsheetFiles::biffWorkbook(head + filling, sheets);
            return stream.size() == bytes ? SpreadsheetFiles::compoundFile(stream) : QByteArray();
        };
        const QString tooLarge = QStringLiteral("Die Datei ist zu groß für eine Meldedatei (höchstens 32 MiB).");
        // The file's size decides before its workbook stream is looked at: a stream of the whole limit stands in a
        // file larger than it.
        QTest::newRow("XLS file within 32 MiB") << "limit.xls" << xlsOfBytes((32 << 20) - (512 << 10)) << notAForm;
        // 32 << 20 is 33,554,432 bytes; a stream of that size already makes the compound file
        // around it larger than the limit.
        QTest::newRow("XLS of 32 MiB") << "limit.xls" << xlsOfBytes(32 << 20) << tooLarge;
        QTest::newRow("XLS of 32 MiB and a byte") << "limit.xls" << xlsOfBytes((32 << 20) + 1) << tooLarge;

        // The row tag carries its r attribute plus count - 1 generated ones, so count is the exact
        // number of attributes. Here 256 is accepted and 257 is refused, with the row's line given
        // in the message.
        const auto xlsxWithAttributes = [](int count) {
            QByteArray row = "<row r=\"1\"";
            for (int i = 0; i < count - 1; ++i)
                row += " a" + QByteArray::number(i) + "=\"\"";
            return SpreadsheetFiles::zip(SpreadsheetFiles::xlsxParts({ { QStringLiteral("Andere"), row + "/>" } }));
        };
        QTest::newRow("XLSX tag of 256 attributes") << "limit.xlsx" << xlsxWithAttributes(256) << notAForm;
        QTest::newRow("XLSX tag of 257 attributes")
            << "limit.xlsx" << xlsxWithAttributes(257)
            << QStringLiteral("Die Datei enthält in Zeile 1 ein Element mit zu vielen Attributen (höchstens 256).");
    }

    void aWorkbookBeyondItsLimitsIsToldSo()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QVERIFY(!file.isEmpty());
        const QString path = m_dir.filePath(name);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(file) == file.size());
        out.close();
        // Drops the test's copy of up to 32 MiB before the reader opens the file.
        file.clear();
        RecordingResponder boxes;
        CahkImport reader(path);
        // QTEST compares against the current row's "error" column.
        QTEST(reader.errorText, "error");
        QCOMPARE(boxes.count(), 0);
    }

    // The file size is checked on its own. An XLS grown to exactly 32 MiB still reads in full,
    // while one byte more is refused before any content is read.
    void workbookFileAboveTheLimitIsRefusedByItsSize_data()
    {
        QTest::addColumn<QString>("formName");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("error");
        const QString tooLarge = QStringLiteral("Die Datei ist zu groß für eine Meldedatei (höchstens 32 MiB).");
        // A small form followed by zeros: what the workbook holds is within every limit, the file is not.
        QTest::newRow("XLS padded to 32 MiB") << "form-2020.xls" << qint64(32 << 20) << QString();
        QTest::newRow("XLS padded to 32 MiB and a byte") << "form-2020.xls" << qint64((32 << 20) + 1) << tooLarge;
        QTest::newRow("XLS padded to 33 MiB") << "form-2020.xls" << qint64(33 << 20) << tooLarge;
        QTest::newRow("XLSX padded to 33 MiB") << "form-2020.xlsx" << qint64(33 << 20) << tooLarge;
    }

    void workbookFileAboveTheLimitIsRefusedByItsSize()
    {
        QFETCH(QString, formName);
        QFETCH(qint64, size);
        QFETCH(QString, error);
        const QString path = m_dir.filePath(QStringLiteral("padded-") + formName);
        // QFile::copy does not overwrite an existing file, so a copy left by an earlier row is
        // removed first.
        QFile::remove(path);
        QVERIFY(QFile::copy(form(formName), path));
        QFile padded(path);
        // Grown in place, the zeros take no room on the disk.
        QVERIFY(padded.resize(size));
        // Checks that the resize took effect, so a refusal can only come from the size.
        QCOMPARE(QFileInfo(path).size(), size);
        RecordingResponder boxes;
        CahkImport reader(path);
        QCOMPARE(reader.errorText, error);
        if (error.isEmpty()) {
            // The zeros after the workbook do not disturb reading: the padded copy gives the same
            // clubs as the form.
            QVERIFY(reader.readAll());
            QCOMPARE(clubNames(reader), QStringList({ "Kowloon Cyclists", "Island Riders" }));
        } else {
            // A file refused by size also fails readAll with the same message and raises no box.
            QVERIFY(!reader.readAll());
            QCOMPARE(reader.errorText, error);
            QVERIFY(reader.clubs.isEmpty());
            QCOMPARE(boxes.count(), 0);
        }
    }

    void dateTypedWithATimeKeepsItsDay_data() { addFormats(); }

    void dateTypedWithATimeKeepsItsDay()
    {
        // G7 holds 17.05.2025 09:30 as typed into a spreadsheet program: in
        // XLS a plain number with the time as its fraction, in XLSX a number
        // with a date-and-time style.
        QFETCH(QString, suffix);
        QString error;
        // Runs the Python script that writes the form-datetime workbooks into the temporary
        // directory; on failure the message it returns is shown with the failed check.
        QVERIFY2(SpreadsheetFiles::writeWithPython(QStringLiteral("write-date-styles.py"), m_dir.path(), error),
            qPrintable(error));
        CahkImport reader(m_dir.filePath("form-datetime" + suffix));
        QCOMPARE(reader.errorText, QString());
        Competition competition;
        QVERIFY(reader.readCompetition(competition));
        // Only the day is kept: the 09:30 fraction or the time part of the style is dropped.
        QCOMPARE(competition.Datum, QDate(2025, 5, 17));
        QCOMPARE(competition.Veranstalter, QStringLiteral("Organiser"));
    }

    // An oversized version falls back to the older layout with 2017 and the workbook still reads.
    // An oversized exercise number makes readAll fail, because the value is not cut to a smaller
    // width.
    void numbersBeyondTheirFieldAreRefused_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("firstSequence");
        QTest::addColumn<bool>("newLayout");
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("read");

        // 4294969317 is 2^32 + 2021, 4294967297 is 2^32 + 1: cut to 32 bits they
        // would name the 2021 form and the first exercise.
        QTest::newRow("sound form") << "2021"
                                    << "1" << true << 2021 << true;
        QTest::newRow("version 2^32") << "4294967296b"
                                      << "1" << false << 2017 << true;
        QTest::newRow("version 2^32 + 2021") << "4294969317"
                                             << "1" << false << 2017 << true;
        QTest::newRow("version beyond 64 bits") << "99999999999999999999999"
                                                << "1" << false << 2017 << true;
        QTest::newRow("exercise 2^32 + 1") << "2021"
                                           << "4294967297" << true << 2021 << false;
        QTest::newRow("exercise beyond 64 bits") << "2021"
                                                 << "18446744073709551617" << true << 2021 << false;
    }

    void numbersBeyondTheirFieldAreRefused()
    {
        QFETCH(QString, version);
        QFETCH(QString, firstSequence);
        QFETCH(bool, newLayout);
        QFETCH(int, year);
        QFETCH(bool, read);
        // Builds an inline-string cell, so the version and exercise numbers arrive as text to be
        // parsed rather than as numeric cells.
        const auto text = [](const char *cell, const QString &value) {
            return QByteArray("<c r=\"") + cell + "\" t=\"inlineStr\"><is><t>" + value.toUtf8() + "</t></is></c>";
        };
        // The club in both layouts' cells, an exercise table from row 13 on.
        QByteArray rows = "<row r=\"1\">" + text("A1", version) + "</row><row r=\"4\">" + text("F4", "Club A")
            + "</row><row r=\"5\">" + text("G5", "Club A") + "</row>";
        // Thirty exercise rows, A13 to A42, numbered 1 to 30; only the first number is replaced by
        // the row's value.
        for (int i = 1; i <= 30; ++i) {
            const QByteArray cell = "A" + QByteArray::number(12 + i);
            rows += "<row r=\"" + QByteArray::number(12 + i) + "\">"
                + text(cell.constData(), i == 1 ? firstSequence : QString::number(i)) + "</row>";
        }
        // The "figure" sheet is included so the figure-sheet check passes and only the numbers
        // decide the outcome.
        const QByteArray workbook = SpreadsheetFiles::zip(SpreadsheetFiles::xlsxParts(
            { { QStringLiteral("Club A"), rows }, { QStringLiteral("figure"), QByteArray() } }));
        const QString path = m_dir.filePath(QStringLiteral("numbers.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(workbook), qint64(workbook.size()));
        file.close();

        RecordingResponder boxes;
        CahkImport reader(path);
        QCOMPARE(reader.errorText, QString());
        QCOMPARE(reader.isNewLayout(), newLayout);
        QCOMPARE(reader.reglementYear(), year);
        QCOMPARE(reader.readAll(), read);
        // A sound table gives one competitor, and a refused number gives none.
        QCOMPARE(reader.competitors.size(), read ? 1 : 0);
        if (!read)
            QCOMPARE(reader.errorText, QStringLiteral("ungültige Übungsanzahl"));
    }

    void everyReadTakesWhatTheWorkbookHolds_data() { addFormats(); }

    void everyReadTakesWhatTheWorkbookHolds()
    {
        // The import window reads a workbook for its question and the run reads it again; a read of the
        // competition between them selects a sheet of its own.
        QFETCH(QString, suffix);
        RecordingResponder boxes;
        CahkImport reader(form("form-2020" + suffix));
        // Three rounds show that each readAll rebuilds the same lists and that readCompetition
        // still finds the last sheet, even though the previous round's readCompetition selected a
        // sheet in between.
        for (int reading = 0; reading < 3; ++reading) {
            QVERIFY(reader.readAll());
            QCOMPARE(listContents(reader),
                QStringList({ "Verein Kowloon Cyclists, Kontakt ", "Verein Island Riders, Kontakt ",
                    "Sportler Tai Man CHAN, Kowloon Cyclists", "Sportler ... 陳大文, Kowloon Cyclists",
                    "Sportler Mei WONG, Island Riders", "Sportler Ching LAU, Island Riders",
                    "Sportler Wing HO, Island Riders", "Sportler Siu NG, Island Riders",
                    "Sportler Fung YIP, Island Riders", "Bogen : Tai Man CHAN / ... 陳大文",
                    "Bogen : Mei WONG / Ching LAU / Wing HO / Siu NG / Fung YIP" }));
            Competition competition;
            QVERIFY(reader.readCompetition(competition));
            QCOMPARE(competition.Name, QStringLiteral("Island Open"));
            QCOMPARE(reader.reglementYear(), 2020);
        }
    }

    void readAllTwiceGivesTheSameLists_data() { addFormats(); }

    void readAllTwiceGivesTheSameLists()
    {
        QFETCH(QString, suffix);
        RecordingResponder boxes;
        CahkImport reader(form("form-2020" + suffix));
        QVERIFY(reader.readAll());
        // Copies of the lists are taken so the second readAll can be compared against the first
        // with TuvoDBList's equality.
        const TuvoDBList<Club> clubs = reader.clubs;
        const TuvoDBList<Athlete> athletes = reader.athletes;
        const TuvoDBList<ACCompetitorData> competitors = reader.competitors;
        // A second read replaces the lists rather than appending to them; otherwise the
        // comparisons below would fail on size.
        QVERIFY(reader.readAll());
        QVERIFY(reader.clubs == clubs);
        QVERIFY(reader.athletes == athletes);
        QVERIFY(reader.competitors == competitors);
        // Only the first club pass reports the sheet without club.
        QCOMPARE(boxes.count(), 1);
    }
};

// The class is declared with Q_OBJECT in this .cpp file, so its moc output is included right after
// the main macro.
ZELMO_TEST_MAIN(tst_CahkImport)
#include "tst_CahkImport.moc"
