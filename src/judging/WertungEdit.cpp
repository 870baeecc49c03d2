/*
 * Builds the judging screen: start number, name, club, category and points across the top, the
 * mark table with a row of totals under it, and beside them the routine clock, the key map, the
 * release, delete and close buttons and the result. A JudgingSession created here holds the
 * judgement itself. The key map's signals drive the session, and the session and its scorer send
 * every change back to the table, labels and key map through the connections of connectSession.
 * The widgets must exist before those connections are made. A load error or a failed read of the
 * competition is shown in a box, while a failed store stays on screen as a lasting notice in the
 * key map.
 */
#include "judging/WertungEdit.h"

#include "db/BaseText.h"
#include "db/MessageSeam.h"
#include "db/TuvoDB.h"
#include "judging/ElidedLabel.h"
#include "judging/JudgementScorer.h"
#include "judging/JudgingLog.h"
#include "judging/RoutineClock.h"
#include "judging/WertungKeymap.h"
#include "judging/WertungTable.h"
#include "judging/ZelmoClock.h"
#include "rulebook/ACFigureList.h"
#include "sheets/ACCompetitorSheet.h"
#include "sheets/SheetPrintHeader.h"
#include "widgets/ApplicationText.h"
#include "widgets/IconTable.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

/** The routine clock of the judging screen stops one second after 8:00. */
const uint kMaximumRoutineSeconds = 480;

} // namespace

// filterHost may differ from parent so that the key map also receives the keys of the hosting
// window. The session is created before the body runs, with this widget as its parent.
WertungEdit::WertungEdit(QWidget *filterHost, QWidget *parent, WertungListeDB *db, ReglementDB *reglement, int sheetId,
    int startnummer, Kampfgericht gericht, int wettId)
    : QWidget(parent), m_session(new JudgingSession(db, reglement, gericht, wettId, this))
{
    setObjectName(QStringLiteral("wertungEdit"));

    auto *main = new QVBoxLayout(this);
    main->setSpacing(0);
    main->setContentsMargins(10, 0, 10, 5);
    auto *row = new QHBoxLayout;
    main->addLayout(row);
    // The left column connects the table's width signals. The right column creates m_clock and
    // m_keymap, which the filters and connections below need.
    buildLeftColumn(row);
    row->addSpacing(10);
    buildRightColumn(row);

    // Without a host, only the table's viewport feeds the key map.
    if (filterHost)
        filterHost->installEventFilter(m_keymap);
    // The wheel over the table moves through the exercises even where the table itself could scroll.
    m_table->viewport()->installEventFilter(m_keymap);

    connect(m_keymap, &WertungKeymap::stepUebung, m_session, &JudgingSession::stepUebung);
    connect(m_keymap, &WertungKeymap::stepX, m_session, &JudgingSession::stepX);
    connect(m_keymap, &WertungKeymap::stepWelle, m_session, &JudgingSession::stepWelle);
    connect(m_keymap, &WertungKeymap::stepStrich, m_session, &JudgingSession::stepStrich);
    connect(m_keymap, &WertungKeymap::stepKreis, m_session, &JudgingSession::stepKreis);
    connect(m_keymap, &WertungKeymap::stepProzent, m_session, &JudgingSession::stepProzent);
    connect(m_keymap, &WertungKeymap::stepTaktisch, m_session, &JudgingSession::stepTaktisch);
    connect(m_keymap, &WertungKeymap::abschliessen, m_session, &JudgingSession::abschliessen);
    connect(m_keymap, &WertungKeymap::mark, m_table, &WertungTable::mark);
    connect(m_keymap, &WertungKeymap::clock, m_clock, &ZelmoClock::startStop);
    connect(m_keymap, &WertungKeymap::clockReset, m_clock, &ZelmoClock::resetClock);
    // This comes after both columns, since it wires the scorer and session to m_table, m_keymap
    // and m_clock.
    connectSession();
    // The notice of a judgement the file does not hold yet is mostly this one: its room is kept from the start.
    m_keymap->reserveNoticeRoom(tr("Wertung konnte nicht gespeichert werden: ") + TuvoDB::inUseText());

    // The state is set after connectSession, so the release button and key map can follow it
    // through updateStatusWidgets.
    m_session->scorer()->setState(ACJudgementData::StateNew);
    // The sheet is loaded with no judgement id (0). Unlike setWb, a refused load is not told in a
    // box here.
    setCompetitorData(sheetId, startnummer, 0);
    // Gives the buttons their texts. When a name is already shown, it also reloads the category
    // and figures.
    languageChanged();
    adjustSize();
}

WertungEdit::~WertungEdit()
{
    // The destructor writes nothing itself. It only logs when the judgement has an id and is
    // closed.
    const ACJudgementData &j = judgement();
    if (j.ID != 0 && j.State == ACJudgementData::StateClosed)
        qCDebug(zelmoJudging, "writing times...");
}

QLabel *WertungEdit::makeLabel(const QString &objectName, Qt::Alignment alignment)
{
    auto *label = new QLabel(this);
    label->setObjectName(objectName);
    label->setAlignment(alignment);
    // What these labels show is never markup, and a name from a file must not become some.
    label->setTextFormat(Qt::PlainText);
    return label;
}

ElidedLabel *WertungEdit::makeNameLabel(const QString &objectName)
{
    auto *label = new ElidedLabel(this);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void WertungEdit::buildLeftColumn(QBoxLayout *row)
{
    auto *left = new QVBoxLayout;
    // A stretch of 20 against the right column's 0 gives the left column all the extra width.
    row->addLayout(left, 20);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    m_startNumber = makeLabel(QStringLiteral("startNumberLabel"));
    m_startNumber->setMinimumWidth(40);
    // Names, clubs and categories come from the data file and may be long: they are cut to the window.
    m_name = makeNameLabel(QStringLiteral("nameLabel"));
    m_club = makeNameLabel(QStringLiteral("clubLabel"));
    m_category = makeNameLabel(QStringLiteral("categoryLabel"));
    m_points = makeLabel(QStringLiteral("pointsLabel"), Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    // All five header labels share a bold font two points larger than the widget's own.
    for (QLabel *label : std::initializer_list<QLabel *> { m_startNumber, m_name, m_club, m_category, m_points }) {
        label->setFont(bold);
        header->addWidget(label);
    }
    header->addStretch();
    left->addLayout(header);

    m_table = new WertungTable(this);
    m_table->setObjectName(QStringLiteral("markTable"));
    m_table->setFocusPolicy(Qt::NoFocus);
    left->addWidget(m_table, 1);

    // The row of totals lines up under the table's columns. After a stretch come a spacer and the
    // difficulty, each as wide as ColPercent, then four totals as wide as ColX, then a spacer as
    // wide as the vertical scroll bar.
    auto *summary = new QHBoxLayout;
    summary->setSpacing(0);
    summary->addStretch(10);
    m_spacer = makeLabel(QStringLiteral("summarySpacer"));
    m_difficulty = makeLabel(QStringLiteral("difficultyLabel"));
    summary->addWidget(m_spacer);
    summary->addWidget(m_difficulty);
    const char *const names[] = { "xTotalLabel", "wTotalLabel", "sTotalLabel", "oTotalLabel" };
    for (int i = 0; i < 4; ++i) {
        m_totals[i] = makeLabel(QString::fromLatin1(names[i]));
        summary->addWidget(m_totals[i]);
    }
    m_scrollSpacer = makeLabel(QStringLiteral("scrollBarSpacer"));
    summary->addWidget(m_scrollSpacer);
    left->addLayout(summary);

    // The scroll-bar spacer shows only while the table shows its bar, so the totals stay under
    // their columns in either case.
    connect(m_table, &WertungTable::vScrollerVisible, this, &WertungEdit::handleScroller);
    connect(m_table, &WertungTable::colWidthChanged, this, &WertungEdit::setColWidth);
    // This sets the starting widths. Later changes arrive through colWidthChanged.
    setColWidth();
}

void WertungEdit::buildRightColumn(QBoxLayout *row)
{
    auto *right = new QVBoxLayout;
    row->addLayout(right);

    m_clock = new ZelmoClock(this, true, 0);
    m_clock->setObjectName(QStringLiteral("routineClock"));
    // 480 seconds is 8:00.
    m_clock->setMaxTime(kMaximumRoutineSeconds);
    // The minute, warning and stop events of the clock are passed on as this widget's own signals.
    connect(m_clock, &ZelmoClock::minute, this, &WertungEdit::minute);
    connect(m_clock, &ZelmoClock::Achtung, this, &WertungEdit::Achtung);
    connect(m_clock, &ZelmoClock::stopped, this, &WertungEdit::UhrStopped);
    right->addWidget(m_clock);
    right->addSpacing(10);

    // The key map serves both the scoring keys and the clock keys.
    m_keymap = new WertungKeymap(this, KeymapZelmo, WertungKeymap::GroupScoring | WertungKeymap::GroupClock);
    m_keymap->setObjectName(QStringLiteral("keymap"));
    right->addWidget(m_keymap);
    right->addStretch(10);

    auto *grid = new QGridLayout;
    m_release = new QPushButton(getIcon(8, true), QString(), this);
    m_release->setObjectName(QStringLiteral("releaseButton"));
    m_delete = new QPushButton(getIcon(5), QString(), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_close = new QPushButton(getIcon(21), QString(), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    // No button can take keyboard focus, so after a click the keys still go to the key map's
    // filters.
    for (QPushButton *button : { m_release, m_delete, m_close })
        button->setFocusPolicy(Qt::NoFocus);
    m_result = makeLabel(QStringLiteral("resultLabel"), Qt::AlignLeft | Qt::AlignBottom);
    QFont big = font();
    big.setBold(true);
    // The result is shown in bold at twice the widget's point size.
    big.setPointSize(big.pointSize() * 2);
    m_result->setFont(big);
    grid->addWidget(m_release, 0, 0);
    grid->addWidget(m_delete, 0, 1);
    grid->addWidget(m_result, 1, 0, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(m_close, 1, 1);
    right->addLayout(grid);

    connect(m_release, &QPushButton::clicked, this, &WertungEdit::freigeben);
    connect(m_delete, &QPushButton::clicked, this, &WertungEdit::loeschen);
    // The window at the time of the click: the dialog that shows the widget.
    connect(m_close, &QPushButton::clicked, this, [this] { window()->close(); });
}

void WertungEdit::connectSession()
{
    JudgementScorer *scorer = m_session->scorer();
    // The session gets the clock's count, not the clock widget.
    m_session->setClock(m_clock->routine());
    connect(scorer, &JudgementScorer::marksChanged, this,
        [this](const ACJudgementData &judgement) { m_table->displayJudgement(judgement, -1); });
    connect(scorer, &JudgementScorer::summaryChanged, this, &WertungEdit::showSummary);
    connect(scorer, &JudgementScorer::stateChanged, this, &WertungEdit::updateStatusWidgets);
    // The scorer's refusals appear as a notice in the key map.
    connect(scorer, &JudgementScorer::refused, m_keymap, &WertungKeymap::showNotice);
    connect(m_session, &JudgingSession::wertung, this, &WertungEdit::Wertung);
    connect(m_session, &JudgingSession::fullWertung, this, &WertungEdit::fullWertung);
    connect(m_session, &JudgingSession::storeFailed, this, &WertungEdit::showStoreFailure);
    // A store that finally succeeds clears the lasting notice that showStoreFailure set.
    connect(m_session, &JudgingSession::storeRecovered, m_keymap, [this] { m_keymap->setLastingNotice(QString()); });
    connect(m_session, &JudgingSession::sheetLoaded, this, &WertungEdit::showSheet);
    connect(m_session, &JudgingSession::markBackgroundChanged, m_table,
        [this](const QColor &colour) { m_table->setMarkBackground(colour); });
    // The row is selected only when it differs. Selecting it fires the table's currentRowChanged,
    // which calls setCurrentRow back, so this check stops the two from echoing each other.
    connect(m_session, &JudgingSession::currentRowChanged, m_table, [this](int row) {
        if (m_table->currentRow() != row)
            m_table->selectRow(row);
    });
    // A row chosen on the table itself becomes the session's current row as well.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, m_session,
        [this](const QModelIndex &current) { m_session->setCurrentRow(current.row()); });
    // The new exercise is centred in the table before the signal goes out.
    connect(m_session, &JudgingSession::currentUebung, this, [this](int row) {
        centreCurrentRow();
        emit currentUebung(row);
    });
    // The window at the time of the delete: the dialog that shows the widget.
    connect(m_session, &JudgingSession::ended, this, [this] { window()->close(); });
}

const ACJudgementData &WertungEdit::judgement() const
{
    return m_session->judgement();
}

bool WertungEdit::isEdited()
{
    return m_session->isEdited();
}

bool WertungEdit::retryStore()
{
    return m_session->retryStore();
}

void WertungEdit::centreCurrentRow()
{
    // The table's current cell is preferred. Without one, the session's current row in column 0 is
    // scrolled to.
    if (QTableWidgetItem *cell = m_table->currentItem())
        m_table->scrollToItem(cell, QAbstractItemView::PositionAtCenter);
    else
        m_table->scrollTo(m_table->model()->index(m_session->currentRow(), 0), QAbstractItemView::PositionAtCenter);
}

void WertungEdit::updateStatusWidgets(int state)
{
    // Release is enabled only for the finished states (broken off, closed, certificate, absent). A
    // waiting judgement also shows the finish prompt. An unknown state leaves the widgets
    // unchanged.
    switch (state) {
    case ACJudgementData::StateNew:
    case ACJudgementData::StateRunning:
        m_release->setEnabled(false);
        m_keymap->setJudgementOpen(true);
        break;
    case ACJudgementData::StateWaiting:
        m_release->setEnabled(false);
        m_keymap->setJudgementOpen(true);
        m_keymap->showFinishPrompt();
        break;
    case ACJudgementData::StateBrokenOff:
    case ACJudgementData::StateClosed:
    case ACJudgementData::StateCertificate:
    case ACJudgementData::StateAbsent:
        m_release->setEnabled(true);
        m_keymap->setJudgementOpen(false);
        break;
    default:
        return;
    }
}

void WertungEdit::showStoreFailure()
{
    // The constructor reserved room for this notice with the in-use text, so its most common form
    // does not resize the key map.
    m_keymap->setLastingNotice(tr("Wertung konnte nicht gespeichert werden: ") + m_session->storeFailure());
}

void WertungEdit::tellFailure(const QString &what)
{
    // The reason may quote the database's words: the box shows them as text.
    MessageSeam::inform(
        this, MessageBox::Warning, window()->windowTitle(), what + m_session->failureText(), Qt::PlainText);
}

void WertungEdit::showSummary(const JudgementSummary &summary)
{
    m_difficulty->setText(summary.difficultyText);
    // The order X, W, S, O matches the order of the m_totals labels built in buildLeftColumn.
    const QString *texts[] = { &summary.xText, &summary.wText, &summary.sText, &summary.oText };
    for (int i = 0; i < 4; ++i)
        m_totals[i]->setText(*texts[i]);
    m_result->setText(summary.resultText);
}

void WertungEdit::setWb(int ID, int Startnummer, int WertungsID)
{
    // A refusal while the judgement runs has no reason to tell: the screen shows why.
    if (!setCompetitorData(ID, Startnummer, WertungsID) && !m_session->failureText().isEmpty())
        tellFailure(tr("Der Wertungsbogen kann nicht gezeigt werden:\n"));
}

void WertungEdit::setWb(int ID, int Startnummer)
{
    // A Startnummer or WertungsID left out counts as 0.
    setWb(ID, Startnummer, 0);
}

void WertungEdit::setWb(int ID)
{
    setWb(ID, 0, 0);
}

bool WertungEdit::setCompetitorData(int ID, int Startnummer)
{
    return setCompetitorData(ID, Startnummer, 0);
}

bool WertungEdit::setCompetitorData(int ID)
{
    return setCompetitorData(ID, 0, 0);
}

bool WertungEdit::setCompetitorData(int ID, int Startnummer, int WertungsID)
{
    // This returns the session's result. Only the setWb overloads tell the user about a failure.
    return m_session->load(ID, Startnummer, WertungsID);
}

void WertungEdit::showSheet(int startnummer)
{
    ACCompetitorSheet *sheet = m_session->sheet();
    SheetPrintHeader header;
    sheet->getHeader(header);
    // A start number below 1 leaves the label empty.
    m_startNumber->setText(startnummer < 1 ? QString() : QString::number(startnummer));
    // The header's sheet name is preferred. Without it, the team's first text is used.
    m_name->setName(header.sheetName.isEmpty() ? sheet->team.getText(0) : header.sheetName);
    m_club->setName(header.clubs);
    m_category->setName(header.category);
    m_points->setText(header.declaredPoints);

    ACFigureList figures;
    sheet->getFigures(figures);
    m_table->displayFigures(figures);
    // Each new sheet starts at row 0 with the table's colours reset.
    m_table->selectRow(0);
    m_table->resetColours();
}

void WertungEdit::setKampfgericht(Kampfgericht ID)
{
    m_session->setKampfgericht(ID);
}

void WertungEdit::setWettID(int ID)
{
    // Only a failed read of the competition is told in a box. Its reason follows the given line.
    if (!m_session->setWettID(ID))
        tellFailure(tr("Der Wettkampf kann nicht gelesen werden:\n"));
}

void WertungEdit::setKampfrichter(QString Ansager, QString Schreiber, QString Obmann)
{
    m_session->setKampfrichter(Ansager, Schreiber, Obmann);
}

void WertungEdit::freigeben()
{
    m_session->freigeben();
}

void WertungEdit::bitteAbschliessen()
{
    m_keymap->bitteAbschliessen();
}

void WertungEdit::statusRequest()
{
    m_session->statusRequest();
}

void WertungEdit::setWertung(Wertung_t wertung)
{
    setJudgement(ACJudgementData::fromWertung(wertung));
}

void WertungEdit::setJudgement(ACJudgementData judgement)
{
    m_session->takeOver(judgement);
}

void WertungEdit::displayUebung(bool on)
{
    m_table->setColumnHidden(WertungTable::ColNumber, !on);
}

void WertungEdit::displayZiffer(bool on)
{
    m_table->setColumnHidden(WertungTable::ColPoints, !on);
}

void WertungEdit::setAmpel(bool rot)
{
    QPalette palette = m_startNumber->palette();
    // The start number's background is red when rot is set, else green, in every colour group.
    palette.setColor(QPalette::All, m_startNumber->backgroundRole(), QColor(rot ? "#Ff4040" : "#00E900"));
    m_startNumber->setPalette(palette);
    // Without automatic fill, the label would not paint the palette's background.
    m_startNumber->setAutoFillBackground(true);
}

void WertungEdit::selectSelectedLineBackground()
{
    m_table->selectSelectedLineBackground();
}

void WertungEdit::selectSelectedLineTextcolor()
{
    m_table->selectSelectedLineTextcolor();
}

void WertungEdit::handleScroller(bool visible)
{
    m_scrollSpacer->setVisible(visible);
}

void WertungEdit::setColWidth()
{
    // Row 0's height sets the height of every summary label. The widths follow the table's
    // ColPercent and ColX columns and the scroll bar.
    const int h = m_table->rowHeight(0);
    const QSize percent(m_table->columnWidth(WertungTable::ColPercent), h);
    m_spacer->setFixedSize(percent);
    m_difficulty->setFixedSize(percent);
    for (QLabel *label : m_totals)
        label->setFixedSize(m_table->columnWidth(WertungTable::ColX), h);
    m_scrollSpacer->setFixedSize(m_table->verticalScrollBar()->width(), h);
}

void WertungEdit::languageChanged()
{
    qCDebug(zelmoJudging, "WertungEdit::languageChange");
    m_release->setText(applicationText(303));
    m_delete->setText(baseText(83));
    m_close->setText(baseText(66));
    // An empty name means no sheet is shown yet, so there is nothing to translate. Otherwise only
    // the category and figures are reloaded, and name, club and points stay as they are.
    if (!m_name->text().isEmpty()) {
        m_session->reloadTexts();
        SheetPrintHeader header;
        m_session->sheet()->getHeader(header);
        m_category->setName(header.category);
        ACFigureList figures;
        m_session->sheet()->getFigures(figures);
        m_table->displayFigures(figures);
    }
}

void WertungEdit::changeEvent(QEvent *event)
{
    // This runs before the base handler, on each language change of the application.
    if (event->type() == QEvent::LanguageChange)
        languageChanged();
    QWidget::changeEvent(event);
}
