#ifndef TEAMDATABASE_H
#define TEAMDATABASE_H

#include "db/Punkte.h"

#include <QList>
#include <QString>

/**
 * Who starts together in one discipline: up to six regular athletes and up
 * to two substitutes (athlete IDs), with discipline, gender, age class and a
 * name. The limits per discipline are left to the concrete team class.
 */
class TeamDataBase
{
public:
    /** Bits of checkFlags written by check(). */
    enum CheckFlag {
        RegularsWrong = 0x01,
        NoName = 0x02,
        NoAgeClass = 0x04,
        NoDiscipline = 0x08,
        SubstitutesWrong = 0x10
    };

    TeamDataBase() = default;
    virtual ~TeamDataBase() = default;

    /** Empties everything except the error code. */
    virtual void clear();
    /** Checks athletes, name, age class and discipline; sets checkFlags; true when none is set. */
    virtual bool check();
    /** Regular athletes a team of this discipline needs at least. */
    virtual int minAthletes() const = 0;
    /** Regular athletes a team of this discipline may have at most. */
    virtual int maxAthletes() const = 0;
    /** Substitutes a team of this discipline may have at most. */
    virtual int maxSubstitutes() const = 0;
    /** Writes the record to the debug log. */
    virtual void debugPrint() const;

    /** Name becomes the text with whitespace simplified. */
    void setName(const QString &text);

    /** Makes the athlete a regular (leaving the substitutes); 0 is ignored. */
    void addAthlete(int athleteId);
    void addAthletes(const QList<int> &athleteIds);
    /** Appends a substitute unless 0, a regular or already a substitute. */
    void addSubstitute(int athleteId);
    /** Makes the athlete a substitute (leaving the regulars); 0 is ignored. */
    void moveToSubstitutes(int athleteId);
    /** True when the athlete is a regular or a substitute. */
    bool contains(int athleteId) const;

    /** Same number of regular entries, each of ours among the other's (any order). */
    bool hasSameRegulars(const TeamDataBase &other) const;
    /** Same discipline and list sizes, every athlete of the other one of ours. */
    bool hasSameAthletes(const TeamDataBase &other) const;
    /** Same discipline and enough shared athletes to be probably the same team. */
    bool isSimilar(const TeamDataBase &other) const;

    /** Exact comparison; the order of the athletes counts, trailing empty places do not. */
    bool operator==(const TeamDataBase &other) const;
    bool operator!=(const TeamDataBase &other) const { return !(*this == other); }

    QString UCIName;
    /** Regular athletes in starting order; an entry of 0 or less is an empty place. */
    QList<int> athletes;
    QList<int> substitutes;
    DISZIPLINART diszi = 0;
    Geschlecht gender = 0;
    AK ak = 0;
    /** DBError of the last failed database operation on this record. */
    int dbError = 0;
    /** CheckFlag bits of the last check(). */
    int checkFlags = 0;
    QString Name;
    /** Row ID in table Teams; 0 not stored, -1 after a failed insert. */
    int ID = 0;

protected:
    // Copying is for the concrete classes; a bare base copy would slice.
    TeamDataBase(const TeamDataBase &) = default;
    TeamDataBase &operator=(const TeamDataBase &) = default;
};

#endif
