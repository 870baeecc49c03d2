/*
 * Tests the wildcard path expansion, the joining of split request entries into files, and the HTML
 * summary and mail link shown before an import. initTestCase runs first; it builds a temporary
 * folder whose name holds a blank and "(" and fills it with empty files, so every path test meets
 * such characters. It also sets the German locale, which the expected summary dates rely on. The
 * summary tests feed scripted readers and compare the HTML they get whole or in parts.
 */
#include "ZelmoTest.h"

#include "helper_ImportRun.h"

#include "db/Competition.h"
#include "exchange/ImportRequest.h"
#include "exchange/MeldeImportSummary.h"

#include <QDir>
#include <QLocale>
#include <QUrl>
#include <QUrlQuery>

namespace {

/** A scripted reader whose file also names a competition. */
class ReaderWithCompetition : public ScriptedReader
{
public:
    // Fails while event has no name, so a test that leaves it unset reads as a file naming no
    // competition; otherwise copies event out.
    bool readCompetition(Competition &competition) override
    {
        if (event.Name.isEmpty())
            return false;
        competition = event;
        return true;
    }
    // The competition the file names; tests set it before asking for the summary.
    Competition event;
};

// Empty strings leave the contact's fields empty, which lets summaryContactBlock drop the name or
// the address.
Club clubWithContact(
    const QString &name, const QString &first, const QString &last, const QString &phone, const QString &mail)
{
    Club club;
    club.setName(name);
    club.contact.setVorname(first);
    club.contact.setNachname(last);
    club.contact.setTel(phone);
    club.contact.setEmail(mail);
    return club;
}

} // namespace

class tst_ImportRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void wildcardPaths_data();
    void wildcardPaths();
    void requests_data();
    void requests();

    void summaryOfUnreadableFile();
    void summaryContactBlock_data();
    void summaryContactBlock();
    void summaryEscapesFileTexts();
    void mailLinkIsEncoded();

private:
    // Absolute path of the temporary folder; every request and expected path is built on it, so
    // the blank and "(" are part of each one.
    QString root() const { return m_dir.path(); }
    void makeFile(const QString &relative);

    // A folder named with a blank and "(", as users' folders are.
    QTemporaryDir m_dir { QDir::tempPath() + QStringLiteral("/Meldungen (neu) XXXXXX") };
};

void tst_ImportRequest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Checked so that no path test passes only because the folder name happened to be plain.
    QVERIFY(root().contains(QStringLiteral(" (")));
    // Month names in the summary follow the default locale: the date 12.3.2016 is expected as "12
    // März 2016".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // "My\tData" and "My Data" both match "My*?Data", "x*y" holds a literal star, and "Club
    // (A)+[1]" holds characters special to regular expressions.
    for (const char *file : { "My Files/a.xml", "My Files/b.xml", "b.xml", "Club (A)+[1]/list.xml", "Team 1/x.xml",
             "My\tData/first.xml", "My Data/second.xml", "Ab Cd/Ef Gh/deep.xml", "x*y/z.xml", "c.xml" })
        makeFile(QString::fromUtf8(file));
}

// Only existence matters to the path tests, so each file is created empty; the QFile closes when
// it leaves scope.
void tst_ImportRequest::makeFile(const QString &relative)
{
    const QString path = m_dir.filePath(relative);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void tst_ImportRequest::wildcardPaths_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("expected");

    // "*?" in a folder name stands for one joining character, here the blank of "My Files".
    QTest::newRow("join in a folder name") << "My*?Files/a.xml"
                                           << "My Files/a.xml";
    // In the file name the same "*?" is kept as it is.
    QTest::newRow("join in the file name") << "My Files/a*?.xml"
                                           << "My Files/a*?.xml";
    QTest::newRow("without star, existing") << "My Files/a.xml"
                                            << "My Files/a.xml";
    QTest::newRow("without star, missing") << "Nowhere/a.xml"
                                           << "Nowhere/a.xml";
    QTest::newRow("nothing matches") << "Your*?Files/a.xml"
                                     << "Your*?Files/a.xml";
    QTest::newRow("brackets, parentheses and plus are literal") << "Club*?(A)+[1]/list.xml"
                                                                << "Club (A)+[1]/list.xml";
    QTest::newRow("a bracket is no character class") << "Team*?[1]/x.xml"
                                                     << "Team*?[1]/x.xml";
    // Both folders match; the tab (0x09) sorts before the blank (0x20), so "My\tData" is chosen.
    QTest::newRow("first in name order wins") << "My*?Data/first.xml"
                                              << "My\tData/first.xml";
    QTest::newRow("component by component") << "Ab*?Cd/Ef*?Gh/deep.xml"
                                            << "Ab Cd/Ef Gh/deep.xml";
    QTest::newRow("a name holding a star itself") << "x*y/z.xml"
                                                  << "x*y/z.xml";
    // "y*?Files" matches only the tail of "My Files", and a partial match does not count, so the
    // request is returned unchanged.
    QTest::newRow("the whole name must match") << "y*?Files/a.xml"
                                               << "y*?Files/a.xml";
}

void tst_ImportRequest::wildcardPaths()
{
    QFETCH(QString, request);
    QFETCH(QString, expected);
    QCOMPARE(expandWildcardPath(root() + QLatin1Char('/') + request), root() + QLatin1Char('/') + expected);
}

void tst_ImportRequest::requests_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("expected");

    // The blank of "/My Files/a.xml" split it into two entries; they are joined back into the one
    // existing file.
    QTest::newRow("name split at its blank")
        << QStringList({ "/My", "Files/a.xml" }) << QStringList({ "/My Files/a.xml" });
    QTest::newRow("single existing entry") << QStringList({ "/b.xml" }) << QStringList({ "/b.xml" });
    QTest::newRow("two files of one request")
        << QStringList({ "/My", "Files/a.xml", "/c.xml" }) << QStringList({ "/My Files/a.xml", "/c.xml" });
    // "/gibt" names nothing and "/gibt /b.xml" does not exist either, so the fragment is dropped
    // and "/b.xml" starts afresh.
    QTest::newRow("dead fragment before a valid file")
        << QStringList({ "/gibt", "/b.xml", "/c.xml" }) << QStringList({ "/b.xml", "/c.xml" });
    QTest::newRow("never resolves") << QStringList({ "/gibt", "es/nicht.xml" }) << QStringList();
    // "/My Files" exists but is a folder, so nothing is requested.
    QTest::newRow("a folder is no file") << QStringList({ "/My", "Files" }) << QStringList();
}

void tst_ImportRequest::requests()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, expected);
    // Entries that begin with "/" lie in the test folder.
    for (QString &entry : entries) {
        if (entry.startsWith(QLatin1Char('/')))
            entry.prepend(root());
    }
    for (QString &file : expected)
        file.prepend(root());
    QCOMPARE(requestedFiles(entries), expected);
}

void tst_ImportRequest::summaryOfUnreadableFile()
{
    ScriptedReader reader;
    reader.failure = QStringLiteral("kaputt");
    QCOMPARE(MeldeImportSummary::text(reader),
        QStringLiteral("<html><b>??? </b> meldet.<br><br>0 Sportler<br>0 Starter<br><br>"
                       "Wollen Sie die Meldung importieren?"));
}

void tst_ImportRequest::summaryContactBlock_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<bool>("block");

    QTest::newRow("name and address") << "Anna"
                                      << "anna@example.org" << true;
    QTest::newRow("name only") << "Anna" << QString() << true;
    QTest::newRow("address only") << QString() << "anna@example.org" << true;
    QTest::newRow("neither") << QString() << QString() << false;
}

void tst_ImportRequest::summaryContactBlock()
{
    QFETCH(QString, first);
    QFETCH(QString, mail);
    QFETCH(bool, block);

    ReaderWithCompetition reader;
    reader.event.Name = QStringLiteral("Bezirksmeisterschaft");
    reader.event.Datum = QDate(2016, 3, 12);
    // The last name follows the first, so "address only" has no name at all and "neither" has
    // neither name nor address.
    const QString last = first.isEmpty() ? QString() : QStringLiteral("Meier");
    reader.fileClubs << clubWithContact(
        QStringLiteral("RV Musterstadt"), first, last, QStringLiteral("0123 4567"), mail)
                     << clubWithContact(QStringLiteral("RSV Beispielheim"), QStringLiteral("Bernd"),
                            QStringLiteral("Adler"), QString(), QStringLiteral("bernd@example.org"));
    Athlete athlete;
    athlete.setVorname(QStringLiteral("Eva"));
    athlete.setNachname(QStringLiteral("Berg"));
    reader.fileAthletes << athlete << athlete << athlete;
    reader.fileCompetitors << ACCompetitorData() << ACCompetitorData();

    // The second club's contact never appears: only the first club's contact is shown.
    QString expected = QStringLiteral("<html><b>RV Musterstadt<br>RSV Beispielheim<br> </b> meldet für:<b> "
                                      "Bezirksmeisterschaft</b><br>am <b>12 März 2016</b>.<br><br>"
                                      "3 Sportler<br>2 Starter<br><br>");
    // The "neither" row still has a phone number, yet no block is expected: the block needs a name
    // or an address.
    if (block) {
        // The expected name is whatever Person::displayName makes of the contact; it is empty
        // exactly when the first name is.
        const QString name = Person::displayName(reader.fileClubs.first().contact);
        QCOMPARE(name.isEmpty(), first.isEmpty());
        expected += QStringLiteral("Kontakt:<br>%1<br>Tel. 0123 4567<br><a href=\"%2\">%3</a><br><br>")
                        .arg(name,
                            MeldeImportSummary::mailLink(
                                QStringLiteral("RV Musterstadt"), mail, QStringLiteral("Bezirksmeisterschaft")),
                            mail);
    }
    expected += QStringLiteral("Wollen Sie die Meldung importieren?");
    QCOMPARE(MeldeImportSummary::text(reader), expected);
}

void tst_ImportRequest::summaryEscapesFileTexts()
{
    ReaderWithCompetition reader;
    reader.event.Name = QStringLiteral("<i>Pokal</i> & Co");
    reader.event.Datum = QDate(2016, 3, 12);
    reader.fileClubs << clubWithContact(QStringLiteral("<b>Fett</b> \"RV\""), QStringLiteral("<u>Anna</u>"),
        QStringLiteral("Meier"), QStringLiteral("<script>"), QStringLiteral("a\"><img src=x>@example.org"));
    // Every text taken from the file carries markup, quotes or "&"; each must show escaped and
    // none as live markup.
    const QString text = MeldeImportSummary::text(reader);
    QVERIFY2(text.contains(QStringLiteral("&lt;b&gt;Fett&lt;/b&gt; &quot;RV&quot;<br>")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("<b> &lt;i&gt;Pokal&lt;/i&gt; &amp; Co</b>")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Tel. &lt;script&gt;<br>")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\">a&quot;&gt;&lt;img src=x&gt;@example.org</a>")), qPrintable(text));
    for (const char *markup : { "<i>", "<u>", "<script>", "<img", "<b>Fett" })
        QVERIFY2(!text.contains(QLatin1String(markup)), markup);
    // The only anchor is the mail link, and its address stays inside the attribute.
    QCOMPARE(text.count(QStringLiteral("<a ")), 1);
    // 9 is the length of the opening `<a href="`, so start points at the first character of the
    // link.
    const int start = text.indexOf(QStringLiteral("<a href=\"")) + 9;
    // The href ends at the next quote; had the address's quote stayed unescaped, href would end
    // early and would not start with "mailto:".
    const QString href = text.mid(start, text.indexOf(QLatin1Char('"'), start) - start);
    QVERIFY2(href.startsWith(QStringLiteral("mailto:")), qPrintable(href));
}

void tst_ImportRequest::mailLinkIsEncoded()
{
    // The club name, address and competition hold characters that have meaning in a URL: "?", "&",
    // "#", "<", blanks.
    const QString link = MeldeImportSummary::mailLink(
        QStringLiteral("RV <Süd> & \"Co\""), QStringLiteral("a@b.org?cc=x"), QStringLiteral("Cup?x=1&y #2"));
    // None of these may appear raw; each must be percent-encoded.
    for (QChar c : { QChar(' '), QChar('<'), QChar('>'), QChar('"'), QChar('#') })
        QVERIFY2(!link.contains(c), qPrintable(link));
    const QUrl url(link, QUrl::StrictMode);
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    // The decoded path is the club name followed by the address in angle brackets, with the
    // address's "?cc=x" kept inside it.
    QCOMPARE(url.path(QUrl::FullyDecoded), QStringLiteral("RV <Süd> & \"Co\"<a@b.org?cc=x>"));
    const QUrlQuery query(url);
    // Exactly one query item: the "&" and "#" of the competition do not start another item or a
    // fragment.
    QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 1);
    QCOMPARE(
        query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Meldung Cup?x=1&y #2"));
}

ZELMO_TEST_MAIN(tst_ImportRequest)

#include "tst_ImportRequest.moc"
