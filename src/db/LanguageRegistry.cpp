#include "db/LanguageRegistry.h"

#include "db/DbLog.h"
#include "db/TuvoDB.h"
#include "db/TuvoProps.h"
#include "db/TuvoSavepoint.h"
#include "db/TuvoUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSettings>

namespace {

// The user's settings keep the language under the same key as the data file.
const char *const settingsKey = TuvoProps::Language.name;

struct NationLanguage
{
    const char *nations;
    const char *code;
};

// Nations whose language has a pack of its own; every other nation has none.
const NationLanguage nationLanguages[] = {
    { "GER SUI AUT ITA LIE LUX", "DE" },
    { "FRA", "FR" },
    { "HUN SVK UKR", "HU" },
    { "CZE", "CZ" },
    { "CAN GBR JPN MAC MAS", "GB" },
    { "HKG", "HKG" },
    { "ESP PER", "ES" },
};

// The first line of lang.txt, at most 15 bytes as the format has always allowed.
bool readPackName(const QString &path, QString &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char buffer[16] = {};
    const qint64 length = file.readLine(buffer, sizeof buffer);
    file.close();
    if (length < 0)
        return false;
    name = fromUtf8OrLatin1(buffer, static_cast<int>(length)).simplified();
    return true;
}

/**
 * A pack's flag. Read as the PNG its name says: a reader left to find the
 * format itself first loads every picture reader of Qt to ask each one, a
 * good part of the program's start, where the language chooser shows the
 * flag. A flag of another format is still read the long way.
 */
bool loadFlag(const QString &path, QImage &flag)
{
    QImageReader png(path, "png");
    png.setAutoDetectImageFormat(false);
    return png.read(&flag) || flag.load(path);
}

} // namespace

LanguageRegistry &LanguageRegistry::instance()
{
    static LanguageRegistry *const registry = new LanguageRegistry;
    return *registry;
}

LanguageRegistry::LanguageRegistry()
{
    scan();
}

void LanguageRegistry::scan()
{
    scanFolder(QString());
}

void LanguageRegistry::scanFolder(const QString &folder)
{
    baseFolder = folder;
    packs.clear();
    // "." and ".." are never packs: a code must always name a real folder below the base.
    // Every other folder counts, hidden ones included.
    const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        LanguagePack pack;
        pack.code = entry;
        const QDir packDir(dir.filePath(entry));
        pack.hasRuleBook = packDir.exists(QStringLiteral("Reglement.ldb"));
        bool keep = pack.hasRuleBook;
        if (packDir.exists(QStringLiteral("lang.txt"))) {
            // An unreadable name file still marks a pack; it keeps the folder name.
            if (!readPackName(packDir.filePath(QStringLiteral("lang.txt")), pack.name))
                pack.name = entry;
            keep = true;
        } else {
            pack.name = entry;
        }
        if (packDir.exists(QStringLiteral("flag.png"))
            && loadFlag(packDir.filePath(QStringLiteral("flag.png")), pack.flag))
            keep = true;
        pack.hasTranslation = entry == QLatin1String("DE") || packDir.exists(QStringLiteral("ViLo.qm"));
        if (keep)
            packs.append(pack);
    }
}

const LanguagePack &LanguageRegistry::findLanguage(const QString &code) const
{
    if (code.isEmpty())
        return defaultPack;
    const QString wanted = code.toUpper();
    for (const LanguagePack &pack : packs) {
        if (pack.code == wanted)
            return pack;
    }
    return defaultPack;
}

QString LanguageRegistry::languageCodeForNation(const QString &nation)
{
    const QString wanted = nation.toUpper();
    if (wanted.isEmpty() || wanted.contains(QLatin1Char(' ')))
        return QString();
    for (const NationLanguage &entry : nationLanguages) {
        if (QString::fromLatin1(entry.nations).split(QLatin1Char(' ')).contains(wanted))
            return QString::fromLatin1(entry.code);
    }
    return QString();
}

const LanguagePack &LanguageRegistry::languageForNation(const QString &nation) const
{
    return findLanguage(languageCodeForNation(nation));
}

QList<LanguagePack> LanguageRegistry::languageList(bool onlyRuleBook) const
{
    if (!onlyRuleBook)
        return packs;
    QList<LanguagePack> list;
    for (const LanguagePack &pack : packs) {
        if (pack.hasRuleBook)
            list.append(pack);
    }
    return list;
}

QString LanguageRegistry::packFile(const LanguagePack &pack, const QString &fileName) const
{
    const QString folder = baseFolder.isEmpty() ? pack.code : baseFolder + QLatin1Char('/') + pack.code;
    return folder + QLatin1Char('/') + fileName;
}

bool LanguageRegistry::storeLanguage(const QString &code, const QString &fallback)
{
    TuvoProps *props = TuvoProps::instance();
    TuvoDB *db = props->db();
    if (db && db->isOpen()) {
        // One write: a language stored without its fallback (or the other way
        // round) would be a choice nobody made.
        TuvoSavepoint choice(*db, "language_choice", TuvoSavepoint::AsWriter);
        if (!choice.isOpen() || !props->setString(TuvoProps::Language, code)
            || !props->setString(TuvoProps::FbsLanguage, fallback) || !choice.commit()) {
            qCWarning(zelmoDb).noquote() << "language" << code << "not stored:" << db->errorText();
            return false;
        }
    }
    QSettings().setValue(QLatin1String(settingsKey), code);
    return true;
}

bool LanguageRegistry::chooseLanguage(const QString &code, const QString &fallback)
{
    LanguagePack chosen = findLanguage(code);
    if (chosen.code.isEmpty() || !storeLanguage(code, fallback))
        return false;
    chosen.fallbackLanguage = fallback;
    takeLanguage(chosen);
    return true;
}

const LanguagePack &LanguageRegistry::loadLanguage(const QString &code, const QString &fallback)
{
    if (!findLanguage(code).code.isEmpty()) {
        chooseLanguage(code, fallback);
        return currentPack;
    }
    // Restore (also for a code of no pack): the data file's choice first, else the user's last one.
    TuvoProps *props = TuvoProps::instance();
    LanguagePack chosen;
    bool found = false;
    QString stored = props->getString(TuvoProps::Language, &found);
    if (!found) {
        QSettings settings;
        found = settings.contains(QLatin1String(settingsKey));
        if (found)
            stored = settings.value(QLatin1String(settingsKey)).toString();
    }
    if (found)
        chosen = findLanguage(stored);
    chosen.fallbackLanguage = props->getString(TuvoProps::FbsLanguage);
    return takeLanguage(chosen);
}

const LanguagePack &LanguageRegistry::takeLanguage(const LanguagePack &chosen)
{
    const bool unchanged = chosen.code == currentPack.code && chosen.fallbackLanguage == currentPack.fallbackLanguage;
    // No pack at all (the language is asked for next) has no rule book whose names could show.
    const bool otherPack = chosen.code != currentPack.code && !chosen.code.isEmpty();
    currentPack = chosen;
    if (unchanged)
        return currentPack;

    // Qt announces a language change only when a translator comes or goes;
    // a pack without translation files changes the names all the same.
    bool announced = QCoreApplication::removeTranslator(&qtTranslator);
    announced = QCoreApplication::removeTranslator(&appTranslator) || announced;
    if (!currentPack.code.isEmpty()) {
        if (qtTranslator.load(packFile(currentPack, QStringLiteral("qtbase.qm"))))
            announced = QCoreApplication::installTranslator(&qtTranslator) || announced;
        // The source texts are German: "DE" needs no program translation.
        if (currentPack.code != QLatin1String("DE")) {
            // The fallback code may come from the data file: with a folder part it would
            // name a file outside the pack's folder, so such a code counts as empty.
            QString fallback = currentPack.fallbackLanguage.toLower();
            if (fallback.contains(QLatin1Char('/')) || fallback.contains(QLatin1Char('\\')))
                fallback.clear();
            const QString file
                = currentPack.hasTranslation ? QStringLiteral("ViLo.qm") : QStringLiteral("ViLo_%1.qm").arg(fallback);
            appTranslator.load(packFile(currentPack, file));
            announced = QCoreApplication::installTranslator(&appTranslator) || announced;
        }
    }
    if (!announced && otherPack && QCoreApplication::instance()) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    }
    return currentPack;
}

const LanguagePack &findLanguage(const QString &code)
{
    return LanguageRegistry::instance().findLanguage(code);
}

const LanguagePack &languageForNation(const QString &nation)
{
    return LanguageRegistry::instance().languageForNation(nation);
}

QList<LanguagePack> languageList(bool onlyRuleBook)
{
    return LanguageRegistry::instance().languageList(onlyRuleBook);
}

const LanguagePack &currentLanguage()
{
    return LanguageRegistry::instance().currentLanguage();
}

const LanguagePack &loadLanguage(const QString &code, const QString &fallback)
{
    return LanguageRegistry::instance().loadLanguage(code, fallback);
}
