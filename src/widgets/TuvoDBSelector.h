#ifndef TUVODBSELECTOR_H
#define TUVODBSELECTOR_H

#include "db/TuvoDBString.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;
class TuvoComboBox;

/** The selector's sort order: 0 normal, 1 reversed. */
using sortOrder_t = int;

/**
 * The chooser of one database record: a combo box of (text, ID) entries with
 * optional buttons to edit the chosen entry's text in place, to remove the
 * entry and to reverse the sort order.
 *
 * The selector reads and writes no database. It announces the chosen entry
 * and asks its owner to check, rename, insert or remove it through the
 * signals with a QString& answer; the owner writes an error text or a
 * question into it, or tells a refusal of its file through refuseStore().
 * Those signals must be connected directly: a queued connection would
 * deliver no answer.
 */
class TuvoDBSelector : public QWidget
{
    Q_OBJECT

public:
    /** Flag bits of the constructor: the buttons beside the combo box. */
    enum Buttons { EditButton = 1, RemoveButton = 4, SortButton = 8 };

    /**
     * Builds the combo box and the buttons that flags asks for. The combo box
     * is at least width pixels wide; a width below 1 gives 200 pixels.
     */
    TuvoDBSelector(QWidget *parent, int flags, int width = 0);

    /** The ID of the combo box's current item; 0 when there is none. */
    int currentID() const;
    /** Chooses the first entry with that ID and announces it; nothing happens when no entry has it. */
    void setCurrentID(int ID);
    QString currentText() const;
    /** The text being edited, or the chosen entry's text. */
    QString editText() const { return m_editText; }

    /** Replaces the entries and refills the combo box, keeping the chosen text when it is still there. */
    void setEntries(const QList<TuvoDBString> &entries);
    /** Binds an external list (not owned) and refills from it. */
    void setEntryList(QList<TuvoDBString *> *list);
    /** Refills from the bound list, or from the own entries when none is bound. */
    void refillEntries();
    /**
     * The entries are the first of a longer list, enough for the closed box,
     * and fill lists them all (through setEntries). It is called once, before
     * the user reaches the rows (the list opened, a key or the wheel on the
     * box, its entry renamed), or by fillLateRows(). Entries set in the
     * meantime are the whole list: fill is dropped.
     */
    void setLateRows(std::function<void()> fill);
    /** The rows behind the first still wait for their fill (setLateRows). */
    bool rowsLate() const { return bool(m_lateRows); }
    /** Lists the rows that wait (setLateRows) now; nothing when none wait. */
    void fillLateRows();

    /** Allows editing the chosen entry: through the edit button, or at once without one. */
    void setEditEnabled(bool on);
    void setSortOrder(sortOrder_t order);
    sortOrder_t sortOrder() const { return m_sortOrder; }
    void setItemIcon(int index, const QIcon &icon);
    /** Limits the typed text to n characters (when editable) and sizes the box for 8/10 of n. */
    void setMaxLength(int n);
    /** Chooses the first entry of exactly that text; an unknown or empty text announces entry 0. */
    void selectByText(const QString &text);
    /**
     * For an owner answering updateCurrentEntry or insertCurrentEntry: the
     * data file refused the store (another program holds it, say). The reason
     * is shown as it is, the entry keeps its text, and nothing is offered:
     * storing again could only be refused again.
     */
    void refuseStore(const QString &reason);

    const QList<TuvoDBString> &entries() const { return m_entries; }

signals:
    void sortOrderChanged(sortOrder_t newOrder);
    /** An entry became the chosen one; null when none is chosen. */
    void entrySelected(const TuvoDBString *entry);
    /** Right after entrySelected, with the entry's ID or 0. */
    void idSelected(int ID);
    /** The user confirmed removal: delete the record, or put the reason into errText. */
    void removeCurrentEntry(QString &errText);
    /**
     * Store the chosen entry with the edit text; a text in errText reports failure or asks a question.
     * storedText comes in as the edit text; an owner whose store changes the text puts the text as
     * stored there, and the combo box shows that after a store without errText.
     */
    void updateCurrentEntry(QString &errText, QString &storedText);
    /** Store the edit text as a new record; a text in errText reports failure. */
    void insertCurrentEntry(QString &errText);
    /** Before storing: put the reason into errText when the edit text must not be stored. */
    void checkEntryValid(QString &errText);
    /** The text is unchanged: describe other pending changes in changeText, or leave it empty. */
    void checkEntryChanged(QString &changeText);

public slots:
    void remove();
    void save();
    void selected(int index);
    void toggleEdit();
    void editTextChanged(QString newText);
    void reversOrder(bool reverse);

    /** Shows about that many characters and elides longer entries, instead of growing with the longest one. */
    void setVisibleCharacters(int characters);

protected:
    /** The text of the entry at the combo box's current index; empty without entries. */
    QString currentEntryText() const;
    TuvoComboBox *comboBox() const { return m_combo; }

private:
    void setComboEditable(bool editable);
    void storeEditText(QString &answer);
    /** Shows a refusal or an owner's answer as it is. */
    void tell(const QString &text);

    QList<TuvoDBString *> *m_boundList = nullptr;
    /** Lists the rows behind the first; empty when the entries are the whole list. */
    std::function<void()> m_lateRows;
    QList<TuvoDBString> m_entries;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_sortButton = nullptr;
    TuvoComboBox *m_combo = nullptr;
    QString m_editText;
    /** The refusal an owner told during the running save; empty when none. */
    QString m_refusal;
    sortOrder_t m_sortOrder = 0;
    int m_maxLength = 0;
};

#endif
