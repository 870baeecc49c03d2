#ifndef ACSHEETSELECTOR_H
#define ACSHEETSELECTOR_H

#include "competition/ACTeamData.h"
#include "widgets/TuvoDBSelector.h"

#include <QString>

class MeldeListeDB;
class TuvoDBString;

/**
 * The chooser of one scoring sheet of a team: the team's sheets by name,
 * in the order of their IDs (newest first in reversed order). It announces
 * the chosen sheet's ID and lets the user rename and delete the chosen
 * sheet; the database layer may refuse, and its reason is shown.
 *
 * A list that the data file does not give (another program holds it) is no
 * empty list: the sheets shown stay, with their team and order.
 */
class ACSheetSelector : public TuvoDBSelector
{
    Q_OBJECT

public:
    /** Flag bits: 1 renaming and deleting, 4 the sort button. */
    enum Flag { EditFlag = 1, SortFlag = 4 };

    ACSheetSelector(QWidget *parent, MeldeListeDB *db, int flags, const ACTeamData &team);

    using TuvoDBSelector::selected;

    const ACTeamData &team() const { return m_team; }

signals:
    /** The chosen sheet's ID; 0 when none is chosen. */
    void signalWbChanged(int WbID);

public slots:
    /** Lists the team's sheets; false, with the team and sheets shown before, when they could not be read. */
    bool setTeam(ACTeamData team);
    /**
     * Reads the team's sheets again; the chosen sheet stays chosen when it is
     * still listed. False, with the list as it was, when they could not be read.
     */
    bool updateList();
    void selected(const TuvoDBString *item);
    /** Renames the chosen sheet to the edit text; storedName receives the name as the file holds it. */
    void updateVilo(QString &errMsgReturn, QString &storedName);
    void delVilo(QString &errMsgReturn);

private slots:
    /** The sort button was clicked: the list in the other order, or the order shown and why not. */
    void sortOrderChosen(sortOrder_t order);

private:
    MeldeListeDB *m_db;
    ACTeamData m_team;
};

#endif
