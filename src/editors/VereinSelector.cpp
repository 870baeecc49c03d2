#include "editors/VereinSelector.h"

#include "db/AddressDB.h"
#include "editors/EditorsLog.h"

VereinSelector::VereinSelector(QWidget *parent, AddressDB *database, bool insertEmpty)
    : TuvoDBSelector(parent, 0, 0), m_db(database), m_insertEmpty(insertEmpty)
{
    connect(this, &TuvoDBSelector::entrySelected, this, &VereinSelector::selectionChanged);
    if (m_db) {
        connect(m_db, &AddressDB::signalVereinChanged, this, &VereinSelector::initSelection);
        connect(m_db, &AddressDB::signalVereinRemoved, this, &VereinSelector::initSelection);
    }
    initSelection();
}

VereinSelector::~VereinSelector() = default;

bool VereinSelector::initSelection()
{
    const int shown = currentID();
    TuvoDBList<Club> clubs;
    if (m_db) {
        // The chooser needs names and IDs only: logos stay in the file.
        if (!m_db->getVereineOhneLogo(clubs, nullptr, 1)) {
            // Clubs that could not be read are not "no clubs": the chooser keeps what it offers.
            qCDebug(zelmoEditors).noquote() << "clubs not read again:" << m_db->errorText();
            return false;
        }
    }
    m_clubs = clubs;
    QList<TuvoDBString> entries;
    if (m_insertEmpty)
        entries.append(TuvoDBString(QString(), 0));
    for (const Club &club : qAsConst(m_clubs))
        entries.append(TuvoDBString(club.Name, club.ID));
    setEntries(entries);
    // The list keeps the shown text; a renamed club is found again by its ID.
    if (shown > 0 && currentID() != shown)
        setCurrentID(shown);
    return true;
}

void VereinSelector::selectionChanged(const TuvoDBString *entry)
{
    emit vereinSelected(entry ? entry->id() : 0);
}

void VereinSelector::setCurrentClub(int id)
{
    setCurrentID(id);
    emit vereinSelected(currentID());
}

Club VereinSelector::currentClub() const
{
    const int id = currentID();
    for (const Club &club : m_clubs) {
        if (club.ID == id)
            return club;
    }
    return Club();
}
