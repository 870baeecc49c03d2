/*
 * Tests compressToFile and XqzStream on files that hold the plain length as four big-endian bytes
 * before a zlib stream, the layout qCompress gives. Helpers build broken forms by hand: qCompress
 * output without its length field, given a chosen declared length, so a test can declare lengths
 * the stream does not match. Reads go through uncompressed, which pulls the stream a piece at a
 * time as the importer does. Refusal tests check that the stream's failure text holds a phrase and
 * that the caller's buffer is left alone.
 */
#include "ZelmoTest.h"

#include "exchange/formats/XqzFormat.h"
#include "exchange/formats/XqzStream.h"

#include <QBuffer>

#include <QtEndian>

class tst_XqzFormat : public QObject
{
    Q_OBJECT

private:
    // Every test writes under this folder; initTestCase fails the run if it could not be made.
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static QByteArray document()
    {
        return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Meldung>\n <Version>20030602</Version>\n"
                                 " <Datum>01.02.2016</Datum>\n</Meldung>\n");
    }

    // Puts the length in front of the stream as four big-endian bytes. For example,
    // withLength(0xFFFFFFF0, s) declares nearly 4 GiB whatever s holds.
    static QByteArray withLength(quint32 length, const QByteArray &stream)
    {
        QByteArray bytes(4, '\0');
        qToBigEndian(length, bytes.data());
        return bytes + stream;
    }

    // The zlib stream of qCompress without its length field.
    static QByteArray zlibStream(const QByteArray &plain) { return qCompress(plain, 9).mid(4); }

    bool writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    /** The plain bytes as the reader takes them, a piece at a time; false with the stream's reason. */
    static bool uncompressed(const QByteArray &compressed, QByteArray *plain, QString *why = nullptr)
    {
        QBuffer source;
        source.setData(compressed);
        source.open(QIODevice::ReadOnly);
        XqzStream stream(&source, ImportProgress::Reading);
        QByteArray read;
        char piece[8192];
        qint64 got = 0;
        while ((got = stream.read(piece, sizeof piece)) > 0)
            read.append(piece, int(got));
        if (why)
            *why = stream.failure();
        // A read may return 0 while a failure is set, so both are checked. *plain is assigned only
        // on success, which brokenCompressedFormsAreRefused relies on.
        if (got < 0 || !stream.failure().isEmpty())
            return false;
        *plain = read;
        return true;
    }

    static QByteArray readFile(const QString &name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void compressedFileStartsWithTheBigEndianLength()
    {
        const QByteArray plain = document();
        QVERIFY(compressToFile(plain, path("list.xqz")));
        const QByteArray compressed = readFile(path("list.xqz"));
        // The length field counts the plain bytes, not the compressed ones.
        QCOMPARE(qFromBigEndian<quint32>(compressed.constData()), quint32(plain.size()));
        // Second byte pair: a zlib header (deflate, level 9 gives 0xDA).
        QCOMPARE(quint8(compressed.at(4)), quint8(0x78));
        QCOMPARE(quint8(compressed.at(5)), quint8(0xDA));
        // Because the layout matches qCompress, Qt's own qUncompress takes the file as it is.
        QCOMPARE(qUncompress(compressed), plain);
    }

    void roundTripGivesThePlainBytes()
    {
        const QByteArray plain = document().repeated(50);
        QVERIFY(compressToFile(plain, path("round.xqz")));
        QByteArray inMemory;
        QVERIFY(uncompressed(readFile(path("round.xqz")), &inMemory));
        QCOMPARE(inMemory, plain);
    }

    void compressingOverAnExistingFileReplacesIt()
    {
        QVERIFY(writeFile("old.xqz", QByteArray(5000, 'x')));
        QVERIFY(compressToFile(document(), path("old.xqz")));
        QCOMPARE(qUncompress(readFile(path("old.xqz"))), document());
    }

    void compressingIntoAMissingFolderFails()
    {
        // The write fails without creating the missing folder.
        QVERIFY(!compressToFile(document(), path("missing/list.xqz")));
        QVERIFY(!QFileInfo::exists(path("missing")));
    }

    void brokenCompressedFormsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");

        const QByteArray plain = document();
        const QByteArray stream = zlibStream(plain);
        // The first four bytes of the XML, read as a big-endian length, come to over a billion.
        QTest::newRow("plain XML") << plain << "more than an entry list may have";
        QTest::newRow("too short") << QByteArray("\0\0", 2) << "shorter than its length field";
        // qCompress of empty data declares a length of zero.
        QTest::newRow("empty document") << qCompress(QByteArray(), 9) << "declares an empty document";
        QTest::newRow("near 4 GiB") << withLength(0xFFFFFFF0u, stream) << "more than an entry list may have";
        // This declares over 1032 times the stream's size, far past the 256-times limit that
        // declaredLengthMustBePlausibleForTheStream pins.
        QTest::newRow("more than the stream holds")
            << withLength(stream.size() * 1032 + 1, stream) << "compressed bytes can hold";
        // The stream gives one byte more than the field declares.
        QTest::newRow("longer than declared") << withLength(plain.size() - 1, stream) << "more than the";
        // The full length is declared, but the zlib stream stops halfway, before its own end
        // marker.
        QTest::newRow("truncated stream")
            << withLength(plain.size(), stream.left(stream.size() / 2)) << "ends before its stream does";
        // There is a valid length but no zlib header behind it.
        QTest::newRow("no zlib stream") << withLength(plain.size(), QByteArray(40, 'z')) << "is no zlib stream";
    }

    void brokenCompressedFormsAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QByteArray plain("untouched");
        QString why;
        QVERIFY(!uncompressed(bytes, &plain, &why));
        QVERIFY2(why.contains(reason), qPrintable(why));
        QCOMPARE(plain, QByteArray("untouched"));
    }

    void streamEndingBeforeTheDeclaredLengthGivesWhatItHolds()
    {
        const QByteArray plain = document();
        QByteArray read;
        // An intact stream that ends short of a larger declared length is accepted, and it gives
        // exactly the bytes it holds.
        QVERIFY(uncompressed(withLength(plain.size() + 100, zlibStream(plain)), &read));
        QCOMPARE(read, plain);
    }

    void hugeDeclaredLengthIsRefusedWithoutAllocating()
    {
        // Within the ratio a deflate stream allows, but far beyond an entry list.
        const QByteArray bomb = qCompress(QByteArray(4 * 1024 * 1024, 'a'), 9).mid(4);
        QByteArray read;
        QString why;
        // The bomb's stream is a few KiB, so both declarations fall within deflate's ratio. Both
        // are still refused by the entry-list cap, before anything is read.
        QVERIFY(!uncompressed(withLength(0xFFFFFFF0u, bomb), &read, &why));
        QVERIFY(!uncompressed(withLength(64 * 1024 * 1024, bomb), &read, &why));
        QVERIFY2(why.contains("more than an entry list may have"), qPrintable(why));
        QVERIFY(read.isEmpty());
    }

    void declaredLengthMustBePlausibleForTheStream_data()
    {
        QTest::addColumn<quint32>("factor");
        QTest::addColumn<bool>("read");

        // An entry list compresses some 25 to 45 times; a stream that would
        // inflate more than 256 times its size is no entry list.
        QTest::newRow("256 times the stream") << 256u << true;
        QTest::newRow("257 times the stream") << 257u << false;
    }

    void declaredLengthMustBePlausibleForTheStream()
    {
        QFETCH(quint32, factor);
        QFETCH(bool, read);
        const QByteArray written = document().repeated(50);
        const QByteArray stream = zlibStream(written);
        QByteArray plain;
        QString why;
        // The declared length is stream size times factor, far above what the 50 documents inflate
        // to. The stream ends cleanly, so only the declaration's plausibility decides the result.
        QCOMPARE(uncompressed(withLength(quint32(stream.size()) * factor, stream), &plain, &why), read);
        if (read)
            QCOMPARE(plain, written);
        else
            QVERIFY2(why.contains("compressed bytes can hold"), qPrintable(why));
    }

    void streamCutShortEndsEarlyWhateverItDeclares_data()
    {
        QTest::addColumn<int>("kept");
        QTest::newRow("the zlib header") << 2;
        QTest::newRow("64 bytes") << 64;
        QTest::newRow("1,000 bytes") << 1000;
    }

    void streamCutShortEndsEarlyWhateverItDeclares()
    {
        // Cut short, the stream declares far more than 256 times what is left of it: it is inflated and told as
        // ending early, not as declaring the implausible.
        QFETCH(int, kept);
        QByteArray written;
        // Each line gets a different number in base 36, so the text compresses far less than
        // repeated text would.
        for (int i = 0; written.size() < 400 * 1024; ++i)
            written += "<Starter><WBName>" + QByteArray::number(i * 2654435761u, 36) + "</WBName></Starter>\n";
        const QByteArray stream = zlibStream(written);
        // This guard makes sure the declared length really exceeds 256 times the kept prefix.
        // Otherwise the test would not show that cut-off wins over implausibility.
        QVERIFY(written.size() > 256 * kept);
        QByteArray plain;
        QString why;
        QVERIFY(!uncompressed(withLength(quint32(written.size()), stream.left(kept)), &plain, &why));
        QVERIFY2(why.contains("ends before its stream does"), qPrintable(why));
    }

    void implausibleStreamIsRefusedAsItInflates()
    {
        // A stream that gives more than 256 times what it takes is refused once it has, not at its end.
        const QByteArray written(8 * 1024 * 1024, 'a');
        // Eight MiB of one byte deflates far beyond 256 to 1. The true length is declared, so only
        // the running ratio can stop it.
        const QByteArray stream = zlibStream(written);
        QBuffer source;
        source.setData(withLength(quint32(written.size()), stream));
        source.open(QIODevice::ReadOnly);
        XqzStream inflated(&source, ImportProgress::Reading);
        qint64 given = 0;
        char piece[8192];
        qint64 got = 0;
        // The loop ends when read returns 0 or less, and the fault is set by then.
        while ((got = inflated.read(piece, sizeof piece)) > 0)
            given += got;
        QCOMPARE(inflated.fault(), XqzStream::Implausible);
        QVERIFY2(inflated.failure().contains("compressed bytes can hold"), qPrintable(inflated.failure()));
        // Output may overshoot the 256-times bound only by the 128 KiB slack, which shows the
        // refusal happens mid-inflation.
        QVERIFY2(given <= 256 * stream.size() + 128 * 1024, qPrintable(QString::number(given)));
    }
};

ZELMO_TEST_MAIN(tst_XqzFormat)
#include "tst_XqzFormat.moc"
