#ifndef WERTUNGKEYMAP_H
#define WERTUNGKEYMAP_H

#include "judging/KeymapTable.h"

#include <QList>
#include <QWidget>

class KeymapButton;
class QLabel;
class QToolButton;

/**
 * Turns the judge's keys into scoring commands. It is at once the event
 * filter of the judging dialog (every key press and wheel turn of the dialog
 * passes through it and is consumed) and the on-screen key pad, whose buttons
 * send the same commands. Which key means what comes from one of the built-in
 * key tables (KeymapTable). The pad also carries the judgement's status line
 * and, in a line of its own under it, a lasting notice.
 *
 * The groups of commands are switched on at construction by bit flags:
 * scoring (the faults, percent, tactical, mark and finish keys), clock
 * (start/stop and reset) and control (starter change, end, release and the
 * traffic light, which have no receiver in the training edition). A key that
 * stands in two groups acts only in those switched on.
 */
class WertungKeymap : public QWidget
{
    Q_OBJECT

public:
    /** Groups of commands, combined as flags. */
    enum Group { GroupScoring = 1, GroupClock = 2, GroupControl = 8 };

    WertungKeymap(QWidget *parent, KeymapType type, int flags);

    KeymapType keymapType() const { return m_type; }
    const KeymapTable *table() const { return m_table; }
    int flags() const { return m_flags; }

    /**
     * Emits the command of a key: Up and Down move between the exercises, the
     * others as the table and the groups say. plus false takes a mark back.
     * A disabled pad ignores every key.
     */
    void dispatchScoringKey(int key, bool plus);

    /** The blue prompt to press the finish key (judgement waiting to be closed). */
    void showFinishPrompt();
    /** A red notice in the status line, such as a refused mark; the next state shown replaces it. */
    void showNotice(const QString &text);
    /**
     * A red notice in its own line under the status line that stays until it
     * is taken away (an empty text), whatever the status line shows, such as
     * inputs that are not in the file yet.
     */
    void setLastingNotice(const QString &text);
    /** The lasting notice shown, empty when none. */
    QString lastingNotice() const { return m_lastingText; }
    /**
     * Keeps the room a lasting notice of that text takes while none shows, so
     * nothing around the pad moves when it comes or goes.
     */
    void reserveNoticeRoom(const QString &text);
    /** Enables the pad for an open judgement, or disables it with the closed notice. */
    void setJudgementOpen(bool open);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void stepUebung(bool plus);
    void stepX(bool plus);
    void stepWelle(bool plus);
    void stepStrich(bool plus);
    void stepKreis(bool plus);
    void stepProzent(bool plus);
    void stepTaktisch(bool plus);
    void mark(bool);
    void abschliessen();
    void clock();
    void clockReset();
    void ende();
    void wechseln();
    void freigeben();
    void AmpelRot();
    void AmpelGruen();

public slots:
    /** Shows the labels and keys of the current table on the buttons. */
    void keyMapChanged();
    /** Sets the captions again in the current language. */
    void languageChanged();
    void setKeymap(KeymapType type);
    /** The red request to close the judgement, while the pad is enabled. */
    void bitteAbschliessen();
    /** A scoring, Up or Down button was clicked: its key, taken back while the undo toggle is on. */
    void keyPressed();
    /** Sets the undo toggle: a held modifier key takes marks back on the pad too. */
    void shiftToggled(bool on);

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildTopGroups();
    void buildScoring();
    KeymapButton *makeKey(const QString &objectName);
    QLabel *makeCaption(const QString &objectName);
    void showStatus(const QString &text, const char *colour);
    /** The markup of a status text in its colour. */
    static QString statusMarkup(const QString &text, const char *colour);
    /** Emits the signal of a table entry; plus goes to the step and mark signals. */
    void emitEntry(int entry, bool plus);

    int m_flags;
    const KeymapTable *m_table = nullptr;
    KeymapType m_type = KeymapZelmo;
    QList<QLabel *> m_clockCaptions;
    QList<KeymapButton *> m_clockKeys;
    QList<QLabel *> m_controlCaptions;
    QList<KeymapButton *> m_controlKeys;
    QList<QLabel *> m_scoringCaptions;
    QList<KeymapButton *> m_scoringKeys;
    QLabel *m_undoCaption = nullptr;
    QLabel *m_chooseCaption = nullptr;
    QLabel *m_cursorCaption = nullptr;
    QToolButton *m_undo = nullptr;
    KeymapButton *m_up = nullptr;
    KeymapButton *m_down = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_lasting = nullptr;
    QString m_lastingText;
    /** What the lasting notice's line holds while hidden, to keep its room. */
    QString m_reservedText;
};

#endif
