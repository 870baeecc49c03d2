/*
 * Shows the training judgements of one scoring sheet in a tree: refill() reads them from the data
 * file and makeRow()/fillRow() turn each into a row, whose points and time columns also keep their
 * numbers under SortRole so that JudgementItem sorts by value. selectWb() reads the sheet's
 * declared points first, because fillRow() reckons the achieved points with them. The judgement
 * signals of WertungListeDB reach updateItem(), which redraws, adds or drops a single row, or
 * lists the sheet anew for ID 0. Every read that fails leaves the shown rows and sheet as they
 * were.
 */
#include "app/WertungListing.h"

#include "app/AppLog.h"
#include "competition/ACJudgementData.h"
#include "competition/ACJudgementList.h"
#include "competition/JudgementFilter.h"
#include "competition/WertungListeDB.h"
#include "db/BaseText.h"
#include "db/Competition.h"
#include "db/MessageSeam.h"
#include "db/Punkte.h"
#include "db/TuvoDB.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QTreeWidget>

namespace {

// Copies formatPunkte's text into a QString at once, before any later call can overwrite it.
QString points(int hundredths)
{
    return QString::fromLatin1(formatPunkte(hundredths));
}

/** The number a column of points or time sorts by; the texts would put "9,80" after "10,20". */
const int SortRole = Qt::UserRole + 1;

/** A row that sorts its number columns by their numbers and the others by their texts. */
class JudgementItem : public QTreeWidgetItem
{
public:
    JudgementItem() : QTreeWidgetItem(QTreeWidgetItem::UserType) { }

    // Sorts by value only when both rows hold a number in the sort column, so 980 sorts before
    // 1020, which is "9,80" before "10,20". The date column holds none and sorts by text, which
    // for "yyyy-MM-dd" text is date order.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant mine = data(column, SortRole);
        const QVariant theirs = other.data(column, SortRole);
        if (mine.isValid() && theirs.isValid())
            return mine.toInt() < theirs.toInt();
        return QTreeWidgetItem::operator<(other);
    }
};

// Keeps the shown text and its number together, so sorting and showPointsAgain() work from the
// number.
void setNumber(QTreeWidgetItem *item, int column, const QString &text, int value)
{
    item->setText(column, text);
    item->setData(column, SortRole, value);
}

} // namespace

WertungListing::WertungListing(QWidget *parent, WertungListeDB *db) : TuvoDBListing(parent, db), m_db(db)
{
    setObjectName(QStringLiteral("wertungListing"));
    tree()->setColumnCount(ColumnCount);
    if (m_db) {
        // Both signals go to the same slot: updateItem() reads the judgement again and drops its
        // row when the read no longer finds it on this sheet.
        connect(m_db, &WertungListeDB::signalWertungChanged, this, &WertungListing::updateItem);
        connect(m_db, &WertungListeDB::signalWertungRemoved, this, &WertungListing::updateItem);
    }
    WertungListing::languageChanged();
    // m_wbId is still 0 here, so this only sets up an empty list.
    refill(m_wbId);
    for (int column = 0; column < ColumnCount; ++column)
        tree()->resizeColumnToContents(column);
    // Set after the first fit, so the date column keeps following its contents as rows change.
    tree()->header()->setSectionResizeMode(ColDate, QHeaderView::ResizeToContents);
}

QString WertungListing::listName()
{
    return tr("Wertungen");
}

void WertungListing::languageChanged()
{
    tree()->setHeaderLabels(
        { tr("Datum / Wettkampf"), baseText(24), baseText(22), baseText(40), baseText(39), tr("Zeit") });
    TuvoDBListing::languageChanged();
}

bool WertungListing::openEntry(int ID, bool copy)
{
    Q_UNUSED(ID)
    Q_UNUSED(copy)
    return false;
}

void WertungListing::deleteEntry(int ID)
{
    deleteEntries({ ID });
}

bool WertungListing::remove(int ID)
{
    return !m_db || m_db->deleteWertung(ID);
}

void WertungListing::deleteEntries(const QList<int> &IDs)
{
    QString refusal;
    {
        // Only the first refusal is kept, so the user sees one reason however many deletions fail.
        for (int id : IDs) {
            if (remove(id))
                continue;
            if (refusal.isEmpty())
                refusal = m_db->refusalText();
            // The file is held: every further deletion would be refused as well.
            if (m_db->failedOnLock())
                break;
        }
    }
    if (refusal.isEmpty())
        return;
    // A listing sits inside a window: the boxes carry that window's title.
    // The database's reason is shown as it is, whatever it holds.
    MessageSeam::inform(
        this, MessageBox::Warning, window()->windowTitle(), tr("Löschen nicht möglich:\n") + refusal, Qt::PlainText);
}

void WertungListing::neu()
{
    // No judgement is made from the listing: the judging dialog makes them.
}

void WertungListing::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}

bool WertungListing::selectWb(int id)
{
    int given = 0;
    bool loaded = false;
    if (m_db && id > 0) {
        // The watch tells a read stopped by another program's lock apart from a sheet that is not
        // found. Only the lock keeps the shown sheet; a missing sheet goes on with 0 points and
        // m_sheetLoaded false.
        const TuvoLockWatch watch(m_db);
        loaded = m_db->getDeclaredPoints(id, given);
        if (!loaded && watch.metLock())
            return false;
    }
    const quint16 declared = static_cast<quint16>(given);
    const quint16 shown = m_declared;
    const bool shownLoaded = m_sheetLoaded;
    // The new declared points must be in place before refill(), because fillRow() reckons each
    // row's achieved points with m_declared. If the read fails they are put back, so the rows
    // shown before and their points still agree.
    m_declared = declared;
    m_sheetLoaded = loaded;
    if (refill(id))
        return true;
    m_declared = shown;
    m_sheetLoaded = shownLoaded;
    return false;
}

bool WertungListing::refill(int wbId)
{
    ACJudgementList list;
    // No read for a wbId of 0 or less, so the list stays empty and the tree is cleared. m_wbId
    // changes only after a successful read.
    if (wbId > 0 && m_db && !m_db->getJudgements(list, JudgementFilter(0, wbId, 0))) {
        qCDebug(zelmoApp).noquote() << "judgements of sheet" << wbId << "not read:" << m_db->errorText();
        return false;
    }
    m_wbId = wbId;
    tree()->clear();
    for (const ACJudgementData &judgement : qAsConst(list))
        makeRow(judgement);
    itemClicked();
    return true;
}

bool WertungListing::belongsHere(const ACJudgementData &judgement) const
{
    return m_wbId > 0 && judgement.WbID == m_wbId && judgement.WettID == 0;
}

void WertungListing::updateItem(int ID)
{
    // The check state of each row is kept by judgement ID. Rows that are new after the refill stay
    // unchecked, as makeRow() makes them, and rows whose judgements are gone take their marks with
    // them.
    if (ID == 0) {
        // Several judgements went at once: list the sheet anew, keeping the check marks of the rows that stay.
        QHash<int, Qt::CheckState> checks;
        for (QTreeWidgetItem *item : allRows()) {
            int id = 0;
            if (rowId(item, &id))
                checks.insert(id, item->checkState(0));
        }
        if (!refill(m_wbId))
            return;
        for (QTreeWidgetItem *item : allRows()) {
            int id = 0;
            if (rowId(item, &id) && checks.contains(id))
                item->setCheckState(0, checks.value(id));
        }
        itemClicked();
        return;
    }

    // Follows a store of this program: the file was free a moment ago and is not waited for long.
    ACJudgementList read;
    if (!m_db || !m_db->getJudgements(read, JudgementFilter(ID, 0, 0))) {
        // A read that failed (another program holds the file for a moment)
        // says nothing about the judgement: its row stays as it was.
        qCDebug(zelmoApp).noquote() << "judgement" << ID << "not read again:" << (m_db ? m_db->errorText() : QString());
        return;
    }
    // Anything other than exactly one judgement counts as not listed. A judgement that was
    // deleted, or moved to another sheet or a competition, drops its row below.
    const ACJudgementData judgement = read.size() == 1 ? read.first() : ACJudgementData();
    const bool listed = read.size() == 1 && belongsHere(judgement);
    QTreeWidget *view = tree();
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = view->topLevelItem(i);
        int id = 0;
        if (!rowId(item, &id) || id != ID)
            continue;
        if (listed) {
            // Redrawn in place: the check mark and the current row stay.
            fillRow(item, judgement);
        } else {
            delete view->takeTopLevelItem(i);
            itemClicked();
        }
        return;
    }
    // No row held the judgement yet, so a newly stored one is added at the end.
    if (listed) {
        makeRow(judgement);
        itemClicked();
    }
}

void WertungListing::showPointsAgain()
{
    for (QTreeWidgetItem *item : allRows()) {
        // Only the points columns are written again. The time column is left out because
        // formatZeit, not the decimal separator, shapes its text.
        for (int column = ColExecution; column <= ColAchieved; ++column) {
            const QVariant value = item->data(column, SortRole);
            if (value.isValid())
                item->setText(column, points(value.toInt()));
        }
    }
}

void WertungListing::makeRow(const ACJudgementData &judgement)
{
    // An ID of 0 or less was never stored and could not be found again by updateItem(), so it gets
    // no row.
    if (judgement.ID <= 0)
        return;
    auto *item = new JudgementItem;
    for (int column = ColExecution; column <= ColAchieved; ++column)
        item->setTextAlignment(column, Qt::AlignHCenter | Qt::AlignVCenter);
    item->setCheckState(0, Qt::Unchecked);
    // The judgement's ID rides in column 0 under Qt::UserRole, next to the check mark.
    item->setData(0, Qt::UserRole, judgement.ID);
    item->setSizeHint(ColTime, QApplication::globalStrut());
    fillRow(item, judgement);
    tree()->addTopLevelItem(item);
}

void WertungListing::fillRow(QTreeWidgetItem *item, const ACJudgementData &judgement)
{
    Competition competition;
    // A competition's date and name are shown only when it loads. Otherwise the row falls back to
    // the judgement's own time stamp, which is what listed judgements without a competition show.
    if (judgement.WettID != 0 && m_db && m_db->getWettkampf(competition, judgement.WettID))
        item->setText(ColDate, competition.Datum.toString(QStringLiteral("yyyy-MM-dd ")) + competition.Name);
    else
        item->setText(ColDate, judgement.timeStamp.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    // Tactical points are taken off the difficulty deduction: AbzugSchw 150 with 30 tactical
    // points gives 120, and with AbzugAusf 80 the total is 200, shown as points(200).
    const int difficulty = judgement.AbzugSchw - judgement.taktischePunkte();
    const int total = difficulty + judgement.AbzugAusf;
    // The listing reckons with the declared points stored with the sheet.
    const Punkte_t achieved = judgement.result(m_declared);
    setNumber(item, ColExecution, points(judgement.AbzugAusf), judgement.AbzugAusf);
    setNumber(item, ColDifficulty, points(difficulty), difficulty);
    setNumber(item, ColTotal, points(total), total);
    setNumber(item, ColAchieved, points(achieved), achieved);
    setNumber(item, ColTime, QString::fromLatin1(formatZeit(judgement.times.total)), judgement.times.total);
    // Called on each fill, so a redrawn row keeps its italics while its judgement is still
    // waiting.
    markWaiting(item);
}

void WertungListing::showWaiting(const QList<int> &IDs)
{
    // Every row is marked again, so a row whose ID left the list loses its italics and tip.
    m_waiting = IDs;
    for (QTreeWidgetItem *item : allRows())
        markWaiting(item);
}

void WertungListing::markWaiting(QTreeWidgetItem *item)
{
    int id = 0;
    const bool waiting = rowId(item, &id) && m_waiting.contains(id);
    const QString tip = waiting ? tr("Diese Wertung wartet noch darauf, mit den beim letzten Beenden des Programms "
                                     "nicht gespeicherten Eingaben vervollständigt zu werden: Sie zeigt, was die "
                                     "Datendatei bisher enthält.")
                                : QString();
    // Runs for a row that is not waiting too: it clears the italics and the tip left from an
    // earlier call.
    for (int column = 0; column < ColumnCount; ++column) {
        QFont font = item->font(column);
        font.setItalic(waiting);
        item->setFont(column, font);
        item->setToolTip(column, tip);
    }
}
