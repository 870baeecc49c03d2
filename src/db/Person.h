#ifndef PERSON_H
#define PERSON_H

#include "db/Punkte.h"

#include <QDate>
#include <QString>

/** Result bits of Person::isValid and Athlete::isValid (Person::checkFlags). */
enum PersonCheckFlag : quint16 {
    CHECK_NAME = 0x1, ///< first name or surname shorter than 2 characters
    CHECK_BIRTHDATE = 0x2, ///< no birth date, or an age outside 3 to 100 years
    CHECK_GENDER = 0x4, ///< gender neither male nor female
    CHECK_NATION = 0x8, ///< nation code not 3 characters long
    CHECK_CLUB = 0x10, ///< (Athlete) no club
    CHECK_LICENCE = 0x20, ///< (Athlete, athlete or commissaire) licence is no UCI-ID
    CHECK_EMAIL = 0x40 ///< (Athlete, responsible or contact person) no e-mail
};

/**
 * A person as every record of the system carries one: names, address,
 * birth date and gender. Only used as the base of Athlete (and as a club's
 * contact person); it has no virtual destructor and is never deleted through
 * a base pointer.
 */
class Person
{
public:
    Person() = default;

    /** Stores the simplified first name; true when it has more than 2 characters. */
    bool setVorname(QString text);
    /** Stores the simplified surname; true when it has more than 2 characters. */
    bool setNachname(QString text);
    /** Splits "Surname, First names" or "First Surname..." into the two names; true when both are long enough. */
    bool setName(const QString &text);
    void setPLZ(const QString &text);
    void setOrt(const QString &text);
    void setStr(const QString &text);
    void setTel(const QString &text);
    void setFax(const QString &text);
    void setEmail(const QString &text);
    void setNation(const QString &text);
    void setLanguage(const QString &text);
    void setPOC(const QString &text);
    void setEmergencyPhone(const QString &text);
    /** Parses a date text (see parseDate) from the first 63 bytes of its UTF-8 form. */
    void setBirthDate(const QString &text);

    /** "Surname, First" with the flag set, else "First Surname"; empty when both names are. */
    static QString formatName(const Person &person, bool surnameFirst);
    /** formatName with the name format of the settings: the name shown everywhere. */
    static QString displayName(const Person &person);
    /** This person's name as displayName(person) gives it. */
    QString displayName() const { return displayName(*this); }

    /** The birth date as "dd.MM.yyyy" (full) or "yyyy"; empty without a date. */
    QString birthDateText(bool full) const;
    /** The year of date (today when invalid) minus the birth year; -1 without a birth date. */
    int age(const QDate &date = QDate()) const;

    /** Copies every Person field of other after clearing this record through the virtual clear(). */
    void assign(const Person &other);

    /** Checks the record and keeps the result bits in checkFlags; true when none is set. */
    virtual bool isValid();
    /** Empties the texts, the birth date and the gender (checkFlags stays). */
    virtual void clear();
    /** Same birth year and the same normalised names (ignoring case). */
    virtual bool isSame(const Person &other) const;
    /** Birth years do not contradict and the names match loosely, crossed or by trigrams. */
    virtual bool isSimilar(const Person &other) const;
    virtual bool operator==(const Person &other) const;
    virtual bool operator!=(const Person &other) const;
    /**
     * Takes over the values of a similar record: values missing here always,
     * differing ones only with apply; without apply each difference left
     * becomes an HTML line of the report (when given). True when anything
     * was taken over.
     */
    virtual bool merge(const Person &other, bool apply, QString *report);
    /**
     * As merge, for a stored record matched with the other before (the same
     * person, or one the user took for it): merged however unlike its name
     * became since. Names no longer similar to the other's were given by
     * someone else after the match and stay: neither reported nor taken over.
     */
    bool mergeMatched(const Person &other, bool apply, QString *report);

    QString Vorname;
    QString Nachname;
    QString PLZ;
    QString Ort;
    QString Str;
    QString Tel;
    QString Fax;
    QString Email;
    QString Nation;
    QString Language;
    QString POC;
    QString EmergencyPhone;
    /** Invalid when unknown; 1 January stands for a known year without day. */
    QDate birthDate;
    Geschlecht gender = 0;
    /** Result bits of the last isValid (PersonCheckFlag). */
    quint16 checkFlags = 0;

protected:
    const QString &normalisedVorname() const;
    const QString &normalisedNachname() const;

    // Normalised names, valid only while they belong to the names they were
    // computed from (fields may be assigned directly, bypassing the setters).
    mutable QString normVorname;
    mutable QString normNachname;

private:
    mutable QString normVornameOf;
    mutable QString normNachnameOf;
};

#endif
