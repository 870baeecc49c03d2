#ifndef REGLEMENTVIEWER_H
#define REGLEMENTVIEWER_H

#include <QFrame>
#include <QString>

class ACCompetitorSheet;
class DisziplinArtSelector;
class QCheckBox;
class QLineEdit;
class QValidator;
class ReglementBrowser;
class ReglementDB;
class UebungViewer;

/**
 * The one validator of points fields: up to two digits before and after a
 * ',' or '.' (a '|' passes too, as it always has). Shared by every field of
 * every window and never deleted.
 */
QValidator *pointsRangeValidator();

/**
 * Searches the rule-book catalogue and lists the matching exercises.
 *
 * It comes in two forms. The search panel sits beside the scoring-sheet
 * editor: it searches by text and a range of points in the discipline that
 * the editor's selector shows, and can hide the exercises that the edited
 * sheet already holds; the exercises are dragged from its list into the
 * sheet. The rule-book window stands alone: it searches by number prefix,
 * text and its own discipline selector and shows the rule text of the
 * pressed exercise in a browser below the list.
 */
class ReglementViewer : public QFrame
{
    Q_OBJECT

public:
    /**
     * The search panel of the sheet editor. The rule book is taken from the
     * sheet once, here; the sheet's exercise list is read at every search.
     * Neither the sheet nor the selector is owned; both may be null.
     */
    ReglementViewer(QWidget *parent, ACCompetitorSheet *sheet, DisziplinArtSelector *selector);
    /**
     * The stand-alone rule-book window over a rule book that must not be null
     * (its disciplines are read here). Runs the first search at once.
     */
    ReglementViewer(QWidget *parent, ReglementDB *reglement);
    ~ReglementViewer() override;

public slots:
    /** Runs the catalogue query with the fields' contents and shows the result. */
    virtual void suchen();
    /** Shows the explanation of an exercise in the rule text; the panel has none to show. */
    virtual void erleuterung(QString uebung);

private:
    void buildPanel();
    void buildWindow();

    QLineEdit *m_number = nullptr; // window only
    QLineEdit *m_search = nullptr;
    DisziplinArtSelector *m_selector = nullptr;
    ReglementDB *m_reglement = nullptr;
    UebungViewer *m_list = nullptr;
    ReglementBrowser *m_browser = nullptr; // window only
    QCheckBox *m_hideOwn = nullptr; // panel only
    QCheckBox *m_hideGroups = nullptr; // panel only
    QLineEdit *m_valueFrom = nullptr; // panel only
    QLineEdit *m_valueTo = nullptr; // panel only
    ACCompetitorSheet *m_sheet = nullptr;
};

#endif
