#ifndef ACFIGUREID_H
#define ACFIGUREID_H

#include "db/Punkte.h"

#include <QMetaType>
#include <QString>

/**
 * One exercise number such as "1017b": a discipline digit, three digits, a
 * lower-case letter and optionally a trailing "a". Any other text gives the
 * null number, which stands for "no exercise".
 */
class ACFigureId
{
public:
    /** The null number. */
    ACFigureId() = default;
    /** The text when it is a valid exercise number, else the null number. */
    explicit ACFigureId(const QString &text);
    explicit ACFigureId(const char *text);

    /** Takes the text when valid; an invalid text makes the number null. */
    ACFigureId &operator=(const QString &text);

    /** True when the whole text is a valid exercise number. */
    static bool matches(const QString &text);

    /** True when the number is not null. */
    bool isValid() const { return !m_text.isEmpty(); }
    /** The discipline digit (1, 2, 4, 5, 6 or 7), 0 for anything else. */
    DISZIPLINART getDisci() const;
    /** The value of the leading digits: 1017 for "1017b". */
    int number() const;
    QString toString() const { return m_text; }

    bool operator==(const ACFigureId &other) const { return m_text == other.m_text; }
    bool operator!=(const ACFigureId &other) const { return m_text != other.m_text; }
    bool operator==(const QString &text) const { return m_text == text; }
    bool operator!=(const QString &text) const { return m_text != text; }

private:
    QString m_text;
};

/** The discipline of an exercise number; the sheet checks use it. */
DISZIPLINART disziOfUebung(const ACFigureId &id);

Q_DECLARE_METATYPE(ACFigureId)

#endif
