#ifndef RULEBOOKGENERATOR_H
#define RULEBOOKGENERATOR_H

#include <QDate>
#include <QString>
#include <QStringList>

/** The Descriptor magic of a rule book. */
constexpr int RuleBookMagic = 640925;

/**
 * Variations of a generated rule book. The defaults give the demo book; tests
 * change a field or two to build the broken or unusual files they need.
 */
struct RuleBookOptions
{
    /** Written into the Descriptor row. */
    int magic = RuleBookMagic;
    /** When not empty, written as the version instead of the edition date. */
    QString versionText;
    /** Tables left out of the file ("Descriptor" included). */
    QStringList omitTables;
    /** Statements run after the content is written, e.g. extra rows or a DELETE. */
    QStringList extraSql;

    /** Adds the plain exercises first to last to extraSql: each "<n>a", named "<name> <n>", worth 1.00. */
    void addNumberedExercises(int first, int last, const QString &name)
    {
        for (int n = first; n <= last; ++n)
            extraSql << QStringLiteral("INSERT INTO uebungen VALUES ('%1a', '%2 %1', 1.00);").arg(n).arg(name);
    }
};

/**
 * Writes an invented rule book into fileName (an existing file is replaced).
 * The version column holds the edition as "dd.MM.yyyy".
 *
 * Content of the default book (all values invented):
 * - Disziplinen: 1 "1er Kunstrad", 2 "2er Kunstrad", 4 "4er Kunstrad",
 *   5 "4er Einrad", 6 "6er Kunstrad", 7 "6er Einrad".
 * - uebungen (Nr, Text, Ziffer in points): 1001a 1.20, 1001b 1.50, 1002a 2.00,
 *   1017b 3.40 (its text holds single quotes: "Spirale 'Schnecke' einhändig"),
 *   1018a 2.50, 1020a 4.10, 1101a 2.30, 1205a 3.00, 2001a 2.00, 2002a 2.60,
 *   2101aa 5.50, 2401a 2.40, 2402a 2.90, 2405a 3.60, 2410a 3.10 (the pairs exercises
 *   on one bicycle), 4001a 1.80, 5001a 1.60, 6001a 2.20, 7001a 2.40.
 * - Figures (diszi, ak, maxUebungen, minUebungen, minEinRad, maxEinRad):
 *   1/5: 24, 1/6: 28, 2/6: 21 with one wheel 5..14, 4/5: -1 (use the fallback).
 * - Standdrehungen: 1101, 1205, 13 (discipline 1 allows 3); 2101, 22.
 * - einzeln: 1020a, 12 (discipline 1 allows 2); 2101aa, 21.
 * - Folgeuebungen (Nr, Folge1, Folge2): 1017b -> 1018, 1020.
 * - taktisch (Nr, anzahl, Ziffer): 1020a with anzahl 1, 2, 3 worth 0.50, 1.00, 1.40.
 * - Altersklassen (Ak, vonAlter, bisAlter, diszi, Anzahl, Name, NameW), in file order:
 *   1 0-12 every discipline "Schüler"/"Schülerinnen"; 2 13-18 "Junioren"/"Juniorinnen";
 *   3 19-99 "Elite Männer"/"Elite Frauen"; then for discipline 4: class 3 allows
 *   1 athlete of 17-18, class 2 allows 2 athletes of 10-12.
 *
 * Returns false with the reason in error when a statement fails.
 */
bool writeRuleBook(const QString &fileName, const QDate &edition, const RuleBookOptions &options = RuleBookOptions(),
    QString *error = nullptr);

/**
 * Writes the demo language folder: "lang.txt" naming the language "Deutsch",
 * a drawn "flag.png" and the default rule book as "Reglement.ldb".
 * The folder is created when missing.
 */
bool writeLanguagePack(const QString &folder, const QDate &edition, QString *error = nullptr);

#endif
