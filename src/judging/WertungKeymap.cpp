/*
 * Builds the judge's key pad and turns key presses, wheel turns and pad clicks into command
 * signals. The constructor builds only the groups its flags ask for, then sets the captions and
 * picks the key table, which labels the buttons. The event filter and the scoring, Up and Down
 * buttons both end in dispatchScoringKey, which looks the key up in the current table and hands
 * the matching entry to emitEntry. The control buttons go to emitEntry directly, and the clock
 * buttons go to their signals directly. The status line and the lasting notice below it share one
 * red or blue markup.
 */
#include "judging/WertungKeymap.h"

#include "judging/KeymapButton.h"
#include "widgets/IconTable.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

/** The property of the scoring, Up and Down buttons that holds their Qt key. */
const char *const kKeyCode = "KeyCode";

// The captions are matched to the object names by index: clock i to kClockNames[i], control i to
// table entry Wechseln + i, scoring i to StepX + i.
const char *const kClockCaptions[]
    = { QT_TRANSLATE_NOOP("WertungKeymap", "Uhr Start/Stopp:"), QT_TRANSLATE_NOOP("WertungKeymap", "Uhr rücksetzen:") };
// QT_TRANSLATE_NOOP only marks these for translation; translated() looks them up each time the
// language changes.
const char *const kControlCaptions[] = { QT_TRANSLATE_NOOP("WertungKeymap", "Starter Wechseln:"),
    QT_TRANSLATE_NOOP("WertungKeymap", "Bitte Abschließen:"), QT_TRANSLATE_NOOP("WertungKeymap", "Wertung beenden:"),
    QT_TRANSLATE_NOOP("WertungKeymap", "Ampel rot:"), QT_TRANSLATE_NOOP("WertungKeymap", "Ampel gruen:") };
const char *const kScoringCaptions[] = { QT_TRANSLATE_NOOP("WertungKeymap", "X:"),
    QT_TRANSLATE_NOOP("WertungKeymap", "Welle:"), QT_TRANSLATE_NOOP("WertungKeymap", "Strich:"),
    QT_TRANSLATE_NOOP("WertungKeymap", "Kreis:"), QT_TRANSLATE_NOOP("WertungKeymap", "Prozent:"),
    QT_TRANSLATE_NOOP("WertungKeymap", "Taktisch:"), QT_TRANSLATE_NOOP("WertungKeymap", "Markieren:") };

// Each key's caption gets the same name with "Caption" appended, e.g. "clockKey" and
// "clockKeyCaption".
const char *const kClockNames[] = { "clockKey", "clockResetKey" };
const char *const kControlNames[] = { "wechselnKey", "endeKey", "freigebenKey", "ampelRotKey", "ampelGruenKey" };
const char *const kScoringNames[]
    = { "xKey", "welleKey", "strichKey", "kreisKey", "prozentKey", "taktischKey", "markKey" };

// The context must be the one in the QT_TRANSLATE_NOOP marks, or the lookup finds no translation.
QString translated(const char *source)
{
    return QCoreApplication::translate("WertungKeymap", source);
}

} // namespace

// The order matters: the groups fill the caption and key lists that languageChanged and
// keyMapChanged walk, and buildTopGroups and buildScoring reach this vertical layout through
// layout().
WertungKeymap::WertungKeymap(QWidget *parent, KeymapType type, int flags) : QWidget(parent), m_flags(flags)
{
    auto *layout = new QVBoxLayout(this);
    // The gap between the top grid and the scoring keys comes only when both are shown.
    if (m_flags & (GroupClock | GroupControl)) {
        buildTopGroups();
        if (m_flags & GroupScoring)
            layout->addSpacing(10);
    }
    if (m_flags & GroupScoring)
        buildScoring();

    layout->addSpacing(10);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("keymapStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_lasting = new QLabel(this);
    m_lasting->setObjectName(QStringLiteral("keymapNotice"));
    m_lasting->setAlignment(Qt::AlignCenter);
    m_lasting->setWordWrap(true);
    // Its text never widens the pad, and its room stays while it is hidden.
    QSizePolicy lastingPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With word wrap, the line's height follows the width the layout gives it rather than its
    // text's natural width.
    lastingPolicy.setHeightForWidth(true);
    lastingPolicy.setRetainSizeWhenHidden(true);
    m_lasting->setSizePolicy(lastingPolicy);
    // It stays hidden until setLastingNotice gets a text; reserveNoticeRoom meanwhile gives it the
    // text whose height it keeps.
    m_lasting->hide();
    layout->addWidget(m_lasting);

    // The first setKeymap always labels the keys, because m_table is still null and forType
    // returns a table's address.
    languageChanged();
    setKeymap(type);
}

KeymapButton *WertungKeymap::makeKey(const QString &objectName)
{
    auto *key = new KeymapButton(this);
    key->setObjectName(objectName);
    // Without focus, a click leaves keyboard focus where it was, and no pad button can be worked
    // from the keyboard as the focused widget.
    key->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    key->setFocusPolicy(Qt::NoFocus);
    return key;
}

QLabel *WertungKeymap::makeCaption(const QString &objectName)
{
    auto *caption = new QLabel(this);
    caption->setObjectName(objectName);
    return caption;
}

void WertungKeymap::buildTopGroups()
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 10, 0);
    grid->setSpacing(0);
    // Column 2 holds no widget; it only keeps a 40-pixel gap to the scoring keys beside the grid.
    if (m_flags & GroupScoring)
        grid->setColumnMinimumWidth(2, 40);
    if (m_flags & GroupClock) {
        // Clock keys take rows 0 and 1 and control keys rows 2 to 6, so the rows stay fixed even
        // when only one group is built.
        for (int i = 0; i < 2; ++i) {
            const QString name = QString::fromLatin1(kClockNames[i]);
            m_clockCaptions << makeCaption(name + QStringLiteral("Caption"));
            m_clockKeys << makeKey(name);
            grid->addWidget(m_clockCaptions.last(), i, 0);
            grid->addWidget(m_clockKeys.last(), i, 1);
        }
        connect(m_clockKeys.at(0), &QPushButton::clicked, this, &WertungKeymap::clock);
        connect(m_clockKeys.at(1), &QPushButton::clicked, this, &WertungKeymap::clockReset);
    }
    if (m_flags & GroupControl) {
        for (int i = 0; i < 5; ++i) {
            const QString name = QString::fromLatin1(kControlNames[i]);
            m_controlCaptions << makeCaption(name + QStringLiteral("Caption"));
            m_controlKeys << makeKey(name);
            grid->addWidget(m_controlCaptions.last(), 2 + i, 0);
            grid->addWidget(m_controlKeys.last(), 2 + i, 1);
            // This assumes the table's entries from Wechseln on follow the order of kControlNames,
            // as the control loop in dispatchScoringKey also does.
            const int entry = KeymapTable::Wechseln + i;
            connect(m_controlKeys.last(), &QPushButton::clicked, this, [this, entry] { emitEntry(entry, true); });
        }
    }
    static_cast<QVBoxLayout *>(layout())->addLayout(grid);
}

void WertungKeymap::buildScoring()
{
    auto *top = static_cast<QVBoxLayout *>(layout());
    auto *row = new QHBoxLayout;
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // A click goes through keyPressed, which reads the button's KeyCode property, so it is
    // dispatched exactly like the key the button shows.
    for (int i = 0; i < 7; ++i) {
        const QString name = QString::fromLatin1(kScoringNames[i]);
        m_scoringCaptions << makeCaption(name + QStringLiteral("Caption"));
        m_scoringKeys << makeKey(name);
        grid->addWidget(m_scoringCaptions.last(), i, 0);
        grid->addWidget(m_scoringKeys.last(), i, 1, Qt::AlignCenter);
        connect(m_scoringKeys.last(), &QPushButton::clicked, this, &WertungKeymap::keyPressed);
    }
    row->addLayout(grid);

    // Beside the keys: "+ [modifier]" over "= rückgängig", the toggle that takes marks back on the pad.
    auto *undoColumn = new QVBoxLayout;
    undoColumn->addStretch();
    auto *undoRow = new QHBoxLayout;
    undoRow->addSpacing(10);
    undoRow->addWidget(new QLabel(QStringLiteral("+  "), this));
    m_undo = new QToolButton(this);
    m_undo->setObjectName(QStringLiteral("undoToggle"));
    // Checkable, so it stays on; while it is checked, keyPressed dispatches with plus false.
    m_undo->setCheckable(true);
    m_undo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_undo->setFocusPolicy(Qt::NoFocus);
    undoRow->addWidget(m_undo, 1);
    undoRow->addWidget(new QLabel(QStringLiteral("   "), this));
    undoColumn->addLayout(undoRow);
    m_undoCaption = makeCaption(QStringLiteral("undoCaption"));
    undoColumn->addWidget(m_undoCaption);
    undoColumn->addStretch();
    row->addLayout(undoColumn);
    top->addLayout(row);

    top->addSpacing(10);
    m_chooseCaption = makeCaption(QStringLiteral("chooseCaption"));
    top->addWidget(m_chooseCaption);
    auto *cursorRow = new QHBoxLayout;
    cursorRow->addSpacing(10);
    m_cursorCaption = makeCaption(QStringLiteral("cursorCaption"));
    cursorRow->addWidget(m_cursorCaption);
    m_up = makeKey(QStringLiteral("upKey"));
    m_up->setIcon(getIcon(36));
    // Up and Down carry fixed Qt keys rather than table keys, so the cursor buttons work with
    // every table.
    m_up->setProperty(kKeyCode, int(Qt::Key_Up));
    m_down = makeKey(QStringLiteral("downKey"));
    m_down->setIcon(getIcon(35));
    m_down->setProperty(kKeyCode, int(Qt::Key_Down));
    for (KeymapButton *key : { m_up, m_down }) {
        // Held down, they walk through the exercises.
        key->setAutoRepeat(true);
        connect(key, &QPushButton::clicked, this, &WertungKeymap::keyPressed);
        cursorRow->addWidget(key);
    }
    cursorRow->addStretch();
    top->addLayout(cursorRow);
}

void WertungKeymap::setKeymap(KeymapType type)
{
    // Tables are compared by address; choosing the table already shown changes nothing.
    const KeymapTable *table = &KeymapTable::forType(type);
    if (table == m_table)
        return;
    m_table = table;
    m_type = type;
    keyMapChanged();
}

void WertungKeymap::keyMapChanged()
{
    if (!m_table)
        return;
    if (m_flags & GroupScoring) {
        for (int i = 0; i < m_scoringKeys.size(); ++i) {
            // Button i gets the key of entry StepX + i, which dispatchScoringKey maps back to the
            // same entry when the button is clicked.
            m_scoringKeys.at(i)->setText(m_table->label(KeymapTable::StepX + i));
            m_scoringKeys.at(i)->setProperty(kKeyCode, m_table->key(KeymapTable::StepX + i));
        }
        m_undo->setText(m_table->label(KeymapTable::Modifier));
    }
    if (m_flags & GroupControl) {
        for (int i = 0; i < m_controlKeys.size(); ++i)
            m_controlKeys.at(i)->setText(m_table->label(KeymapTable::Wechseln + i));
    }
    if (m_flags & GroupClock) {
        // The clock keys only get their labels; their clicks are wired straight to clock and
        // clockReset.
        m_clockKeys.at(0)->setText(m_table->label(KeymapTable::Clock));
        m_clockKeys.at(1)->setText(m_table->label(KeymapTable::ClockReset));
    }
}

void WertungKeymap::languageChanged()
{
    // The lists of groups that were not built are empty, so these loops skip them; the
    // scoring-only labels exist only with GroupScoring, hence the flag test below.
    for (int i = 0; i < m_clockCaptions.size(); ++i)
        m_clockCaptions.at(i)->setText(translated(kClockCaptions[i]));
    for (int i = 0; i < m_controlCaptions.size(); ++i)
        m_controlCaptions.at(i)->setText(translated(kControlCaptions[i]));
    for (int i = 0; i < m_scoringCaptions.size(); ++i)
        m_scoringCaptions.at(i)->setText(translated(kScoringCaptions[i]));
    if (m_flags & GroupScoring) {
        m_undoCaption->setText(QStringLiteral("  ") + tr("= rückgängig"));
        m_chooseCaption->setText(tr("Übung auswählen:"));
        // The word is escaped because it is put into rich text that also carries the bold tags.
        m_cursorCaption->setText(QStringLiteral("<b>%1</b>&nbsp;&nbsp;").arg(tr("Cursor:").toHtmlEscaped()));
    }
}

void WertungKeymap::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChanged();
    QWidget::changeEvent(event);
}

void WertungKeymap::keyPressed()
{
    const QObject *button = sender();
    // sender() is null when this is called directly instead of through a click.
    if (!button)
        return;
    dispatchScoringKey(button->property(kKeyCode).toInt(), !(m_undo && m_undo->isChecked()));
}

void WertungKeymap::shiftToggled(bool on)
{
    if (m_undo)
        m_undo->setChecked(on);
}

void WertungKeymap::dispatchScoringKey(int key, bool plus)
{
    // A disabled pad ignores even Up and Down.
    if (!isEnabled())
        return;
    if (key == Qt::Key_Up) {
        emit stepUebung(false);
        return;
    }
    if (key == Qt::Key_Down) {
        emit stepUebung(true);
        return;
    }
    if (!m_table)
        return;

    if (m_flags & GroupScoring) {
        // Within each group only the first entry with this key emits, but a key in both the
        // scoring and the control group emits once in each when both are switched on.
        for (int entry = KeymapTable::StepX; entry <= KeymapTable::Abschliessen; ++entry) {
            if (m_table->key(entry) == key) {
                emitEntry(entry, plus);
                break;
            }
        }
    }
    if (m_flags & GroupControl) {
        for (int entry = KeymapTable::Wechseln; entry <= KeymapTable::AmpelGruen; ++entry) {
            if (m_table->key(entry) == key) {
                emitEntry(entry, plus);
                break;
            }
        }
    }
    // Clock is tested before ClockReset, so a key in both only starts or stops the clock.
    if (m_flags & GroupClock) {
        if (m_table->key(KeymapTable::Clock) == key)
            emit clock();
        else if (m_table->key(KeymapTable::ClockReset) == key)
            emit clockReset();
    }
}

void WertungKeymap::emitEntry(int entry, bool plus)
{
    // Only the step and mark signals carry plus; the other commands ignore it.
    switch (entry) {
    case KeymapTable::StepX:
        emit stepX(plus);
        break;
    case KeymapTable::StepWelle:
        emit stepWelle(plus);
        break;
    case KeymapTable::StepStrich:
        emit stepStrich(plus);
        break;
    case KeymapTable::StepKreis:
        emit stepKreis(plus);
        break;
    case KeymapTable::StepProzent:
        emit stepProzent(plus);
        break;
    case KeymapTable::StepTaktisch:
        emit stepTaktisch(plus);
        break;
    case KeymapTable::Mark:
        emit mark(plus);
        break;
    case KeymapTable::Abschliessen:
        emit abschliessen();
        break;
    case KeymapTable::Clock:
        emit clock();
        break;
    case KeymapTable::ClockReset:
        emit clockReset();
        break;
    case KeymapTable::Wechseln:
        emit wechseln();
        break;
    case KeymapTable::Ende:
        emit ende();
        break;
    case KeymapTable::Freigeben:
        emit freigeben();
        break;
    case KeymapTable::AmpelRot:
        emit AmpelRot();
        break;
    case KeymapTable::AmpelGruen:
        emit AmpelGruen();
        break;
    default:
        break;
    }
}

bool WertungKeymap::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *press = static_cast<QKeyEvent *>(event);
        // plus is false only when the held modifiers equal the table's modifier exactly; e.g. with
        // Shift as the modifier, Shift+Ctrl still adds. Without a table only Up and Down act, and
        // they ignore plus.
        const Qt::KeyboardModifiers undo(m_table ? m_table->key(KeymapTable::Modifier) : 0);
        const bool plus = press->modifiers() != undo;
        const int key = press->key();
        // Holding a key counts once; only the exercise keys walk on while held.
        if (!press->isAutoRepeat() || key == Qt::Key_Up || key == Qt::Key_Down)
            dispatchScoringKey(key, plus);
        // Every key press is consumed, even one that matches nothing or comes while the pad is
        // disabled, so none reaches the watched widget; releases pass on.
        return true;
    }
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // A wheel turn with a modifier, or on a disabled pad, goes on to the watched widget.
        if (!isEnabled() || wheel->modifiers() != Qt::NoModifier)
            return false;
        const QPoint delta = wheel->angleDelta();
        // Turning down moves to the next exercise.
        emit stepUebung((delta.y() != 0 ? delta.y() : delta.x()) < 0);
        wheel->accept();
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void WertungKeymap::bitteAbschliessen()
{
    // On a disabled pad the closed notice stays.
    if (isEnabled())
        showStatus(tr("Wertung bitte Abschließen"), "red");
}

void WertungKeymap::showFinishPrompt()
{
    // Without a table the quotes stay empty.
    const QString key = m_table ? m_table->label(KeymapTable::Abschliessen) : QString();
    showStatus(tr("Zum Abschließen '%1' drücken").arg(key), "blue");
}

void WertungKeymap::showNotice(const QString &text)
{
    showStatus(text, "red");
}

void WertungKeymap::setLastingNotice(const QString &text)
{
    m_lastingText = text;
    // An empty text hides the line but leaves it holding the reserved text, so the hidden line
    // keeps the height of that notice.
    m_lasting->setText(statusMarkup(text.isEmpty() ? m_reservedText : text, "red"));
    m_lasting->setVisible(!text.isEmpty());
}

void WertungKeymap::reserveNoticeRoom(const QString &text)
{
    m_reservedText = text;
    // A notice on show keeps its text; the reserved text takes its place only once the notice is
    // taken away.
    if (m_lastingText.isEmpty())
        m_lasting->setText(statusMarkup(text, "red"));
}

void WertungKeymap::setJudgementOpen(bool open)
{
    setEnabled(open);
    if (open)
        m_status->clear();
    else
        showStatus(tr("Wertungsbogen ist abgeschlossen"), "red");
    // Opening or closing always switches the undo toggle off, so the next mark on the pad is
    // added, not taken back.
    if (m_undo)
        m_undo->setChecked(false);
}

void WertungKeymap::showStatus(const QString &text, const char *colour)
{
    m_status->setText(statusMarkup(text, colour));
}

QString WertungKeymap::statusMarkup(const QString &text, const char *colour)
{
    // The text is escaped so it shows as written; the colour goes into the markup as given, and
    // the font is two sizes larger.
    return QStringLiteral("<font color=\"%1\" size=\"+2\">%2</font>").arg(QLatin1String(colour), text.toHtmlEscaped());
}
