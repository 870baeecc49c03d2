#include "ZelmoTest.h"

#include "helper_ProgramSession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString workbookModule = QStringLiteral("libzelmo_workbook.so");

/** Copies the file from the program's folder into folder, keeping its mode (the program is run from there). */
bool copyFromProgramFolder(const QString &name, const QString &folder)
{
    const QString from = QStringLiteral(ZELMO_PROGRAM_FOLDER "/") + name;
    const QString to = QDir(folder).filePath(name);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(from));
}

bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

/**
 * A workbook module beside the program that is not the one built with it is
 * refused before the program calls it: the import of a workbook through
 * "Datei" > "Import..." ends with the box that tells why, and the program
 * goes on. Unchecked, a module cut short kills the program at its first
 * workbook, and another module under the workbook's name is called through
 * the wrong table of functions. The program runs in a copy of its folder,
 * where the module is replaced.
 */
class TestBrokenModuleAtImport : public QObject
{
    Q_OBJECT

private slots:
    void workbookImportTellsWhyTheModuleIsRefused_data();
    void workbookImportTellsWhyTheModuleIsRefused();
};

void TestBrokenModuleAtImport::workbookImportTellsWhyTheModuleIsRefused_data()
{
    QTest::addColumn<QByteArray>("module");
    QTest::addColumn<QString>("reason");
    const QByteArray workbook = bytesOf(QStringLiteral(ZELMO_PROGRAM_FOLDER "/libzelmo_workbook.so"));
    QVERIFY(workbook.size() > 100000);
    QTest::newRow("cut to 15224 bytes") << workbook.left(15224) << QStringLiteral("es ist beschädigt.");
    QTest::newRow("the sound module in its place") << bytesOf(QStringLiteral(ZELMO_PROGRAM_FOLDER "/libzelmo_sound.so"))
                                                   << QStringLiteral("es gehört nicht zu dieser Programmversion.");
}

void TestBrokenModuleAtImport::workbookImportTellsWhyTheModuleIsRefused()
{
    QFETCH(QByteArray, module);
    QFETCH(QString, reason);
    const QString form = QFINDTESTDATA("../exchange/fixtures/form-2020.xls");
    QVERIFY(!form.isEmpty());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString probe = QFileInfo(QStringLiteral(ZELMO_START_PROBE)).fileName();
    QVERIFY(copyFromProgramFolder(probe, folder.path()));
    QVERIFY(copyFromProgramFolder(QStringLiteral("libzelmo_sound.so"), folder.path()));
    QVERIFY(copyTree(QStringLiteral(ZELMO_PROGRAM_FOLDER "/DE"), folder.filePath(QStringLiteral("DE"))));
    QFile broken(folder.filePath(workbookModule));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    QCOMPARE(broken.write(module), qint64(module.size()));
    broken.close();

    ProgramSession session;
    QVERIFY(session.ok);
    const std::unique_ptr<QProcess> program
        = session.run(folder.filePath(probe), { QStringLiteral("import"), form, QStringLiteral("1000") });
    QVERIFY(program->waitForStarted());
    const bool ended = program->waitForFinished(120000);
    const QString told = QString::fromUtf8(program->readAllStandardError());
    QVERIFY2(ended, qPrintable(told));
    // The box that ends the run, answered; then the program ends as the probe asks it to, not by a crash.
    const QString box = QStringLiteral("box: <html>Das Programmteil %1 lässt sich nicht laden: %2</html>")
                            .arg(folder.filePath(workbookModule), reason);
    QVERIFY2(told.contains(box), qPrintable(told));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
}

ZELMO_TEST_MAIN(TestBrokenModuleAtImport)

#include "tst_BrokenModuleAtImport.moc"
