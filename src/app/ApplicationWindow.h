#ifndef APPLICATIONWINDOW_H
#define APPLICATIONWINDOW_H

#include "rulebook/ReglementDB.h"

#include <QMainWindow>

class LanguageDialog;
class QAction;
class QActionGroup;
class QMenu;
class QPushButton;
class TimeSourceTimer;
class TooltipEater;

/**
 * The base of the main window of every edition: the application's identity,
 * the menu bar of numbered entries (every entry keeps the number of its text,
 * so all texts are set again when the language changes), the rule book of the
 * current language, the language button and dialog, the look and settings
 * menu, help and about. It refuses to close while an open editor holds
 * unsaved edits.
 *
 * An edition constructs it with its identity, opens its data file, calls
 * setLanguage(), adds its own menu entries and then calls restoreSettings().
 *
 * The settings menu shows the settings in force, which are those of the data
 * file: a choice the file refuses (another program holds it) is told and the
 * tick stays where it was, and settings that a held file gave only later
 * (TuvoProps::settingsRead) are ticked and applied then.
 */
class ApplicationWindow : public QMainWindow
{
    Q_OBJECT

public:
    /** helpFile in UTF-8, or null for the application name followed by "Help.html". */
    ApplicationWindow(const QString &name, const QString &version, const char *helpFile, bool withReglement);
    ~ApplicationWindow() override;

    /** The about box over parent: identity, system, extra text, support and home page. */
    static void showAbout(QWidget *parent, const QString &extra);
    /** Gives the texts, marks the stored choices of the settings menu, applies style and font, sizes the window. */
    virtual void restoreSettings();

    ReglementDB &reglement() { return m_Reglement; }
    QString helpFile() const { return m_HelpFile; }
    TooltipEater *tooltipEater() const { return m_TooltipEater; }

public slots:
    /** Restores the stored language; asks for one when its folder is missing. */
    void setLanguage();
    /** Opens and judges the rule book of the language (once per book), gives every numbered entry its text again. */
    virtual void languageChanged();
    void help();
    virtual void about();
    void aboutQt();
    void tutorials();
    /** The program's fixed colour palette. */
    void setupColors();
    void toggleFullScreen();
    virtual void chooseFont();
    void styleSelected(QAction *action);
    /** Warns that editors with edits keep the program open, or closes when none is left. */
    void tellCloseFailed();
    void nameFormatSelected(QAction *action);
    void dezimalTrennerSelected(QAction *action);
    /** The tool-tip entry was switched: the choice stored, or the switch as it was and why not. */
    void tooltipSwitched(bool on);
    /** Ticks and applies the stored settings again; what changed is announced. */
    void followStoredSettings();
    /** Closes all windows on a byte from the descriptor fd (a shutdown request). */
    void signal_handler(int fd);
    void chooseLang();
    /**
     * Copies the data file to a file the user names; true also when the user
     * cancels. The copy is file work the user waits for: the data file is
     * held as a reader while it is copied, so that no other program commits
     * into it half-way, waiting the usual wait for another program's write. A
     * file another program keeps held is told in the in-use sentence, and
     * nothing is written.
     */
    bool saveAs();
    /** Asks whether to switch the Windows file-access fix and stores the answer for the next start. */
    void toggleVirtualStore();

signals:
    /** Another decimal separator is in force (chosen by the user, or read late from the file). */
    void dezimalTrennerChanged();
    /** Another name format is in force (chosen by the user, or read late from the file). */
    void nameFormatChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

    /**
     * Opens the rule book file of the language and judges its edition, unless
     * that book is open already or was held by another program at its open
     * (it opens at its next use then). A book that cannot be opened is told.
     */
    void openRuleBook(const QString &file);
    /** Judges the edition of the open rule book against today and warns. */
    void checkReglementDate();
    /** Gives every numbered entry its catalogue text and drops the empty menus 200 and 300. */
    void retranslateMenus();

    QMenu *m_HelpMenu = nullptr;
    QMenu *m_FileMenu = nullptr;
    QMenu *m_SettingsMenu = nullptr;
    QMenu *m_ToolsMenu = nullptr;
    QMenu *m_ApplicationMenu = nullptr;
    QMenu *m_NameFormatMenu = nullptr;
    QMenu *m_DezimalMenu = nullptr;
    /** A further menu an edition may set; its entries are re-texted with all others. */
    QMenu *m_ExtraMenu = nullptr;
    ReglementDB m_Reglement;
    QString m_HelpFile;
    QAction *m_TooltipAction = nullptr;
    QAction *m_AboutAction = nullptr;
    /** Full path of the edition's data file; empty until the edition sets it. */
    QString m_DBName;
    /** The edition's open connection to that file (not owned); null until the edition sets it. */
    TuvoDB *m_DataFile = nullptr;
    /** The menu entry of the Windows file-access fix; null in editions without it. */
    QAction *m_VirtualStoreAction = nullptr;
    QActionGroup *m_NameFormatGroup = nullptr;
    QActionGroup *m_DezimalGroup = nullptr;
    LanguageDialog *m_LanguageDialog = nullptr;
    QPushButton *m_LanguageButton = nullptr;
    bool m_withReglement;

private:
    void buildMenus();
    void createLanguageChooser();
    /** The tool-tip entry's tick and the tool tips as the stored choice says, storing nothing. */
    void showTooltipInForce();
    /** Stores the tool-tip choice in force for a file that has none; a refusal is logged, not told. */
    void storeTooltipDefault(bool on);
    /** Applies the style of that name unless it is in use already; an unknown or empty name changes nothing. */
    void applyStyle(const QString &name);

    TooltipEater *m_TooltipEater = nullptr;
    /** The two delayed steps of a close request: close everything, or say why not. */
    TimeSourceTimer *m_closeAllTimer;
    TimeSourceTimer *m_closeFailedTimer;
};

#endif
