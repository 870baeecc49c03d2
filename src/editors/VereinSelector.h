#ifndef VEREINSELECTOR_H
#define VEREINSELECTOR_H

#include "db/Club.h"
#include "db/TuvoDBList.h"
#include "db/TuvoDBString.h"
#include "widgets/TuvoDBSelector.h"

#include <QList>

class AddressDB;

/**
 * The club chooser of the record editors: the clubs of the file sorted by
 * name, optionally below an empty entry, kept up to date when clubs are
 * written or removed. It announces the chosen club's ID.
 */
class VereinSelector : public TuvoDBSelector
{
    Q_OBJECT

public:
    VereinSelector(QWidget *parent, AddressDB *database, bool insertEmpty);
    ~VereinSelector() override;

    /** Selects the club (nothing changes when it is not listed), then announces the club now shown. */
    void setCurrentClub(int id);
    /** The club shown; an empty record when none is. */
    Club currentClub() const;

signals:
    void vereinSelected(int ID);

public slots:
    void selectionChanged(const TuvoDBString *entry);
    /**
     * Reads the clubs again; the club shown stays chosen while it is listed.
     * False when they could not be read: the chooser keeps what it offers.
     */
    bool initSelection();

private:
    AddressDB *m_db;
    bool m_insertEmpty;
    TuvoDBList<Club> m_clubs;
};

#endif
