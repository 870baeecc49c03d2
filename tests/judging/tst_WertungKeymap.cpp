#include "ZelmoTest.h"

#include "judging/KeymapButton.h"
#include "judging/WertungKeymap.h"

#include <QLabel>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>
#include <vector>

namespace {

/** Stands for the judging dialog: the widget the key pad filters, recording what still reaches it. */
class FilterHost : public QWidget
{
public:
    // Keys that got past the filter; most tests expect it empty because the keymap consumes every
    // key press.
    QList<int> keysSeen;
    // Counts wheel events that reached the host: 0 means the filter took the event, 1 means it was
    // passed on.
    int wheelsSeen = 0;

protected:
    // Records only the key code, so modifiers do not affect what the tests compare.
    void keyPressEvent(QKeyEvent *event) override { keysSeen << event->key(); }
    void wheelEvent(QWheelEvent *event) override
    {
        // Accepting the event keeps it from propagating to a parent, so each wheel that reaches
        // the host is counted exactly once.
        ++wheelsSeen;
        event->accept();
    }
};

/** A spy on every signal of the key pad; fired() names what was emitted, with the arguments. */
class KeymapSignals
{
public:
    // Starts at methodOffset so that only signals declared by WertungKeymap itself are spied, not
    // those inherited from QWidget or QObject such as destroyed().
    explicit KeymapSignals(WertungKeymap *keymap)
    {
        const QMetaObject *meta = &WertungKeymap::staticMetaObject;
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            // m_names and m_spies are filled in step, so index i in one matches index i in the
            // other; fired() relies on this pairing.
            m_names << QString::fromLatin1(method.name());
            // Each spy is held by unique_ptr because QSignalSpy is a QObject and cannot be copied
            // or moved into the vector.
            m_spies.push_back(std::make_unique<QSignalSpy>(keymap, method));
        }
    }

    // Each emission becomes one entry, for example "stepX(true)" for a bool argument or "clock()"
    // for none, and a signal emitted three times gives three entries. Sorting is by code point, so
    // "AmpelRot()" comes before "stepKreis(true)" because 'A' sorts below 's'.
    QStringList fired() const
    {
        QStringList emitted;
        for (size_t i = 0; i < m_spies.size(); ++i) {
            for (const QList<QVariant> &arguments : *m_spies[i]) {
                QStringList values;
                for (const QVariant &value : arguments)
                    values << value.toString();
                // at() takes an int index, hence the cast from the size_t loop counter.
                emitted << m_names.at(int(i)) + QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
            }
        }
        emitted.sort();
        return emitted;
    }

    // Empties the recorded emissions but keeps every spy attached, so a loop can check one click
    // at a time.
    void clear()
    {
        for (auto &spy : m_spies)
            spy->clear();
    }

    // The number of signals found in the meta-object, which everySignalWatched compares with a
    // fixed count.
    int signalCount() const { return int(m_spies.size()); }

private:
    QStringList m_names;
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

/** A key pad filtering the keys of its host, with a spy on every signal. */
struct FilteredPad
{
    // Members are initialised in declaration order (host, then keymap, then spies), and spies
    // needs &keymap, so keymap must stay declared before spies. The keymap has no parent: it
    // filters the host without being its child.
    FilteredPad(KeymapType type, int flags) : keymap(nullptr, type, flags), spies(&keymap)
    {
        // With the filter installed, the keymap sees each host event before the host's own
        // handlers run.
        host.installEventFilter(&keymap);
    }

    FilterHost host;
    WertungKeymap keymap;
    KeymapSignals spies;
};

/** The plain text of a rich-text label. */
QString plainText(const QLabel *label)
{
    // Parsing the label's HTML turns escapes such as &lt; back into '<', so tests compare the
    // visible text instead of the markup.
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// Sends a press with empty text. Because sendEvent's return value alone does not show whether the
// filter stopped the event, tests also check host.keysSeen. autoRepeat marks the press the way a
// held-down key repeats.
bool sendKey(QWidget *host, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    return QCoreApplication::sendEvent(host, &press);
}

// The delta becomes the vertical angle delta. In the rows, +120 (one notch away from the user)
// means the previous exercise and -120 means the next one. The caller ignores the return value and
// relies on wheelsSeen instead.
bool sendWheel(QWidget *host, int delta, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent wheel(
        QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    return QCoreApplication::sendEvent(host, &wheel);
}

} // namespace

class TestWertungKeymap : public QObject
{
    Q_OBJECT

private slots:
    void everySignalWatched();
    void dispatchTable_data();
    void dispatchTable();
    void heldKeyCountsOnceExceptExerciseKeys_data();
    void heldKeyCountsOnceExceptExerciseKeys();
    void everyKeyPressConsumed();
    void wheelMovesBetweenExercises_data();
    void wheelMovesBetweenExercises();
    void closedJudgementIgnoresKeysAndPad();
    void padButtonsSendCommands();
    void undoToggleTakesMarksBack();
    void labelsAndKeysOfTables_data();
    void labelsAndKeysOfTables();
    void switchingTables();
    void groupsBuildOnlyTheirKeys();
    void statusTexts();
    void lastingNoticeBesideTheStatus();
    void typeNames_data();
    void typeNames();
    void keysAreSquare();
};

void TestWertungKeymap::everySignalWatched()
{
    WertungKeymap keymap(nullptr, KeymapZelmo, 11);
    // The sixteen are the distinct signal names used in the dispatch and pad-button rows, from
    // stepX through AmpelGruen plus abschliessen; adding a signal to the keymap changes this
    // count.
    QCOMPARE(KeymapSignals(&keymap).signalCount(), 16);
}

// From the row names, flags act as a bit set: 1 builds the scoring keys, 2 the clock keys and 8
// the control keys. So 3 is scoring plus clock, and 11 is all three groups.
void TestWertungKeymap::dispatchTable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("expected");

    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    // A lambda keeps each row on one line; type and modifiers are stored as int and converted back
    // in dispatchTable.
    auto row = [](const char *name, int type, int flags, int key, int modifiers, QStringList expected) {
        QTest::newRow(name) << type << flags << key << modifiers << expected;
    };

    row("Zelmo Q adds an X", KeymapZelmo, 3, Qt::Key_Q, none, { "stepX(true)" });
    row("Zelmo Shift+Q takes one back", KeymapZelmo, 3, Qt::Key_Q, shift, { "stepX(false)" });
    // In the Zelmo table Ctrl does not reverse a mark, and with Shift+Ctrl the key still adds,
    // unlike Shift alone.
    row("Zelmo Ctrl+Q adds one", KeymapZelmo, 3, Qt::Key_Q, ctrl, { "stepX(true)" });
    row("Zelmo Shift+Ctrl+Q adds one", KeymapZelmo, 3, Qt::Key_Q, shift | ctrl, { "stepX(true)" });
    row("Zelmo W flags 3: Welle only", KeymapZelmo, 3, Qt::Key_W, none, { "stepWelle(true)" });
    row("Zelmo R flags 3: Kreis only", KeymapZelmo, 3, Qt::Key_R, none, { "stepKreis(true)" });
    // With the control group built, one key press can emit two signals; the list is sorted, so
    // wechseln() comes after stepWelle(true).
    row("Zelmo W flags 11: Welle and change", KeymapZelmo, 11, Qt::Key_W, none, { "stepWelle(true)", "wechseln()" });
    row("Zelmo R flags 11: Kreis and red", KeymapZelmo, 11, Qt::Key_R, none, { "AmpelRot()", "stepKreis(true)" });
    row("Zelmo E", KeymapZelmo, 3, Qt::Key_E, none, { "stepStrich(true)" });
    row("Zelmo Shift+L", KeymapZelmo, 3, Qt::Key_L, shift, { "stepProzent(false)" });
    row("Zelmo K", KeymapZelmo, 3, Qt::Key_K, none, { "stepTaktisch(true)" });
    row("Zelmo M marks", KeymapZelmo, 3, Qt::Key_M, none, { "mark(true)" });
    row("Zelmo Shift+M unmarks", KeymapZelmo, 3, Qt::Key_M, shift, { "mark(false)" });
    row("Zelmo -> closes", KeymapZelmo, 3, Qt::Key_Right, none, { "abschliessen()" });
    row("Zelmo S clock", KeymapZelmo, 3, Qt::Key_S, none, { "clock()" });
    row("Zelmo 0 clock reset", KeymapZelmo, 3, Qt::Key_0, none, { "clockReset()" });
    // An empty list means the key exists in the table but its group was not built, so nothing is
    // emitted.
    row("Zelmo S without clock group", KeymapZelmo, 1, Qt::Key_S, none, {});
    row("Zelmo Q without scoring group", KeymapZelmo, 2, Qt::Key_Q, none, {});
    row("Zelmo A flags 3", KeymapZelmo, 3, Qt::Key_A, none, {});
    row("Zelmo A flags 8", KeymapZelmo, 8, Qt::Key_A, none, { "ende()" });
    row("Zelmo F flags 8", KeymapZelmo, 8, Qt::Key_F, none, { "freigeben()" });
    row("Zelmo G flags 8", KeymapZelmo, 8, Qt::Key_G, none, { "AmpelGruen()" });
    row("Zelmo Z matches nothing", KeymapZelmo, 11, Qt::Key_Z, none, {});
    row("Up", KeymapZelmo, 3, Qt::Key_Up, none, { "stepUebung(false)" });
    row("Down", KeymapZelmo, 3, Qt::Key_Down, none, { "stepUebung(true)" });
    row("Shift+Down still next", KeymapZelmo, 3, Qt::Key_Down, shift, { "stepUebung(true)" });
    // The exercise keys work even on a pad with only the control group (flags 8).
    row("Down in any group", KeymapGorlax, 8, Qt::Key_Down, none, { "stepUebung(true)" });
    row("Gorlax F6 adds an X", KeymapGorlax, 3, Qt::Key_F6, none, { "stepX(true)" });
    // Gorlax reverses the Zelmo convention: Ctrl takes back and Shift adds.
    row("Gorlax Ctrl+F6 takes one back", KeymapGorlax, 3, Qt::Key_F6, ctrl, { "stepX(false)" });
    row("Gorlax Shift+F6 adds one", KeymapGorlax, 3, Qt::Key_F6, shift, { "stepX(true)" });
    row("Gorlax F8", KeymapGorlax, 3, Qt::Key_F8, none, { "stepWelle(true)" });
    row("Gorlax F10", KeymapGorlax, 3, Qt::Key_F10, none, { "stepStrich(true)" });
    row("Gorlax F12", KeymapGorlax, 3, Qt::Key_F12, none, { "stepKreis(true)" });
    row("Gorlax F4", KeymapGorlax, 3, Qt::Key_F4, none, { "stepProzent(true)" });
    row("Gorlax F2", KeymapGorlax, 3, Qt::Key_F2, none, { "stepTaktisch(true)" });
    row("Gorlax F1 closes", KeymapGorlax, 3, Qt::Key_F1, none, { "abschliessen()" });
    row("Gorlax T clock", KeymapGorlax, 3, Qt::Key_T, none, { "clock()" });
    row("Gorlax R clock reset", KeymapGorlax, 3, Qt::Key_R, none, { "clockReset()" });
    // Gorlax R is the clock reset, and when the control group is present it also switches the
    // light to red.
    row("Gorlax R flags 11", KeymapGorlax, 11, Qt::Key_R, none, { "AmpelRot()", "clockReset()" });
    row("Gorlax Q matches nothing", KeymapGorlax, 3, Qt::Key_Q, none, {});
    row("Gorlax S matches nothing", KeymapGorlax, 3, Qt::Key_S, none, {});
    row("symbols Q adds an X", KeymapSymbol, 3, Qt::Key_Q, none, { "stepX(true)" });
    row("symbols Shift+Q takes one back", KeymapSymbol, 3, Qt::Key_Q, shift, { "stepX(false)" });
    row("symbols -> closes", KeymapSymbol, 3, Qt::Key_Right, none, { "abschliessen()" });
    // A type value with no table of its own falls back to the Zelmo table.
    row("unknown type is Zelmo", 7, 3, Qt::Key_Q, none, { "stepX(true)" });
}

void TestWertungKeymap::dispatchTable()
{
    QFETCH(int, type);
    QFETCH(int, flags);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, expected);

    FilteredPad pad(static_cast<KeymapType>(type), flags);

    QVERIFY(sendKey(&pad.host, key, Qt::KeyboardModifiers(modifiers)));
    QCOMPARE(pad.spies.fired(), expected);
    // Even keys that emit nothing never reach the host.
    QVERIFY(pad.host.keysSeen.isEmpty());
}

void TestWertungKeymap::heldKeyCountsOnceExceptExerciseKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Q") << int(Qt::Key_Q) << QStringList { "stepX(true)" };
    QTest::newRow("S") << int(Qt::Key_S) << QStringList { "clock()" };
    // QVector(3, ...) builds the expected three identical entries, one for the first press and one
    // for each repeat.
    QTest::newRow("Down") << int(Qt::Key_Down)
                          << QStringList(QVector<QString>(3, QStringLiteral("stepUebung(true)")).toList());
    QTest::newRow("Up") << int(Qt::Key_Up)
                        << QStringList(QVector<QString>(3, QStringLiteral("stepUebung(false)")).toList());
}

void TestWertungKeymap::heldKeyCountsOnceExceptExerciseKeys()
{
    QFETCH(int, key);
    QFETCH(QStringList, expected);
    FilteredPad pad(KeymapZelmo, 3);

    QVERIFY(sendKey(&pad.host, key, Qt::NoModifier));
    // The second and third presses carry the autoRepeat flag, as the system sends for a held key.
    // Only the exercise keys act on repeats; Q and S count just the first press.
    QVERIFY(sendKey(&pad.host, key, Qt::NoModifier, true));
    QVERIFY(sendKey(&pad.host, key, Qt::NoModifier, true));
    QCOMPARE(pad.spies.fired(), expected);
    QVERIFY(pad.host.keysSeen.isEmpty());
}

void TestWertungKeymap::everyKeyPressConsumed()
{
    FilteredPad pad(KeymapZelmo, 3);
    // Z, Escape and Return have no binding, yet none of them reaches the host.
    QTest::keyClick(&pad.host, Qt::Key_Z);
    QTest::keyClick(&pad.host, Qt::Key_Escape);
    QTest::keyClick(&pad.host, Qt::Key_Return);
    QVERIFY(pad.host.keysSeen.isEmpty());
    QVERIFY(pad.spies.fired().isEmpty());

    // Without the filter the host would have seen them.
    pad.host.removeEventFilter(&pad.keymap);
    QTest::keyClick(&pad.host, Qt::Key_Z);
    // This control step shows the host does record keys without the filter, so the empty lists
    // above come from the filter.
    QCOMPARE(pad.host.keysSeen, QList<int>({ Qt::Key_Z }));
}

void TestWertungKeymap::wheelMovesBetweenExercises_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("taken");

    // taken means the filter consumed the wheel event. A wheel with a modifier, or on a closed
    // judgement, is passed on to the host.
    QTest::newRow("down: next") << -120 << int(Qt::NoModifier) << true << QStringList { "stepUebung(true)" } << true;
    QTest::newRow("up: previous") << 120 << int(Qt::NoModifier) << true << QStringList { "stepUebung(false)" } << true;
    QTest::newRow("with Ctrl passes on") << -120 << int(Qt::ControlModifier) << true << QStringList() << false;
    QTest::newRow("with Shift passes on") << 120 << int(Qt::ShiftModifier) << true << QStringList() << false;
    QTest::newRow("closed judgement passes on") << -120 << int(Qt::NoModifier) << false << QStringList() << false;
}

void TestWertungKeymap::wheelMovesBetweenExercises()
{
    QFETCH(int, delta);
    QFETCH(int, modifiers);
    QFETCH(bool, open);
    QFETCH(QStringList, expected);
    QFETCH(bool, taken);

    FilterHost host;
    WertungKeymap keymap(nullptr, KeymapZelmo, 3);
    keymap.setJudgementOpen(open);
    host.installEventFilter(&keymap);
    // The spies are attached after setup, so only what the wheel event emits is counted.
    KeymapSignals spies(&keymap);
    sendWheel(&host, delta, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(spies.fired(), expected);
    QCOMPARE(host.wheelsSeen, taken ? 0 : 1);
}

void TestWertungKeymap::closedJudgementIgnoresKeysAndPad()
{
    FilteredPad pad(KeymapZelmo, 3);
    auto *status = pad.keymap.findChild<QLabel *>(QStringLiteral("keymapStatus"));
    QVERIFY(status);

    // Closing disables the keymap widget and sets the closed status text.
    pad.keymap.setJudgementOpen(false);
    QVERIFY(!pad.keymap.isEnabled());
    QCOMPARE(plainText(status), QStringLiteral("Wertungsbogen ist abgeschlossen"));
    for (int key : { Qt::Key_Q, Qt::Key_Down, Qt::Key_S, Qt::Key_Right })
        QVERIFY(sendKey(&pad.host, key, Qt::NoModifier));
    QTest::mouseClick(pad.keymap.findChild<KeymapButton *>(QStringLiteral("xKey")), Qt::LeftButton);
    QTest::mouseClick(pad.keymap.findChild<KeymapButton *>(QStringLiteral("clockKey")), Qt::LeftButton);
    // A direct call that bypasses both the event filter and the buttons is also silent, so the
    // closed state is checked inside dispatch itself and not only through the widget being
    // disabled.
    pad.keymap.dispatchScoringKey(Qt::Key_Up, true);
    QVERIFY(pad.spies.fired().isEmpty());
    QVERIFY(pad.host.keysSeen.isEmpty());

    pad.keymap.setJudgementOpen(true);
    // Reopening clears the closed status text.
    QVERIFY(status->text().isEmpty());
    QVERIFY(sendKey(&pad.host, Qt::Key_Q, Qt::NoModifier));
    QCOMPARE(pad.spies.fired(), QStringList { "stepX(true)" });
}

void TestWertungKeymap::padButtonsSendCommands()
{
    // Flags 11 build all groups, so every button in the list below exists.
    WertungKeymap keymap(nullptr, KeymapZelmo, 11);
    KeymapSignals spies(&keymap);
    const QList<QPair<const char *, QStringList>> buttons {
        { "xKey", { "stepX(true)" } },
        // A pad key sends its key as the keyboard would: W and R also act in the control group.
        { "welleKey", { "stepWelle(true)", "wechseln()" } },
        { "strichKey", { "stepStrich(true)" } },
        { "kreisKey", { "AmpelRot()", "stepKreis(true)" } },
        { "prozentKey", { "stepProzent(true)" } },
        { "taktischKey", { "stepTaktisch(true)" } },
        { "markKey", { "mark(true)" } },
        { "upKey", { "stepUebung(false)" } },
        { "downKey", { "stepUebung(true)" } },
        { "clockKey", { "clock()" } },
        { "clockResetKey", { "clockReset()" } },
        { "wechselnKey", { "wechseln()" } },
        { "endeKey", { "ende()" } },
        { "freigebenKey", { "freigeben()" } },
        { "ampelRotKey", { "AmpelRot()" } },
        { "ampelGruenKey", { "AmpelGruen()" } },
    };
    for (const auto &button : buttons) {
        auto *key = keymap.findChild<KeymapButton *>(QString::fromLatin1(button.first));
        QVERIFY2(key, button.first);
        // No pad button takes keyboard focus when clicked.
        QCOMPARE(key->focusPolicy(), Qt::NoFocus);
        // Cleared before each click so that the comparison sees only that button's signals.
        spies.clear();
        QTest::mouseClick(key, Qt::LeftButton);
        QVERIFY2(spies.fired() == button.second, button.first);
    }

    // Held down, the exercise keys repeat.
    auto *up = keymap.findChild<KeymapButton *>(QStringLiteral("upKey"));
    QVERIFY(up->autoRepeat());
    // The button stores in its KeyCode property the key code it sends as though typed.
    QCOMPARE(up->property("KeyCode").toInt(), int(Qt::Key_Up));
}

void TestWertungKeymap::undoToggleTakesMarksBack()
{
    WertungKeymap keymap(nullptr, KeymapZelmo, 3);
    KeymapSignals spies(&keymap);
    auto *undo = keymap.findChild<QToolButton *>(QStringLiteral("undoToggle"));
    QVERIFY(undo);
    QVERIFY(undo->isCheckable());
    QTest::mouseClick(undo, Qt::LeftButton);
    // While the toggle is checked, the scoring buttons send the take-back form of their signal.
    QVERIFY(undo->isChecked());

    QTest::mouseClick(keymap.findChild<KeymapButton *>(QStringLiteral("xKey")), Qt::LeftButton);
    QTest::mouseClick(keymap.findChild<KeymapButton *>(QStringLiteral("markKey")), Qt::LeftButton);
    // The exercise keys do not depend on it.
    QTest::mouseClick(keymap.findChild<KeymapButton *>(QStringLiteral("downKey")), Qt::LeftButton);
    // Sorted order; stepUebung(true) shows the exercise keys are unaffected by the undo toggle.
    QCOMPARE(spies.fired(), QStringList({ "mark(false)", "stepUebung(true)", "stepX(false)" }));

    // A closed judgement releases the toggle; the modifier's toggle slot sets it.
    keymap.setJudgementOpen(false);
    // Closing the judgement unchecks the toggle.
    QVERIFY(!undo->isChecked());
    // shiftToggled drives the toggle's checked state directly in both directions.
    keymap.shiftToggled(true);
    QVERIFY(undo->isChecked());
    keymap.shiftToggled(false);
    QVERIFY(!undo->isChecked());
}

void TestWertungKeymap::labelsAndKeysOfTables_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("undo");
    QTest::addColumn<QStringList>("clockLabels");
    QTest::addColumn<QStringList>("controlLabels");

    // The symbols row pairs symbol labels with the same key codes as the Zelmo row, and each table
    // labels the undo toggle with its own take-back modifier.
    QTest::newRow("Zelmo") << int(KeymapZelmo) << QStringList { "Q", "W", "E", "R", "L", "K", "M" }
                           << QList<int> { Qt::Key_Q, Qt::Key_W, Qt::Key_E, Qt::Key_R, Qt::Key_L, Qt::Key_K, Qt::Key_M }
                           << "Shift" << QStringList { "S", "0" } << QStringList { "W", "A", "F", "R", "G" };
    QTest::newRow("Gorlax") << int(KeymapGorlax) << QStringList { "F6", "F8", "F10", "F12", "F4", "F2", "M" }
                            << QList<int> { Qt::Key_F6, Qt::Key_F8, Qt::Key_F10, Qt::Key_F12, Qt::Key_F4, Qt::Key_F2,
                                   Qt::Key_M }
                            << "Strg" << QStringList { "T", "R" } << QStringList { "W", "A", "F", "R", "G" };
    QTest::newRow("symbols") << int(KeymapSymbol) << QStringList { "X", "W", "|", "o", "%", "T", "M" }
                             << QList<int> { Qt::Key_Q, Qt::Key_W, Qt::Key_E, Qt::Key_R, Qt::Key_L, Qt::Key_K,
                                    Qt::Key_M }
                             << "+" << QStringList { "S", "0" } << QStringList { "W", "A", "F", "R", "G" };
}

void TestWertungKeymap::labelsAndKeysOfTables()
{
    QFETCH(int, type);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, keys);
    QFETCH(QString, undo);
    QFETCH(QStringList, clockLabels);
    QFETCH(QStringList, controlLabels);

    // Flags 11 build every group, so every lookup below finds a widget.
    WertungKeymap keymap(nullptr, static_cast<KeymapType>(type), 11);
    QCOMPARE(int(keymap.keymapType()), type);
    const QStringList scoring { "xKey", "welleKey", "strichKey", "kreisKey", "prozentKey", "taktischKey", "markKey" };
    for (int i = 0; i < scoring.size(); ++i) {
        auto *key = keymap.findChild<KeymapButton *>(scoring.at(i));
        QVERIFY(key);
        QCOMPARE(key->text(), labels.at(i));
        QCOMPARE(key->property("KeyCode").toInt(), keys.at(i));
    }
    QCOMPARE(keymap.findChild<QToolButton *>(QStringLiteral("undoToggle"))->text(), undo);
    QCOMPARE(keymap.findChild<KeymapButton *>(QStringLiteral("clockKey"))->text(), clockLabels.at(0));
    QCOMPARE(keymap.findChild<KeymapButton *>(QStringLiteral("clockResetKey"))->text(), clockLabels.at(1));
    const QStringList control { "wechselnKey", "endeKey", "freigebenKey", "ampelRotKey", "ampelGruenKey" };
    for (int i = 0; i < control.size(); ++i)
        QCOMPARE(keymap.findChild<KeymapButton *>(control.at(i))->text(), controlLabels.at(i));
}

void TestWertungKeymap::switchingTables()
{
    FilteredPad pad(KeymapZelmo, 3);
    auto *x = pad.keymap.findChild<KeymapButton *>(QStringLiteral("xKey"));

    // Switching tables relabels and rekeys the existing button objects, so the pointer x stays
    // valid.
    pad.keymap.setKeymap(KeymapGorlax);
    QCOMPARE(pad.keymap.keymapType(), KeymapGorlax);
    QCOMPARE(x->text(), QStringLiteral("F6"));
    // After the switch, Q no longer matches anything and only Ctrl+F6 emits, as a take-back.
    QVERIFY(sendKey(&pad.host, Qt::Key_Q, Qt::NoModifier));
    QVERIFY(sendKey(&pad.host, Qt::Key_F6, Qt::ControlModifier));
    QCOMPARE(pad.spies.fired(), QStringList { "stepX(false)" });

    // The pad's X key now sends F6.
    pad.spies.clear();
    // Clicking the relabeled button now sends F6, which adds an X.
    QTest::mouseClick(x, Qt::LeftButton);
    QCOMPARE(pad.spies.fired(), QStringList { "stepX(true)" });

    // Any other value is the Zelmo table.
    pad.keymap.setKeymap(static_cast<KeymapType>(9));
    QCOMPARE(x->text(), QStringLiteral("Q"));
    QCOMPARE(pad.keymap.table(), &KeymapTable::forType(KeymapZelmo));
}

void TestWertungKeymap::groupsBuildOnlyTheirKeys()
{
    // Flags 3 build the scoring and clock keys but no control keys, and each built key gets a
    // caption label named after it.
    WertungKeymap judging(nullptr, KeymapZelmo, 3);
    QVERIFY(judging.findChild<KeymapButton *>(QStringLiteral("xKey")));
    QVERIFY(judging.findChild<KeymapButton *>(QStringLiteral("clockKey")));
    QVERIFY(!judging.findChild<KeymapButton *>(QStringLiteral("wechselnKey")));
    QCOMPARE(
        judging.findChild<QLabel *>(QStringLiteral("clockKeyCaption"))->text(), QStringLiteral("Uhr Start/Stopp:"));
    QCOMPARE(judging.findChild<QLabel *>(QStringLiteral("xKeyCaption"))->text(), QStringLiteral("X:"));
    QCOMPARE(judging.findChild<QLabel *>(QStringLiteral("markKeyCaption"))->text(), QStringLiteral("Markieren:"));
    QCOMPARE(judging.findChild<QLabel *>(QStringLiteral("undoCaption"))->text(), QStringLiteral("  = rückgängig"));

    // With flags 8 only the control keys and their captions exist; there is not even an undo
    // toggle.
    WertungKeymap control(nullptr, KeymapZelmo, 8);
    QVERIFY(!control.findChild<KeymapButton *>(QStringLiteral("xKey")));
    QVERIFY(!control.findChild<KeymapButton *>(QStringLiteral("clockKey")));
    QVERIFY(!control.findChild<QToolButton *>(QStringLiteral("undoToggle")));
    QCOMPARE(
        control.findChild<QLabel *>(QStringLiteral("endeKeyCaption"))->text(), QStringLiteral("Bitte Abschließen:"));
    QCOMPARE(
        control.findChild<QLabel *>(QStringLiteral("freigebenKeyCaption"))->text(), QStringLiteral("Wertung beenden:"));

    // A pad of scoring keys alone still shows status texts.
    WertungKeymap scoring(nullptr, KeymapZelmo, 1);
    QVERIFY(!scoring.findChild<KeymapButton *>(QStringLiteral("clockKey")));
    // The status label exists even without the clock group, so the closing prompt can still be
    // shown.
    scoring.showFinishPrompt();
    QCOMPARE(plainText(scoring.findChild<QLabel *>(QStringLiteral("keymapStatus"))),
        QStringLiteral("Zum Abschließen '->' drücken"));
}

void TestWertungKeymap::statusTexts()
{
    WertungKeymap keymap(nullptr, KeymapGorlax, 3);
    auto *status = keymap.findChild<QLabel *>(QStringLiteral("keymapStatus"));
    QVERIFY(status->text().isEmpty());

    keymap.showFinishPrompt();
    // The prompt names the closing key of the active table: F1 for Gorlax, '->' for Zelmo.
    QCOMPARE(plainText(status), QStringLiteral("Zum Abschließen 'F1' drücken"));
    QVERIFY(status->text().contains(QStringLiteral("color=\"blue\"")));

    keymap.bitteAbschliessen();
    QCOMPARE(plainText(status), QStringLiteral("Wertung bitte Abschließen"));
    // The prompt is blue and the request to close is red, both as font color markup in the label's
    // rich text.
    QVERIFY(status->text().contains(QStringLiteral("color=\"red\"")));

    keymap.setJudgementOpen(false);
    QCOMPARE(plainText(status), QStringLiteral("Wertungsbogen ist abgeschlossen"));
    // A closed pad is not asked to close the judgement.
    keymap.bitteAbschliessen();
    QCOMPARE(plainText(status), QStringLiteral("Wertungsbogen ist abgeschlossen"));

    // A notice is shown in red on an open or a closed pad alike, its text escaped.
    keymap.showNotice(QStringLiteral("Speichern <fehlgeschlagen>"));
    QCOMPARE(plainText(status), QStringLiteral("Speichern <fehlgeschlagen>"));
    QVERIFY(status->text().contains(QStringLiteral("color=\"red\"")));
    keymap.setJudgementOpen(true);
    // Reopening clears a notice that was shown on the status line.
    QVERIFY(status->text().isEmpty());
}

void TestWertungKeymap::lastingNoticeBesideTheStatus()
{
    WertungKeymap keymap(nullptr, KeymapZelmo, 3);
    auto *status = keymap.findChild<QLabel *>(QStringLiteral("keymapStatus"));
    auto *notice = keymap.findChild<QLabel *>(QStringLiteral("keymapNotice"));
    QVERIFY(status && notice);
    // The placeholder sets the notice label's size; hidden with retainSizeWhenHidden, the label
    // keeps its room in the layout, so later showing or hiding a notice does not move the widgets
    // around it.
    keymap.reserveNoticeRoom(QStringLiteral("Platzhalter"));
    QVERIFY(notice->isHidden());
    QVERIFY(notice->sizePolicy().retainSizeWhenHidden());

    keymap.setLastingNotice(QStringLiteral("Nicht <gespeichert>"));
    QVERIFY(!notice->isHidden());
    QCOMPARE(keymap.lastingNotice(), QStringLiteral("Nicht <gespeichert>"));
    QCOMPARE(plainText(notice), QStringLiteral("Nicht <gespeichert>"));
    QVERIFY(notice->text().contains(QStringLiteral("color=\"red\"")));
    // The status line goes on showing the state; the notice stays beside it.
    keymap.showFinishPrompt();
    QCOMPARE(plainText(status), QStringLiteral("Zum Abschließen '->' drücken"));
    keymap.setJudgementOpen(false);
    QCOMPARE(plainText(status), QStringLiteral("Wertungsbogen ist abgeschlossen"));
    keymap.setJudgementOpen(true);
    QCOMPARE(plainText(notice), QStringLiteral("Nicht <gespeichert>"));
    QVERIFY(!notice->isHidden());

    // Taken away, the line keeps the room of the reserved text.
    keymap.setLastingNotice(QString());
    QVERIFY(notice->isHidden());
    QVERIFY(keymap.lastingNotice().isEmpty());
    QCOMPARE(plainText(notice), QStringLiteral("Platzhalter"));
}

void TestWertungKeymap::typeNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "Zelmo";
    QTest::newRow("1") << 1 << "Gorlax";
    QTest::newRow("2") << 2 << "???";
    QTest::newRow("-1") << -1 << "???";
}

void TestWertungKeymap::typeNames()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QCOMPARE(keymapTypeName(type), name);
}

void TestWertungKeymap::keysAreSquare()
{
    WertungKeymap keymap(nullptr, KeymapZelmo, 3);
    // The keymap is shown and exposed first so that the layout has given the keys real sizes
    // before width and height are compared.
    keymap.show();
    QVERIFY(QTest::qWaitForWindowExposed(&keymap));
    for (KeymapButton *key : keymap.findChildren<KeymapButton *>()) {
        QCOMPARE(key->sizeHint().width(), key->sizeHint().height());
        QCOMPARE(key->minimumSizeHint().width(), key->minimumSizeHint().height());
        QCOMPARE(key->width(), key->height());
    }
}

ZELMO_TEST_MAIN(TestWertungKeymap)
#include "tst_WertungKeymap.moc"
