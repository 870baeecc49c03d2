#ifndef HELPER_SHEETFIXTURE_H
#define HELPER_SHEETFIXTURE_H

#include "DataFile.h"
#include "competition/ACCompetitorData.h"
#include "db/Competition.h"
#include "rulebookgen/RuleBookGenerator.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

/**
 * Rule book rows the sheet tests add to the generated book: the two final
 * exercises, a 0.29 exercise, a third 1001 and plenty of distinct groups, so
 * whole programmes can be written without repeating a group.
 *   singles 1030a..1059a, two bicycles 2030a..2049a, one bicycle 2301a..2315a,
 *   all 1.00 points; 1301a 1.00 and 2250a 3.00 end a programme; the turns 1101b and 1205b.
 */
inline RuleBookOptions sheetBookOptions()
{
    RuleBookOptions options;
    QStringList &sql = options.extraSql;
    sql << "INSERT INTO uebungen VALUES ('1003a', 'Kleiner Kreis', 0.29);"
        << "INSERT INTO uebungen VALUES ('1001c', 'Kreis einhändig', 1.10);"
        << "INSERT INTO uebungen VALUES ('1301a', 'Abgang', 1.00);"
        << "INSERT INTO uebungen VALUES ('1101b', 'Drehung rückwärts', 2.40);"
        << "INSERT INTO uebungen VALUES ('1205b', 'Doppeldrehung rückwärts', 3.10);"
        << "INSERT INTO uebungen VALUES ('2250a', 'Paarabgang', 3.00);";
    options.addNumberedExercises(1030, 1059, QStringLiteral("Einzel"));
    options.addNumberedExercises(2030, 2049, QStringLiteral("Paar"));
    options.addNumberedExercises(2301, 2315, QStringLiteral("Einrad"));
    return options;
}

/** The date of the competition the sheets are seen in. */
inline QDate sheetCompetitionDate()
{
    return QDate(2026, 5, 9);
}

inline Competition sheetCompetition()
{
    Competition competition;
    competition.ID = 7;
    competition.Name = QStringLiteral("Bezirksmeisterschaft");
    competition.Ort = QStringLiteral("Musterstadt");
    competition.Datum = sheetCompetitionDate();
    return competition;
}

/** Puts the exercise texts into the exercises from the first on; an empty text leaves its slot empty. */
inline void setSlots(ACCompetitorData &sheet, const QStringList &exercises)
{
    for (int i = 0; i < exercises.size(); ++i)
        sheet.setFigure(i, exercises.at(i));
}

/** Numbered exercise texts: count groups from the first, letter a. */
inline QStringList groups(int first, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("%1a").arg(first + i);
    return list;
}

/** Empty slot texts. */
inline QStringList gaps(int count)
{
    return QStringList(QVector<QString>(count).toList());
}

#endif
