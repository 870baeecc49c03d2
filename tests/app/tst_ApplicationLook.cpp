/*
 * Tests how the training window reads, applies and stores its look settings: tool tips, name
 * format, decimal separator, widget style, global font, window size and the fixed palette.
 * initTestCase opens one shared DataFile, attaches the property store to its database and loads
 * the German pack from a temporary pack folder, so every test reads and writes the same store.
 * init removes the four store keys and the GlobalFont entry in QSettings and puts the starting
 * application font back, so each test begins with nothing stored. Most tests build a window, call
 * restoreSettings, then check the ticked actions, the application state and what the store holds
 * afterwards. Font dialogs and message boxes go to RecordingChooser and RecordingResponder, which
 * record each request and give the answer a test sets.
 */
#include "ZelmoTest.h"

#include "DataFile.h"
#include "LockedFile.h"
#include "SqlFailures.h"
#include "app/TooltipEater.h"
#include "db/LanguageRegistry.h"
#include "db/TuvoProps.h"
#include "helper_AppFixture.h"

#include <QActionGroup>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>

#include <memory>

namespace {

/** A window whose content asks for the given size. */
class SizedWindow : public TrainingWindow
{
    Q_OBJECT
public:
    // The false argument builds the window without opening a rule book, as
    // withoutRuleBookFlagNothingIsOpened in tst_ApplicationWindow.cpp shows, so no rule-book box
    // interferes with these checks.
    explicit SizedWindow(const QSize &content) : TrainingWindow(false)
    {
        // The central widget asks for only one pixel, so the window's size comes from the sizeHint
        // override below and not from its content.
        auto *central = new QWidget(this);
        central->setMinimumSize(1, 1);
        m_content = content;
        setCentralWidget(central);
    }
    // restoreSettings starts from this hint and limits it to the screen, which windowSizeIsLimited
    // checks.
    QSize sizeHint() const override { return m_content; }

private:
    QSize m_content;
};

// Returns null when no action of the group is ticked; nameFormatMarks relies on that null before
// restoreSettings runs.
QAction *checkedIn(QActionGroup *group)
{
    return group->checkedAction();
}

// Reads a key by its raw name with an empty default and sets found to whether the store holds it,
// so a test can tell a written value from an absent one.
QString stored(const char *key, bool *found)
{
    return TuvoProps::instance()->getString(TuvoProps::TextKey { key, "" }, found);
}

} // namespace

class TestApplicationLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void tooltips_data();
    void tooltips();
    void tooltipToggleStoresAndSwallows();
    void nameFormatMarks_data();
    void nameFormatMarks();
    void decimalSeparatorMarks_data();
    void decimalSeparatorMarks();
    void choicesAreStored();
    void separatorTheFileRefusesIsNotTicked();
    void styleByName_data();
    void styleByName();
    void fontKeptOnlyAfterYes_data();
    void fontKeptOnlyAfterYes();
    void storedFontIsRestored();
    void windowSizeIsLimited_data();
    void windowSizeIsLimited();
    void fixedColours();

private:
    // Its database backs the property store for every test; cleanupTestCase detaches the store
    // before this pointer is destroyed.
    std::unique_ptr<DataFile> m_file;
    std::unique_ptr<PackFolder> m_packs;
    // chooseFont and restoreSettings change the font of the whole application, so init restores
    // this value before each test.
    QFont m_font;
};

void TestApplicationLook::initTestCase()
{
    m_file = std::make_unique<DataFile>();
    QVERIFY(m_file->opened);
    TuvoProps::instance()->setDB(&m_file->db);
    m_packs = std::make_unique<PackFolder>();
    QVERIFY(m_packs->ok);
    // The packs must be registered before loadLanguage can find "DE"; the expected texts in these
    // tests are German.
    LanguageRegistry::instance().scanFolder(m_packs->path());
    loadLanguage(QStringLiteral("DE"));
    m_font = QApplication::font();
}

void TestApplicationLook::cleanupTestCase()
{
    // Detaches the store while m_file still exists, so the store keeps no pointer to the database
    // once it is closed.
    TuvoProps::instance()->setDB(nullptr);
}

void TestApplicationLook::init()
{
    // Through the store, which keeps the settings in memory beside the file.
    for (const char *key : { "TOOLTIP", "NAMEFORMAT", "DEZIMALSEPARATION", "STYLE" })
        QVERIFY(TuvoProps::instance()->setValue(key, nullptr));
    // The font is kept in QSettings, not in the property store, so clearing the store keys above
    // leaves it in place.
    QSettings().remove(QStringLiteral("GlobalFont"));
    QApplication::setFont(m_font);
}

void TestApplicationLook::tooltips_data()
{
    QTest::addColumn<QString>("before"); // empty: absent
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("after");
    // With nothing stored, tool tips default to on and restoreSettings writes "1" back, which is
    // why found must be true in every row.
    QTest::newRow("absent") << QString() << true << QStringLiteral("1");
    QTest::newRow("on") << QStringLiteral("1") << true << QStringLiteral("1");
    QTest::newRow("off") << QStringLiteral("0") << false << QStringLiteral("0");
}

void TestApplicationLook::tooltips()
{
    QFETCH(QString, before);
    QFETCH(bool, shown);
    QFETCH(QString, after);

    if (!before.isEmpty())
        QVERIFY(TuvoProps::instance()->setInt(TuvoProps::Tooltip, before.toInt()));
    TrainingWindow window(false);
    // The eater starts disabled, so the enabled state checked after restoreSettings comes from the
    // settings alone.
    QVERIFY(!window.tooltipEater()->isEnabled());
    window.restoreSettings();
    QCOMPARE(window.tooltipAction()->isChecked(), shown);
    QCOMPARE(window.tooltipEater()->isEnabled(), shown);
    bool found = false;
    QCOMPARE(stored("TOOLTIP", &found), after);
    QVERIFY(found);
}

void TestApplicationLook::tooltipToggleStoresAndSwallows()
{
    TrainingWindow window(false);
    window.restoreSettings();
    QWidget target;
    target.setToolTip(QStringLiteral("Hinweis"));
    QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    QEvent other(QEvent::MouseMove);

    window.tooltipAction()->setChecked(false);
    QCOMPARE(TuvoProps::instance()->getInt(TuvoProps::Tooltip), 0);
    // With tool tips off, the eater swallows ToolTip events by returning true and lets any other
    // event type through.
    QVERIFY(window.tooltipEater()->eventFilter(&target, &tip));
    QVERIFY(!window.tooltipEater()->eventFilter(&target, &other));
    // Installed on the application object: a tool tip sent to any widget is taken.
    QVERIFY(QApplication::sendEvent(&target, &tip));

    window.tooltipAction()->setChecked(true);
    QCOMPARE(TuvoProps::instance()->getInt(TuvoProps::Tooltip), 1);
    // Ticking the action again both stores 1 and makes the eater pass tool tips on.
    QVERIFY(!window.tooltipEater()->eventFilter(&target, &tip));
}

void TestApplicationLook::nameFormatMarks_data()
{
    QTest::addColumn<int>("value"); // -1: absent
    QTest::addColumn<int>("marked");
    // Only a stored 1 ticks 142; absent, 0 and the unknown 2 all fall back to 141, the first entry
    // of the group.
    QTest::newRow("absent") << -1 << 141;
    QTest::newRow("0") << 0 << 141;
    QTest::newRow("1") << 1 << 142;
    QTest::newRow("2") << 2 << 141;
}

void TestApplicationLook::nameFormatMarks()
{
    QFETCH(int, value);
    QFETCH(int, marked);

    if (value >= 0)
        QVERIFY(TuvoProps::instance()->setInt(TuvoProps::NameFormat, value));
    TrainingWindow window(false);
    // Nothing is ticked until restoreSettings has read the store.
    QVERIFY(!checkedIn(window.nameFormatGroup()));
    window.restoreSettings();
    QCOMPARE(checkedIn(window.nameFormatGroup())->data().toInt(), marked);
    // Marking writes nothing back.
    bool found = false;
    stored("NAMEFORMAT", &found);
    // Unlike the tool tip key, the name format is never written back, so found is true only in
    // rows that stored a value.
    QCOMPARE(found, value >= 0);
}

void TestApplicationLook::decimalSeparatorMarks_data()
{
    QTest::addColumn<QString>("value"); // empty: absent
    QTest::addColumn<int>("marked");
    // Only "." ticks 147; a missing value, "," and any other text such as ";" all tick 146.
    QTest::newRow("absent") << QString() << 146;
    QTest::newRow("comma") << QStringLiteral(",") << 146;
    QTest::newRow("full stop") << QStringLiteral(".") << 147;
    QTest::newRow("other") << QStringLiteral(";") << 146;
}

void TestApplicationLook::decimalSeparatorMarks()
{
    QFETCH(QString, value);
    QFETCH(int, marked);

    if (!value.isEmpty())
        QVERIFY(TuvoProps::instance()->setString(TuvoProps::DezimalSeparation, value));
    TrainingWindow window(false);
    window.restoreSettings();
    QCOMPARE(checkedIn(window.dezimalGroup())->data().toInt(), marked);
}

void TestApplicationLook::choicesAreStored()
{
    TrainingWindow window(false);
    window.restoreSettings();
    // actions().at(1) is the second entry, 142, and stores 1; at(0) stores 0. The decimal entries
    // store "." or "," and getDezimalTrenner follows at once.
    window.nameFormatGroup()->actions().at(1)->trigger();
    QCOMPARE(TuvoProps::instance()->getInt(TuvoProps::NameFormat), 1);
    window.nameFormatGroup()->actions().at(0)->trigger();
    QCOMPARE(TuvoProps::instance()->getInt(TuvoProps::NameFormat), 0);
    window.dezimalGroup()->actions().at(1)->trigger();
    QCOMPARE(TuvoProps::instance()->getString(TuvoProps::DezimalSeparation), QStringLiteral("."));
    QCOMPARE(getDezimalTrenner(), '.');
    window.dezimalGroup()->actions().at(0)->trigger();
    QCOMPARE(TuvoProps::instance()->getString(TuvoProps::DezimalSeparation), QStringLiteral(","));
}

void TestApplicationLook::separatorTheFileRefusesIsNotTicked()
{
    // The refused write of the choice is logged, as every refused write is.
    announceSqlFailures();
    TrainingWindow window(false);
    window.restoreSettings();
    QCOMPARE(getDezimalTrenner(), ',');
    QActionGroup *group = window.dezimalGroup();
    QSignalSpy redrawn(&window, &ApplicationWindow::dezimalTrennerChanged);
    // A busy timeout of 0 makes the write fail at once while the lock is held instead of waiting;
    // the guard restores the usual timeout even when a check fails and the test returns early.
    m_file->db.setConnectionBusyTimeout(0);
    const auto usualWait = qScopeGuard([this] { m_file->db.setConnectionBusyTimeout(TuvoDB::busyTimeout()); });
    {
        // Another program holds the file: the choice is not stored, so not in force, and told.
        ExclusiveLock lock(m_file->path());
        QVERIFY(lock.held);
        RecordingResponder boxes;
        // Triggering ticks the full stop, so the checks below show that the window ticks the comma
        // back after the refused write.
        group->actions().at(1)->trigger();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, TuvoDB::inUseText());
        QCOMPARE(getDezimalTrenner(), ',');
        QVERIFY(group->actions().at(0)->isChecked());
        QVERIFY(!group->actions().at(1)->isChecked());
        // Nothing to redraw: the points shown would only be read again from the held file.
        QCOMPARE(redrawn.count(), 0);
    }
    // Once the lock is gone the same trigger stores ".", ticks it and emits dezimalTrennerChanged
    // exactly once.
    group->actions().at(1)->trigger();
    QCOMPARE(getDezimalTrenner(), '.');
    QVERIFY(group->actions().at(1)->isChecked());
    QCOMPARE(redrawn.count(), 1);
}

void TestApplicationLook::styleByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::newRow("known") << QStringLiteral("Fusion") << true;
    QTest::newRow("unknown") << QStringLiteral("Kein Stil") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestApplicationLook::styleByName()
{
    QFETCH(QString, name);
    QFETCH(bool, known);

    // Starting from the Windows style shows that an unknown or empty name leaves the current style
    // alone; style object names are lower case, hence name.toLower().
    QApplication::setStyle(QStringLiteral("Windows"));
    QVERIFY(TuvoProps::instance()->setString(TuvoProps::Style, name));
    TrainingWindow window(false);
    window.restoreSettings();
    QCOMPARE(QApplication::style()->objectName(), known ? name.toLower() : QStringLiteral("windows"));
    // The stored name stays as written, even when unknown or empty; restoreSettings does not
    // rewrite it.
    QCOMPARE(TuvoProps::instance()->getString(TuvoProps::Style), name);

    // Chosen from the menu, the name is stored.
    QMenu *styles = window.findChild<QMenu *>(QStringLiteral("styleMenu"));
    QAction *windows = nullptr;
    // Style entries carry no id, so the Windows entry is found by its text.
    for (QAction *action : styles->actions()) {
        if (action->text() == QLatin1String("Windows"))
            windows = action;
    }
    QVERIFY(windows);
    windows->trigger();
    QCOMPARE(TuvoProps::instance()->getString(TuvoProps::Style), QStringLiteral("Windows"));
    QCOMPARE(QApplication::style()->objectName(), QStringLiteral("windows"));
}

void TestApplicationLook::fontKeptOnlyAfterYes_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("kept");
    QTest::newRow("yes") << int(MessageBox::Yes) << true;
    QTest::newRow("no") << int(MessageBox::No) << false;
}

void TestApplicationLook::fontKeptOnlyAfterYes()
{
    QFETCH(int, answer);
    QFETCH(bool, kept);

    QFont chosen(QStringLiteral("DejaVu Serif"), 15);
    RecordingChooser chooser;
    chooser.answerFont(chosen);
    RecordingResponder boxes;
    // The one question after the font dialog is answered with this row's button.
    boxes.answer({ MessageBox::StandardButton(answer) });
    TrainingWindow window(false);
    const QFont before = window.font();
    window.chooseFont();

    QCOMPARE(chooser.fontRequests.size(), 1);
    // The dialog must open on the window's current font.
    QVERIFY(chooser.fontRequests.first().initial == before);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QString::fromUtf8("Möchten Sie diese Einstellung in Zukunft immer verwenden?"));
    QCOMPARE(boxes.last().title, window.windowTitle());
    QCOMPARE(boxes.last().defaultButton, MessageBox::Yes);
    // Used at once either way; stored only after Yes.
    QVERIFY(QApplication::font() == chosen);
    // The font is applied in both rows; only after Yes is it written to QSettings under
    // GlobalFont.
    QCOMPARE(QSettings().contains(QStringLiteral("GlobalFont")), kept);
    if (kept)
        QVERIFY(QSettings().value(QStringLiteral("GlobalFont")).value<QFont>() == chosen);
}

void TestApplicationLook::storedFontIsRestored()
{
    // A cancelled dialog changes nothing and asks nothing.
    RecordingChooser chooser;
    // The chooser answers the next font dialog as if the user cancelled it.
    chooser.cancelFont();
    TrainingWindow window(false);
    window.chooseFont();
    QVERIFY(QApplication::font() == m_font);

    // A stored value that cannot be read as a font leaves the application font unchanged.
    QSettings().setValue(QStringLiteral("GlobalFont"), QStringLiteral("kein Schriftname, nur Text"));
    window.restoreSettings();
    QVERIFY(QApplication::font() == m_font);

    const QFont stored(QStringLiteral("DejaVu Sans Mono"), 13);
    QSettings().setValue(QStringLiteral("GlobalFont"), stored);
    window.restoreSettings();
    QVERIFY(QApplication::font() == stored);

    // A font written as text is taken too.
    QSettings().setValue(QStringLiteral("GlobalFont"), QStringLiteral("DejaVu Serif,17"));
    // The text form "family,size" is accepted as well as a stored QFont.
    window.restoreSettings();
    QCOMPARE(QApplication::font().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(QApplication::font().pointSize(), 17);
}

void TestApplicationLook::windowSizeIsLimited_data()
{
    QTest::addColumn<QSize>("hint");
    QTest::addColumn<QSize>("expected");

    // Expected sizes follow the primary screen's free area: width at most its width, height at
    // most its height minus 100. For a free area 1920x1040, the hint 400x1340 becomes 400x940. The
    // third row shows that a height equal to the free height is cut too.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("small hint unchanged") << QSize(400, 300) << QSize(400, 300);
    QTest::newRow("too tall") << QSize(400, available.height() + 300) << QSize(400, available.height() - 100);
    QTest::newRow("too large") << QSize(available.width() + 50, available.height())
                               << QSize(available.width(), available.height() - 100);
}

void TestApplicationLook::windowSizeIsLimited()
{
    QFETCH(QSize, hint);
    QFETCH(QSize, expected);

    SizedWindow window(hint);
    window.restoreSettings();
    QCOMPARE(window.size(), expected);
}

void TestApplicationLook::fixedColours()
{
    TrainingWindow window(false);
    // setupColors changes the application palette, which is why the checks read
    // QApplication::palette and not the window's.
    window.setupColors();
    const QPalette palette = QApplication::palette();
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::WindowText), QColor(0x60, 0x60, 0x60));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), QColor(0x60, 0x60, 0x60));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::AlternateBase), QColor(Qt::red));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Highlight), QColor(0xef, 0xa5, 0x10));
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        QCOMPARE(palette.color(group, QPalette::Window), QColor(Qt::lightGray));
        QCOMPARE(palette.color(group, QPalette::Highlight), QColor(0xff, 0x9e, 0x39));
        QCOMPARE(palette.color(group, QPalette::Dark), QColor(Qt::darkGray));
        QCOMPARE(palette.color(group, QPalette::WindowText), QColor(Qt::black));
    }
    // The disabled button colour is checked apart because the loop covers only the active and
    // inactive groups.
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Button), QColor(Qt::gray));
}

ZELMO_TEST_MAIN(TestApplicationLook)
#include "tst_ApplicationLook.moc"
