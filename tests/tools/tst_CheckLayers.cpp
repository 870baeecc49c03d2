#include "ZelmoTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

// The layer check of the build, run as CI runs it: on the real tree, and on a
// copy of the layer table with one planted include per case.
class TestCheckLayers : public QObject
{
    Q_OBJECT

private slots:
    // Expects the script to accept the tree as it stands.
    void realTreePasses();
    // Each row gives a file path relative to the temporary root, one include line, and whether the
    // script should accept it.
    void plantedInclude_data();
    // Plants one file per row and compares the script's verdict with the row.
    void plantedInclude();

private:
    // ZELMO_SOURCE_DIR is pasted in at compile time, so the script and layer table come from the
    // source tree, not the build tree.
    static QString script() { return QStringLiteral(ZELMO_SOURCE_DIR "/scripts/check-layers"); }
    // True only on a normal exit with code 0; output receives stdout and stderr together.
    static bool run(const QStringList &arguments, QString &output);
};

bool TestCheckLayers::run(const QStringList &arguments, QString &output)
{
    QProcess process;
    // Merged, so a failure message shows the script's errors beside its normal output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Started through bash, so the script needs no execute permission.
    process.start(QStringLiteral("bash"), QStringList { script() } + arguments);
    // A run longer than 60 seconds counts as failing, and output is left as it was.
    if (!process.waitForFinished(60000))
        return false;
    output = QString::fromUtf8(process.readAll());
    // A crash counts as failing even when its code is 0.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void TestCheckLayers::realTreePasses()
{
    QString output;
    // On failure, the script's whole output becomes the message.
    QVERIFY2(run({}, output), qPrintable(output));
    // Exit code 0 alone is not enough; the success line must be printed too.
    QVERIFY(output.contains(QStringLiteral("check-layers: ok")));
}

void TestCheckLayers::plantedInclude_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("include");
    QTest::addColumn<bool>("passes");
    // The expected results hold for src/layers.txt as copied; a change to that table may flip
    // rows.
    QTest::newRow("downward") << "src/competition/A.cpp"
                              << "#include \"db/TuvoDB.h\"" << true;
    QTest::newRow("own folder") << "src/db/A.cpp"
                                << "#include \"db/TuvoDB.h\"" << true;
    QTest::newRow("data layer includes a widget") << "src/db/A.cpp"
                                                  << "#include \"widgets/IconTable.h\"" << false;
    QTest::newRow("upward") << "src/db/A.cpp"
                            << "#include \"competition/WertungListeDB.h\"" << false;
    // An include in angle brackets is expected to be checked like a quoted one.
    QTest::newRow("angle brackets") << "src/rulebook/A.h"
                                    << "#include <sheets/Wertungsbogen.h>" << false;
    QTest::newRow("views above sheets") << "src/rulebook/views/V.cpp"
                                        << "#include \"sheets/Wertungsbogen.h\"" << true;
    QTest::newRow("rule book data includes its views") << "src/rulebook/R.cpp"
                                                       << "#include \"rulebook/views/UebungViewer.h\"" << false;
    QTest::newRow("net includes data") << "src/net/N.cpp"
                                       << "#include \"db/TuvoDB.h\"" << false;
    QTest::newRow("app includes net") << "src/app/M.cpp"
                                      << "#include \"net/HttpEngine.h\"" << true;
    QTest::newRow("exchange includes net") << "src/exchange/E.cpp"
                                           << "#include \"net/HttpEngine.h\"" << false;
    // Rows under tests/ expect the test folder's name to decide which libraries its tests may
    // include.
    QTest::newRow("test above its library") << "tests/competition/tst_A.cpp"
                                            << "#include \"widgets/IconTable.h\"" << false;
    QTest::newRow("test of its library") << "tests/widgets/tst_A.cpp"
                                         << "#include \"widgets/IconTable.h\"" << true;
    QTest::newRow("network test uses the test support's seam") << "tests/net/tst_A.cpp"
                                                               << "#include \"db/MessageSeam.h\"" << true;
    QTest::newRow("network test above its library") << "tests/net/tst_A.cpp"
                                                    << "#include \"competition/WertungListeDB.h\"" << false;
    // The copy does contain src/gadgets (plantedInclude makes it empty), yet this row still
    // expects failure.
    QTest::newRow("folder missing from the table") << "src/db/A.cpp"
                                                   << "#include \"gadgets/Gadget.h\"" << false;
    // From the same src/competition file, <QWidget> is expected to fail while <QColor> (Qt Gui)
    // passes, so the check must tell Qt headers apart by module.
    QTest::newRow("data library includes Qt Widgets") << "src/competition/A.cpp"
                                                      << "#include <QWidget>" << false;
    QTest::newRow("data library includes a widgets module header") << "src/db/A.h"
                                                                   << "#include <QtWidgets/QDialog>" << false;
    QTest::newRow("data library includes Print Support") << "src/rulebook/A.cpp"
                                                         << "#include <QPrinter>" << false;
    QTest::newRow("data library includes Qt Gui") << "src/competition/A.cpp"
                                                  << "#include <QColor>" << true;
    QTest::newRow("widget library includes Qt Widgets") << "src/widgets/A.cpp"
                                                        << "#include <QWidget>" << true;
    QTest::newRow("rule book views include Qt Widgets") << "src/rulebook/views/V.cpp"
                                                        << "#include <QDialog>" << true;
}

void TestCheckLayers::plantedInclude()
{
    QFETCH(QString, file);
    QFETCH(QString, include);
    QFETCH(bool, passes);
    // Removed with everything in it when the function returns.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    // An empty folder, present for every row, not just the row that includes from it.
    QVERIFY(dir.mkpath(QStringLiteral("src/gadgets")));
    // Only the layer table is copied, so the planted file is the only source the script can find.
    QVERIFY(QFile::copy(QStringLiteral(ZELMO_SOURCE_DIR "/src/layers.txt"), dir.filePath("src/layers.txt")));
    const QString path = dir.filePath(file);
    // Makes the planted file's parent folders, such as src/rulebook/views.
    QVERIFY(dir.mkpath(QFileInfo(path).path()));
    QFile source(path);
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("// planted\n" + include.toUtf8() + "\n");
    source.close();

    QString output;
    // --root points the script at the copy instead of the source tree.
    QCOMPARE(run({ QStringLiteral("--root"), root.path() }, output), passes);
    if (!passes) {
        // The offending line is named with its place, so it can be found at once.
        QVERIFY2(output.contains(file + QStringLiteral(":2: ") + include), qPrintable(output));
    }
}

// Builds main around this class with the setup from ZelmoTest.h.
ZELMO_TEST_MAIN(TestCheckLayers)
#include "tst_CheckLayers.moc"
