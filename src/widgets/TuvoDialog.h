#ifndef TUVODIALOG_H
#define TUVODIALOG_H

#include <QDialog>
#include <QPointer>
#include <QPushButton>

class QLayout;
class QPainter;
class QPrinter;
class QShowEvent;

/**
 * The base of every record editor and of the judging dialog: a non-modal
 * top-level window that deletes itself once it closes, asks about unsaved
 * changes first (also for Escape and the title bar's button), listens to the
 * club and person signals of its database object, and brings a standard
 * button bar chosen by flag bits. Enter moves the focus to the next field,
 * also from a button (a button is pressed with Space or the mouse).
 */
class TuvoDialog : public QDialog
{
    Q_OBJECT

public:
    /** Bits of createButtons. */
    enum ButtonFlag {
        PrintButton = 0x01,
        TestButton = 0x02,
        DiscardButton = 0x04,
        SaveButton = 0x08,
        PreviewButton = 0x10,
        HelpButton = 0x20
    };

    /** database may be null; data is the record or context a subclass edits, never read here. */
    TuvoDialog(QWidget *parent, QObject *database, void *data);
    ~TuvoDialog() override;

    /** The ID of the record shown; -1 by default. */
    virtual int getID();
    /** Whether the dialog holds unsaved input; false by default. */
    virtual bool isEdited();
    /** Paints the pages on a begun painter; page starts at 0 and an override advances it. */
    virtual void printContents(QPainter *painter, int *page, bool flag);

    /**
     * Builds the button bar on host: in a new widget added to layout when one
     * is given, else in a grid set on host. With flags 0 only the hidden
     * buttons that map Enter to the next field and run help are made; they
     * take no focus. From then on no push button of the dialog takes Enter
     * for itself (autoDefault), when it is made before the dialog is shown.
     */
    void createButtons(QWidget *host, QLayout *layout, int flags);

    /** The open dialog of that class (meta-object name) for that record ID, or null. */
    static TuvoDialog *findDialog(const char *className, int id);
    /**
     * The program is being ended from outside (the desktop's TERM, which sets
     * the message seam unattended): every dialog closes without asking, after
     * storing what it can, unless it drops what was not saved (see
     * setUnsavedDroppedAtEnd).
     */
    static bool isEnding();
    /**
     * At the program's end, input the user did not save is dropped instead of
     * stored: for an editor whose record a piece of work takes over only when
     * the user saves it (the import's editors).
     */
    void setUnsavedDroppedAtEnd(bool drop) { m_unsavedDroppedAtEnd = drop; }
    /** Shows, raises and activates the window. */
    void bringToFront();
    /**
     * The unsaved-changes question: true when the caller may go on (close, or
     * load another record), false when the dialog must stay as it is.
     */
    bool askForSave();

    QObject *database() const { return m_database; }
    void *data() const { return m_data; }

public slots:
    virtual void slotVereinChanged(int ID);
    virtual void slotSportlerChanged(int ID);
    virtual void slotVereinRemoved(int ID);
    virtual void slotSportlerRemoved(int ID);
    virtual void undoAll();
    virtual void test();
    virtual void print();
    void preview();
    virtual bool save();
    /** The help window at the anchor named after the dialog's class. */
    void help();
    /** Closes through closeEvent instead of rejecting, so Escape asks about unsaved changes too. */
    void reject() override;
    void mapEnterToTab();
    /** Asks whether all input since the last save is to be discarded; Yes runs undoAll. */
    void askForUndo();
    virtual void printPreview(QPrinter *printer);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    /**
     * A push button in a dialog takes Enter for itself while it has the focus
     * (autoDefault): the hidden Enter button would then press the next button
     * instead of moving on. Each button but that one is made to leave Enter to it.
     */
    void leaveEnterToTheDialog();

    QObject *m_database;
    QPointer<QPushButton> m_enterButton;
    void *m_data;
    bool m_unsavedDroppedAtEnd = false;
};

#endif
