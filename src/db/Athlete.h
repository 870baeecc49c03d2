#ifndef ATHLETE_H
#define ATHLETE_H

#include "db/Person.h"
#include "db/TuvoDB.h"
#include "db/TuvoDBList.h"

#include <QString>

/** The functions a person has (Athlete::Attributes), with their letters A, C, R, F. */
enum PersonAttribute : quint32 {
    ATTRIBUTE_ATHLETE = 1, ///< "A": athlete
    ATTRIBUTE_COMMISSAIRE = 2, ///< "C": commissaire (judging official)
    ATTRIBUTE_RESPONSIBLE = 4, ///< "R": responsible person of an entry
    ATTRIBUTE_CONTACT = 8 ///< "F": contact person of a club
};

/** The letters of the set bits in the fixed order A, C, R, F. */
QString attributesText(quint32 attributes);

/**
 * A person as stored in table sportler: athlete, commissaire, responsible
 * person or club contact. The record that the rest of the system works with;
 * it builds its own write statement (see SportlerTable for the reads).
 */
class Athlete : public Person
{
public:
    Athlete();
    virtual ~Athlete() = default;
    Athlete(const Athlete &) = default;
    Athlete &operator=(const Athlete &) = default;

    /** Rebuilds Attributes from the letters A, C, R, F anywhere in the text (case-sensitive). */
    void setAttributes(const QString &text);
    QString attributesText() const { return ::attributesText(Attributes); }

    bool isAthlete() const { return Attributes & ATTRIBUTE_ATHLETE; }
    bool isCommissaire() const { return Attributes & ATTRIBUTE_COMMISSAIRE; }
    bool needsEmail() const { return Attributes & (ATTRIBUTE_RESPONSIBLE | ATTRIBUTE_CONTACT); }
    bool isContact() const { return Attributes & ATTRIBUTE_CONTACT; }

    /** The person checks plus club, licence (athletes, commissaires) and e-mail (responsible, contact). */
    bool isValid() override;
    /** Person::clear, then no club, no ID, no attributes and no licence. */
    void clear() override;

    using Person::isSame;
    using Person::isSimilar;
    using Person::operator==;
    using Person::operator!=;
    using Person::merge;
    using Person::mergeMatched;
    /** Same club and the same person. */
    virtual bool isSame(const Athlete &other) const;
    /** Same club and a similar person. */
    virtual bool isSimilar(const Athlete &other) const;
    virtual bool operator==(const Athlete &other) const;
    virtual bool operator!=(const Athlete &other) const;
    /** Person::merge for a similar athlete of the same club, then licence and attributes. */
    virtual bool merge(const Athlete &other, bool apply, QString *report);
    /** Person::mergeMatched, then licence and attributes: for a stored athlete matched with the other before. */
    bool mergeMatched(const Athlete &other, bool apply, QString *report);

    /** Builds the INSERT OR REPLACE statement of the record into sqlText and returns it. */
    QString insertStatement();
    /** Stores the record as a new row; the new ID (also kept in ID), or -1 on failure. */
    int insertInto(TuvoDB &db);
    /** Writes the stored record again; without an ID sets dbError to DB_INVALID_INDEX. */
    bool updateIn(TuvoDB &db);

    /** ID of the person's club, 0 for none. */
    int Verein = 0;
    /** Code of the last failed database operation on this record. */
    DBError dbError = DB_OK;
    /** Row ID in table sportler; 0 or less: not stored. */
    int ID = 0;
    /** Licence number, for athletes and commissaires the 11-digit UCI-ID. */
    QString Lizense;
    /** PersonAttribute bits. */
    quint32 Attributes = 0;
    /** The last statement built for this record. */
    QString sqlText;
};

/** How record lists identify and compare persons. */
template<> struct TuvoDBListTraits<Athlete>
{
    static int id(const Athlete &record) { return record.ID; }
    static bool isSame(const Athlete &element, const Athlete &probe) { return element.isSame(probe); }
    static bool isSimilar(const Athlete &element, const Athlete &probe) { return element.isSimilar(probe); }
    static QString kind() { return QStringLiteral("Sportler"); }
    static QString name(const Athlete &record) { return Person::displayName(record); }
};

#endif
