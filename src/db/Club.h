#ifndef CLUB_H
#define CLUB_H

#include "db/Athlete.h"
#include "db/LogoImage.h"
#include "db/TuvoDB.h"
#include "db/TuvoDBList.h"

#include <QSize>
#include <QString>

/**
 * A club ("Verein"): name, regional federation, nation, club number, a
 * contact person with postal address and a size-limited logo. A plain value,
 * stored as a row of table vereine; the master-data layer wraps its
 * statements with change signals and guards.
 */
class Club
{
public:
    Club();

    /** The size every club logo is limited to (also given to the logo input of the editor). */
    static QSize logoMaxSize() { return QSize(300, 300); }
    /** A shared empty club for choosers that have no club chosen. */
    static const Club &emptyClub();

    /** ID 0, no error, texts emptied, the contact cleared (keeping attribute F), no logo. */
    void clear();
    /** Stores the name with its white space simplified. */
    void setName(const QString &name);

    bool operator==(const Club &other) const;
    bool operator!=(const Club &other) const { return !(*this == other); }

    /** The name with blanks, digits, points and quotes removed, as the duplicate tests compare it. */
    const QString &normalized() const;
    /** The same club: equal normalised names, ignoring case. */
    bool isSame(const Club &other) const;
    /** The same club, or one name contained in the other, or alike by trigrams. */
    bool isSimilar(const Club &other) const;
    /**
     * Takes over what the other version of the club adds: values missing here
     * always, differing ones only with force. Without force every difference
     * left becomes an HTML line of the report (when given). True when
     * anything was taken over. Clubs that are not similar are left alone.
     */
    bool merge(const Club &other, bool force, QString *report);
    /**
     * As merge, for a stored club matched with the other before (the same
     * club, or one the user took for it): it is merged however unlike its name
     * became since. A name no longer similar to the other's was given by
     * someone else after the match and stays: neither reported nor taken over.
     */
    bool mergeMatched(const Club &other, bool force, QString *report);

    QString sqlInsertOrReplace();
    /** Always stores a new row; the new row ID (or -1) is kept in ID and returned. */
    int insertInto(TuvoDB &db);
    /** Replaces the stored row; without an ID dbError becomes 9 and nothing runs. */
    bool updateIn(TuvoDB &db);

    static bool deleteById(TuvoDB &db, int id);
    static bool deleteAll(TuvoDB &db);
    /** Creates table vereine, or brings an existing one up to date. */
    static bool createTable(TuvoDB &db);
    /** Adds the columns that older files lack; false when any statement failed. */
    static bool upgradeTable(TuvoDB &db);
    /** Sort orders: 1 by name, 2 by federation, 3 by postcode, others unsorted. */
    static bool selectClubs(TuvoDB &db, TuvoDBList<Club> &list, const Club *filter, int sortOrder, bool withLogo);
    /** Exactly one row with that ID is copied into the club; otherwise it is left unchanged. */
    static bool selectById(TuvoDB &db, Club &club, int id, bool withLogo);

    QString Verband;
    QString Nation;
    QString Nummer;
    Athlete contact;
    DBError dbError = DB_OK;
    LogoImage logo;
    int ID = 0;
    QString Name;
    QString sqlText;

private:
    mutable QString normalizedName;
};

/** How record lists identify and compare clubs. */
template<> struct TuvoDBListTraits<Club>
{
    static int id(const Club &record) { return record.ID; }
    static bool isSame(const Club &element, const Club &probe) { return element.isSame(probe); }
    static bool isSimilar(const Club &element, const Club &probe) { return element.isSimilar(probe); }
    static QString kind() { return QStringLiteral("Verein"); }
    static QString name(const Club &record) { return record.Name; }
};

#endif
