/*
 * Tests the Club record: its in-memory rules (name normalization, sameness and similarity,
 * merging, logo scaling) and its storage in a SQLite file inside a temporary folder. Before each
 * slot, init deletes the file, reopens m_db on it, creates the vereine table and resets the name
 * format, and cleanup closes the database afterwards. The helpers build clubs, solid-colour images
 * and encoded image bytes, and makeOldTable replaces the table with an older layout for the
 * upgrade tests. Each data-driven slot pairs a _data function with a slot that fetches its
 * columns, so every row runs as its own case.
 */
#include "ZelmoTest.h"

#include "SqlFailures.h"

#include "db/Club.h"
#include "db/TuvoDB.h"
#include "db/TuvoProps.h"
#include "db/TuvoUtil.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

// A Qt Test object whose private slots run as test cases, with init before each one and cleanup
// after it.
class tst_Club : public QObject
{
    Q_OBJECT

private:
    // Folder holding the database file for the lifetime of the test object; init checks that it
    // was created.
    QTemporaryDir m_dir;
    // Database reopened on a fresh file before every slot, so no test sees rows from another.
    TuvoDB m_db;

    // Serializes the image in the given format into memory through a QBuffer, so
    // LogoImage::setData can be fed non-PNG input such as BMP.
    static QByteArray encoded(const QImage &image, const char *format)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }

    // Solid-colour RGB32 image; different colours give different PNG bytes, which lets the merge
    // tests tell two logos apart.
    static QImage picture(int width, int height, const QColor &color = Qt::darkGreen)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }

    // Sets the name through setName, so trimming and the normalized cache behave as they do for
    // real input; Nation is assigned directly.
    static Club club(const QString &name, const QString &nation = QString())
    {
        Club c;
        c.setName(name);
        c.Nation = nation;
        return c;
    }

    // Collects names in list order, so a comparison against an expected list also checks the sort
    // order.
    QStringList names(const TuvoDBList<Club> &list)
    {
        QStringList result;
        for (const Club &c : list)
            result << c.Name;
        return result;
    }

    // The table as files of older versions hold it: no Nation, no Logo.
    void makeOldTable(const QString &nationColumn = QString())
    {
        // The current table is dropped and rebuilt with only the 11 old columns; a non-empty
        // nationColumn adds one extra column, which lets a test make the later ALTER clash.
        QVERIFY(m_db.exec("DROP TABLE vereine;"));
        QString sql
            = QStringLiteral("CREATE TABLE vereine ( ID INTEGER PRIMARY KEY,Name VARCHAR(32),Verband VARCHAR(32),"
                             "Nummer VARCHAR(16),Fachwart VARCHAR(32),PLZ VARCHAR(10),Ort VARCHAR(32),"
                             "Str VARCHAR(32),Tel VARCHAR(32),Email VARCHAR(64),Fax VARCHAR(32)");
        if (!nationColumn.isEmpty())
            sql += QLatin1Char(',') + nationColumn + QStringLiteral(" VARCHAR(4)");
        QVERIFY(m_db.exec(sql + QStringLiteral(" );")));
        // The contact is stored as "Meier, Anna" in Fachwart, and oldTableIsUpgraded expects it to
        // read back with Nachname "Meier".
        QVERIFY(m_db.exec("INSERT INTO vereine (Name, Verband, Fachwart, Ort) VALUES ('RV Alt', 'BAY', "
                          "'Meier, Anna', 'Ulm');"));
    }

private slots:
    // The old file is removed first so every slot starts with an empty vereine table; the name
    // format is reset because insertReadUpdateDelete switches it to 1.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(m_dir.filePath(QStringLiteral("clubs.db")));
        QVERIFY(m_db.open(m_dir.filePath(QStringLiteral("clubs.db"))));
        QVERIFY(Club::createTable(m_db));
        setNameFormat(0);
    }

    // Closing here releases the file so the next init can delete it.
    void cleanup() { m_db.close(); }

    // A new club has ID 0, a contact flagged ATTRIBUTE_CONTACT and a 300x300 logo limit. clear()
    // must restore all of these, including dbError and the contact attribute, while keeping the
    // logo limit.
    void constructedClubIsEmptyWithContactAttribute()
    {
        Club c;
        QCOMPARE(c.ID, 0);
        QVERIFY(c.Name.isEmpty() && c.Nation.isEmpty() && c.Verband.isEmpty() && c.Nummer.isEmpty());
        QCOMPARE(c.contact.Attributes, quint32(ATTRIBUTE_CONTACT));
        QCOMPARE(c.logo.maxSize, QSize(300, 300));
        QCOMPARE(Club::logoMaxSize(), QSize(300, 300));
        QVERIFY(c.logo.isNull());

        c.ID = 5;
        c.setName(QStringLiteral("X"));
        c.dbError = DB_INVALID_INDEX;
        c.contact.setOrt(QStringLiteral("Ulm"));
        c.contact.Attributes = ATTRIBUTE_ATHLETE;
        c.logo.setImage(picture(10, 10));
        c.clear();
        QCOMPARE(c.ID, 0);
        QCOMPARE(c.dbError, DB_OK);
        QVERIFY(c.Name.isEmpty() && c.contact.Ort.isEmpty() && c.logo.isNull());
        QCOMPARE(c.contact.Attributes, quint32(ATTRIBUTE_CONTACT));
        QCOMPARE(c.logo.maxSize, QSize(300, 300));
        QVERIFY(Club::emptyClub() == Club());
    }

    // Normalization drops digits, spaces, points and quotes but keeps case; '&' becomes '+' and
    // ';' becomes ',' (so "A&B; C" gives "A+B,C"), and a name of only digits normalizes to an
    // empty string.
    void normalizedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("digits and points") << "TSV 1860 Neustadt e.V."
                                           << "TSVNeustadteV";
        QTest::newRow("lower case") << "tsv neustadt ev"
                                    << "tsvneustadtev";
        QTest::newRow("quotes") << "RV \"Blau\" 'Weiss'"
                                << "RVBlauWeiss";
        QTest::newRow("cleaned for SQL") << "A&B; C"
                                         << "A+B,C";
        QTest::newRow("only digits") << "1860"
                                     << "";
    }

    void normalizedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, normalized);
        QCOMPARE(club(name).normalized(), normalized);
    }

    // setName trims the name and collapses runs of spaces ("  RV   Neustadt " becomes "RV
    // Neustadt"), and normalized() must then recompute instead of returning the value cached for
    // the first name.
    void setNameDropsTheCache()
    {
        Club c = club(QStringLiteral("RV Musterstadt"));
        QCOMPARE(c.normalized(), QStringLiteral("RVMusterstadt"));
        c.setName(QStringLiteral("  RV   Neustadt "));
        QCOMPARE(c.Name, QStringLiteral("RV Neustadt"));
        QCOMPARE(c.normalized(), QStringLiteral("RVNeustadt"));
    }

    // isSame matches equal normalized names; isSimilar also matches containment and a small
    // misspelling. A digit-only name normalizes to empty, and the rows expect it to match only the
    // same trimmed text, never another club or other digits.
    void sameness_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");
        QTest::addColumn<bool>("similar");
        QTest::newRow("digits, points, case") << "TSV 1860 Neustadt e.V."
                                              << "tsv neustadt ev" << true << true;
        QTest::newRow("contained") << "RV Musterstadt"
                                   << "RV Musterstadt-Nord" << false << true;
        QTest::newRow("trigrams") << "Radsportverein Musterstadt"
                                  << "Radsportverien Musterstadt" << false << true;
        QTest::newRow("different clubs") << "RV Musterstadt"
                                         << "TSV Neustadt" << false << false;
        QTest::newRow("digits only, other club") << "1860"
                                                 << "TSV 1860 Neustadt" << false << false;
        QTest::newRow("digits only, other club reversed") << "TSV 1860 Neustadt"
                                                          << "1860" << false << false;
        QTest::newRow("digits only, other digits") << "1860"
                                                   << "1. 1861" << false << false;
        QTest::newRow("digits only, same text") << "1860"
                                                << " 1860 " << true << true;
    }

    // Both relations are checked in both directions, so each must be symmetric.
    void sameness()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        QFETCH(bool, similar);
        const Club a = club(first);
        const Club b = club(second);
        QCOMPARE(a.isSame(b), same);
        QCOMPARE(b.isSame(a), same);
        QCOMPARE(a.isSimilar(b), similar);
        QCOMPARE(b.isSimilar(a), similar);
    }

    // With the second argument true, findSame reports the duplicate through one message and
    // returns the stored entry (ID 4). findID on a digit-only name finds nothing, returns 0 and
    // shows no further message.
    void listLookupsUseTheClubTests()
    {
        // Records the message box requests so their count and text can be checked.
        RecordingResponder responder;
        TuvoDBList<Club> list;
        Club stored = club(QStringLiteral("TSV 1860 Neustadt e.V."));
        stored.ID = 4;
        list.append(stored);
        Club probe = club(QStringLiteral("tsv neustadt ev"));
        const Club *found = list.findSame(probe, true);
        QVERIFY(found);
        QCOMPARE(found->ID, 4);
        QCOMPARE(responder.count(), 1);
        QCOMPARE(responder.last().text, QStringLiteral("Verein 'TSV 1860 Neustadt e.V.' existiert bereits!\n"));
        QCOMPARE(list.findID(club(QStringLiteral("1860")), true), 0);
        QCOMPARE(responder.count(), 1);
    }

    // Markup and '&' in a club name reach the message text as entities (&lt;, &gt;, &amp;), while
    // the surrounding question keeps its own <b> and <p> tags. One request is expected from
    // findSame and one from findSimilar.
    void duplicateQuestionsShowMarkupAsText()
    {
        // An imported club name must not change what the user reads in the boxes.
        RecordingResponder responder;
        // Answering No to the similarity question makes findSimilar return no club.
        responder.answer({ MessageBox::No });
        TuvoDBList<Club> list;
        Club stored = club(QStringLiteral("<i>RV</i> Musterstadt & Co"));
        stored.ID = 4;
        list.append(stored);

        QVERIFY(list.findSame(club(QStringLiteral("<i>RV</i> Musterstadt & Co")), true));
        QVERIFY(!list.findSimilar(club(QStringLiteral("<i>RV</i> Musterstadt & Co e.V.")), true));
        QCOMPARE(responder.count(), 2);
        QCOMPARE(responder.requests.at(0).text,
            QStringLiteral("Verein '&lt;i&gt;RV&lt;/i&gt; Musterstadt &amp; Co' existiert bereits!\n"));
        QCOMPARE(responder.requests.at(1).text,
            QStringLiteral("Die Verein <b>&lt;i&gt;RV&lt;/i&gt; Musterstadt &amp; Co e.V.</b> und "
                           "<b>&lt;i&gt;RV&lt;/i&gt; Musterstadt &amp; Co</b> sind sehr ähnlich.<p>"
                           "Handelt es sich um den gleichen Verein ?"));
        // Shown as rich text either way, so the escaped values read as they are stored.
        for (const MessageRequest &request : responder.requests)
            QCOMPARE(request.format, Qt::RichText);
    }

    // Equality ignores the logo limit, sqlText and dbError, but a changed contact field or a
    // different logo image makes two clubs unequal.
    void equality()
    {
        Club a = club(QStringLiteral("RV"), QStringLiteral("GER"));
        Club b = a;
        b.logo.maxSize = QSize(10, 10);
        b.sqlText = QStringLiteral("x");
        b.dbError = DB_INVALID_INDEX;
        QVERIFY(a == b);
        b.contact.setTel(QStringLiteral("123"));
        QVERIFY(a != b);
        // b is reset to a first so that only the logo differs in the last check.
        b = a;
        b.logo.setImage(picture(5, 5));
        QVERIFY(a != b);
    }

    // Scaling keeps the aspect ratio within maxSize: 600x200 at 300x300 scales by 1/2 to 300x100,
    // and 100x900 scales by 1/3 to 33x300. A logo that already fits is not enlarged, and (-1,-1)
    // sets no limit.
    void logoScaling_data()
    {
        QTest::addColumn<QSize>("input");
        QTest::addColumn<QSize>("maxSize");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("wide logo") << QSize(600, 200) << QSize(300, 300) << QSize(300, 100);
        QTest::newRow("tall logo") << QSize(100, 900) << QSize(300, 300) << QSize(33, 300);
        QTest::newRow("small logo kept") << QSize(200, 100) << QSize(300, 300) << QSize(200, 100);
        QTest::newRow("no limit") << QSize(600, 200) << QSize(-1, -1) << QSize(600, 200);
    }

    void logoScaling()
    {
        QFETCH(QSize, input);
        QFETCH(QSize, maxSize);
        QFETCH(QSize, stored);
        // The limit is fixed at construction and applied on every set call.
        LogoImage logo(maxSize);
        // Any format goes in; PNG comes out.
        QVERIFY(logo.setData(encoded(picture(input.width(), input.height()), "BMP")));
        // Whatever format went in, png holds PNG data, checked by its signature.
        QVERIFY(logo.png.startsWith("\x89PNG"));
        QCOMPARE(logo.image().size(), stored);
        // The pixmap path must scale exactly like the byte path.
        QVERIFY(logo.setPixmap(QPixmap::fromImage(picture(input.width(), input.height()))));
        QCOMPARE(logo.image().size(), stored);
    }

    // A failed setData or setPixmap also drops the image set before it, leaving the logo null
    // instead of keeping the old picture.
    void logoRejectsWhatIsNoPicture()
    {
        LogoImage logo(Club::logoMaxSize());
        QVERIFY(logo.setImage(picture(20, 20)));
        QVERIFY(!logo.setData(QByteArray("no picture at all")));
        QVERIFY(logo.isNull());
        QVERIFY(logo.setImage(picture(20, 20)));
        QVERIFY(!logo.setPixmap(QPixmap()));
        QVERIFY(logo.isNull());
    }

    // setMaxSize rescales the image already stored: 600x200 under a 150x150 limit scales by 1/4 to
    // 150x50.
    void logoMaxSizeIsReapplied()
    {
        LogoImage logo(QSize(-1, -1));
        QVERIFY(logo.setImage(picture(600, 200)));
        QCOMPARE(logo.image().size(), QSize(600, 200));
        QVERIFY(logo.setMaxSize(QSize(150, 150)));
        QCOMPARE(logo.maxSize, QSize(150, 150));
        QCOMPARE(logo.image().size(), QSize(150, 50));
    }

    // Name format 1 stores the contact as "Nachname, Vorname" in Fachwart. Double quotes in the
    // club name come back as single quotes, and the 600x200 logo is stored scaled to 300x100 with
    // unchanged PNG bytes.
    void insertReadUpdateDelete()
    {
        setNameFormat(1);
        Club c = club(QStringLiteral("RV \"Adler\" Musterstadt"), QStringLiteral("GER"));
        c.Verband = QStringLiteral("BAY");
        c.Nummer = QStringLiteral("12-3");
        c.contact.setVorname(QStringLiteral("Anna Lena"));
        c.contact.setNachname(QStringLiteral("Meier"));
        c.contact.setPLZ(QStringLiteral("89073"));
        c.contact.setOrt(QStringLiteral("Ulm"));
        c.contact.setStr(QStringLiteral("Hauptstr. 1"));
        c.contact.setTel(QStringLiteral("0731 1"));
        c.contact.setEmail(QStringLiteral("a@b.de"));
        c.contact.setFax(QStringLiteral("0731 2"));
        QVERIFY(c.logo.setImage(picture(600, 200)));
        // insertInto returns the new row ID and also writes it into c.ID.
        const int id = c.insertInto(m_db);
        QVERIFY(id > 0);
        QCOMPARE(c.ID, id);

        Club back;
        // A last argument of true loads the logo; the call with false further down leaves it null
        // but still fills Nation.
        QVERIFY(Club::selectById(m_db, back, id, true));
        QCOMPARE(back.Name, QStringLiteral("RV 'Adler' Musterstadt"));
        QCOMPARE(back.Verband, QStringLiteral("BAY"));
        QCOMPARE(back.Nation, QStringLiteral("GER"));
        QCOMPARE(back.Nummer, QStringLiteral("12-3"));
        QCOMPARE(back.contact.Vorname, QStringLiteral("Anna Lena"));
        QCOMPARE(back.contact.Nachname, QStringLiteral("Meier"));
        QCOMPARE(back.contact.Fax, QStringLiteral("0731 2"));
        QCOMPARE(back.contact.Email, QStringLiteral("a@b.de"));
        QCOMPARE(back.contact.Attributes, quint32(ATTRIBUTE_CONTACT));
        QCOMPARE(back.logo.png, c.logo.png);
        QCOMPARE(back.logo.image().size(), QSize(300, 100));

        // The stored logo stays Base64 of the compressed PNG bytes.
        QueryResult raw;
        // The raw Logo column must equal blobToText of the PNG bytes, which decodes as Base64 and
        // then qUncompress back to PNG data.
        QVERIFY(m_db.select(QStringLiteral("SELECT Logo, Fachwart FROM vereine WHERE ID = %1;").arg(id), raw));
        QCOMPARE(raw.value(0, 0), blobToText(c.logo.png));
        QVERIFY(qUncompress(QByteArray::fromBase64(raw.value(0, 0).toLatin1())).startsWith("\x89PNG"));
        QCOMPARE(raw.value(0, 1), QStringLiteral("Meier, Anna Lena"));

        Club noLogo;
        QVERIFY(Club::selectById(m_db, noLogo, id, false));
        QVERIFY(noLogo.logo.isNull());
        QCOMPARE(noLogo.Nation, QStringLiteral("GER"));

        back.Nummer = QStringLiteral("99");
        QVERIFY(back.updateIn(m_db));
        QCOMPARE(m_db.count("vereine"), 1);
        QVERIFY(Club::selectById(m_db, noLogo, id, false));
        QCOMPARE(noLogo.Nummer, QStringLiteral("99"));

        // ID 0 is refused. After the delete, selectById fails and leaves the passed club as it was
        // (Nummer still "99").
        QVERIFY(!Club::deleteById(m_db, 0));
        QVERIFY(Club::deleteById(m_db, id));
        QVERIFY(!Club::selectById(m_db, noLogo, id, false));
        QCOMPARE(noLogo.Nummer, QStringLiteral("99"));
    }

    // With format 0 the stored contact name still reads back split into Vorname and Nachname, just
    // as the format-1 text does in insertReadUpdateDelete.
    void contactNameReadsBackInBothForms()
    {
        setNameFormat(0);
        Club c = club(QStringLiteral("RV"));
        c.contact.setName(QStringLiteral("Anna Meier"));
        const int id = c.insertInto(m_db);
        Club back;
        QVERIFY(Club::selectById(m_db, back, id, true));
        QCOMPARE(back.contact.Vorname, QStringLiteral("Anna"));
        QCOMPARE(back.contact.Nachname, QStringLiteral("Meier"));
    }

    // Without an ID, updateIn sets DB_INVALID_INDEX, builds no SQL text and writes nothing.
    // selectById with ID 0 fails without touching the target club.
    void updateWithoutIdRunsNothing()
    {
        Club c = club(QStringLiteral("RV"));
        QVERIFY(!c.updateIn(m_db));
        QCOMPARE(c.dbError, DB_INVALID_INDEX);
        QVERIFY(c.sqlText.isEmpty());
        QCOMPARE(m_db.count("vereine"), 0);
        Club target = club(QStringLiteral("keep"));
        QVERIFY(!Club::selectById(m_db, target, 0, true));
        QCOMPARE(target.Name, QStringLiteral("keep"));
    }

    // Dropping the table makes the INSERT fail, and insertInto then returns -1 and stores -1 as
    // the club's ID.
    void insertFailureGivesMinusOne()
    {
        announceSqlFailures();
        QVERIFY(m_db.exec("DROP TABLE vereine;"));
        Club c = club(QStringLiteral("RV"));
        QCOMPARE(c.insertInto(m_db), -1);
        QCOMPARE(c.ID, -1);
    }

    // Sort 1 orders by name, 2 by Verband (BAD, BAY, NRW gives C, A, B) and 3 by PLZ (1, 2, 3
    // gives B, C, A), and 0 is expected to give insertion order. A filter name with double quotes
    // finds the row stored with single quotes, and name and number filters combine.
    void filtersAndSortOrders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nummer");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("all by name") << ""
                                     << "" << 1 << QStringList { "A 'Quote'", "B", "C" };
        QTest::newRow("all by federation") << ""
                                           << "" << 2 << QStringList { "C", "A 'Quote'", "B" };
        QTest::newRow("all by postcode") << ""
                                         << "" << 3 << QStringList { "B", "C", "A 'Quote'" };
        QTest::newRow("unsorted") << ""
                                  << "" << 0 << QStringList { "B", "A 'Quote'", "C" };
        QTest::newRow("name with double quote") << "A \"Quote\""
                                                << "" << 0 << QStringList { "A 'Quote'" };
        QTest::newRow("number") << ""
                                << "7" << 1 << QStringList { "B", "C" };
        QTest::newRow("name and number") << "C"
                                         << "7" << 0 << QStringList { "C" };
    }

    void filtersAndSortOrders()
    {
        QFETCH(QString, name);
        QFETCH(QString, nummer);
        QFETCH(int, sort);
        QFETCH(QStringList, found);
        const struct
        {
            const char *name, *verband, *plz, *nummer;
        } rows[] = { { "B", "NRW", "1", "7" }, { "A \"Quote\"", "BAY", "3", "8" }, { "C", "BAD", "2", "7" } };
        for (const auto &row : rows) {
            Club c = club(QString::fromUtf8(row.name));
            c.Verband = QString::fromUtf8(row.verband);
            c.contact.setPLZ(QString::fromUtf8(row.plz));
            c.Nummer = QString::fromUtf8(row.nummer);
            QVERIFY(c.insertInto(m_db) > 0);
        }
        Club filter;
        filter.Name = name;
        filter.Nummer = nummer;
        TuvoDBList<Club> list;
        // A blank club is placed in the list first; the expected names do not include it, so
        // selectClubs must replace the list contents rather than append to them.
        list.append(Club());
        // A last argument of false selects the named-column query that fails on the old table in
        // oldTableIsUpgraded.
        QVERIFY(Club::selectClubs(m_db, list, &filter, sort, false));
        QCOMPARE(names(list), found);
    }

    // The full-row query reads the 11-column old row and leaves Nation and the logo empty; the
    // named-column query fails and empties the list. createTable then appends Nation and Logo as
    // columns 11 and 12.
    void oldTableIsUpgraded()
    {
        makeOldTable();
        TuvoDBList<Club> list;
        // Before the upgrade: the full row is shorter, the narrow query names a missing column.
        QVERIFY(Club::selectClubs(m_db, list, nullptr, 0, true));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().contact.Nachname, QStringLiteral("Meier"));
        QVERIFY(list.first().Nation.isEmpty());
        QVERIFY(list.first().logo.isNull());
        // A failed select leaves the list empty, not holding the rows from the earlier call.
        QVERIFY(!Club::selectClubs(m_db, list, nullptr, 0, false));
        QVERIFY(list.isEmpty());

        // createTable on an existing older table upgrades it in place, keeping the row.
        QVERIFY(Club::createTable(m_db));
        QueryResult columns;
        QVERIFY(m_db.getColumns("vereine", columns));
        QCOMPARE(columns.names.mid(11), (QStringList { "Nation", "Logo" }));
        QCOMPARE(columns.types.mid(11), (QStringList { "VARCHAR (4)", "BLOB" }));
        QVERIFY(Club::selectClubs(m_db, list, nullptr, 0, false));
        QCOMPARE(list.size(), 1);
        // A second run finds nothing to do.
        QVERIFY(Club::upgradeTable(m_db));
    }

    // The Nation ALTER fails against the existing "nation" column, and Logo is then not added, so
    // the upgrade stops at the first failing statement instead of continuing.
    void failedUpgradeStopsAtTheFirstStatement()
    {
        announceSqlFailures();
        // SQLite names are case-insensitive: adding Nation to a table with "nation" fails.
        makeOldTable(QStringLiteral("nation"));
        QVERIFY(!Club::upgradeTable(m_db));
        QVERIFY(m_db.errorText().contains(QStringLiteral("duplicate column")));
        QueryResult columns;
        QVERIFY(m_db.getColumns("vereine", columns));
        QVERIFY(!columns.names.contains(QStringLiteral("Logo")));
    }

    // The stored CREATE text is compared exactly, including the padding after column names and
    // "VARCHAR (4)" with a space, which matches the column types read back in oldTableIsUpgraded.
    void newTableHasTheStoredLayout()
    {
        QueryResult result;
        QVERIFY(m_db.select("SELECT sql FROM sqlite_master WHERE name = 'vereine';", result));
        QCOMPARE(result.value(0, 0),
            QStringLiteral("CREATE TABLE vereine ( ID       INTEGER PRIMARY KEY,Name     VARCHAR(32),Verband  "
                           "VARCHAR(32),Nummer   VARCHAR(16),Fachwart VARCHAR(32),PLZ      VARCHAR(10),Ort      "
                           "VARCHAR(32),Str      VARCHAR(32),Tel      VARCHAR(32),Email    VARCHAR(64),Fax      "
                           "VARCHAR(32),Nation   VARCHAR (4),Logo     BLOB )"));
    }

    // deleteAll empties the table and fails with the database's error text once the table is gone.
    // The BEGIN/COMMIT at the end can only succeed if deleteAll ended its transaction on that
    // failure.
    void deleteAll()
    {
        announceSqlFailures();
        QVERIFY(club(QStringLiteral("A")).insertInto(m_db) > 0);
        Club b = club(QStringLiteral("B"));
        QVERIFY(b.insertInto(m_db) > 0);
        QVERIFY(Club::deleteAll(m_db));
        QCOMPARE(m_db.count("vereine"), 0);
        QVERIFY(m_db.exec("DROP TABLE vereine;"));
        QVERIFY(!Club::deleteAll(m_db));
        QVERIFY(m_db.errorText().contains(QStringLiteral("no such table")));
        // No transaction is left open.
        QVERIFY(m_db.exec("BEGIN TRANSACTION t; COMMIT TRANSACTION t;"));
    }

    // With equal names: an empty own Nation is filled silently even without force; a differing one
    // is only reported unless forced. An empty Nation on the other club changes nothing even when
    // forced, and the report HTML-escapes both values while the stored Nation stays raw.
    void merge_data()
    {
        QTest::addColumn<QString>("ownNation");
        QTest::addColumn<QString>("otherNation");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("nation");
        QTest::addColumn<QString>("report");
        QTest::newRow("missing nation taken silently") << ""
                                                       << "GER" << false << true << "GER"
                                                       << "";
        QTest::newRow("differing nation reported") << "AUT"
                                                   << "GER" << false << false << "AUT"
                                                   << "<b>Nation:</b>  AUT --> GER<br>\n";
        QTest::newRow("differing nation forced") << "AUT"
                                                 << "GER" << true << true << "GER"
                                                 << "";
        QTest::newRow("other empty") << "AUT"
                                     << "" << true << false << "AUT"
                                     << "";
        QTest::newRow("values escaped") << "<A>"
                                        << "B&C" << false << false << "<A>"
                                        << "<b>Nation:</b>  &lt;A&gt; --> B&amp;C<br>\n";
    }

    // The return value says whether own was changed, and text receives the report of differences
    // that were not applied.
    void merge()
    {
        QFETCH(QString, ownNation);
        QFETCH(QString, otherNation);
        QFETCH(bool, force);
        QFETCH(bool, changed);
        QFETCH(QString, nation);
        QFETCH(QString, report);
        Club own = club(QStringLiteral("TSV 1860 Neustadt e.V."), ownNation);
        const Club other = club(QStringLiteral("TSV 1860 Neustadt e.V."), otherNation);
        QString text;
        QCOMPARE(own.merge(other, force, &text), changed);
        QCOMPARE(own.Nation, nation);
        QCOMPARE(text, report);
    }

    // Only same or similar clubs are merged: unrelated names return false even when forced, leave
    // the report empty and change no field.
    void mergeOfUnrelatedClubsChangesNothing()
    {
        Club own = club(QStringLiteral("RV Musterstadt"));
        const Club other = club(QStringLiteral("TSV Neustadt"), QStringLiteral("GER"));
        QString text;
        QVERIFY(!own.merge(other, true, &text));
        QVERIFY(text.isEmpty());
        QVERIFY(own.Nation.isEmpty());
        QCOMPARE(own.Name, QStringLiteral("RV Musterstadt"));
    }

    // The report lists Name, Verband, Nation, Nummer and Logo in that order, then a contact
    // section; without force none of these fields change.
    void mergeReportsEveryDifference()
    {
        Club own = club(QStringLiteral("RV Musterstadt"), QStringLiteral("GER"));
        own.Verband = QStringLiteral("BAY");
        own.Nummer = QStringLiteral("1");
        own.contact.setName(QStringLiteral("Anna Meier"));
        own.contact.setOrt(QStringLiteral("Köln"));
        QVERIFY(own.logo.setImage(picture(10, 10, Qt::red)));
        Club other = club(QStringLiteral("RV Musterstadt 1920"), QStringLiteral("AUT"));
        other.Verband = QStringLiteral("BAD");
        other.Nummer = QStringLiteral("2");
        other.contact.setName(QStringLiteral("Anna Meier"));
        other.contact.setOrt(QStringLiteral("Bonn"));
        QVERIFY(other.logo.setImage(picture(10, 10, Qt::blue)));

        QString text;
        QVERIFY(!own.merge(other, false, &text));
        QVERIFY(text.startsWith(QStringLiteral("<b>Name:</b>  RV Musterstadt --> RV Musterstadt 1920<br>\n"
                                               "<b>Verband:</b>  BAY --> BAD<br>\n"
                                               "<b>Nation:</b>  GER --> AUT<br>\n"
                                               "<b>Nummer:</b>  1 --> 2<br>\n"
                                               "<b>Logo</b> ist geändert<br>\n"
                                               "<p>Kontakt:<br>")));
        QVERIFY(text.contains(QStringLiteral("Bonn")));
        QCOMPARE(own.Name, QStringLiteral("RV Musterstadt"));
        QCOMPARE(own.contact.Ort, QStringLiteral("Köln"));

        // The second pass after the user's consent takes everything over.
        QVERIFY(own.merge(other, true, nullptr));
        // A null report pointer is accepted. The forced merge takes the longer name, and
        // normalized() drops its digits, so it stays "RVMusterstadt".
        QCOMPARE(own.Name, QStringLiteral("RV Musterstadt 1920"));
        QCOMPARE(own.normalized(), QStringLiteral("RVMusterstadt"));
        QCOMPARE(own.Verband, QStringLiteral("BAD"));
        QCOMPARE(own.Nummer, QStringLiteral("2"));
        QCOMPARE(own.logo.png, other.logo.png);
        QCOMPARE(own.contact.Ort, QStringLiteral("Bonn"));
        QString again;
        QVERIFY(!own.merge(other, false, &again));
        QVERIFY(again.isEmpty());
    }

    // mergeMatched treats the stored club as already matched to the listed one. A stored name
    // unlike the listed name is kept and not reported, while the other fields still merge; a
    // similar name (contained, as with "RV Alpha 1860") is reported and is taken only when forced.
    void mergeOfAMatchedClubKeepsANameGivenSince_data()
    {
        // The stored club's name now; whether its differences are forced; what the merge takes, reports and leaves.
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("verband");
        QTest::newRow("renamed unlike, asked") << "RV Omega" << false << false << "<b>Verband:</b>  BW --> BAY<br>\n"
                                               << "RV Omega"
                                               << "BW";
        QTest::newRow("renamed unlike, taken") << "RV Omega" << true << true << ""
                                               << "RV Omega"
                                               << "BAY";
        QTest::newRow("renamed alike, asked")
            << "RV Alpha 1860" << false << false
            << "<b>Name:</b>  RV Alpha 1860 --> RV Alpha<br>\n<b>Verband:</b>  BW --> BAY<br>\n"
            << "RV Alpha 1860"
            << "BW";
        QTest::newRow("renamed alike, taken") << "RV Alpha 1860" << true << true << ""
                                              << "RV Alpha"
                                              << "BAY";
    }

    void mergeOfAMatchedClubKeepsANameGivenSince()
    {
        QFETCH(QString, storedName);
        QFETCH(bool, force);
        QFETCH(bool, changed);
        QFETCH(QString, report);
        QFETCH(QString, name);
        QFETCH(QString, verband);
        Club stored = club(storedName);
        stored.Verband = QStringLiteral("BW");
        Club listed = club(QStringLiteral("RV Alpha"));
        listed.Verband = QStringLiteral("BAY");
        QString text;
        QCOMPARE(stored.mergeMatched(listed, force, &text), changed);
        QCOMPARE(text, report);
        QCOMPARE(stored.Name, name);
        QCOMPARE(stored.Verband, verband);
    }

    // A missing logo is taken without force and without any report, together with the other club's
    // logo limit (50x50).
    void mergeTakesAMissingLogo()
    {
        Club own = club(QStringLiteral("RV Musterstadt"));
        Club other = club(QStringLiteral("RV Musterstadt"));
        other.logo.maxSize = QSize(50, 50);
        QVERIFY(other.logo.setImage(picture(10, 10)));
        QString text;
        QVERIFY(own.merge(other, false, &text));
        QVERIFY(text.isEmpty());
        QCOMPARE(own.logo.png, other.logo.png);
        QCOMPARE(own.logo.maxSize, QSize(50, 50));
    }
};

ZELMO_TEST_MAIN(tst_Club)
#include "tst_Club.moc"
