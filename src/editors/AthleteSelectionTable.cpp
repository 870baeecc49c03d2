/*
 * A table of athlete rows where each row's value is an athlete ID chosen by name. readFromDB reads
 * the athletes (filtered by m_singleClub) from the AddressDB and offer makes them the name
 * column's choices behind an empty first entry; selected maps a chosen entry to an ID and
 * updateRow draws licence, name and birth date for it. Database change signals only start a
 * zero-interval single-shot timer, so a burst of changes costs one reload.
 */
#include "editors/AthleteSelectionTable.h"

#include "db/AddressDB.h"
#include "db/BaseText.h"
#include "editors/EditorsLog.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTimer>

// Licence and birth-date columns are sized from sample strings plus the width of "---"; the name
// column stretches, and the header is at least three licence columns plus one date column wide.
AthleteSelectionTable::AthleteSelectionTable(AddressDB *db, int rows, QWidget *parent)
    : ComboBoxDelegateTable(rows, 3, false, parent), m_db(db)
{
    setObjectName(QStringLiteral("athleteTable"));
    setHorizontalHeaderLabels({ QStringLiteral("UCI-ID"), baseText(60), baseText(61) });
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(ColumnName, QHeaderView::Stretch);
    const QFontMetrics metrics(font());
    const int dash = metrics.horizontalAdvance(QStringLiteral("---"));
    const int licenceWidth = metrics.horizontalAdvance(QStringLiteral("88888888888")) + dash;
    const int yearWidth = metrics.horizontalAdvance(QStringLiteral("00.00.2000")) + dash;
    setColumnWidth(ColumnLicence, licenceWidth);
    setColumnWidth(ColumnBirthYear, yearWidth);
    horizontalHeader()->setMinimumWidth(3 * licenceWidth + yearWidth);

    // Interval 0 runs the reload once control is back in the event loop; start() on a running
    // timer restarts it, so signals in one burst merge.
    m_reloadTimer = new QTimer(this);
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(0);
    connect(m_reloadTimer, &QTimer::timeout, this, [this] { readFromDB(); });

    // Without a database no connections are made and readFromDB offers an empty list.
    AthleteSelectionTable::readFromDB();
    if (m_db) {
        connect(m_db, &AddressDB::signalSportlerChanged, this, &AthleteSelectionTable::scheduleReload);
        connect(m_db, &AddressDB::signalWettkampfRemoved, this, &AthleteSelectionTable::scheduleReload);
    }
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
}

void AthleteSelectionTable::scheduleReload()
{
    m_reloadTimer->start();
}

// readFromDB reads with m_singleClub, so the new value must be set before the call and put back
// when reading fails.
void AthleteSelectionTable::setSingleClub(int ID)
{
    const int before = m_singleClub;
    m_singleClub = ID;
    // An offer that could not be read is still the club's before: a later call reads again.
    if (!readFromDB())
        m_singleClub = before;
}

bool AthleteSelectionTable::readFromDB()
{
    TuvoDBList<Athlete> athletes;
    if (m_db) {
        Athlete filter;
        filter.clear();
        filter.Verein = m_singleClub;
        if (!m_db->getAthletes(athletes, &filter)) {
            // Athletes that could not be read are not "no athletes": rows drawn
            // from an empty offer would lose the athletes they show.
            qCDebug(zelmoEditors).noquote() << "athletes not read again:" << m_db->errorText();
            return false;
        }
    }
    offer(athletes);
    return true;
}

void AthleteSelectionTable::offer(const TuvoDBList<Athlete> &athletes)
{
    m_athletes = athletes;
    // Entry 0 is the empty string, so the combo index i stands for m_athletes[i - 1].
    QStringList names { QString() };
    for (const Athlete &athlete : athletes)
        names.append(athlete.displayName());
    setColumnChoices(ColumnName, names);
}

void AthleteSelectionTable::selected(int row, int, int index)
{
    // Index 0 gives -1, index 3 gives the athlete at position 2, and an index beyond the list also
    // gives -1.
    const int position = index - 1;
    const int id = position >= 0 && position < m_athletes.size() ? m_athletes.at(position).ID : -1;
    // The value is set first because updateRow draws from rowValue; valuesChanged follows once the
    // row shows the athlete.
    setRowValue(row, id);
    updateRow(row);
    emit valuesChanged();
}

void AthleteSelectionTable::updateRow(int row)
{
    const int id = rowValue(row);
    for (const Athlete &athlete : qAsConst(m_athletes)) {
        // IDs of 0 or below never match, so rows with -1 or 0 fall through to the emptying below.
        if (athlete.ID != id || id <= 0)
            continue;
        setCellText(row, ColumnLicence, athlete.Lizense, Qt::AlignCenter);
        setCellText(row, ColumnName, athlete.displayName(), Qt::AlignLeft | Qt::AlignVCenter);
        setCellText(row, ColumnBirthYear, athlete.birthDateText(false), Qt::AlignCenter);
        return;
    }
    // An empty or no longer offered row is cleared and set to 0: choosing entry 0 stores -1 in
    // selected, and this turns it into 0.
    for (int column = ColumnLicence; column <= ColumnBirthYear; ++column)
        setCellText(row, column, QString(), Qt::AlignLeft | Qt::AlignVCenter);
    setRowValue(row, 0);
}
