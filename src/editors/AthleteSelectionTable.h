#ifndef ATHLETESELECTIONTABLE_H
#define ATHLETESELECTIONTABLE_H

#include "db/Athlete.h"
#include "db/TuvoDBList.h"
#include "editors/ComboBoxDelegateTable.h"

class AddressDB;
class QTimer;

/**
 * A fixed number of rows, each holding one athlete chosen by name with
 * completion and shown with UCI-ID, name and year of birth. The row values
 * are the athlete IDs: -1 for a row emptied or never drawn, 0 once an empty
 * row (or one whose athlete is no longer offered) has been drawn.
 *
 * The offered athletes are every person with the athlete attribute, or those
 * of one club; they are read again when the database reports a changed
 * athlete or a removed competition. A reload changes the offer only: the rows
 * keep what they show until the owner redraws them. A reload that another
 * program's lock stops keeps the offer.
 */
class AthleteSelectionTable : public ComboBoxDelegateTable
{
    Q_OBJECT

public:
    enum Column { ColumnLicence = 0, ColumnName = 1, ColumnBirthYear = 2 };

    /** A table of that many rows on the database (not owned); the rows stay empty until drawn. */
    AthleteSelectionTable(AddressDB *db, int rows, QWidget *parent = nullptr);
    Q_DISABLE_COPY(AthleteSelectionTable)

    /** The athletes offered, in the order of the name list (after its empty first entry). */
    const TuvoDBList<Athlete> &offeredAthletes() const { return m_athletes; }
    /** The club whose athletes are offered; 0 for every club. */
    int singleClub() const { return m_singleClub; }

public slots:
    /** Offers the athletes of that club (0: of every club) and reloads; an offer not read stays that of the club
     * before. */
    void setSingleClub(int ID);
    /** Takes the athlete chosen in a name cell; entry 0 empties the row. */
    void selected(int row, int col, int index) override;
    /**
     * Reads the offered athletes and the name list again; the rows are not
     * redrawn. False when they could not be read: the offer stays as it was.
     */
    virtual bool readFromDB();

protected:
    void updateRow(int row) override;
    /** Makes the list the offer and the name column's choices. */
    void offer(const TuvoDBList<Athlete> &athletes);

    AddressDB *m_db;
    int m_singleClub = 0;

private:
    /** Many changes in a row (an import) cost one reload after them. */
    void scheduleReload();

    TuvoDBList<Athlete> m_athletes;
    QTimer *m_reloadTimer = nullptr;
};

#endif
