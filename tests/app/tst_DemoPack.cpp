#include "ZelmoTest.h"

#include "db/BaseText.h"
#include "db/LanguageRegistry.h"
#include "judging/KeymapTable.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMessageBox>
#include <QSet>
#include <QXmlStreamReader>

namespace {

/** The demo pack "DE" as the build puts it beside the program. */
QString packFile(const QString &name)
{
    return QStringLiteral(ZELMO_PROGRAM_FOLDER "/DE/") + name;
}

/** One row of a key table of the help page: the key-table entry it names and its cells. */
struct HelpRow
{
    int entry = -1;
    QStringList cells;
};

/** What a reader of the help page finds: its key tables, anchors and internal links. */
struct HelpPage
{
    QList<QStringList> headers;
    QList<HelpRow> rows;
    QSet<QString> anchors;
    QStringList links;
    QString error;
};

HelpPage readHelp(const QString &fileName)
{
    HelpPage page;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        page.error = QStringLiteral("cannot open ") + fileName;
        return page;
    }
    QXmlStreamReader xml(&file);
    bool inKeyTable = false;
    HelpRow row;
    bool inRow = false;
    bool header = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringRef name = xml.name();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes attributes = xml.attributes();
            if (name == QLatin1String("a") && attributes.hasAttribute(QStringLiteral("name")))
                page.anchors.insert(attributes.value(QStringLiteral("name")).toString());
            if (name == QLatin1String("a") && attributes.value(QStringLiteral("href")).startsWith(QLatin1Char('#')))
                page.links.append(attributes.value(QStringLiteral("href")).mid(1).toString());
            if (name == QLatin1String("table") && attributes.value(QStringLiteral("class")) == QLatin1String("keymap"))
                inKeyTable = true;
            if (inKeyTable && name == QLatin1String("tr")) {
                inRow = true;
                header = !attributes.hasAttribute(QStringLiteral("data-entry"));
                row = HelpRow();
                if (!header)
                    row.entry = attributes.value(QStringLiteral("data-entry")).toInt();
            }
            if (inRow && (name == QLatin1String("td") || name == QLatin1String("th")))
                row.cells.append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (xml.isEndElement()) {
            if (name == QLatin1String("table"))
                inKeyTable = false;
            if (inRow && name == QLatin1String("tr")) {
                inRow = false;
                if (header)
                    page.headers.append(row.cells);
                else
                    page.rows.append(row);
            }
        }
    }
    if (xml.hasError())
        page.error = QStringLiteral("%1 at line %2").arg(xml.errorString()).arg(xml.lineNumber());
    return page;
}

} // namespace

/** The demo language pack the build writes: Qt's German texts and the help page. */
class TestDemoPack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void qtTextsAreGerman_data();
    void qtTextsAreGerman();
    void questionBoxButtonsAreGerman();
    void helpKeyTablesEqualTheKeyMaps();
    void helpKeepsTheAnchorsOfTheWindows();
};

void TestDemoPack::initTestCase()
{
    LanguageRegistry::instance().scanFolder(QStringLiteral(ZELMO_PROGRAM_FOLDER));
    QVERIFY(QFile::exists(packFile(QStringLiteral("qtbase.qm"))));
    QCOMPARE(loadLanguage(QStringLiteral("DE")).code, QStringLiteral("DE"));
}

void TestDemoPack::qtTextsAreGerman_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    // The entries borrowed from Qt's own contexts come from the pack's qtbase.qm ...
    QTest::newRow("Close") << 66 << "Schließen";
    QTest::newRow("Delete") << 67 << "Löschen";
    QTest::newRow("Cancel") << 68 << "Abbrechen";
    QTest::newRow("Help") << 76 << "Hilfe";
    QTest::newRow("Print") << 77 << "Drucken";
    QTest::newRow("Printer") << 78 << "Drucker";
    QTest::newRow("Print Preview") << 79 << "Druckvorschau";
    QTest::newRow("Abort") << 83 << "Abbrechen";
    // ... the program's own stay its German source texts.
    QTest::newRow("Wertungsbogen") << 0 << "Wertungsbogen";
    QTest::newRow("Duplizieren") << 74 << "Duplizieren";
}

void TestDemoPack::qtTextsAreGerman()
{
    QFETCH(int, id);
    QTEST(baseText(id), "text");
}

void TestDemoPack::questionBoxButtonsAreGerman()
{
    // The box every question of the program is shown in.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Wertung"), QStringLiteral("Wirklich löschen?"),
        QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
}

void TestDemoPack::helpKeyTablesEqualTheKeyMaps()
{
    const HelpPage page = readHelp(packFile(QStringLiteral("TrainingHelp.html")));
    QVERIFY2(page.error.isEmpty(), qPrintable(page.error));
    QCOMPARE(page.headers.size(), 1);
    QCOMPARE(page.headers.first(),
        QStringList({ QStringLiteral("Funktion"), keymapTypeName(KeymapZelmo), keymapTypeName(KeymapGorlax) }));

    // Every key the judging screen acts on (scoring, clock and the undo
    // modifier) stands in the table once, as each key map labels it.
    QMap<int, int> seen;
    for (const HelpRow &row : page.rows) {
        const QString where = QStringLiteral("entry %1").arg(row.entry);
        QVERIFY2(row.entry >= KeymapTable::Modifier && row.entry <= KeymapTable::ClockReset, qPrintable(where));
        ++seen[row.entry];
        QCOMPARE(row.cells.size(), 3);
        QVERIFY2(!row.cells.at(0).isEmpty(), qPrintable(where));
        QCOMPARE(row.cells.at(1), KeymapTable::forType(KeymapZelmo).label(row.entry));
        QCOMPARE(row.cells.at(2), KeymapTable::forType(KeymapGorlax).label(row.entry));
    }
    QCOMPARE(seen.keys().size(), KeymapTable::ClockReset + 1);
    for (int count : seen)
        QCOMPARE(count, 1);
}

void TestDemoPack::helpKeepsTheAnchorsOfTheWindows()
{
    const HelpPage page = readHelp(packFile(QStringLiteral("TrainingHelp.html")));
    QVERIFY2(page.error.isEmpty(), qPrintable(page.error));
    // The main window opens the page at its object name, every dialog at its class name.
    for (const char *anchor : { "ZelmoTronvelt - Qt", "WertungDialog", "ACSheetEdit", "SportlerEdit", "VereinEdit" })
        QVERIFY2(page.anchors.contains(QLatin1String(anchor)), anchor);
    QVERIFY(!page.links.isEmpty());
    for (const QString &link : page.links)
        QVERIFY2(page.anchors.contains(link), qPrintable(link));
}

ZELMO_TEST_MAIN(TestDemoPack)
#include "tst_DemoPack.moc"
