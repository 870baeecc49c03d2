#include "ZelmoTest.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

/** Every shared object the dynamic loader maps at the program's start, by file name, as ldd lists them. */
QStringList loadedAtStart(const QString &program, QString &error)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), { program });
    if (!ldd.waitForFinished(60000) || ldd.exitStatus() != QProcess::NormalExit || ldd.exitCode() != 0) {
        error = QString::fromLocal8Bit(ldd.readAllStandardError());
        return {};
    }
    QStringList names;
    static const QRegularExpression name(QStringLiteral("^\\s*(\\S+)"));
    for (const QString &line : QString::fromLocal8Bit(ldd.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = name.match(line);
        if (match.hasMatch())
            names.append(match.captured(1).section(QLatin1Char('/'), -1));
    }
    return names;
}

} // namespace

/**
 * The start loads what its first window calls, and no more: the libraries of
 * a sound, a workbook and a password check come with their modules at first
 * use. ldd lists what the loader maps at a start, the libraries named by the
 * program's own libraries included.
 */
class TestStartLibraries : public QObject
{
    Q_OBJECT

private slots:
    void startMapsNoneOfTheLaterLibraries_data();
    void startMapsNoneOfTheLaterLibraries();
};

void TestStartLibraries::startMapsNoneOfTheLaterLibraries_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("program") << QStringLiteral(ZELMO_PROGRAM);
    QTest::newRow("start probe") << QStringLiteral(ZELMO_START_PROBE);
}

void TestStartLibraries::startMapsNoneOfTheLaterLibraries()
{
    QFETCH(QString, program);
    QString error;
    const QStringList loaded = loadedAtStart(program, error);
    QVERIFY2(!loaded.isEmpty(), qPrintable(error));
    // What the first window calls is there: the list is the loader's whole one.
    QVERIFY2(loaded.contains(QStringLiteral("libQt5Widgets.so.5")), qPrintable(loaded.join(QLatin1Char(' '))));

    // Qt Multimedia with its audio stack, QuaZip, libgsf with GObject, libcrypt.
    const QStringList later { QStringLiteral("libQt5Multimedia.so"), QStringLiteral("libpulse.so"),
        QStringLiteral("libsndfile.so"), QStringLiteral("libquazip1-qt5.so"), QStringLiteral("libgsf-1.so"),
        QStringLiteral("libgobject-2.0.so"), QStringLiteral("libxml2.so"), QStringLiteral("libcrypt.so"),
        QStringLiteral("libzelmo_sound.so"), QStringLiteral("libzelmo_workbook.so") };
    QStringList found;
    for (const QString &library : loaded) {
        for (const QString &prefix : later) {
            if (library.startsWith(prefix))
                found.append(library);
        }
    }
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("loaded at the start: ") + found.join(QLatin1Char(' '))));
}

ZELMO_TEST_MAIN(TestStartLibraries)

#include "tst_StartLibraries.moc"
