#include "ZelmoTest.h"

#include "exchange/formats/EntryXmlFile.h"
#include "exchange/formats/ImportProgress.h"
#include "exchange/formats/VaskuXmlImport.h"
#include "exchange/formats/XmlImport.h"
#include "exchange/formats/XqzFormat.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QtEndian>

#include <memory>

// Each limit of what reading an XML entry list may cost, for both readers of
// such lists: a list exactly at the limit is read (it fails later, for what
// the small list lacks, as any list without a club does), and one a step past
// it is refused with the limit's own reason. The documents are made here, as
// small as each limit allows.
class tst_EntryXmlLimits : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    static constexpr const char *Header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    /** A list of the reader's kind: before stands first below the root, the entries where the reader takes them. */
    static QByteArray list(const QString &reader, const QByteArray &before, const QByteArray &entries)
    {
        if (reader == QLatin1String("own"))
            return Header + QByteArray("<Meldung>") + before + "<Startpositionen>" + entries
                + "</Startpositionen></Meldung>\n";
        return Header + QByteArray("<Kunstradmeldung>") + before + entries + "</Kunstradmeldung>\n";
    }

    /** What the reader tells of a list within every limit that holds only empty entries. */
    static QString readersOwnFailure(const QString &reader)
    {
        if (reader == QLatin1String("own"))
            return QStringLiteral("unbekannter Verein");
        return QStringLiteral("kein Verein gefunden");
    }

    static QByteArray attributes(int count)
    {
        QByteArray tag = "<Starter";
        for (int i = 0; i < count; ++i)
            tag += " a" + QByteArray::number(i) + "=\"\"";
        return tag + "/>";
    }

    /** A start tag of exactly the bytes given, from its "<" to its ">". */
    static QByteArray tagOfBytes(qint64 bytes)
    {
        const QByteArray start = "<Starter x=\"";
        const QByteArray end = "\"/>";
        return start + QByteArray(int(bytes - start.size() - end.size()), 'x') + end;
    }

    static QByteArray withLength(quint32 length, const QByteArray &stream)
    {
        QByteArray bytes(4, '\0');
        qToBigEndian(length, bytes.data());
        return bytes + stream;
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    static std::unique_ptr<MeldeImporter> readerOf(const QString &kind, const QString &path)
    {
        if (kind == QLatin1String("own"))
            return std::make_unique<XmlImport>(path);
        return std::make_unique<VaskuXmlImport>(path);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A line of log for each of 200,000 entries would only flood the output.
        QLoggingCategory::setFilterRules(QStringLiteral("zelmo.exchange.debug=false"));
    }

    void cleanupTestCase() { QLoggingCategory::setFilterRules(QString()); }

    void eachLimitHoldsToTheByte_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("error");

        const QString nesting = QStringLiteral(
            "Die Elemente der Datei sind zu tief verschachtelt für eine Meldedatei (höchstens 100 Ebenen).");
        const QString entries = QStringLiteral(
            "Die Datei hat zu viele Einträge für eine Meldedatei (höchstens 200000 Starter und Sportler).");
        const QString part = QStringLiteral("Das Element „Starter“ in Zeile 2 ist zu groß für eine Meldedatei "
                                            "(höchstens 250000 Elemente, Attribute und Texte, 16777216 Zeichen "
                                            "Text).");
        const QString manyAttributes
            = QStringLiteral("Die Datei enthält in Zeile 2 ein Element mit zu vielen Attributen (höchstens 256).");
        const QString longTag
            = QStringLiteral("Die Datei enthält in Zeile 2 ein Element mit zu langem Tag (höchstens 65536 Bytes).");
        const QByteArray starter = "<Starter/>";

        for (const QString &reader : { QStringLiteral("own"), QStringLiteral("federation") }) {
            const QString accepted = readersOwnFailure(reader);
            const auto row = [&reader](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(reader), name) << reader;
            };
            // The root and 99 elements in it.
            row("100 levels") << list(reader, QByteArray("<a>").repeated(99) + QByteArray("</a>").repeated(99), starter)
                              << accepted;
            row("101 levels") << list(reader, QByteArray("<a>").repeated(100) + QByteArray("</a>").repeated(100),
                starter) << nesting;
            row("200,000 entries") << list(reader, QByteArray(), starter.repeated(200000)) << accepted;
            row("200,001 entries") << list(reader, QByteArray(), starter.repeated(200001)) << entries;
            // The entry and the elements in it.
            row("an entry of 250,000 nodes")
                << list(reader, QByteArray(), "<Starter>" + QByteArray("<a/>").repeated(249999) + "</Starter>")
                << accepted;
            row("an entry of 250,001 nodes")
                << list(reader, QByteArray(), "<Starter>" + QByteArray("<a/>").repeated(250000) + "</Starter>") << part;
            row("an entry of 16 MiB of text")
                << list(reader, QByteArray(), "<Starter><a>" + QByteArray(16 << 20, 'x') + "</a></Starter>")
                << accepted;
            row("an entry of 16 MiB and one character of text")
                << list(reader, QByteArray(), "<Starter><a>" + QByteArray((16 << 20) + 1, 'x') + "</a></Starter>")
                << part;
            row("a tag of 256 attributes") << list(reader, QByteArray(), attributes(256)) << accepted;
            row("a tag of 257 attributes") << list(reader, QByteArray(), attributes(257)) << manyAttributes;
            row("a tag of 64 KiB") << list(reader, QByteArray(), tagOfBytes(64 * 1024)) << accepted;
            row("a tag of 64 KiB and a byte") << list(reader, QByteArray(), tagOfBytes(64 * 1024 + 1)) << longTag;
        }
    }

    void eachLimitHoldsToTheByte()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, document);
        const QString path = writeFile(QStringLiteral("limit.xml"), document);
        QVERIFY(!path.isEmpty());
        document.clear();
        RecordingResponder boxes;
        const std::unique_ptr<MeldeImporter> import = readerOf(reader, path);
        QVERIFY(!import->readAll());
        QTEST(import->errorText, "error");
        QCOMPARE(boxes.count(), 0);
    }

    void theLookAloneHoldsThePartLimits_data()
    {
        // The pass that takes a part holds the same limits: the look must refuse before any pass begins.
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<int>("check");
        QTest::newRow("250,000 nodes") << "<Starter>" + QByteArray("<a/>").repeated(249999) + "</Starter>"
                                       << int(EntryXmlFile::Checked);
        QTest::newRow("250,001 nodes") << "<Starter>" + QByteArray("<a/>").repeated(250000) + "</Starter>"
                                       << int(EntryXmlFile::BeyondLimits);
        QTest::newRow("16 MiB of text") << "<Starter><a>" + QByteArray(16 << 20, 'x') + "</a></Starter>"
                                        << int(EntryXmlFile::Checked);
        QTest::newRow("16 MiB and one character of text")
            << "<Starter><a>" + QByteArray((16 << 20) + 1, 'x') + "</a></Starter>" << int(EntryXmlFile::BeyondLimits);
    }

    void theLookAloneHoldsThePartLimits()
    {
        QFETCH(QByteArray, entry);
        const QString path = writeFile(QStringLiteral("look.xml"), list(QStringLiteral("own"), QByteArray(), entry));
        entry.clear();
        EntryXmlFile file(path, false,
            { { QStringLiteral("Startpositionen"), EntryXmlFile::Take::Children, QStringLiteral("Starter") } },
            { QStringLiteral("Starter") });
        QTEST(int(file.check()), "check");
    }

    void compressedListIsRefusedForWhatIsWrongWithIt_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");

        const QString accepted = readersOwnFailure(QStringLiteral("own"));
        const QByteArray small = list(QStringLiteral("own"), QByteArray(), "<Starter/>");
        const QByteArray packed = qCompress(small, 9);
        const QByteArray stream = packed.mid(4);
        const quint32 streamBytes = quint32(stream.size());

        // A stream may end before the length it declares: what counts is that it could hold it.
        QTest::newRow("declaring 256 times its stream") << withLength(256 * streamBytes, stream) << accepted;
        QTest::newRow("declaring 257 times its stream")
            << withLength(257 * streamBytes, stream)
            << QStringLiteral("Die Datei gibt entpackt %1 Bytes an, mehr als das 256-fache ihrer %2 komprimierten "
                              "Bytes: Das ist keine Meldedatei.")
                   .arg(257 * streamBytes)
                   .arg(streamBytes);

        // A stream of more than 128 KiB may declare the largest list: random text in a comment does not compress.
        QByteArray noise(200 * 1024, Qt::Uninitialized);
        QRandomGenerator random(82);
        for (char &byte : noise)
            byte = char(random.bounded(256));
        const QByteArray large = list(QStringLiteral("own"), "<!--" + noise.toBase64() + "-->", "<Starter/>");
        const QByteArray largeStream = qCompress(large, 9).mid(4);
        QVERIFY(largeStream.size() * 256 > MaxEntryListBytes + 1);
        QTest::newRow("declaring 32 MiB") << withLength(quint32(MaxEntryListBytes), largeStream) << accepted;
        QTest::newRow("declaring 32 MiB and a byte")
            << withLength(quint32(MaxEntryListBytes + 1), largeStream)
            << QStringLiteral("Die Datei ist entpackt zu groß für eine Meldedatei (33554433 Bytes, höchstens 32 MiB).");

        QTest::newRow("holding more than it declares")
            << withLength(quint32(small.size() - 1), stream)
            << QStringLiteral("Die komprimierte Datei enthält mehr als die %1 Bytes, die sie angibt: Die Datei ist "
                              "beschädigt.")
                   .arg(small.size() - 1);
        QTest::newRow("ending early") << packed.left(
            packed.size() - 8) << QStringLiteral("Die komprimierte Datei endet vorzeitig: Die Datei ist beschädigt.");
        // A deflate block of the reserved type.
        QTest::newRow("a damaged stream")
            << packed.left(6) + QByteArray(40, '\x07') << QStringLiteral("Die komprimierte Datei ist beschädigt.");
    }

    void compressedListIsRefusedForWhatIsWrongWithIt()
    {
        QFETCH(QByteArray, file);
        const QString path = writeFile(QStringLiteral("limit.xqz"), file);
        QVERIFY(!path.isEmpty());
        RecordingResponder boxes;
        XmlImport reader(path);
        QVERIFY(!reader.readAll());
        QTEST(reader.errorText, "error");
        // No syntax error of the compressed bytes read as they are.
        QCOMPARE(boxes.count(), 0);
    }

    void tagOfManyAttributesIsRefusedBeforeTheParserTakesIt_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::newRow("own") << "own";
        QTest::newRow("federation") << "federation";
    }

    void tagOfManyAttributesIsRefusedBeforeTheParserTakesIt()
    {
        // 20,000 attributes of some 27 bytes each: nine pieces of the file. Taken whole by the parser, such a tag
        // costs seconds, and four times that for each doubling.
        QFETCH(QString, reader);
        QByteArray tag = "<Starter";
        for (int i = 0; i < 20000; ++i)
            tag += QStringLiteral(" attribute%1=\"value %1\"").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
        tag += "/>";
        const QString path = writeFile(QStringLiteral("attributes.xml"), list(reader, QByteArray(), tag));
        int pieces = 0;
        ImportProgress::setWatcher([&pieces](ImportProgress::Phase phase) {
            if (phase == ImportProgress::Checking)
                ++pieces;
        });
        const std::unique_ptr<MeldeImporter> import = readerOf(reader, path);
        QVERIFY(!import->readAll());
        ImportProgress::setWatcher({});
        QCOMPARE(import->errorText,
            QStringLiteral("Die Datei enthält in Zeile 2 ein Element mit zu vielen Attributen (höchstens 256)."));
        // The refusal comes within the first piece of the file; the rest is never read.
        QCOMPARE(pieces, 1);
    }

    void refusalNamesTheLineItCameOn_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<int>("line");
        // A byte that ends the look after "<" or "<!" is looked at again in the next state: a line break there is
        // still one line.
        const QByteArray many = attributes(300).mid(int(qstrlen("<Starter")));
        for (const char *kind : { "own", "federation" }) {
            const QString reader = QString::fromLatin1(kind);
            const auto row = [kind](const char *what) -> QTestData & {
                return QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(kind), QLatin1String(what))));
            };
            row("on the tag's line") << reader << "<Starter" + many << 2;
            row("a break after the name") << reader << "<Starter\n" + many << 3;
            row("a break after the bracket") << reader << "<\nStarter" + many << 3;
            row("a declaration broken after the bang") << reader << "<!\nX>\n<Starter" + many << 4;
        }
    }

    void refusalNamesTheLineItCameOn()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, tag);
        QFETCH(int, line);
        const QString path = writeFile(QStringLiteral("lines.xml"), list(reader, QByteArray(), tag));
        const std::unique_ptr<MeldeImporter> import = readerOf(reader, path);
        QVERIFY(!import->readAll());
        QCOMPARE(import->errorText,
            QStringLiteral("Die Datei enthält in Zeile %1 ein Element mit zu vielen Attributen (höchstens 256).")
                .arg(line));
    }
};

ZELMO_TEST_MAIN(tst_EntryXmlLimits)
#include "tst_EntryXmlLimits.moc"
