#include "editors/ACTeamSelector.h"

#include "competition/ACCompetitorData.h"
#include "competition/ACTeam.h"
#include "competition/MeldeListeDB.h"
#include "editors/EditorsLog.h"
#include "widgets/TuvoComboBox.h"

#include <QSignalBlocker>

#include <algorithm>

#include <cstring>

namespace {

// The longest prefix of at most maxBytes bytes that ends on a character boundary.
QByteArray utf8Prefix(const QString &text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    int length = maxBytes;
    // Continuation bytes are 10xxxxxx: step back to the start of the cut character.
    while (length > 0 && (static_cast<unsigned char>(bytes.at(length)) & 0xC0) == 0x80)
        --length;
    bytes.truncate(length);
    return bytes;
}

// Characters of a team name the sheet form shows before it elides.
const int kVisibleCharacters = 28;

} // namespace

ACTeamSelector::ACTeamSelector(QWidget *parent, MeldeListeDB *db, DISZIPLINART diszi, int flags)
    : TuvoDBSelector(parent, flags), m_db(db), m_sheetForm(flags != 0)
{
    connect(this, &TuvoDBSelector::entrySelected, this, qOverload<const TuvoDBString *>(&ACTeamSelector::selected));
    connect(this, &TuvoDBSelector::updateCurrentEntry, this, &ACTeamSelector::changeEntry);
    connect(this, &TuvoDBSelector::insertCurrentEntry, this, &ACTeamSelector::reportInsertFailure);
    // The sheet form lists every athlete and team of the discipline: sized for
    // the longest name, the box would measure each entry and a long one would
    // widen the panel's window; it keeps a fixed width and elides instead.
    if (m_sheetForm)
        setVisibleCharacters(kVisibleCharacters);
    setEntryList(&m_entries);
    if (diszi != 0) {
        m_diszi = diszi;
        updateStarter();
    }
}

ACTeamSelector::~ACTeamSelector()
{
    qDeleteAll(m_entries);
}

void ACTeamSelector::setDiszi(DISZIPLINART diszi)
{
    if (diszi == m_diszi)
        return;
    m_diszi = diszi;
    updateStarter();
}

void ACTeamSelector::clearEntries()
{
    qDeleteAll(m_entries);
    m_entries.clear();
    m_teams.clear();
}

void ACTeamSelector::updateStarter()
{
    const int chosenId = currentID();
    clearEntries();
    if (m_sheetForm) {
        gatherTeamsFromSheets();
    } else {
        m_entries.append(new TuvoDBString(QString(), 0));
        if (m_db)
            m_db->getTeamsByDiszi(m_teams, m_diszi);
    }
    for (const ACTeamData &team : qAsConst(m_teams))
        m_entries.append(new TuvoDBString(team.Name, team.ID));
    refillEntries();
    // Unstored teams all have ID 0 and were chosen again by their name above.
    if (chosenId != 0)
        setCurrentID(chosenId);
    setEditEnabled(m_sheetForm && m_diszi > 2);
}

void ACTeamSelector::gatherTeamsFromSheets()
{
    if (!m_db)
        return;
    // One query gives every sheet's team with the names a team without its
    // own name is called by; neither the exercises nor a read per athlete.
    QList<SheetLineUp> lineUps;
    if (!m_db->getLineUps(lineUps, m_diszi))
        return;
    for (const SheetLineUp &lineUp : qAsConst(lineUps)) {
        const ACTeamData &team = lineUp.team;
        if (team.ID != 0) {
            const bool listed = std::any_of(
                m_teams.cbegin(), m_teams.cend(), [&team](const ACTeamData &other) { return other.ID == team.ID; });
            if (listed)
                continue;
        }
        if (m_teams.findSame(team, false))
            continue;
        if (team.ID != 0) {
            m_teams.append(team);
        } else {
            // The name a sheet of its own proposes for its athletes.
            ACTeam naming(nullptr, nullptr, team);
            naming.takeAthletes(lineUp.riders);
            ACTeamData named(team);
            named.setName(naming.makeTeamName(false, nullptr));
            m_teams.append(named);
        }
    }
    // A team without substitutes is listed unstored: renaming it looks the stored team up first.
    for (ACTeamData &team : m_teams) {
        if (team.substitutes.isEmpty())
            team.ID = 0;
    }
}

int ACTeamSelector::teamIndex() const
{
    const int index = comboBox()->currentIndex() - (m_sheetForm ? 0 : 1);
    return index >= 0 && index < m_teams.size() ? index : -1;
}

void ACTeamSelector::selected(const TuvoDBString *item)
{
    Q_UNUSED(item)
    const int index = teamIndex();
    if (index < 0) {
        ACTeamData none;
        none.addAthlete(-1);
        emit signalTeamSelected(none);
        emit signalMannschaftChanged(nullptr);
        return;
    }
    const ACTeamData team = m_teams.at(index);
    emit signalTeamSelected(team);
    const Mannschaft_t record = toMannschaft(team);
    emit signalMannschaftChanged(&record);
}

Mannschaft_t ACTeamSelector::toMannschaft(const ACTeamData &team)
{
    Mannschaft_t record;
    std::memset(&record, 0, sizeof record);
    for (int i = 0; i < team.athletes.size() && i < 6; ++i)
        record.athletes[i] = team.athletes.at(i);
    record.diszi = team.diszi;
    const QByteArray name = utf8Prefix(team.Name, int(sizeof record.name) - 1);
    std::memcpy(record.name, name.constData(), size_t(name.size()));
    return record;
}

void ACTeamSelector::changeEntry(QString &errText, QString &storedName)
{
    qCDebug(zelmoEditors) << "ACTeamSelector::changeEntry" << editText();
    m_insertFailure.clear();
    if (!m_db || teamIndex() < 0) {
        errText = QStringLiteral("Team niot found");
        return;
    }
    ACTeamData &team = m_teams[teamIndex()];
    // The selector shows the new name itself; the database's change signals
    // would only make listeners read what they already know.
    const QSignalBlocker quiet(m_db);
    if (team.ID == 0) {
        TuvoDBList<ACTeamData> stored;
        if (m_db->getTeams(stored, &team) && !stored.isEmpty()) {
            team = stored.first();
        } else if (m_db->insertTeam(team) <= 0) {
            team.ID = 0;
            errText = m_insertFailure = m_db->errorText();
            return;
        }
        m_db->assignCompetitorsToTeam(team);
    }
    const QString oldName = team.Name;
    team.setName(editText());
    if (!m_db->updateTeam(team)) {
        team.Name = oldName;
        errText = m_insertFailure = m_db->errorText();
        return;
    }
    // The file takes some characters of a name in replaced form ("&" as "+"):
    // the chooser and the announced team carry the name as the file holds it.
    ACTeamData stored;
    if (m_db->getTeam(stored, team.ID))
        team.Name = stored.Name;
    storedName = team.Name;
}

void ACTeamSelector::reportInsertFailure(QString &errText)
{
    // An entry listed with ID 0 was looked up or stored by changeEntry
    // already; the selector asks for the insert only when that failed.
    errText = m_insertFailure;
}
