#ifndef DISZIPLINARTSELECTOR_H
#define DISZIPLINARTSELECTOR_H

#include "db/Punkte.h"
#include "db/TuvoDBString.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QGroupBox;
class TuvoComboBox;

/**
 * Lets the user choose a discipline, either as radio buttons in a group box
 * or as a combo box, and announces every change of the choice.
 *
 * The choices are (name, discipline number) pairs as the rule book lists
 * them. The selector announces its first choice at the end of construction,
 * before anyone can be connected; later it announces only real changes.
 */
class DisziplinArtSelector : public QWidget
{
    Q_OBJECT

public:
    /**
     * Builds the selector over the disciplines in list order and chooses the
     * initial discipline (the first entry when the list lacks it).
     */
    DisziplinArtSelector(QWidget *parent, const QList<TuvoDBString> &disciplines, DISZIPLINART initial, bool comboForm);

    /** The discipline whose name is shown as chosen; 0 when none is or the name is not in the list. */
    DISZIPLINART getDiszi() const;
    /** Chooses diszi (the first entry when the list lacks it) and announces it when that is a change. */
    void setDiszi(DISZIPLINART diszi);
    /**
     * Replaces the choices, for example by the same disciplines in another
     * language, keeping the chosen discipline when the new list has it.
     */
    void setDisziList(const QList<TuvoDBString> &disciplines);

signals:
    /** The chosen discipline changed to diszi. */
    void signalDisziChanged(DISZIPLINART diszi);

public slots:
    /** Reads the chosen discipline and announces it when it differs from the one announced last. */
    void changed();

private:
    void fillCombo();
    void buildRadioButtons();

    QList<TuvoDBString> m_disciplines;
    QButtonGroup *m_buttons = nullptr; // radio form only
    QGroupBox *m_box = nullptr; // radio form only
    QGridLayout *m_grid = nullptr;
    QList<QAbstractButton *> m_radios; // in list order
    TuvoComboBox *m_combo = nullptr; // combo form only
    QStringList m_names;
    DISZIPLINART m_current = 0;
};

#endif
