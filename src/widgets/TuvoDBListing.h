#ifndef TUVODBLISTING_H
#define TUVODBLISTING_H

#include <QFrame>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

/**
 * The list view of database records: a tree of rows with a check box in the
 * first column, a full-text search over the rows, a status line counting the
 * checked rows, "+" and "-" to check or clear every row, and a context menu
 * that opens, duplicates or deletes the record of the current row. The base
 * knows nothing of the records: a subclass fills the rows and supplies the
 * record operations.
 *
 * Row convention: column 0 of a selectable row carries a check state and the
 * record ID as an int in Qt::UserRole; a row with a parent row is a child
 * row. Rows without a check state are never counted, checked or selected.
 */
class TuvoDBListing : public QFrame
{
    Q_OBJECT

public:
    /** Action data of the context menu's entries. */
    enum MenuAction { OpenAction = 1, DuplicateAction = 2, DeleteAction = 3 };

    /** database is kept for subclasses and may be null. */
    TuvoDBListing(QWidget *parent, QObject *database);
    ~TuvoDBListing() override;

    /** The plural noun of the listed records, "???" here. */
    virtual QString listName();
    /** Nothing asks for it; a null icon here. */
    virtual QIcon icon();
    /** The noun of child rows. */
    virtual QString childName();
    /** Rebuilds the context menu and the texts. */
    virtual void languageChanged();
    /** Opens the record, or a duplicate of it when copy is set; nothing and false here. */
    virtual bool openEntry(int ID, bool copy);
    /** Deletes the record; nothing here. */
    virtual void deleteEntry(int ID);
    /**
     * Deletes the records of one confirmed deletion, each through deleteEntry
     * here; a subclass may delete them as one step and tell one refusal.
     */
    virtual void deleteEntries(const QList<int> &IDs);

    /**
     * The IDs of all checked rows (partly checked counts, child rows
     * included) in tree order; with nothing checked the current row's alone;
     * empty without a current row either.
     */
    QList<int> selectedIDs() const;

    QTreeWidget *tree() const { return m_tree; }
    QMenu *contextMenu() { return &m_menu; }
    QObject *database() const { return m_database; }

    QSize sizeHint() const override;

public slots:
    void itemDoubleClicked(QTreeWidgetItem *item, int col);
    /** Opens the record of the row when its ID reads as a number. */
    virtual void itemDoubleClicked(QTreeWidgetItem *item);
    void openSelected(bool copy);
    void openSelected();
    void dupSelected();
    /** Asks first (even with nothing to delete), then deletes every selected record. */
    void delSelected();
    /** Creates a new record in a subclass; nothing here. */
    virtual void neu();
    void resetAll();
    /** Recomputes the status line. */
    void itemClicked();
    /** Checks (state true) or clears every row that has a check state. */
    void selectAll(bool state);
    void selectAll();
    /** Makes the previous row whose text holds the search text current; no wrap. */
    void searchUp();
    /** Makes the next row whose text holds the search text current; no wrap. */
    void searchDown();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    /** The rows of the tree in tree order, child rows after their parent. */
    QList<QTreeWidgetItem *> allRows() const;
    /** The ID of column 0 of a row; false when it does not read as a number. */
    static bool rowId(const QTreeWidgetItem *item, int *id);

private:
    void search(bool up);

    QObject *m_database;
    QMenu m_menu;
    QTreeWidget *m_tree;
    QLabel *m_status;
    QLabel *m_allLabel;
    QLineEdit *m_search;
    QPushButton *m_plus;
    QPushButton *m_minus;
};

#endif
