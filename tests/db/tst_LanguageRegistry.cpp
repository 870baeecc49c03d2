/*
 * Checks the language registry against a pack tree built in a temporary folder. initTestCase
 * creates the folders, name files, flags, rule books and translation files once and scans them,
 * and every later test reads that one scan through findLanguage, languageList and
 * languageForNation. The catalogue of base texts is compared by id, first plain and then through a
 * translator that echoes each lookup. loadLanguage runs through a sequence whose steps depend on
 * the translators and stored choice the step before left behind. The last two tests attach a data
 * file to TuvoProps and show its stored choice winning over the settings store.
 */
#include "ZelmoTest.h"

#include "db/BaseText.h"
#include "db/LanguageRegistry.h"
#include "db/TuvoDB.h"
#include "db/TuvoProps.h"

#include <QImage>
#include <QPainter>
#include <QSettings>

#include <algorithm>
#include <climits>

namespace {

// One catalogue entry: the translation context and the German source text that baseText must give
// for the id equal to the entry's index.
struct Expected
{
    // Context handed to the translator, checked verbatim by the echo test.
    const char *context;
    const char *text;
};

// The catalogue as the forms, dialogs and editors expect it.
const Expected expectedTexts[] = {
    { "Wertungsbogen", "Wertungsbogen" }, // 0
    { "Wertungsbogen", "Trainingsbogen" }, // 1
    { "Wertungsbogen", "Wertungsblatt" }, // 2
    { "Wertungsbogen", "für Kunstradsport-Wettbewerbe" }, // 3
    { "Wertungsbogen", "UCI-ID" }, // 4
    { "Wertungsbogen", "Wettbewerber" }, // 5
    { "Wertungsbogen", "Pers. Bestl:" }, // 6
    { "Wertungsbogen", "Pkt." }, // 7
    { "Wertungsbogen", "am:" }, // 8
    { "Wertungsbogen", "in" }, // 9
    { "Wertungsbogen", "Verband:" }, // 10
    { "Wertungsbogen", "Verein:" }, // 11
    { "Wertungsbogen", "Wettbewerb:" }, // 12
    { "Wertungsbogen", "Datum/Ort:" }, // 13
    { "Wertungsbogen", "Veranstalter:" }, // 14
    { "Wertungsbogen", "Disziplin:" }, // 15
    { "Wertungsbogen", "Startnummer" }, // 16
    { "Wertungsbogen", "Lfd.\nNr." }, // 17
    { "Wertungsbogen", "Übungs\nNr." }, // 18
    { "Wertungsbogen", "Übungstext" }, // 19
    { "Wertungsbogen", "Punkt-\nWert" }, // 20
    { "Wertungsbogen", "Takt-\nPunkte" }, // 21
    { "Wertungsbogen", "Schwierigkeit" }, // 22
    { "Wertungsbogen", "Ausführung\nZeichen" }, // 23
    { "Wertungsbogen", "Ausführung" }, // 24
    { "Wertungsbogen", "Wertungsbogen geprüft von:" }, // 25
    { "Wertungsbogen", "Unterschrift" }, // 26
    { "Wertungsbogen", "Ansager:" }, // 27
    { "Wertungsbogen", "Schreiber:" }, // 28
    { "Wertungsbogen", "Chief:" }, // 29
    { "Wertungsbogen", "SCHWIERIGKEITS-PUNKTE:" }, // 30
    { "Wertungsbogen", "+ Taktische Punkte:" }, // 31
    { "Wertungsbogen", "GESAMTPUNKTE:" }, // 32
    { "Wertungsbogen", "ERGEBNIS:" }, // 33
    { "Wertungsbogen", "+ Ergebnis Jury 2" }, // 34
    { "Wertungsbogen", "+ Ergebnis Jury 3" }, // 35
    { "Wertungsbogen", "Jury 1 + 2 (+ 3)" }, // 36
    { "Wertungsbogen", "Abzug Ausführung:" }, // 37
    { "Wertungsbogen", "Abzug Schwierigkeit:" }, // 38
    { "Wertungsbogen", "ausgefahren:" }, // 39
    { "Wertungsbogen", "Gesamtabzug:" }, // 40
    { "Wertungsbogen", ": 2 oder 3 =" }, // 41
    { "Wertungsbogen", "Punkte" }, // 42
    { "Wertungsbogen", "aufgestellt:" }, // 43
    { "Wertungsbogen", "WB Name:" }, // 44
    { "Wertungsbogen", "Prüfsumme:" }, // 45
    { "AddressDB", "Anprechpartner:" }, // 46
    { "AddressDB", "Fachwart:" }, // 47
    { "AddressDB", "Str.:" }, // 48
    { "AddressDB", "PLZ:" }, // 49
    { "AddressDB", "Ort:" }, // 50
    { "AddressDB", "Tel.:" }, // 51
    { "AddressDB", "Fax.:" }, // 52
    { "AddressDB", "Email:" }, // 53
    { "AddressDB", "Starter" }, // 54
    { "AddressDB", "Nachname:" }, // 55
    { "AddressDB", "Vorname:" }, // 56
    { "AddressDB", "geboren:" }, // 57
    { "AddressDB", "m" }, // 58
    { "AddressDB", "w" }, // 59
    { "AddressDB", "Sportler" }, // 60
    { "AddressDB", "Jahrgang" }, // 61
    { "AddressDB", "Name" }, // 62
    { "AddressDB", "Nation" }, // 63
    { "QPlatformTheme", "Save" }, // 64
    { "QPlatformTheme", "Open" }, // 65
    { "QPlatformTheme", "Close" }, // 66
    { "QLineEdit", "Delete" }, // 67
    { "QPlatformTheme", "Cancel" }, // 68
    { "QLineEdit", "&Copy" }, // 69
    { "QLineEdit", "Cu&t" }, // 70
    { "QLineEdit", "&Paste" }, // 71
    { "QPlatformTheme", "Discard" }, // 72
    { "QPlatformTheme", "Ok" }, // 73
    { "TuvoBaseText", "Duplizieren" }, // 74
    { "TuvoBaseText", "Bearbeiten" }, // 75
    { "QPlatformTheme", "Help" }, // 76
    { "QPrintPreviewDialog", "Print" }, // 77
    { "QPrintWidget", "Printer" }, // 78
    { "QPrintPreviewDialog", "Print Preview" }, // 79
    { "TuvoBaseText", "Reglement" }, // 80
    { "TuvoBaseText", "Browse..." }, // 81
    { "TuvoBaseText", "Prüfen" }, // 82
    { "QPlatformTheme", "Abort" }, // 83
    { "TuvoBaseText", "Tauschen" }, // 84
    { "QFileDialog", "%1 already exists.\nDo you want to replace it?" }, // 85
    { "QFileDialog", "Are sure you want to delete '%1'?" }, // 86
    { "TuvoBaseText", "DE" }, // 87
};

/** Answers every lookup with its context and source text, so the lookups themselves can be seen. */
class EchoTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *disambiguation, int n) const override
    {
        // A lookup with a disambiguation or a plural count gets a marker that matches no expected
        // string, so such a lookup fails the comparison.
        if (disambiguation || n != -1)
            return QStringLiteral("unexpected");
        return QString::fromUtf8(context) + QLatin1Char('|') + QString::fromUtf8(source);
    }
    // An echo translator loads no file, so the inherited isEmpty would report it empty; answering
    // false makes it count as having translations when it is installed.
    bool isEmpty() const override { return false; }
};

/** Counts the language-change events the application receives. */
class LanguageChangeCounter : public QObject
{
public:
    // Filters events for the whole application from construction to destruction, so a counter on
    // the stack counts only within its own test.
    LanguageChangeCounter() { qApp->installEventFilter(this); }
    ~LanguageChangeCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An application-wide filter sees events for every object; comparing watched with qApp
        // counts each language change once, not once per receiving object.
        if (watched == qApp && event->type() == QEvent::LanguageChange)
            ++count;
        // Returning false lets every event go on to its receiver.
        return false;
    }
    int count = 0;
};

// Appends one tagged block: the tag byte, the data length as a big-endian 32-bit number
// (QDataStream's default byte order), then the data itself.
void appendBlock(QByteArray &out, quint8 tag, const QByteArray &data)
{
    out.append(char(tag));
    QDataStream(&out, QIODevice::Append) << quint32(data.size());
    out.append(data);
}

// ELF hash of the UTF-8 source text, the key makeQm sorts its table by. Each byte is shifted in
// four bits at a time; whenever the top four bits fill, they are folded back in at bits 4 to 7 and
// then cleared. For "AB": 0x41, then 0x410 + 0x42 = 0x452. A result of 0 is returned as 1.
quint32 elfHash(const QByteArray &text)
{
    quint32 h = 0;
    for (const char c : text) {
        h = (h << 4) + quint8(c);
        const quint32 g = h & 0xf0000000;
        if (g)
            h ^= g >> 24;
        h &= ~g;
    }
    return h ? h : 1;
}

/** A translation file in the toolkit's binary format, for messages (context, source, translation). */
QByteArray makeQm(const QList<QStringList> &messages)
{
    // Fixed 16-byte header that every file written here starts with.
    static const uchar magic[16]
        = { 0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95, 0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd };
    QByteArray messageBlock;
    QList<QPair<quint32, quint32>> hashes;
    for (const QStringList &m : messages) {
        const QByteArray context = m.at(0).toUtf8();
        const QByteArray source = m.at(1).toUtf8();
        // Each message's hash is paired with the offset its record will start at, taken before the
        // record is appended.
        hashes.append({ elfHash(source), quint32(messageBlock.size()) });
        QDataStream stream(&messageBlock, QIODevice::Append);
        stream << quint8(3); // translation, UTF-16 big endian
        // Length in bytes, two per UTF-16 unit: "Speichern" has 9 units and gives 18.
        stream << quint32(m.at(2).size() * 2);
        for (const QChar c : m.at(2))
            stream << quint16(c.unicode());
        // The source text, then the context, each as raw UTF-8 bytes after its tag and length.
        stream << quint8(6) << quint32(source.size());
        stream.writeRawData(source.constData(), source.size());
        stream << quint8(7) << quint32(context.size());
        stream.writeRawData(context.constData(), context.size());
        stream << quint8(1); // end of message
    }
    // Sorting the (hash, offset) pairs orders them by hash first, then by offset for equal hashes.
    std::sort(hashes.begin(), hashes.end());
    QByteArray hashBlock;
    QDataStream hashStream(&hashBlock, QIODevice::WriteOnly);
    for (const auto &entry : hashes)
        hashStream << entry.first << entry.second;
    // The header comes first, then the hash block, then the message block.
    QByteArray out(reinterpret_cast<const char *>(magic), sizeof magic);
    appendBlock(out, 0x42, hashBlock);
    appendBlock(out, 0x69, messageBlock);
    return out;
}

// True only when the file opened for writing and every byte was written; any existing content is
// replaced.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Draws a 24 by 16 picture in three bands: black rows 0 to 4, red rows 5 to 10 and yellow rows 11
// to 15. It is saved in the given format under whatever name the path has. flagInEitherFormat
// samples x = 3 at rows 2, 7 and 13, one row in each band.
bool writeFlag(const QString &path, const char *format = "PNG")
{
    QImage flag(24, 16, QImage::Format_RGB32);
    flag.fill(Qt::black);
    QPainter painter(&flag);
    painter.fillRect(0, 5, 24, 6, Qt::red);
    painter.fillRect(0, 11, 24, 5, Qt::yellow);
    painter.end();
    return flag.save(path, format);
}

// Keeps the list's order, so a comparison checks both which packs there are and their order.
QStringList codes(const QList<LanguagePack> &packs)
{
    QStringList list;
    for (const LanguagePack &pack : packs)
        list << pack.code;
    return list;
}

} // namespace

// QtTest runs these slots in declaration order. The loading tests share the registry's current
// language, the settings store and TuvoProps, each leaving that state to the next.
class TestLanguageRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void scanFindsPacks();
    void packFields();
    void flagInEitherFormat_data();
    void flagInEitherFormat();
    void findLanguage_data();
    void findLanguage();
    void languageForNation_data();
    void languageForNation();
    void nationTable_data();
    void nationTable();
    void baseTextUntranslated();
    void baseTextLookups();
    void baseTextOutsideCatalogue_data();
    void baseTextOutsideCatalogue();
    void loadLanguageSequence();
    void storedChoiceComesFromDataFileFirst();
    void storedFallbackStaysInPackFolder();

private:
    // The pack tree; it lasts for the whole run and is removed when the test object is destroyed.
    QTemporaryDir m_tree;
};

void TestLanguageRegistry::initTestCase()
{
    QVERIFY(m_tree.isValid());
    const QDir root(m_tree.path());
    // Several folders test one rule each: XX stays empty, FR gets only an unreadable flag, de
    // differs from DE only in case, and .HID starts with a dot.
    for (const char *folder : { "DE", "GB", "HU", "CZ", "FR", "ES", "BMP", "LONG", "LAT", "de", "XX", "HKG", ".HID" })
        QVERIFY(root.mkdir(QLatin1String(folder)));
    // A name file in the scanned folder itself would make "." a pack if it were scanned.
    QVERIFY(writeFile(root.filePath(QStringLiteral("lang.txt")), "Root\n"));

    // DE gets every kind of file: a name, a flag, a rule book and a toolkit translation of
    // QPlatformTheme's Save, which loadLanguageSequence reads back as Speichern.
    QVERIFY(writeFile(root.filePath(QStringLiteral("DE/lang.txt")), "Deutsch\n"));
    QVERIFY(writeFlag(root.filePath(QStringLiteral("DE/flag.png"))));
    QVERIFY(writeFile(root.filePath(QStringLiteral("DE/Reglement.ldb")), QByteArray()));
    QVERIFY(writeFile(
        root.filePath(QStringLiteral("DE/qtbase.qm")), makeQm({ { "QPlatformTheme", "Save", "Speichern" } })));

    // Leading and trailing spaces, a CR LF ending and a second line; packFields expects only the
    // trimmed first line, English.
    QVERIFY(writeFile(root.filePath(QStringLiteral("GB/lang.txt")), "  English \r\nsecond line\n"));
    // GB's program translation turns id 87 (TuvoBaseText "DE") into "GB" and id 56 (AddressDB
    // "Vorname:") into "First name:".
    QVERIFY(writeFile(root.filePath(QStringLiteral("GB/ViLo.qm")),
        makeQm({ { "TuvoBaseText", "DE", "GB" }, { "AddressDB", "Vorname:", "First name:" } })));

    QVERIFY(writeFile(root.filePath(QStringLiteral("HU/lang.txt")), "Magyar"));
    QVERIFY(writeFile(root.filePath(QStringLiteral("HU/Reglement.ldb")), QByteArray()));
    // HU holds only a translation named for the fallback gb. The pack therefore reports no
    // translation of its own, and loading HU with fallback gb makes id 87 read "HU-gb".
    QVERIFY(writeFile(root.filePath(QStringLiteral("HU/ViLo_gb.qm")), makeQm({ { "TuvoBaseText", "DE", "HU-gb" } })));

    // Rule book only: a pack whose name is its code, CZ.
    QVERIFY(writeFile(root.filePath(QStringLiteral("CZ/Reglement.ldb")), QByteArray()));
    // Bytes that no image reader accepts, so FR ends up as no pack at all.
    QVERIFY(writeFile(root.filePath(QStringLiteral("FR/flag.png")), "no picture"));
    // A flag alone is enough to make ES a pack.
    QVERIFY(writeFlag(root.filePath(QStringLiteral("ES/flag.png"))));
    // A flag that is no PNG under its PNG name.
    QVERIFY(writeFlag(root.filePath(QStringLiteral("BMP/flag.png")), "BMP"));
    // Longer than 15 characters; packFields expects only the first 15 of them, "A very long lan".
    QVERIFY(writeFile(root.filePath(QStringLiteral("LONG/lang.txt")), "A very long language name\n"));
    // Holds a byte that is not valid UTF-8 on its own; packFields expects the name to read as
    // Français.
    QVERIFY(writeFile(root.filePath(QStringLiteral("LAT/lang.txt")), "Fran\xe7\x61is\n"));
    // A lower-case folder that is a pack of its own in the scan, yet is not what
    // findLanguage("de") returns.
    QVERIFY(writeFile(root.filePath(QStringLiteral("de/lang.txt")), "klein\n"));
    // Name file only; HKG is also a nation code that languageForNation maps to this pack.
    QVERIFY(writeFile(root.filePath(QStringLiteral("HKG/lang.txt")), "Hong Kong\n"));
    // A hidden folder is a folder like any other.
    QVERIFY(writeFile(root.filePath(QStringLiteral(".HID/Reglement.ldb")), QByteArray()));

    // One scan of the tree serves every later test through the process-wide registry instance.
    LanguageRegistry::instance().scanFolder(m_tree.path());
}

// Detaches the data file from TuvoProps in case a test failed before its own setDB(nullptr), since
// each test's TuvoDB is destroyed when that test returns.
void TestLanguageRegistry::cleanupTestCase()
{
    TuvoProps::instance()->setDB(nullptr);
}

void TestLanguageRegistry::scanFindsPacks()
{
    // Every folder that holds a name file, a flag or a rule book, sorted with .HID first and upper
    // case before lower case. The root's own name file, the empty XX and FR's broken flag give no
    // pack.
    QCOMPARE(codes(languageList(false)),
        (QStringList { ".HID", "BMP", "CZ", "DE", "ES", "GB", "HKG", "HU", "LAT", "LONG", "de" }));
    // With true, only the packs that hold Reglement.ldb.
    QCOMPARE(codes(languageList(true)), (QStringList { ".HID", "CZ", "DE", "HU" }));
}

void TestLanguageRegistry::packFields()
{
    // ::findLanguage names the free function; inside this class the unqualified name would find
    // the test slot of the same name.
    const LanguagePack de = ::findLanguage(QStringLiteral("DE"));
    QCOMPARE(de.name, QStringLiteral("Deutsch"));
    QCOMPARE(de.flag.size(), QSize(24, 16));
    QCOMPARE(de.flag.pixelColor(3, 7), QColor(Qt::red));
    QVERIFY(de.hasRuleBook);
    QVERIFY(de.hasTranslation); // the program's own texts are German
    QVERIFY(de.fallbackLanguage.isEmpty());

    const LanguagePack gb = ::findLanguage(QStringLiteral("GB"));
    QCOMPARE(gb.name, QStringLiteral("English"));
    // No flag file gives a null image, and the pack is still found.
    QVERIFY(gb.flag.isNull());
    QVERIFY(!gb.hasRuleBook);
    QVERIFY(gb.hasTranslation);

    const LanguagePack cz = ::findLanguage(QStringLiteral("CZ"));
    // Without a name file, the name is the code itself.
    QCOMPARE(cz.name, QStringLiteral("CZ"));
    QVERIFY(cz.flag.isNull());
    QVERIFY(cz.hasRuleBook);
    QVERIFY(!cz.hasTranslation);

    QVERIFY(!::findLanguage(QStringLiteral("ES")).flag.isNull());
    QCOMPARE(::findLanguage(QStringLiteral("ES")).name, QStringLiteral("ES"));
    QVERIFY(!::findLanguage(QStringLiteral("HU")).hasTranslation); // ViLo_gb.qm is no translation of its own
    QCOMPARE(::findLanguage(QStringLiteral("LONG")).name, QStringLiteral("A very long lan"));
    QCOMPARE(::findLanguage(QStringLiteral("LAT")).name, QString::fromUtf8("Français"));
}

void TestLanguageRegistry::flagInEitherFormat_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("PNG") << "DE";
    QTest::newRow("another format under the PNG name") << "BMP";
}

void TestLanguageRegistry::flagInEitherFormat()
{
    QFETCH(QString, code);
    // The flag is read by its content, not its extension: a BMP under flag.png gives the same size
    // and pixels as the PNG.
    const LanguagePack &pack = ::findLanguage(code);
    QCOMPARE(pack.code, code);
    QCOMPARE(pack.flag.size(), QSize(24, 16));
    QCOMPARE(pack.flag.pixelColor(3, 2), QColor(Qt::black));
    QCOMPARE(pack.flag.pixelColor(3, 7), QColor(Qt::red));
    QCOMPARE(pack.flag.pixelColor(3, 13), QColor(Qt::yellow));
}

void TestLanguageRegistry::findLanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("found");
    QTest::newRow("exact") << "GB"
                           << "GB";
    // A folder named "de" exists as well, yet the lower-case code returns the upper-case pack.
    QTest::newRow("lower case finds upper-case folder") << "de"
                                                        << "DE";
    QTest::newRow("mixed case") << "hKg"
                                << "HKG";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("unknown") << "IT"
                             << "";
    // A folder with nothing in it is no pack.
    QTest::newRow("folder without pack") << "XX"
                                         << "";
    QTest::newRow("unloadable flag only") << "FR"
                                          << "";
    // Codes naming the scanned folder, its parent or a path through it find nothing, even though
    // ../DE leads to a real pack folder.
    QTest::newRow("dot") << "."
                         << "";
    QTest::newRow("parent") << ".."
                            << "";
    QTest::newRow("path") << "../DE"
                          << "";
}

void TestLanguageRegistry::findLanguage()
{
    QFETCH(QString, code);
    QFETCH(QString, found);
    const LanguagePack &pack = ::findLanguage(code);
    QCOMPARE(pack.code, found);
    // A failed lookup returns an empty pack: no code, name or flag, and neither a rule book nor a
    // translation.
    if (found.isEmpty()) {
        QVERIFY(pack.name.isEmpty());
        QVERIFY(pack.flag.isNull());
        QVERIFY(!pack.hasRuleBook && !pack.hasTranslation);
    }
}

void TestLanguageRegistry::languageForNation_data()
{
    QTest::addColumn<QString>("nation");
    QTest::addColumn<QString>("code");
    // Nation codes match regardless of case: GER, ger and Aut all give DE.
    QTest::newRow("GER") << "GER"
                         << "DE";
    QTest::newRow("ger") << "ger"
                         << "DE";
    QTest::newRow("Aut") << "Aut"
                         << "DE";
    QTest::newRow("HUN") << "HUN"
                         << "HU";
    QTest::newRow("CAN") << "CAN"
                         << "GB";
    // HKG maps to the pack folder of the same name.
    QTest::newRow("HKG folder present") << "HKG"
                                        << "HKG";
    // FRA maps to FR, but FR holds no pack, so no language results.
    QTest::newRow("FRA folder no pack") << "FRA"
                                        << "";
    QTest::newRow("ESP pack") << "ESP"
                              << "ES";
    QTest::newRow("other nation") << "USA"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestLanguageRegistry::languageForNation()
{
    QFETCH(QString, nation);
    QFETCH(QString, code);
    QCOMPARE(::languageForNation(nation).code, code);
}

void TestLanguageRegistry::nationTable_data()
{
    QTest::addColumn<QString>("nation");
    QTest::addColumn<QString>("code");
    // The fixed nation-to-code mapping, whatever packs exist: FRA still gives FR here. A partial
    // code, two codes in one string and a language code in place of a nation all give an empty
    // string.
    const char *const table[][2] = {
        { "GER", "DE" },
        { "SUI", "DE" },
        { "AUT", "DE" },
        { "ITA", "DE" },
        { "LIE", "DE" },
        { "LUX", "DE" },
        { "FRA", "FR" },
        { "HUN", "HU" },
        { "SVK", "HU" },
        { "UKR", "HU" },
        { "CZE", "CZ" },
        { "CAN", "GB" },
        { "GBR", "GB" },
        { "JPN", "GB" },
        { "MAC", "GB" },
        { "MAS", "GB" },
        { "HKG", "HKG" },
        { "ESP", "ES" },
        { "PER", "ES" },
        { "usa", "" },
        { "GE", "" },
        { "GER SUI", "" },
        { "DE", "" },
    };
    // Each row is named by its nation string; all of them are distinct.
    for (const auto &row : table)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
}

void TestLanguageRegistry::nationTable()
{
    QFETCH(QString, nation);
    QFETCH(QString, code);
    QCOMPARE(LanguageRegistry::languageCodeForNation(nation), code);
}

void TestLanguageRegistry::baseTextUntranslated()
{
    // The catalogue must hold exactly 88 entries, ids 0 to 87.
    QCOMPARE(int(sizeof expectedTexts / sizeof expectedTexts[0]), 88);
    // With no translator installed yet, each id returns its German source text unchanged.
    for (int id = 0; id < 88; ++id)
        QCOMPARE(baseText(id), QString::fromUtf8(expectedTexts[id].text));
    // Embedded line breaks come through, so id 17 is two lines.
    QCOMPARE(baseText(17), QStringLiteral("Lfd.\nNr."));
}

void TestLanguageRegistry::baseTextLookups()
{
    // Installed before the lookups, so each baseText result shows the context and source that id
    // asked with.
    EchoTranslator echo;
    QVERIFY(QCoreApplication::installTranslator(&echo));
    for (int id = 0; id < 88; ++id) {
        const QString expected = QString::fromUtf8(expectedTexts[id].context) + QLatin1Char('|')
            + QString::fromUtf8(expectedTexts[id].text);
        QCOMPARE(baseText(id), expected);
    }
    // An id outside the catalogue gives the fixed marker without going through the translator,
    // since an echo would contain '|'.
    QCOMPARE(baseText(88), QStringLiteral("MSG_WB_????"));
    // Removed so that later tests see only the translators loadLanguage installs.
    QCoreApplication::removeTranslator(&echo);
}

void TestLanguageRegistry::baseTextOutsideCatalogue_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("-1") << -1;
    QTest::newRow("88") << 88;
    QTest::newRow("1000") << 1000;
    // The extremes of int give the marker as well.
    QTest::newRow("INT_MIN") << INT_MIN;
    QTest::newRow("INT_MAX") << INT_MAX;
}

void TestLanguageRegistry::baseTextOutsideCatalogue()
{
    QFETCH(int, id);
    QCOMPARE(baseText(id), QStringLiteral("MSG_WB_????"));
}

void TestLanguageRegistry::loadLanguageSequence()
{
    // Counts from here to the end of this test; later steps reset it to check one call at a time.
    LanguageChangeCounter changes;
    // Starts with no stored choice, so the first call finds nothing to restore.
    QSettings().remove(QStringLiteral("LANGUAGE"));

    // Nothing stored anywhere: no language, German source texts, no translator.
    const LanguagePack &none = loadLanguage(QString(), QString());
    QVERIFY(none.code.isEmpty());
    // With no language chosen, the fallback defaults to de.
    QCOMPARE(none.fallbackLanguage, QStringLiteral("de"));
    // loadLanguage returns a reference to the current pack itself, the same object currentLanguage
    // returns.
    QCOMPARE(&none, &currentLanguage());
    // Nothing changed, so no language-change event was sent.
    QCOMPARE(changes.count, 0);
    QCOMPARE(baseText(87), QStringLiteral("DE"));

    // A translated pack: its program translation is installed, the choice remembered.
    QCOMPARE(loadLanguage(QStringLiteral("gb"), QString()).code, QStringLiteral("GB"));
    // The code matched GB regardless of case, yet the choice is stored as typed, gb.
    QCOMPARE(QSettings().value(QStringLiteral("LANGUAGE")).toString(), QStringLiteral("gb"));
    QCOMPARE(baseText(87), QStringLiteral("GB"));
    QCOMPARE(baseText(56), QStringLiteral("First name:"));
    // GB has no toolkit translation, so Save stays in English.
    QCOMPARE(baseText(64), QStringLiteral("Save"));
    QVERIFY(changes.count > 0);

    // The same choice again leaves the translators alone.
    changes.count = 0;
    // GB differs from the stored gb only in case and still counts as the same choice.
    QCOMPARE(loadLanguage(QStringLiteral("GB"), QString()).code, QStringLiteral("GB"));
    QCOMPARE(changes.count, 0);

    // An untranslated pack takes the program texts of its fallback language.
    const LanguagePack &hu = loadLanguage(QStringLiteral("HU"), QStringLiteral("gb"));
    QCOMPARE(hu.code, QStringLiteral("HU"));
    QCOMPARE(hu.fallbackLanguage, QStringLiteral("gb"));
    // Id 87 now comes from HU/ViLo_gb.qm. GB's own translation is no longer installed, so id 56 is
    // back to its source text.
    QCOMPARE(baseText(87), QStringLiteral("HU-gb"));
    QCOMPARE(baseText(56), QStringLiteral("Vorname:"));
    QVERIFY(changes.count > 0);

    // German: the toolkit's translation only.
    loadLanguage(QStringLiteral("DE"), QString());
    QCOMPARE(currentLanguage().code, QStringLiteral("DE"));
    QCOMPARE(currentLanguage().name, QStringLiteral("Deutsch"));
    // DE's qtbase.qm answers the QPlatformTheme lookup, while id 87 stays the source text because
    // DE has no program translation file.
    QCOMPARE(baseText(64), QStringLiteral("Speichern"));
    QCOMPARE(baseText(87), QStringLiteral("DE"));

    // An unknown code restores the stored choice (here from the settings store).
    QCOMPARE(loadLanguage(QStringLiteral("IT"), QString()).code, QStringLiteral("DE"));
    // IT names no pack, so the call restored the DE stored by the step before, with the default
    // fallback de.
    QCOMPARE(currentLanguage().fallbackLanguage, QStringLiteral("de"));
    QCOMPARE(QSettings().value(QStringLiteral("LANGUAGE")).toString(), QStringLiteral("DE"));
    QCOMPARE(baseText(64), QStringLiteral("Speichern"));

    // A stored code that names no pack gives no language and removes the translators.
    QSettings().setValue(QStringLiteral("LANGUAGE"), QStringLiteral("../DE"));
    // The stored code is set to a path directly. With no data file attached, the settings store is
    // what loadLanguage() reads, and the path matches no pack.
    QVERIFY(loadLanguage().code.isEmpty());
    // With no language, the DE toolkit translation is removed as well.
    QCOMPARE(baseText(64), QStringLiteral("Save"));

    // A pack without any translation file still tells the windows once: its rule book's names differ.
    changes.count = 0;
    QCOMPARE(loadLanguage(QStringLiteral("CZ"), QString()).code, QStringLiteral("CZ"));
    // Exactly one event is sent, even though no translator was installed or removed.
    QCOMPARE(changes.count, 1);
}

void TestLanguageRegistry::storedChoiceComesFromDataFileFirst()
{
    QTemporaryDir dir;
    // The data file is attached to the shared TuvoProps and must be detached again before db is
    // destroyed at the end of this test.
    TuvoDB db;
    QVERIFY(db.open(dir.filePath(QStringLiteral("props.db"))));
    TuvoProps *props = TuvoProps::instance();
    props->setDB(&db);
    QSettings().setValue(QStringLiteral("LANGUAGE"), QStringLiteral("GB"));

    // A choice is written into the data file too.
    QCOMPARE(loadLanguage(QStringLiteral("hu"), QStringLiteral("gb")).code, QStringLiteral("HU"));
    // The codes are stored as typed in the data file, with gb under FBS_LANGUAGE, and also in the
    // settings store.
    QCOMPARE(props->getString("LANGUAGE"), QStringLiteral("hu"));
    QCOMPARE(props->getString("FBS_LANGUAGE"), QStringLiteral("gb"));
    QCOMPARE(QSettings().value(QStringLiteral("LANGUAGE")).toString(), QStringLiteral("hu"));

    // The data file's choice wins over the settings store.
    QSettings().setValue(QStringLiteral("LANGUAGE"), QStringLiteral("GB"));
    // The two stores now disagree: the settings store says GB, the data file says DE.
    props->setString("LANGUAGE", QStringLiteral("DE"));
    props->setString("FBS_LANGUAGE", QStringLiteral("gb"));
    // With no arguments the stored choice is read, and the data file comes first.
    QCOMPARE(loadLanguage().code, QStringLiteral("DE"));
    // The fallback comes from the data file's FBS_LANGUAGE.
    QCOMPARE(currentLanguage().fallbackLanguage, QStringLiteral("gb"));

    // Outside input from the data file never leaves the scanned packs.
    props->setString("LANGUAGE", QStringLiteral(".."));
    // A parent-folder code from the data file finds no pack, rather than a folder outside the
    // tree.
    QVERIFY(loadLanguage().code.isEmpty());
    props->setDB(nullptr);
}

void TestLanguageRegistry::storedFallbackStaysInPackFolder()
{
    // A translation outside the pack, reachable through a folder below it.
    const QDir root(m_tree.path());
    // This folder makes the path below resolvable. Joined the way the gb fallback becomes
    // ViLo_gb.qm, x/../../outside would lead through HU/ViLo_x up to outside.qm in the root.
    QVERIFY(root.mkpath(QStringLiteral("HU/ViLo_x")));
    // Were it loaded, this file would turn id 87 into OUTSIDE.
    QVERIFY(writeFile(root.filePath(QStringLiteral("outside.qm")), makeQm({ { "TuvoBaseText", "DE", "OUTSIDE" } })));
    QTemporaryDir dir;
    TuvoDB db;
    QVERIFY(db.open(dir.filePath(QStringLiteral("props.db"))));
    TuvoProps *props = TuvoProps::instance();
    props->setDB(&db);
    // Sets a known current language first, so the next load is a real change.
    loadLanguage(QStringLiteral("DE"), QString());

    // The fallback code comes from the data file: it never names a file outside the pack's folder.
    props->setString("LANGUAGE", QStringLiteral("HU"));
    props->setString("FBS_LANGUAGE", QStringLiteral("x/../../outside"));
    QCOMPARE(loadLanguage().code, QStringLiteral("HU"));
    // The fallback is kept as stored, but no file is loaded from it: id 87 stays the source text.
    QCOMPARE(currentLanguage().fallbackLanguage, QStringLiteral("x/../../outside"));
    QCOMPARE(baseText(87), QStringLiteral("DE"));

    // An ordinary fallback code still reaches its translation.
    props->setString("FBS_LANGUAGE", QStringLiteral("gb"));
    QCOMPARE(loadLanguage().code, QStringLiteral("HU"));
    QCOMPARE(baseText(87), QStringLiteral("HU-gb"));
    props->setDB(nullptr);
}

ZELMO_TEST_MAIN(TestLanguageRegistry)
#include "tst_LanguageRegistry.moc"
