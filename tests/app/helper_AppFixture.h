#ifndef HELPER_APPFIXTURE_H
#define HELPER_APPFIXTURE_H

#include "app/ApplicationWindow.h"
#include "rulebookgen/RuleBookGenerator.h"
#include "widgets/ApplicationText.h"
#include "widgets/TuvoAction.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

/** The main window of the training edition as far as these tests need it: its own menu entries. */
class TrainingWindow : public ApplicationWindow
{
    Q_OBJECT
public:
    explicit TrainingWindow(bool withReglement = true)
        : ApplicationWindow(
            QStringLiteral("ZelmoTronvelt"), QStringLiteral("4.3.6"), "TrainingHelp.html", withReglement)
    {
        // Created with another text than the catalogue's, as an edition may.
        importAction = new TuvoAction(m_FileMenu, QStringLiteral("Importieren"), 10);
        keyMapMenu = new QMenu(applicationText(120), this);
        keyMapMenu->addAction(QStringLiteral("Tastatur A"));
        insertMenuSorted(m_SettingsMenu, keyMapMenu, 120);
        new TuvoAction(m_SettingsMenu, applicationText(182), 182);
    }

    QMenu *fileMenu() const { return m_FileMenu; }
    QMenu *settingsMenu() const { return m_SettingsMenu; }
    QMenu *helpMenu() const { return m_HelpMenu; }
    QMenu *toolsMenu() const { return m_ToolsMenu; }
    QMenu *applicationMenu() const { return m_ApplicationMenu; }
    QAction *tooltipAction() const { return m_TooltipAction; }
    QAction *aboutAction() const { return m_AboutAction; }
    QActionGroup *nameFormatGroup() const { return m_NameFormatGroup; }
    QActionGroup *dezimalGroup() const { return m_DezimalGroup; }
    QPushButton *languageButton() const { return m_LanguageButton; }
    LanguageDialog *languageDialog() const { return m_LanguageDialog; }

    QAction *importAction;
    QMenu *keyMapMenu;
};

/** The text ids of a list of actions; -1 for an action without one. */
inline QList<int> idsOf(const QList<QAction *> &actions)
{
    QList<int> ids;
    for (QAction *action : actions)
        ids.append(action->data().isValid() ? action->data().toInt() : -1);
    return ids;
}

/**
 * The identity the training window gives the application, so that the
 * settings a test writes are the window's, and no question about automatic
 * update checks.
 */
inline void actAsTheTrainingProgram()
{
    QCoreApplication::setOrganizationName(QStringLiteral("ViLo_Zelmo"));
    QCoreApplication::setApplicationName(QStringLiteral("ZelmoTronvelt"));
    QSettings().setValue(QStringLiteral("lastUpdateCheck"), -1);
}

/**
 * Language packs in a temporary folder: "DE" (with a rule book of the given
 * edition), "HU" (rule book, no translation of the program), "GB" (rule book
 * and translation) and "FR" (no rule book).
 */
class PackFolder
{
public:
    explicit PackFolder(const QDate &edition = QDate(2024, 1, 1), const QString &versionText = QString())
    {
        RuleBookOptions options;
        options.versionText = versionText;
        writePack(QStringLiteral("DE"), "Deutsch", Qt::black, true, false, edition, options);
        writePack(QStringLiteral("HU"), "Magyar", Qt::green, true, false, edition, RuleBookOptions());
        writePack(QStringLiteral("GB"), "English", Qt::blue, true, true, edition, RuleBookOptions());
        writePack(QStringLiteral("FR"), "Francais", Qt::red, false, false, edition, RuleBookOptions());
    }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    bool ok = true;

private:
    void writePack(const QString &code, const char *name, Qt::GlobalColor colour, bool ruleBook, bool translated,
        const QDate &edition, const RuleBookOptions &options)
    {
        QDir folder(m_dir.filePath(code));
        ok = ok && QDir().mkpath(folder.path());
        QFile lang(folder.filePath(QStringLiteral("lang.txt")));
        ok = ok && lang.open(QIODevice::WriteOnly) && lang.write(name) > 0;
        QImage flag(24, 16, QImage::Format_RGB32);
        flag.fill(colour);
        ok = ok && flag.save(folder.filePath(QStringLiteral("flag.png")));
        if (ruleBook)
            ok = ok && writeRuleBook(folder.filePath(QStringLiteral("Reglement.ldb")), edition, options);
        if (translated) {
            // Only its presence marks the pack as translated.
            QFile qm(folder.filePath(QStringLiteral("ViLo.qm")));
            ok = ok && qm.open(QIODevice::WriteOnly);
        }
    }

    QTemporaryDir m_dir;
};

#endif
