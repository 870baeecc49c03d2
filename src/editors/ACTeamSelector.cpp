#include "editors/ACTeamSelector.h"

#include "competition/ACCompetitorData.h"
#include "competition/ACTeam.h"
#include "competition/MeldeListeDB.h"
#include "db/TuvoDB.h"
#include "db/TuvoSavepoint.h"
#include "editors/EditorsLog.h"
#include "widgets/TuvoComboBox.h"

#include <QHash>
#include <QSet>
#include <QSignalBlocker>
#include <QVector>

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

// What the closed box shows first: a discipline of fewer sheets than one
// piece of the line-ups is listed whole at once, of more the first team alone.
const int kFirstSheets = 64;

/**
 * What TeamDataBase::hasSameAthletes compares, as one value: the discipline,
 * the number of regulars and of substitutes, then every athlete once, in
 * ascending order. Two teams that name each athlete once have the same
 * athletes exactly when their keys are equal: every athlete of one among the
 * other's, and as many of them.
 */
struct SameAthletesKey
{
    explicit SameAthletesKey(const TeamDataBase &team)
    {
        // Built in place, one allocation a line-up: a discipline lists thousands.
        values.reserve(3 + team.athletes.size() + team.substitutes.size());
        values << team.diszi << team.athletes.size() << team.substitutes.size();
        for (int id : team.athletes)
            values.append(id);
        for (int id : team.substitutes)
            values.append(id);
        const auto ids = values.begin() + 3;
        std::sort(ids, values.end());
        const auto end = std::unique(ids, values.end());
        eachOnce = end == values.end();
        values.erase(end, values.end());
    }

    QVector<int> values;
    bool eachOnce = true;
};

/**
 * The teams listed so far, asked what the list's own lookups answer (a team
 * of the same ID, TuvoDBList::findSame) without walking the list: a
 * discipline with thousands of sheets is listed in one pass.
 */
class ListedTeams
{
public:
    /** True when the team is listed: under its ID, or another listed team has the same athletes. */
    bool covers(const ACTeamData &team, const SameAthletesKey &key, TuvoDBList<ACTeamData> &teams) const
    {
        if (team.ID != 0 && m_ids.contains(team.ID))
            return true;
        // A line-up reads each athlete once; one that names an athlete twice is compared as the list does.
        if (!key.eachOnce)
            return teams.findSame(team, false) != nullptr;
        const auto found = m_storedUnder.constFind(key.values);
        // findSame passes over a listed team of the team's own ID: here only an unstored one can have it.
        return found != m_storedUnder.constEnd() && (team.ID != 0 || found.value());
    }

    void add(const ACTeamData &team, const SameAthletesKey &key)
    {
        if (team.ID != 0)
            m_ids.insert(team.ID);
        bool &stored = m_storedUnder[key.values];
        stored = stored || team.ID != 0;
    }

private:
    QSet<int> m_ids;
    /** Per key of the listed teams: whether a stored one (ID not 0) is among them. */
    QHash<QVector<int>, bool> m_storedUnder;
};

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

bool ACTeamSelector::setDiszi(DISZIPLINART diszi)
{
    if (diszi == m_diszi)
        return true;
    TuvoDBList<ACTeamData> teams;
    if (!readTeams(diszi, teams))
        return false;
    showTeams(diszi, teams);
    return true;
}

void ACTeamSelector::clearEntries()
{
    qDeleteAll(m_entries);
    m_entries.clear();
    m_teams.clear();
}

bool ACTeamSelector::updateStarter()
{
    TuvoDBList<ACTeamData> teams;
    if (!readTeams(m_diszi, teams))
        return false;
    showTeams(m_diszi, teams);
    return true;
}

void ACTeamSelector::showTeams(DISZIPLINART diszi, const TuvoDBList<ACTeamData> &teams)
{
    const int chosenId = currentID();
    const int chosenIndex = teamIndex();
    const ACTeamData chosen = chosenIndex >= 0 ? m_teams.at(chosenIndex) : ACTeamData();
    m_diszi = diszi;
    clearEntries();
    if (!m_sheetForm)
        m_entries.append(new TuvoDBString(QString(), 0));
    m_teams = teams;
    m_entries.reserve(m_entries.size() + m_teams.size());
    for (const ACTeamData &team : qAsConst(m_teams))
        m_entries.append(new TuvoDBString(team.Name, team.ID));
    refillEntries();
    // Unstored teams all have ID 0 and were chosen again by their name above;
    // a name written anew (another name format) finds its team by the athletes.
    if (chosenId != 0)
        setCurrentID(chosenId);
    else if (chosenIndex >= 0)
        chooseTeam(chosen);
    setEditEnabled(m_sheetForm && m_diszi > 2);
}

void ACTeamSelector::completeTeams(DISZIPLINART diszi, const TuvoDBList<ACTeamData> &teams)
{
    const int shownIndex = teamIndex();
    const ACTeamData shown = shownIndex >= 0 ? m_teams.at(shownIndex) : ACTeamData();
    {
        const QSignalBlocker quiet(this);
        showTeams(diszi, teams);
    }
    const int index = teamIndex();
    const bool same = index < 0 ? shownIndex < 0
                                : shownIndex >= 0 && m_teams.at(index) == shown && m_teams.at(index).Name == shown.Name;
    if (!same)
        selected(nullptr);
}

bool ACTeamSelector::readFirstTeams(DISZIPLINART diszi, TuvoDBList<ACTeamData> &teams, bool *whole)
{
    *whole = true;
    if (!m_sheetForm || !m_db)
        return readTeams(diszi, teams);
    teams.clear();
    // The sheets are counted no further than a piece: a discipline of fewer is read whole, of more only its first
    // sheet, whose team is listed first whatever follows it (named by its own riders alone).
    QList<SheetLineUp> lineUps;
    const int sheets = m_db->countSheets(diszi, kFirstSheets);
    const bool read = sheets >= 0 && m_db->getLineUps(lineUps, diszi, sheets < kFirstSheets ? kFirstSheets : 1);
    if (!read) {
        qCDebug(zelmoEditors).noquote() << "teams not read again:" << m_db->errorText();
        return false;
    }
    // Sheets stored between the count and the read make a whole piece too.
    *whole = sheets < kFirstSheets && lineUps.size() < kFirstSheets;
    if (!*whole)
        lineUps = lineUps.mid(0, 1);
    teams = teamsOfLineUps(lineUps);
    return true;
}

bool ACTeamSelector::readTeams(DISZIPLINART diszi, TuvoDBList<ACTeamData> &teams)
{
    teams.clear();
    if (!m_db)
        return true;
    const bool read = m_sheetForm ? gatherTeamsFromSheets(diszi, teams) : m_db->getTeamsByDiszi(teams, diszi);
    if (!read)
        qCDebug(zelmoEditors).noquote() << "teams not read again:" << m_db->errorText();
    return read;
}

bool ACTeamSelector::gatherTeamsFromSheets(DISZIPLINART diszi, TuvoDBList<ACTeamData> &teams)
{
    // One query gives every sheet's team with the names a team without its
    // own name is called by; neither the exercises nor a read per athlete.
    QList<SheetLineUp> lineUps;
    if (!m_db->getLineUps(lineUps, diszi))
        return false;
    teams = teamsOfLineUps(lineUps);
    return true;
}

TuvoDBList<ACTeamData> ACTeamSelector::teamsOfLineUps(const QList<SheetLineUp> &lineUps)
{
    TuvoDBList<ACTeamData> teams;
    teams.reserve(lineUps.size());
    ListedTeams listed;
    // One team object names them all: its athletes are those of the sheet it was last given.
    ACTeam naming(nullptr, nullptr, ACTeamData());
    for (const SheetLineUp &lineUp : lineUps) {
        const ACTeamData &team = lineUp.team;
        const SameAthletesKey key(team);
        if (listed.covers(team, key, teams))
            continue;
        listed.add(team, key);
        teams.append(team);
        if (team.ID == 0) {
            // The name a sheet of its own proposes for its athletes.
            naming.setTeam(team);
            naming.takeAthletes(lineUp.riders);
            teams.last().setName(naming.makeTeamName(false, nullptr));
        }
    }
    // A team without substitutes is listed unstored: renaming it looks the stored team up first.
    for (ACTeamData &team : teams) {
        if (team.substitutes.isEmpty())
            team.ID = 0;
    }
    return teams;
}

bool ACTeamSelector::chooseTeam(const ACTeamData &team)
{
    for (int i = 0; i < m_teams.size(); ++i) {
        const ACTeamData &listed = m_teams.at(i);
        const bool same = team.ID > 0 ? listed.ID == team.ID : listed.ID == 0 && listed.hasSameAthletes(team);
        if (!same)
            continue;
        // The combo box announces the entry through the selector when it changes.
        comboBox()->setCurrentIndex(i + (m_sheetForm ? 0 : 1));
        return true;
    }
    return false;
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
    const int index = teamIndex();
    if (!m_db || index < 0) {
        errText = QStringLiteral("Team niot found");
        return;
    }
    // The list keeps the team as the file holds it until the rename is stored.
    ACTeamData team = m_teams.at(index);
    bool stored = false;
    {
        // One step in the file: a team stored for the rename, its sheets
        // assigned to it and its name, or nothing of it.
        TuvoSavepoint rename(*m_db, "team_rename", TuvoSavepoint::AsWriter);
        {
            // The selector shows the new name itself; the database's change signals
            // would only make listeners read what they already know.
            const QSignalBlocker quiet(m_db);
            stored = rename.isOpen() && storeName(team, editText());
        }
        stored = stored && rename.commit();
    }
    if (!stored) {
        m_insertFailure = m_db->refusalText();
        // Another program holds the file: storing again could only be refused again.
        if (m_db->failedOnLock())
            refuseStore(m_insertFailure);
        else
            errText = m_insertFailure;
        return;
    }
    // The file takes some characters of a name in replaced form ("&" as "+"):
    // the chooser and the announced team carry the name as the file holds it.
    ACTeamData read;
    if (m_db->getTeam(read, team.ID))
        team.Name = read.Name;
    m_teams[index] = team;
    storedName = team.Name;
}

bool ACTeamSelector::storeName(ACTeamData &team, const QString &name)
{
    if (team.ID == 0) {
        // A lookup that failed says nothing about the stored teams: no second team is stored then.
        TuvoDBList<ACTeamData> stored;
        if (!m_db->getTeams(stored, &team))
            return false;
        if (!stored.isEmpty())
            team = stored.first();
        else if (m_db->insertTeam(team) <= 0)
            return false;
        m_db->assignCompetitorsToTeam(team);
    }
    team.setName(name);
    return m_db->updateTeam(team);
}

void ACTeamSelector::reportInsertFailure(QString &errText)
{
    // An entry listed with ID 0 was looked up or stored by changeEntry
    // already; the selector asks for the insert only when that failed.
    errText = m_insertFailure;
}
