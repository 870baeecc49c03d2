#include "ZelmoTest.h"

#include "../exchange/helper_OtherProgramWriting.h"
#include "LockedFile.h"
#include "ReaderHolds.h"
#include "helper_Panel.h"
#include "helper_TrainingFile.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <functional>
#include <memory>

#include <sqlite3.h>

namespace {

/** Sheets an import of a federation's season leaves in one discipline. */
const int kImportedSheets = 9600;

/** Sheets of discipline 1 beside Emil Faber's for the pieces of a listing: ten of 64, and his. */
const int kPiecedSheets = 640;

/** When the panel lists the athletes of a discipline. */
enum Listing { AtTheStart, OnAChangeOfDiscipline, AfterAnImport };

/** How the user reaches the athlete box's rows. */
enum Reach { OpenTheList, KeyDown, WheelDown };

/** Calls back at each exposure of a window. */
class ExposeCount : public QObject
{
public:
    ExposeCount(QWindow *window, std::function<void()> exposed) : m_exposed(std::move(exposed))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed())
            m_exposed();
        return false;
    }

private:
    std::function<void()> m_exposed;
};

/**
 * What an import leaves in the training file: count riders of the club, each
 * with a singles sheet of discipline 1, copied from Emil Faber's rows (his
 * athlete and his sheet) past the layers in one transaction, as fast as a
 * test of thousands of sheets needs. The riders are named "Emil Nach1" to
 * "Emil Nach<count>".
 */
bool importSingles(TrainingFile &data, int count)
{
    TuvoDB &db = data.file.db;
    QueryResult last;
    if (!db.select("SELECT max(ID) FROM sportler;", last))
        return false;
    const int firstAthlete = last.value(0, 0).toInt();
    const QString copies = QStringLiteral(
        "CREATE TEMP TABLE copies AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
        " SELECT proto.* FROM n, %2 AS proto WHERE proto.ID = %3;"
        "UPDATE copies SET %4;"
        "INSERT INTO %2 SELECT * FROM copies;"
        "DROP TABLE copies;");
    // A copy's rowid in the temporary table counts from 1.
    return db.exec("BEGIN;")
        && db.exec(copies.arg(count)
                       .arg(QStringLiteral("sportler"))
                       .arg(data.emil)
                       .arg(QStringLiteral("ID = NULL, Nachname = 'Nach' || rowid")))
        && db.exec(copies.arg(count)
                       .arg(QStringLiteral("starter"))
                       .arg(data.single)
                       .arg(QStringLiteral("ID = NULL, s0 = %1 + rowid").arg(firstAthlete)))
        && db.exec("COMMIT;");
}

} // namespace

/**
 * The training panel's lists read again after an import of thousands of
 * sheets: beside it a second copy of the program stores a judge's keys, and
 * no key waits longer than a click may.
 */
class TestListsAfterAnImport : public QObject
{
    Q_OBJECT

private slots:
    void judgesKeysBesideTheListsAreNeverRefused();
    void aListTheFileRefusesMeanwhileIsAskedForAgainNotTold();
    void athletesAreReadInPiecesWithTheFileFreeBetween_data();
    void athletesAreReadInPiecesWithTheFileFreeBetween();
    void aListUnderANewDisciplineTheFileRefusesIsToldAndComesLater();
    void theListsAreReadAfterTheRunNotDuringIt_data();
    void theListsAreReadAfterTheRunNotDuringIt();
    void theStartListsTheOtherAthletesAfterTheFirstPicture();
    void theBoxReachedBeforeItsRowsAreListedListsThemFirst_data();
    void theBoxReachedBeforeItsRowsAreListedListsThemFirst();
};

void TestListsAfterAnImport::judgesKeysBesideTheListsAreNeverRefused()
{
    TrainingFile data;
    QVERIFY(data.ok);
    QVERIFY(data.file.db.exec("CREATE TABLE otherProgram (a INTEGER);"));
    Panel view(data);
    QCOMPARE(view.teamTexts(), QStringList { QStringLiteral("Emil Faber") });
    QVERIFY(importSingles(data, kImportedSheets));

    // The judge in the second copy stores a key every 100 ms, each waiting a click's wait for this program's lock,
    // until the athletes are listed: what follows reads one athlete's sheets, as a click does.
    OtherProgramWriting judge(data.file.path(), TuvoDB::clickWaitMs, 100);
    const QMetaObject::Connection listed = connect(view.team()->findChild<QComboBox *>()->model(),
        &QAbstractItemModel::rowsInserted, this, [&judge] { judge.stop(); });
    // What the import's announcements of the file's changes end in.
    view.panel->entriesChanged();
    QTRY_COMPARE_WITH_TIMEOUT(view.teamTexts().size(), kImportedSheets + 1, 120000);
    disconnect(listed);
    judge.stop();

    QVERIFY2(judge.refused() == 0, qPrintable(judge.log()));
    QCOMPARE(view.teamTexts().first(), QStringLiteral("Emil Faber"));
    QCOMPARE(view.teamTexts().last(), QStringLiteral("Emil Nach%1").arg(kImportedSheets));
    QCOMPARE(view.sheetIds(), QList<int> { data.single });
}

void TestListsAfterAnImport::aListTheFileRefusesMeanwhileIsAskedForAgainNotTold()
{
    const UsualWait wait(30000);
    TrainingFile data;
    QVERIFY(data.ok);
    Panel view(data);
    QVERIFY(importSingles(data, 3));
    RecordingResponder boxes;
    // Another program takes the file once the athletes are read and being listed, before the sheets under them are.
    std::unique_ptr<ExclusiveLock> lock;
    const QMetaObject::Connection takeTheFile = connect(
        view.team()->findChild<QComboBox *>()->model(), &QAbstractItemModel::rowsInserted, this, [&lock, &data] {
            if (!lock)
                lock = std::make_unique<ExclusiveLock>(data.file.path());
        });

    view.panel->entriesChanged();
    QTRY_VERIFY(lock);
    disconnect(takeTheFile);
    QVERIFY(lock->held);
    QCOMPARE(view.teamTexts().size(), 4);
    // Nobody clicked: nothing is told.
    QCOMPARE(boxes.count(), 0);

    lock.reset();
    // The lists come once the file is free, asked for again without a click.
    QTRY_COMPARE(view.sheetIds(), QList<int> { data.single });
    QCOMPARE(view.team()->currentText(), QStringLiteral("Emil Faber"));
    QCOMPARE(view.child<QLabel>("points")->text(), QStringLiteral("0,00"));
    QCOMPARE(boxes.count(), 0);
}

void TestListsAfterAnImport::athletesAreReadInPiecesWithTheFileFreeBetween_data()
{
    QTest::addColumn<int>("listing");
    QTest::newRow("at the start") << int(AtTheStart);
    QTest::newRow("on a change of discipline") << int(OnAChangeOfDiscipline);
    QTest::newRow("after an import") << int(AfterAnImport);
}

void TestListsAfterAnImport::athletesAreReadInPiecesWithTheFileFreeBetween()
{
    QFETCH(int, listing);
    // Before the file is opened: the panel's connection reads through it.
    ReaderHolds reads;
    TrainingFile data;
    QVERIFY(data.ok);
    QVERIFY(data.file.db.exec("CREATE TABLE otherProgram (a INTEGER);"));
    std::unique_ptr<Panel> view;
    if (listing != AtTheStart) {
        view = std::make_unique<Panel>(data);
        if (listing == OnAChangeOfDiscipline)
            view->chooseDiscipline(2);
    }
    QVERIFY(importSingles(data, kPiecedSheets));

    // Another program writes a row, without waiting, whenever the panel is about to read the file anew.
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open_v2(data.file.path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, "unix"), SQLITE_OK);
    int written = 0;
    int refused = 0;
    reads.watch(data.file.path());
    reads.beforeEachHold([other, &written, &refused] {
        ++(sqlite3_exec(other, "INSERT INTO otherProgram VALUES (1);", nullptr, nullptr, nullptr) == SQLITE_OK
                ? written
                : refused);
    });
    switch (listing) {
    case AtTheStart:
        view = std::make_unique<Panel>(data);
        // The athletes behind the first are read once the window stands on the screen.
        QTRY_COMPARE(view->teamTexts().size(), kPiecedSheets + 1);
        break;
    case OnAChangeOfDiscipline:
        view->chooseDiscipline(1);
        break;
    default:
        view->panel->showNamesAgain();
        break;
    }
    reads.beforeEachHold(nullptr);
    sqlite3_close(other);

    const int sheets = kPiecedSheets + 1;
    QCOMPARE(view->teamTexts().size(), sheets);
    QCOMPARE(view->teamTexts().last(), QStringLiteral("Emil Nach%1").arg(kPiecedSheets));
    QCOMPARE(view->sheetIds(), QList<int> { data.single });
    // Each piece of 64 sheets is a read of its own, and the file is free before each: the writes all got in.
    QVERIFY2(reads.holds() >= (sheets + 63) / 64, qPrintable(QStringLiteral("%1 reads").arg(reads.holds())));
    QCOMPARE(refused, 0);
    QCOMPARE(written, reads.holds());
    QCOMPARE(data.file.countRows("otherProgram"), written);
}

void TestListsAfterAnImport::aListUnderANewDisciplineTheFileRefusesIsToldAndComesLater()
{
    TrainingFile data;
    QVERIFY(data.ok);
    Panel view(data);
    view.chooseDiscipline(2);
    QVERIFY(view.sheetIds().contains(data.kuer2026));
    RecordingResponder boxes;
    // Another program takes the file once the new discipline's athletes are read and being listed.
    std::unique_ptr<ExclusiveLock> lock;
    const QMetaObject::Connection takeTheFile = connect(
        view.team()->findChild<QComboBox *>()->model(), &QAbstractItemModel::rowsInserted, this, [&lock, &data] {
            if (!lock)
                lock = std::make_unique<ExclusiveLock>(data.file.path());
        });

    view.chooseDiscipline(1);
    disconnect(takeTheFile);
    QVERIFY(lock && lock->held);
    QCOMPARE(view.teamTexts(), QStringList { QStringLiteral("Emil Faber") });
    // The user chose: the refusal is told, once.
    QCOMPARE(boxes.count(), 1);
    QVERIFY(!boxes.last().text.isEmpty());

    lock.reset();
    // The sheets under the athlete come once the file is free, without another click.
    QTRY_COMPARE(view.sheetIds(), QList<int> { data.single });
    QCOMPARE(boxes.count(), 1);
}

void TestListsAfterAnImport::theListsAreReadAfterTheRunNotDuringIt_data()
{
    QTest::addColumn<int>("imported");
    QTest::newRow("the run took athletes over") << 3;
    QTest::newRow("the run took nothing over") << 0;
}

void TestListsAfterAnImport::theListsAreReadAfterTheRunNotDuringIt()
{
    QFETCH(int, imported);
    TrainingFile data;
    QVERIFY(data.ok);
    Panel view(data);
    view.panel->holdRereads(true);
    if (imported > 0) {
        QVERIFY(importSingles(data, imported));
        // What the run's announcements of the file's changes end in, while its summary box is up.
        view.panel->entriesChanged();
    }
    QCoreApplication::processEvents();
    QCOMPARE(view.teamTexts(), QStringList { QStringLiteral("Emil Faber") });

    view.panel->holdRereads(false);
    const auto *reread = view.panel->findChild<QTimer *>(QStringLiteral("entriesReread"));
    QCOMPARE(reread && reread->isActive(), imported > 0);
    QTRY_COMPARE(view.teamTexts().size(), imported + 1);
    QCOMPARE(view.teamTexts().first(), QStringLiteral("Emil Faber"));
}

void TestListsAfterAnImport::theStartListsTheOtherAthletesAfterTheFirstPicture()
{
    TrainingFile data;
    QVERIFY(data.ok);
    QVERIFY(importSingles(data, kPiecedSheets));
    Panel view(data);
    // The closed box shows its first athlete, with his sheet and its judgements under it.
    QCOMPARE(view.team()->currentText(), QStringLiteral("Emil Faber"));
    QCOMPARE(view.sheetIds(), QList<int> { data.single });
    int rowsWhenExposed = -1;
    ExposeCount exposed(view.host.windowHandle(), [&] {
        if (rowsWhenExposed < 0)
            rowsWhenExposed = view.teamTexts().size();
    });
    QSignalSpy announced(view.team(), &ACTeamSelector::signalTeamSelected);

    QTRY_VERIFY(rowsWhenExposed >= 0);
    QCOMPARE(rowsWhenExposed, 1);
    QTRY_COMPARE(view.teamTexts().size(), kPiecedSheets + 1);
    QCOMPARE(view.teamTexts().first(), QStringLiteral("Emil Faber"));
    QCOMPARE(view.teamTexts().last(), QStringLiteral("Emil Nach%1").arg(kPiecedSheets));
    QCOMPARE(view.team()->findChild<QComboBox *>()->count(), kPiecedSheets + 1);
    // The athlete shown stays chosen, and his lists are not read again.
    QCOMPARE(view.team()->currentText(), QStringLiteral("Emil Faber"));
    QCOMPARE(announced.count(), 0);
    QCOMPARE(view.sheetIds(), QList<int> { data.single });
}

void TestListsAfterAnImport::theBoxReachedBeforeItsRowsAreListedListsThemFirst_data()
{
    QTest::addColumn<int>("reach");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("the list opened") << int(OpenTheList) << QStringLiteral("Emil Faber");
    QTest::newRow("the key down") << int(KeyDown) << QStringLiteral("Emil Nach1");
    QTest::newRow("the wheel turned down") << int(WheelDown) << QStringLiteral("Emil Nach1");
}

void TestListsAfterAnImport::theBoxReachedBeforeItsRowsAreListedListsThemFirst()
{
    QFETCH(int, reach);
    QFETCH(QString, chosen);
    TrainingFile data;
    QVERIFY(data.ok);
    QVERIFY(importSingles(data, kPiecedSheets));
    Panel view(data);
    auto *box = view.team()->findChild<QComboBox *>();
    QVERIFY(view.team()->rowsLate());
    QCOMPARE(box->count(), 1);

    switch (reach) {
    case OpenTheList:
        box->showPopup();
        QCOMPARE(box->view()->model()->rowCount(), kPiecedSheets + 1);
        box->hidePopup();
        break;
    case KeyDown:
        QTest::keyClick(box, Qt::Key_Down);
        break;
    default: {
        const QPoint at = box->rect().center();
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        break;
    }
    }
    QCOMPARE(view.teamTexts().size(), kPiecedSheets + 1);
    QCOMPARE(view.team()->currentText(), chosen);
    QueryResult sheet;
    QVERIFY(data.file.db.select(QStringLiteral("SELECT starter.ID FROM starter JOIN sportler ON sportler.ID = "
                                               "starter.s0 WHERE sportler.Vorname || ' ' || sportler.Nachname = '%1';")
                                    .arg(chosen),
        sheet));
    QCOMPARE(view.sheetIds(), QList<int> { sheet.value(0, 0).toInt() });
    // Once listed, the rows are not listed again when the window stands on the screen.
    QVERIFY(!view.team()->rowsLate());
    QSignalSpy announced(view.team(), &ACTeamSelector::signalTeamSelected);
    QVERIFY(QTest::qWaitForWindowExposed(&view.host));
    QCoreApplication::processEvents();
    QCOMPARE(announced.count(), 0);
    QCOMPARE(view.team()->currentText(), chosen);
}

ZELMO_TEST_MAIN(TestListsAfterAnImport)
#include "tst_ListsAfterAnImport.moc"
