#include "editors/ACSheetSelector.h"

#include "competition/ACCompetitorData.h"
#include "competition/MeldeListeDB.h"
#include "db/MessageSeam.h"
#include "db/TuvoDB.h"
#include "editors/EditorsLog.h"

#include <QList>
#include <QSignalBlocker>

namespace {

int baseFlags(int flags)
{
    int result = 0;
    if (flags & ACSheetSelector::EditFlag)
        result |= TuvoDBSelector::EditButton | TuvoDBSelector::RemoveButton;
    if (flags & ACSheetSelector::SortFlag)
        result |= TuvoDBSelector::SortButton;
    return result;
}

// A team without ID and without a real athlete (the team selector's "no
// team" record, or none at all) names no sheet: as a filter it would
// select every sheet of the file.
bool namesSheets(const ACTeamData &team)
{
    if (team.ID >= 1)
        return true;
    return std::any_of(team.athletes.cbegin(), team.athletes.cend(), [](int id) { return id > 0; });
}

} // namespace

ACSheetSelector::ACSheetSelector(QWidget *parent, MeldeListeDB *db, int flags, const ACTeamData &team)
    : TuvoDBSelector(parent, baseFlags(flags)), m_db(db), m_team(team)
{
    connect(this, &TuvoDBSelector::entrySelected, this, qOverload<const TuvoDBString *>(&ACSheetSelector::selected));
    connect(this, &TuvoDBSelector::updateCurrentEntry, this, &ACSheetSelector::updateVilo);
    connect(this, &TuvoDBSelector::removeCurrentEntry, this, &ACSheetSelector::delVilo);
    connect(this, &TuvoDBSelector::sortOrderChanged, this, &ACSheetSelector::sortOrderChosen);
    setMaxLength(31);
    updateList();
}

bool ACSheetSelector::setTeam(ACTeamData team)
{
    const ACTeamData shown = m_team;
    m_team = team;
    if (updateList())
        return true;
    m_team = shown;
    return false;
}

bool ACSheetSelector::updateList()
{
    QList<TuvoDBString> entries;
    TuvoDBList<ACCompetitorData> sheets;
    if (m_db && namesSheets(m_team)) {
        ACCompetitorData filter;
        filter.team = m_team;
        const int order = sortOrder() == 1 ? ACCompetitorData::OrderIdDescending : ACCompetitorData::OrderIdAscending;
        if (!m_db->getACCompetitors(sheets, &filter, order)) {
            qCDebug(zelmoEditors).noquote() << "sheets not read again:" << m_db->errorText();
            return false;
        }
    }
    for (const ACCompetitorData &sheet : qAsConst(sheets))
        entries.append(TuvoDBString(sheet.name, sheet.ID));
    setEntries(entries);
    setEditEnabled(!entries.isEmpty());
    return true;
}

void ACSheetSelector::sortOrderChosen(sortOrder_t order)
{
    QString refusal;
    {
        if (updateList())
            return;
        refusal = m_db->refusalText();
    }
    // The button shows the order of the list shown; reading it again is not asked for.
    {
        const QSignalBlocker quiet(this);
        setSortOrder(order == 1 ? 0 : 1);
    }
    MessageSeam::inform(this, MessageBox::Warning, windowTitle(), refusal, Qt::PlainText);
}

void ACSheetSelector::selected(const TuvoDBString *item)
{
    Q_UNUSED(item)
    emit signalWbChanged(currentID());
}

void ACSheetSelector::updateVilo(QString &errMsgReturn, QString &storedName)
{
    const int id = currentID();
    if (id <= 0 || !m_db)
        return;
    if (!m_db->updateWbName(id, editText())) {
        // Another program holds the file: overwriting would only be refused again.
        if (m_db->failedOnLock())
            refuseStore(m_db->refusalText());
        else
            errMsgReturn = m_db->errorText();
        return;
    }
    // The file takes some characters of a name in replaced form ("&" as "+"):
    // the chooser shows the name as the file holds it, as a reload would list it.
    ACCompetitorData stored;
    if (m_db->getACCompetitorById(stored, id))
        storedName = stored.name;
}

void ACSheetSelector::delVilo(QString &errMsgReturn)
{
    if (!m_db)
        return;
    if (!m_db->removeStarter(currentID())) {
        errMsgReturn = m_db->refusalText();
        return;
    }
    // The deleted sheet must not stay listed: nobody else rebuilds the list.
    updateList();
}
