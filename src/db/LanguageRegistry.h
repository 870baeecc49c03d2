#ifndef LANGUAGEREGISTRY_H
#define LANGUAGEREGISTRY_H

#include "db/LanguagePack.h"

#include <QList>
#include <QString>
#include <QTranslator>

/**
 * The language packs found beside the program and the one made current.
 * One per process, created on first use and never destroyed; the folders
 * are scanned once, so packs added while the program runs are seen at the
 * next start. Used from the GUI thread only.
 */
class LanguageRegistry
{
public:
    /** The registry; the first call scans the working directory. */
    static LanguageRegistry &instance();
    Q_DISABLE_COPY(LanguageRegistry)

    /**
     * Replaces the packs by those found in folder (the working directory when
     * empty). The program scans once at start; tests point it at a folder of
     * their own.
     */
    void scanFolder(const QString &folder);

    /** The pack whose code is the upper-cased argument; the empty pack when none. */
    const LanguagePack &findLanguage(const QString &code) const;
    /** The pack of the language spoken in a nation (three-letter code, any case). */
    const LanguagePack &languageForNation(const QString &nation) const;
    /** All packs in scan order; with onlyRuleBook those that bring a rule book. */
    QList<LanguagePack> languageList(bool onlyRuleBook) const;
    const LanguagePack &currentLanguage() const { return currentPack; }
    /**
     * With the code of a pack, chooseLanguage (a choice the data file refused
     * is not taken); with an empty code or one of no pack restores the stored
     * choice. Installs the matching translators and answers the pack in force.
     */
    const LanguagePack &loadLanguage(const QString &code, const QString &fallback);
    /**
     * The user's choice of a language: stores it, then makes it current. The
     * language and the fallback for untranslated texts are one write of the
     * data file, both or neither. False, with nothing stored and the language
     * in force kept, when the open data file refused the write (another
     * program holds it): the data file's language would win at the next start.
     * Without an open data file the user's settings keep the choice alone.
     * False too for a code of no pack.
     */
    bool chooseLanguage(const QString &code, const QString &fallback);

    /** The folder the packs were found in; empty for the working directory. */
    const QString &scannedFolder() const { return baseFolder; }
    /** The path of a file inside the folder of a scanned pack. */
    QString packFile(const LanguagePack &pack, const QString &fileName) const;
    /** The language code that nation speaks, empty for nations without a pack of their own. */
    static QString languageCodeForNation(const QString &nation);

private:
    LanguageRegistry();
    void scan();
    /** Stores the choice in the data file (when one is open) and in the user's settings; false when the file refused.
     */
    bool storeLanguage(const QString &code, const QString &fallback);
    /** Makes the pack current with its translators. */
    const LanguagePack &takeLanguage(const LanguagePack &chosen);

    QList<LanguagePack> packs;
    LanguagePack defaultPack;
    LanguagePack currentPack;
    QTranslator qtTranslator;
    QTranslator appTranslator;
    /** Folder that was scanned; empty for the working directory. */
    QString baseFolder;
};

/** LanguageRegistry::findLanguage of the registry. */
const LanguagePack &findLanguage(const QString &code);
/** LanguageRegistry::languageForNation of the registry. */
const LanguagePack &languageForNation(const QString &nation);
/** LanguageRegistry::languageList of the registry. */
QList<LanguagePack> languageList(bool onlyRuleBook = false);
/** LanguageRegistry::currentLanguage of the registry. */
const LanguagePack &currentLanguage();
/** LanguageRegistry::loadLanguage of the registry. */
const LanguagePack &loadLanguage(const QString &code = QString(), const QString &fallback = QString());

#endif
