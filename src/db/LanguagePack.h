#ifndef LANGUAGEPACK_H
#define LANGUAGEPACK_H

#include <QImage>
#include <QString>

/**
 * One language folder beside the program: its display name, its code (the
 * folder name), the flag picture and whether it brings a rule book and a
 * program translation. A pack with an empty code stands for "no language".
 */
struct LanguagePack
{
    /** First line of "lang.txt", else the folder name. */
    QString name;
    /** The folder name: "DE", "GB", "HU", ... */
    QString code;
    /** Lower-case code ("de" or "gb") of the texts the pack does not translate; set on the current pack only. */
    QString fallbackLanguage;
    /** "flag.png" of the folder; null when missing or unreadable. */
    QImage flag;
    /** The folder holds "Reglement.ldb". */
    bool hasRuleBook = false;
    /** The folder holds "ViLo.qm"; always set for "DE", whose texts are the program's own. */
    bool hasTranslation = false;
};

#endif
