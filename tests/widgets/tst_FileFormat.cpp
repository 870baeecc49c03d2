/*
 * Tests the file-format helpers. detectFileFormat gives a file an integer kind from its suffix
 * and, for xml and csv, from marker text near the start of the file. fileFormatExtension and
 * fileKindIcon map a kind to a suffix and an icon, and defaultDocumentFolder returns the Kunstrad
 * folder under the home path, creating it. IconProvider picks icons for a file browser. All files
 * go into one temporary folder kept for the whole test case. Qt runs the slots in declaration
 * order, so neverDetectsTheWriterOnlyKinds sees every file that detectsKind wrote.
 */
#include "ZelmoTest.h"

#include "widgets/FileFormat.h"
#include "widgets/IconProvider.h"
#include "widgets/IconTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>

namespace {

QImage pictureOf(const QIcon &icon)
{
    // Icons are compared as 32×32 ARGB32 images, so two icons with the same picture compare equal
    // whatever their source.
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestFileFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void detectsKind_data();
    void detectsKind();
    void neverDetectsTheWriterOnlyKinds();
    void extensions_data();
    void extensions();
    void icons_data();
    void icons();
    void documentFolderIsCreated();
    void browserIcons();

private:
    QTemporaryDir m_dir;
};

void TestFileFormat::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestFileFormat::detectsKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("kind");

    const QByteArray head("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // Ten thousand spaces bound the marker search: see the two rows around byte 10000.
    const QByteArray padding(10000, ' ');
    QTest::newRow("entry list") << "a.xml" << head + "<Meldung><Verein/></Meldung>" << 4;
    QTest::newRow("entry list, other case") << "b.xml" << head + "<MELDUNG/>" << 4;
    QTest::newRow("judgements") << "c.xml" << head + "<Meldung><Wertungsblatt/></Meldung>" << 7;
    QTest::newRow("registration") << "d.xml" << head + "<Kunstradmeldung/>" << 1;
    // When markers for several kinds are present, the row names the kind that wins. Kind 14 wins
    // over 1, 11 over 4, and 1 over 11 even when the team marker comes first in the text.
    QTest::newRow("Quib over registration")
        << "e.xml" << head + "<Kunstradmeldung><cycleball_notification/></Kunstradmeldung>" << 14;
    QTest::newRow("team over entry list") << "f.xml" << head + "<Teammeldung><Meldung/></Teammeldung>" << 11;
    QTest::newRow("registration over team") << "g.xml" << head + "<Teammeldung/><Kunstradmeldung/>" << 1;
    QTest::newRow("no marker") << "h.xml" << head + "<Liste/>" << 0;
    QTest::newRow("marker after byte 10000") << "i.xml" << head + padding + "<Meldung/>" << 0;
    // 9993 spaces plus the seven letters of "Meldung" end exactly at byte 10000, and this still
    // counts; in the row before, the marker starts after byte 10000 and is missed.
    QTest::newRow("marker ends at byte 10000") << "j.xml" << padding.left(9993) + "Meldung" << 4;
    QTest::newRow("capital suffix") << "k.XML" << head + "<Meldung/>" << 4;
    // The 15 bytes include the zero byte, so the marker after it is part of the file but not of
    // the text searched.
    QTest::newRow("zero byte ends text") << "l.xml" << QByteArray("<a/>\0<Meldung/>", 15) << 0;
    QTest::newRow("backup of an entry list") << "m.xml.bak" << head + "<Meldung/>" << 0;
    // ".xqz" is known by suffix alone: garbage or no content at all still gives kind 4.
    QTest::newRow("compressed") << "n.xqz" << QByteArray("garbage") << 4;
    QTest::newRow("compressed, capitals") << "o.XQZ" << QByteArray() << 4;
    QTest::newRow("data file") << "p.ldb" << QByteArray("SQLite format 3") << 9;
    QTest::newRow("pdf") << "q.Pdf" << QByteArray("%PDF-1.4") << 6;
    QTest::newRow("workbook") << "r.xls" << QByteArray() << 10;
    // A csv with "Training" in any case within its first 100 bytes is kind 12. Otherwise it is 13:
    // after 100 semicolons the word is too late, and an empty csv is 13 too.
    QTest::newRow("training times") << "s.csv" << QByteArray("Name;Training;Zeit\n") << 12;
    QTest::newRow("training, lower case") << "t.CSV" << QByteArray("x;training\n") << 12;
    QTest::newRow("Quib csv") << "u.csv" << QByteArray("Name;Zeit\n") << 13;
    QTest::newRow("training after byte 100") << "v.csv" << QByteArray(100, ';') + "Training" << 13;
    QTest::newRow("empty csv") << "w.csv" << QByteArray() << 13;
    QTest::newRow("no suffix") << "Meldung" << QByteArray("<Meldung/>") << 0;
    QTest::newRow("other suffix") << "x.txt" << QByteArray("<Meldung/>") << 0;
}

void TestFileFormat::detectsKind()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, kind);

    QFile file(m_dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();
    QCOMPARE(detectFileFormat(QFileInfo(file.fileName())), kind);
    // Detection leaves the file as it was.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void TestFileFormat::neverDetectsTheWriterOnlyKinds()
{
    // UTF-16 has a zero byte at once: no marker is found.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><Meldung/>");
    QFile utf16(m_dir.filePath(QStringLiteral("utf16.xml")));
    QVERIFY(utf16.open(QIODevice::WriteOnly));
    utf16.write(QTextCodec::codecForName("UTF-16LE")->fromUnicode(text));
    utf16.close();
    QCOMPARE(detectFileFormat(QFileInfo(utf16.fileName())), 0);

    // What cannot be read reads as empty text: a missing or unopenable ".csv" is Quib's, an ".xml" nothing.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.csv")));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.xml")));
    QCOMPARE(detectFileFormat(QFileInfo(m_dir.filePath(QStringLiteral("folder.csv")))), 13);
    QCOMPARE(detectFileFormat(QFileInfo(m_dir.filePath(QStringLiteral("missing.csv")))), 13);
    QCOMPARE(detectFileFormat(QFileInfo(m_dir.filePath(QStringLiteral("folder.xml")))), 0);
    QCOMPARE(detectFileFormat(QFileInfo(m_dir.filePath(QStringLiteral("missing.xml")))), 0);
    // Workbooks are known by name alone, missing ones too.
    QCOMPARE(detectFileFormat(QFileInfo(m_dir.filePath(QStringLiteral("missing.xlsx")))), 10);

    // Over every file the detection table makes, kinds 2, 3, 5 and 8 never come out.
    const QStringList files = QDir(m_dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    // More than twenty entries: the 26 files of detectsKind, plus utf16.xml and the two folders.
    QVERIFY(files.size() > 20);
    for (const QString &name : files) {
        const int kind = detectFileFormat(QFileInfo(m_dir.filePath(name)));
        // The failing file's name is printed with the failure.
        QVERIFY2(kind != 2 && kind != 3 && kind != 5 && kind != 8, qPrintable(name));
    }
}

void TestFileFormat::extensions_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("extension");
    // Indexed by kind 0 to 14; -1, 15 and 1000 lie outside the table and give an empty suffix.
    const QStringList table { "", "xml", "xml", "xqz", "xml", "", "pdf", "csv", "xls", "ldb", "xls", "", "csv", "csv",
        "xml" };
    for (int code = 0; code < table.size(); ++code)
        QTest::addRow("%d", code) << code << table.at(code);
    QTest::newRow("-1") << -1 << "";
    QTest::newRow("15") << 15 << "";
    QTest::newRow("1000") << 1000 << "";
}

void TestFileFormat::extensions()
{
    QFETCH(int, code);
    QFETCH(QString, extension);
    QCOMPARE(QString::fromLatin1(fileFormatExtension(code)), extension);
}

void TestFileFormat::icons_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("iconId"); // 0: null icon; -1: a picture of its own
    QTest::addColumn<QSize>("size");
    // Indexed by kind. A positive value is compared with getIcon(value, true), 0 expects a null
    // icon, and -1 marks kinds 9 and 10, which have pictures of their own.
    const QList<int> table { 0, 47, 90, 90, 90, 0, 51, 87, 0, -1, -1, 82, 88, 91, 91 };
    // The pictures of their own keep their sizes.
    const QMap<int, QSize> ownSizes { { 9, QSize(32, 32) }, { 10, QSize(56, 70) } };
    for (int code = 0; code < table.size(); ++code)
        QTest::addRow("%d", code) << code << table.at(code) << ownSizes.value(code);
    QTest::newRow("-1") << -1 << 0 << QSize();
    QTest::newRow("15") << 15 << 0 << QSize();
}

void TestFileFormat::icons()
{
    QFETCH(int, code);
    QFETCH(int, iconId);
    QFETCH(QSize, size);

    const QIcon icon = fileKindIcon(code);
    if (iconId == 0) {
        QVERIFY(icon.isNull());
        return;
    }
    QVERIFY(!icon.isNull());
    if (iconId > 0) {
        QCOMPARE(pictureOf(icon), pictureOf(getIcon(iconId, true)));
        return;
    }
    // Not a picture of the icon table, and not blank.
    QCOMPARE(icon.availableSizes(), QList<QSize> { size });
    const QImage picture = icon.pixmap(size).toImage();
    int painted = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            painted += qAlpha(picture.pixel(x, y)) > 0;
    // More than a quarter of the pixels must be non-transparent: for the 56×70 picture, more than
    // 980 of 3920.
    QVERIFY(painted > picture.width() * picture.height() / 4);
    QVERIFY(pictureOf(fileKindIcon(9)) != pictureOf(fileKindIcon(10)));
}

void TestFileFormat::documentFolderIsCreated()
{
    const QString expected = QDir::homePath() + QStringLiteral("/Kunstrad/");
    QDir(expected).removeRecursively();
    QVERIFY(!QFileInfo::exists(expected));
    // The call creates the missing folder and returns its path with a trailing slash.
    QCOMPARE(defaultDocumentFolder(), expected);
    QVERIFY(QFileInfo(expected).isDir());
    // A second call finds it.
    QCOMPARE(defaultDocumentFolder(), expected);
}

void TestFileFormat::browserIcons()
{
    IconProvider provider;
    auto same = [](const QIcon &a, const QIcon &b) { return pictureOf(a) == pictureOf(b); };

    QVERIFY(same(provider.icon(QFileInfo(QDir::rootPath())), provider.icon(QFileIconProvider::Computer)));
    // The document folder gets icon 23 with or without its trailing slash.
    QVERIFY(same(provider.icon(QFileInfo(defaultDocumentFolder())), getIcon(23)));
    QVERIFY(same(provider.icon(QFileInfo(QDir::homePath() + QStringLiteral("/Kunstrad"))), getIcon(23)));
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The downloads folder is created so that it exists when it is looked at.
    QVERIFY(QDir().mkpath(downloads));
    QVERIFY(same(provider.icon(QFileInfo(downloads)), getIcon(54)));

    QFile entries(m_dir.filePath(QStringLiteral("entries.xml")));
    QVERIFY(entries.open(QIODevice::WriteOnly));
    entries.write("<Kunstradmeldung/>");
    entries.close();
    // A registration file gets kind 1, and so the same picture as icon 47 in the icons table.
    QVERIFY(same(provider.icon(QFileInfo(entries.fileName())), getIcon(47, true)));
    // kids.xls is never written; workbooks are known by name, so it still gets kind 10's own
    // picture.
    QVERIFY(same(provider.icon(QFileInfo(m_dir.filePath(QStringLiteral("kids.xls")))), fileKindIcon(10)));

    // Kinds without an icon and other folders get the base icons.
    QFileIconProvider base;
    // notes.txt need not exist: its kind is 0, which has a null icon, so the base provider's icon
    // is used.
    const QFileInfo text(m_dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(same(provider.icon(text), base.icon(text)));
    QVERIFY(same(provider.icon(QFileInfo(m_dir.path())), base.icon(QFileInfo(m_dir.path()))));
    // The temporary folder is not taken for the document folder.
    QVERIFY(!same(provider.icon(QFileInfo(m_dir.path())), getIcon(23)));
}

ZELMO_TEST_MAIN(TestFileFormat)
#include "tst_FileFormat.moc"
