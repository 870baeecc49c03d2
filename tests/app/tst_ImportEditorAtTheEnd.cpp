#include "ZelmoTest.h"

#include "../exchange/helper_ImportRun.h"
#include "DataFile.h"
#include "ManualTime.h"
#include "ModalDriver.h"
#include "SqlFailures.h"
#include "app/TrainerWindow.h"
#include "competition/WertungListeDB.h"
#include "db/LanguageRegistry.h"
#include "db/TuvoProps.h"
#include "db/TuvoWait.h"
#include "helper_AppFixture.h"
#include "helper_ProgramWindow.h"
#include "net/HttpUpdateChecker.h"
#include "widgets/TuvoDialog.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>

#include <memory>

namespace {

using Window = ProgramWindow;

Entry single(const QString &sheetName, const EntryPerson &athlete, const QString &club)
{
    return singlesEntry(club, sheetName, athlete);
}

} // namespace

/**
 * The program ends (SIGTERM) while an editor of an interactive import is
 * open: the import takes over what the user saved there, and nothing the
 * user did not save.
 */
class TestImportEditorAtTheEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void editorOfTheImportStoresOnlyWhatWasSaved_data();
    void editorOfTheImportStoresOnlyWhatWasSaved();

private:
    std::unique_ptr<PackFolder> m_packs;
    QTemporaryDir m_dir;
    // A day on which the rule book of the packs is in force.
    ManualTime m_time { 1000, QDateTime(QDate(2024, 5, 1), QTime(9, 0)) };
};

void TestImportEditorAtTheEnd::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_packs = std::make_unique<PackFolder>();
    QVERIFY(m_packs->ok);
    actAsTheTrainingProgram();
    LanguageRegistry::instance().scanFolder(m_packs->path());
    loadLanguage(QStringLiteral("DE"));
}

void TestImportEditorAtTheEnd::cleanup()
{
    MessageSeam::setUnattended(false);
    TuvoWait::forgetEndFromOutside();
    TuvoProps::instance()->setDB(nullptr);
}

void TestImportEditorAtTheEnd::editorOfTheImportStoresOnlyWhatWasSaved_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("saved");
    QTest::newRow("club editor, not saved") << "VereinEdit"
                                            << "vereine" << false;
    QTest::newRow("person editor, not saved") << "SportlerEdit"
                                              << "sportler" << false;
    QTest::newRow("sheet editor, not saved") << "ACSheetEdit"
                                             << "starter" << false;
    QTest::newRow("sheet editor, saved") << "ACSheetEdit"
                                         << "starter" << true;
}

void TestImportEditorAtTheEnd::editorOfTheImportStoresOnlyWhatWasSaved()
{
    QFETCH(QString, editor);
    QFETCH(QString, table);
    QFETCH(bool, saved);
    announceSqlFailures();
    QVERIFY(freshDataFilePlace());
    {
        DataFile data(dataFilePath());
        QVERIFY(data.opened);
        const int alpha = data.addClub(QStringLiteral("RV Alpha"), QStringLiteral("BAY"), QStringLiteral("GER"));
        QVERIFY(data.addClub(QStringLiteral("RV Gamma"), QStringLiteral("BAY"), QStringLiteral("GER")) > 0);
        Athlete anna = fileAthlete(0, alpha, QStringLiteral("Anna"), QStringLiteral("Ast"));
        QVERIFY(data.db.insertAthlete(anna) > 0);
    }
    // The first record of the list that the run hands to an editor is of the row's kind: a new club, a new
    // athlete of a stored club, or a new sheet of a stored athlete.
    Entry entry;
    if (editor == QLatin1String("VereinEdit"))
        entry = single(QStringLiteral("Bogen B"), entryPerson("Berta", "Bach"), QStringLiteral("RV Beta"));
    else if (editor == QLatin1String("SportlerEdit"))
        entry = single(QStringLiteral("Bogen B"), entryPerson("Berta", "Bach"), QStringLiteral("RV Alpha"));
    else
        entry = single(QStringLiteral("Bogen A"), entryPerson("Anna", "Ast"), QStringLiteral("RV Alpha"));
    const QString file = m_dir.filePath(QStringLiteral("Meldung.xml"));
    // Written for the rule book in use: the run asks nothing about its year.
    QVERIFY(writeBytes(file, entryListXml({ entry }, QStringLiteral("01.01.2024"))));
    const int before = storedRows(table.toLatin1().constData());
    QVERIFY(before >= 0);

    {
        RecordingResponder boxes;
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAction *import = nullptr;
        for (QAction *action : window.findChild<QMenu *>(QStringLiteral("fileMenu"))->actions()) {
            if (action->data().toInt() == 10)
                import = action;
        }
        QVERIFY(import);

        ModalDriver driver;
        // The chooser: the list, interactive, Ok.
        driver.then([&](QWidget *chooser) {
            chooser->findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(file);
            chooser->findChild<QAbstractButton *>(QStringLiteral("interactive"))->setChecked(true);
            QVERIFY(ModalDriver::clickButton(chooser, QStringLiteral("Ok")));
        });
        // The editor of the record: saved or not, then the desktop ends the program.
        driver.then([&](QWidget *shown) {
            QCOMPARE(QString::fromLatin1(shown->metaObject()->className()), editor);
            if (saved)
                shown->findChild<QPushButton *>(QStringLiteral("save"))->click();
            terminate(window);
        });
        import->trigger();
        QCOMPARE(driver.handled(), 2);
        QVERIFY(TuvoDialog::isEnding());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TuvoProps::instance()->setDB(nullptr);
    QCOMPARE(storedRows(table.toLatin1().constData()), before + (saved ? 1 : 0));
}

ZELMO_TEST_MAIN(TestImportEditorAtTheEnd)
#include "tst_ImportEditorAtTheEnd.moc"
