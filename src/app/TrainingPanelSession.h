#ifndef TRAININGPANELSESSION_H
#define TRAININGPANELSESSION_H

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ACCompetitorSheet;
class ReglementDB;
class WertungListeDB;

/**
 * What the training panel decides, without a widget: the chosen scoring sheet
 * (kept by its ID) with its declared points, whether the sheet editor opens it
 * or a copy, the key map of the judging dialog, the routine music of the
 * chosen athlete or team, the print form and the export kinds. The panel
 * shows this state and forwards its buttons here; tests drive it directly.
 *
 * The key map and the music files live in the data file's property store, so
 * they outlive the program, and are read from there whenever they are asked
 * for; the print form lasts as long as the session. A read or store that
 * another program's lock stops changes nothing the session holds and says so.
 */
class TrainingPanelSession : public QObject
{
    Q_OBJECT

public:
    /** The print forms; a form with bit 2 set prints landscape pages. */
    enum PrintForm { ScoringSheet = 1, TrainingSheet = 2 };
    /** What an export writes. */
    enum ExportKind { NoExport, XmlExport, XqzExport, CsvExport, PdfExport };

    /** An export kind as the file dialog offers it: its name and file-kind code. */
    struct ExportChoice
    {
        const char *name;
        int code;
    };

    /** db and reglement may be null: then no sheet ever loads. */
    TrainingPanelSession(WertungListeDB *db, ReglementDB *reglement, QObject *parent = nullptr);
    ~TrainingPanelSession() override;

    /**
     * Chooses the sheet; one that does not load (also ID 0) leaves none
     * chosen. True when it loaded. A read that another program's lock stopped
     * leaves the sheet chosen before, with its points.
     */
    bool chooseSheet(int sheetId);
    /**
     * Chooses the sheet as chooseSheet() does from a read of it already made
     * within the same read of the file (the listing's): sheetId 0 for a sheet
     * that did not load, which leaves none chosen.
     */
    void takeSheet(int sheetId, int declared);
    /** The chosen sheet's ID; 0 when none. */
    int sheetId() const { return m_SheetId; }
    bool hasSheet() const { return m_SheetId != 0; }
    /** The declared points of the chosen sheet, written with the separator in force; empty without a sheet. */
    QString declaredPoints() const;
    /**
     * The chosen sheet still loads from the data file. refused (when given)
     * tells whether another program's lock stopped the read.
     */
    bool sheetLoads(bool *refused = nullptr) const;
    /**
     * Judgements are stored for the chosen sheet: the editor opens a copy of
     * it. When another program's lock stopped the read, refused (when given)
     * is set and the answer is a copy: the judged original is never opened
     * on a guess.
     */
    bool editorOpensACopy(bool *refused = nullptr) const;
    /**
     * The chosen sheet with the judgements of the IDs queued in that order,
     * and with what it takes from the rule book (its exercises) read;
     * judgements deleted in the meantime are left out. Null without a
     * loadable sheet, and null with refusal (when given) set to what the user
     * is told when another program's lock stopped a read of the data file or
     * of the rule book: a sheet with a part missing is none. The same with
     * heldBackRefusal() when a judgement is held back. The refusal is empty
     * otherwise.
     */
    std::unique_ptr<ACCompetitorSheet> sheetWithJudgements(
        const QList<int> &judgementIds, QString *refusal = nullptr) const;

    /**
     * Judgements whose inputs of the program's last end still wait to be
     * stored (KeptJudgementStore): the file holds them unfinished, so they
     * are neither printed nor exported until then.
     */
    void holdBack(const QList<int> &judgementIds) { m_HeldBack = judgementIds; }
    /** What the user is told when a judgement of the IDs is held back; empty when none is. */
    QString heldBackRefusal(const QList<int> &judgementIds) const;

    /** The judging dialog's key map as the data file holds it: 0 Zelmo, 1 Gorlax. */
    int keymap() const;
    /** The key map of the next judging dialog, stored for later starts too; false when the file refused it. */
    bool setKeymap(int type);

    /** The music file stored for the athlete or team that the team chooser shows as team. */
    static QString musicFile(const QString &team);
    /** False when the file refused the store: the file stored before stays. */
    static bool setMusicFile(const QString &team, const QString &file);
    /** The routine music plays with the clock. */
    bool musicOn() const { return m_MusicOn; }
    /** An athlete or team was chosen: the music is on exactly when a file is stored for it. */
    bool teamChosen(const QString &team);
    /**
     * The user switched the music. Off keeps the stored file. On asks choose
     * for a file, starting at the stored one; the answer is stored, so an
     * empty answer (cancelled) forgets the file and switches the music off.
     * A store the file refused changes nothing and sets refused (when given).
     * Returns whether the music is on now.
     */
    bool switchMusic(const QString &team, bool on, const std::function<QString(const QString &stored)> &choose,
        bool *refused = nullptr);
    /**
     * The judging clock started: plays the team's music when it is on and a
     * file is stored. A file the player cannot play is told by musicFailed().
     */
    void routineStarted(const QString &team);
    /** The judging window closed: music it started must not play on. */
    void routineEnded();

    int printForm() const { return m_PrintForm; }
    void setPrintForm(int form) { m_PrintForm = form; }
    /** The chosen form prints on landscape pages. */
    bool printsLandscape() const { return (m_PrintForm & TrainingSheet) != 0; }

    /** The kinds the export offers, in the dialog's order, ending with a null name. */
    static const ExportChoice *exportChoices();
    /** The kind preselected in the export dialog. */
    static int defaultExportCode();
    /** What the file-kind code of the export dialog writes. */
    static ExportKind exportKind(int code);
    /** An export without a selected judgement asks first whether the sheet alone is meant. */
    static bool exportAsksFirst(const QList<int> &judgementIds) { return judgementIds.isEmpty(); }

signals:
    /** The player cannot play the music file; reason is its own. */
    void musicFailed(const QString &file, const QString &reason);

private:
    WertungListeDB *m_DB;
    ReglementDB *m_Reglement;
    int m_SheetId = 0;
    /** The chosen sheet's declared points, hundredths. */
    int m_Declared = 0;
    bool m_MusicOn = false;
    /** The music was started for the judging window now open. */
    bool m_MusicStarted = false;
    int m_PrintForm = ScoringSheet;
    QList<int> m_HeldBack;
};

#endif
