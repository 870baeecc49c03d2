/*
 * Tests the language picker: it shows one button per pack that LanguageRegistry found, and a click
 * loads that language and stores it through TuvoProps in a test data file. initTestCase opens the
 * file, binds TuvoProps to its database and builds the pack folder. init rescans that folder and
 * loads DE before each test, so every test starts from the same packs and language. Some tests
 * lock the file to check that a refused write stores nothing, keeps the language and leaves the
 * dialog open. RecordingResponder records the message boxes and answers them, while ModalDriver
 * answers a real box.
 */
#include "ZelmoTest.h"

#include "DataFile.h"
#include "LockedFile.h"
#include "ModalDriver.h"
#include "SqlFailures.h"
#include "app/LanguageDialog.h"
#include "db/LanguageRegistry.h"
#include "db/TuvoProps.h"
#include "helper_AppFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace {

// Gathers the LANG property of each push button that carries one, in findChildren order. Buttons
// without it, such as the notice's ok button, are skipped, so the list holds only language codes.
QStringList buttonCodes(const LanguageDialog &dialog)
{
    QStringList codes;
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->property("LANG").isValid())
            codes.append(button->property("LANG").toString());
    }
    return codes;
}

// Looks a button up by its object name, "lang_" plus the code, and returns null if there is none.
// Callers that click the result at once assume the pack was scanned.
QPushButton *languageButton(const LanguageDialog &dialog, const QString &code)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("lang_") + code);
}

} // namespace

class TestLanguageDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void oneButtonPerPack_data();
    void oneButtonPerPack();
    void translatedPackAsksNothing();
    void untranslatedPackAsksForTheFallback_data();
    void untranslatedPackAsksForTheFallback();
    void sameLanguageAgainJustCloses();
    void languageTheFileRefusesIsNotTaken();
    void languageAndFallbackAreOneWrite();
    void standsInTheMiddleOfTheScreenBeforeTheWindowShows();
    void noPackShowsTheNotice();
    void dialogsAsTheUserSeesThem();

private:
    // The data file that TuvoProps reads and writes for the whole test case. It lives as long as
    // the test object.
    std::unique_ptr<DataFile> m_file;
    std::unique_ptr<PackFolder> m_packs;
};

// TuvoProps must point at this file's database before any dialog stores a choice. cleanupTestCase
// unsets it again before the file goes away.
void TestLanguageDialog::initTestCase()
{
    m_file = std::make_unique<DataFile>();
    QVERIFY(m_file->opened);
    TuvoProps::instance()->setDB(&m_file->db);
    m_packs = std::make_unique<PackFolder>();
    QVERIFY(m_packs->ok);
}

void TestLanguageDialog::cleanupTestCase()
{
    TuvoProps::instance()->setDB(nullptr);
}

// Rescanning restores the packs after noPackShowsTheNotice scanned an empty folder. Loading DE
// undoes any language an earlier test took.
void TestLanguageDialog::init()
{
    LanguageRegistry::instance().scanFolder(m_packs->path());
    loadLanguage(QStringLiteral("DE"));
}

void TestLanguageDialog::oneButtonPerPack_data()
{
    // With onlyRuleBook set, FR drops out of the expected list, so only packs with a rule book get
    // a button.
    QTest::addColumn<bool>("onlyRuleBook");
    QTest::addColumn<QStringList>("codes");
    // Scan order is the folders' name order.
    QTest::newRow("every pack") << false
                                << QStringList { QStringLiteral("DE"), QStringLiteral("FR"), QStringLiteral("GB"),
                                       QStringLiteral("HU") };
    QTest::newRow("packs with a rule book")
        << true << QStringList { QStringLiteral("DE"), QStringLiteral("GB"), QStringLiteral("HU") };
}

// Beyond the button order, checks the bare window: a blank title, no close button, HU named in its
// own language with a flag icon, and no notice while packs exist.
void TestLanguageDialog::oneButtonPerPack()
{
    QFETCH(bool, onlyRuleBook);
    QFETCH(QStringList, codes);

    QWidget window;
    LanguageDialog dialog(&window, onlyRuleBook);
    QCOMPARE(buttonCodes(dialog), codes);
    QCOMPARE(dialog.windowTitle(), QStringLiteral(" "));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QPushButton *hu = languageButton(dialog, QStringLiteral("HU"));
    QCOMPARE(hu->text(), QStringLiteral("Magyar"));
    QVERIFY(!hu->icon().isNull());
    QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("notice")));
}

// GB needs no fallback, so one click stores GB with an empty fallback and closes the dialog
// without a question.
void TestLanguageDialog::translatedPackAsksNothing()
{
    // Any box would fail the test through the guard.
    LanguageDialog dialog(nullptr, true);
    dialog.show();
    languageButton(dialog, QStringLiteral("GB"))->click();
    QCOMPARE(currentLanguage().code, QStringLiteral("GB"));
    QCOMPARE(currentLanguage().fallbackLanguage, QString());
    QCOMPARE(TuvoProps::instance()->getString(TuvoProps::Language), QStringLiteral("GB"));
    QVERIFY(!dialog.isVisible());
}

void TestLanguageDialog::untranslatedPackAsksForTheFallback_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("fallback");
    // chosen is the index of the button the responder presses. With -1 no button is pressed, and
    // the fallback still becomes gb.
    QTest::newRow("Deutsch") << 0 << QStringLiteral("de");
    QTest::newRow("English") << 1 << QStringLiteral("gb");
    QTest::newRow("no button") << -1 << QStringLiteral("gb");
}

void TestLanguageDialog::untranslatedPackAsksForTheFallback()
{
    QFETCH(int, chosen);
    QFETCH(QString, fallback);

    RecordingResponder boxes;
    boxes.choose({ chosen });
    LanguageDialog dialog(nullptr, true);
    dialog.setWindowTitle(QStringLiteral("Sprache"));
    // HU is not fully translated, so exactly one question appears. It carries the dialog's own
    // title, text in German and English, and two flag buttons with the action role. The button
    // chosen becomes the fallback, stored under FbsLanguage.
    languageButton(dialog, QStringLiteral("HU"))->click();

    QCOMPARE(boxes.count(), 1);
    const MessageRequest &question = boxes.last();
    QCOMPARE(question.icon, MessageBox::Question);
    QCOMPARE(question.title, QStringLiteral("Sprache"));
    QVERIFY(question.text.startsWith(QStringLiteral("Leider wird die gew&auml;hlte Sprache")));
    QVERIFY(question.text.contains(QStringLiteral("?subject=translation of ViLo\">")));
    QVERIFY(question.text.contains(QStringLiteral("Unfortunately the selected language is not fully supported")));
    QCOMPARE(question.ownButtons.size(), 2);
    QCOMPARE(question.ownButtons.at(0).text, QStringLiteral("Deutsch"));
    QCOMPARE(question.ownButtons.at(1).text, QStringLiteral("English"));
    QVERIFY(!question.ownButtons.at(0).icon.isNull());
    QCOMPARE(question.ownButtons.at(0).role, MessageBox::ActionRole);

    QCOMPARE(currentLanguage().code, QStringLiteral("HU"));
    QCOMPARE(currentLanguage().fallbackLanguage, fallback);
    QCOMPARE(TuvoProps::instance()->getString(TuvoProps::FbsLanguage), fallback);
}

// Picking the language already loaded only closes the dialog; the code and fallback stay as they
// were loaded.
void TestLanguageDialog::sameLanguageAgainJustCloses()
{
    loadLanguage(QStringLiteral("HU"), QStringLiteral("gb"));
    RecordingResponder boxes;
    boxes.choose({ 1 });
    LanguageDialog dialog(nullptr, true);
    dialog.show();
    languageButton(dialog, QStringLiteral("HU"))->click();
    QCOMPARE(currentLanguage().code, QStringLiteral("HU"));
    QCOMPARE(currentLanguage().fallbackLanguage, QStringLiteral("gb"));
    QVERIFY(!dialog.isVisible());
}

void TestLanguageDialog::languageTheFileRefusesIsNotTaken()
{
    // The refused write of the choice is logged, as every refused write is.
    announceSqlFailures();
    LanguageDialog dialog(nullptr, true);
    dialog.show();
    RecordingResponder boxes;
    // The usual wait is long: a choice that waited for the lock would show.
    m_file->db.setConnectionBusyTimeout(30000);
    // While another holder has the file exclusively, storing the choice fails. One warning with
    // the in-use text appears, DE stays current and the dialog stays open.
    auto lock = std::make_unique<ExclusiveLock>(m_file->path());
    QVERIFY(lock->held);

    const qint64 elapsed = millisecondsOf([&] { languageButton(dialog, QStringLiteral("GB"))->click(); });
    QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().text, TuvoDB::inUseText());
    // The data file's language would win at the next start: the choice is not taken, and may be made again.
    QCOMPARE(currentLanguage().code, QStringLiteral("DE"));
    QVERIFY(dialog.isVisible());
    lock.reset();
    // Reads the file itself once the lock is gone, to show the stored language is still DE.
    QCOMPARE(m_file->column(QStringLiteral("SELECT value FROM TuvoProps WHERE key = 'LANGUAGE';")),
        QStringList { QStringLiteral("DE") });
    // Puts back the usual timeout so later tests run with it.
    m_file->db.setConnectionBusyTimeout(TuvoDB::busyTimeout());
}

void TestLanguageDialog::languageAndFallbackAreOneWrite()
{
    announceSqlFailures();
    // Storing de first makes a half-done write of the new fallback gb visible in the checks below.
    QVERIFY(TuvoProps::instance()->setString(TuvoProps::FbsLanguage, QStringLiteral("de")));
    LanguageDialog dialog(nullptr, true);
    dialog.show();
    RecordingResponder boxes;
    // The pack has no translation: English for what it leaves untranslated.
    boxes.choose({ 1 });
    // The usual wait is long: a write that waited for the reader would show.
    m_file->db.setConnectionBusyTimeout(30000);
    const QByteArray before = bytesOf(m_file->path());
    // Another program begins to read the file as soon as the first of the two settings is written.
    std::unique_ptr<ReaderLock> reader;
    // Takes the read lock once, at the first savepoint release or commit, that is right after the
    // first of the two settings is written. The lock then stands in the way of the rest of the
    // write.
    const auto takeIt = [&] {
        if (!reader)
            reader = std::make_unique<ReaderLock>(m_file->path());
    };
    const QMetaObject::Connection released = connect(&m_file->db, &TuvoDB::savepointReleased, takeIt);
    const QMetaObject::Connection committed = connect(&m_file->db, &TuvoDB::transactionEnded, takeIt);

    const qint64 elapsed = millisecondsOf([&] { languageButton(dialog, QStringLiteral("HU"))->click(); });
    disconnect(released);
    disconnect(committed);
    QVERIFY(reader && reader->held);
    // The click must wait at least clickWaitMs, less 50 ms of slack, before giving up, and must
    // return within 3 s rather than after the 30 s timeout.
    QVERIFY2(elapsed >= TuvoDB::clickWaitMs - 50 && elapsed < 3000, qPrintable(QString::number(elapsed)));
    // The question, then the refusal: neither setting is stored, the choice is not taken and may be made again.
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.last().text, TuvoDB::inUseText());
    QCOMPARE(currentLanguage().code, QStringLiteral("DE"));
    QCOMPARE(TuvoProps::instance()->getString(TuvoProps::Language), QStringLiteral("DE"));
    QCOMPARE(TuvoProps::instance()->getString(TuvoProps::FbsLanguage), QStringLiteral("de"));
    QVERIFY(dialog.isVisible());
    reader.reset();
    // Identical file bytes show that the first setting was undone together with the second.
    QCOMPARE(bytesOf(m_file->path()), before);
    m_file->db.setConnectionBusyTimeout(TuvoDB::busyTimeout());

    // The file free again, the same choice is stored whole.
    boxes.choose({ 1 });
    QCoreApplication::processEvents();
    languageButton(dialog, QStringLiteral("HU"))->click();
    QCOMPARE(currentLanguage().code, QStringLiteral("HU"));
    // Sorted by key, FBS_LANGUAGE's gb comes before LANGUAGE's HU.
    QCOMPARE(m_file->column(QStringLiteral("SELECT value FROM TuvoProps WHERE key IN ('LANGUAGE', 'FBS_LANGUAGE') "
                                           "ORDER BY key;")),
        (QStringList { QStringLiteral("gb"), QStringLiteral("HU") }));
    QVERIFY(!dialog.isVisible());
}

void TestLanguageDialog::standsInTheMiddleOfTheScreenBeforeTheWindowShows()
{
    // The main window of the first start: built, not shown yet.
    QWidget window;
    // The parent has a size but is not shown, so the dialog must centre on the screen's available
    // area, within 20 pixels in Manhattan distance.
    window.setGeometry(0, 0, 600, 400);
    LanguageDialog dialog(&window, true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRect screen = dialog.screen()->availableGeometry();
    QVERIFY2((dialog.frameGeometry().center() - screen.center()).manhattanLength() < 20,
        qPrintable(QStringLiteral("dialog at %1,%2 on a screen of %3x%4")
                       .arg(dialog.x())
                       .arg(dialog.y())
                       .arg(screen.width())
                       .arg(screen.height())));
    dialog.hide();

    // Chosen again later from the window that shows now, it stands over that window.
    window.setGeometry(20, 30, 300, 200);
    // Once the parent is visible, the same dialog shown again centres over the parent's frame
    // instead.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY2((dialog.frameGeometry().center() - window.frameGeometry().center()).manhattanLength() < 20,
        qPrintable(QStringLiteral("dialog at %1,%2").arg(dialog.x()).arg(dialog.y())));
}

void TestLanguageDialog::noPackShowsTheNotice()
{
    // An empty folder yields no packs, so no language buttons appear. A notice in German and
    // English appears instead, and its ok button closes the dialog.
    QTemporaryDir empty;
    LanguageRegistry::instance().scanFolder(empty.path());
    LanguageDialog dialog(nullptr, false);
    QVERIFY(buttonCodes(dialog).isEmpty());
    auto *notice = dialog.findChild<QLabel *>(QStringLiteral("notice"));
    QVERIFY(notice);
    QVERIFY(notice->text().startsWith(QStringLiteral("Die <b>Sprachauswahl</b> konnte <b>nicht gefunden</b>")));
    QVERIFY(notice->text().contains(QStringLiteral("Your installation seems to be damaged.")));
    dialog.show();
    dialog.findChild<QPushButton *>(QStringLiteral("ok"))->click();
    QVERIFY(!dialog.isVisible());
}

void TestLanguageDialog::dialogsAsTheUserSeesThem()
{
    // When ZELMO_SCREENSHOTS is set, images of the dialog and the question are saved there;
    // otherwise only the checks run.
    const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
    LanguageDialog dialog(nullptr, false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (const QString &code : buttonCodes(dialog))
        QVERIFY(languageButton(dialog, code)->width() > 40);
    if (!folder.isEmpty())
        QVERIFY(dialog.grab().save(folder + QStringLiteral("/LanguageDialog.png")));

    // The real question box with its two flag buttons.
    const MessageSeam::ChoiceResponder guard = MessageSeam::choiceResponder();
    MessageSeam::setChoiceResponder({});
    ModalDriver driver;
    QStringList shown;
    driver.then([&](QWidget *box) {
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>()) {
            if (button->isVisible())
                shown.append(button->text());
        }
        if (!folder.isEmpty())
            QVERIFY(box->grab().save(folder + QStringLiteral("/LanguageQuestion.png")));
        // Answers English. Exactly one box must be handled, its visible buttons must be Deutsch
        // and English, and gb becomes the fallback.
        QVERIFY(ModalDriver::clickButton(box, QStringLiteral("English")));
    });
    languageButton(dialog, QStringLiteral("HU"))->click();
    MessageSeam::setChoiceResponder(guard);
    QCOMPARE(driver.handled(), 1);
    shown.sort();
    QCOMPARE(shown, (QStringList { QStringLiteral("Deutsch"), QStringLiteral("English") }));
    QCOMPARE(currentLanguage().fallbackLanguage, QStringLiteral("gb"));
}

ZELMO_TEST_MAIN(TestLanguageDialog)
#include "tst_LanguageDialog.moc"
