#ifndef SHEETFILTER_H
#define SHEETFILTER_H

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

class ACCompetitorData;

/** The columns of a stored sheet (a row of table starter) that SheetFilter compares, as stored. */
struct SheetColumns
{
    /** The code of a character column that holds anything but one character (also NULL). */
    static constexpr int NoCode = -1;
    static constexpr int Places = 6;

    int id = 0;
    /** Negative for a joint start of several clubs. */
    int club = 0;
    /** s0 to s5; 0 is an empty place. */
    int athletes[Places] = {};
    /** m_w, Diszi and AK: see code(). */
    int gender = NoCode;
    int diszi = NoCode;
    int ak = NoCode;
    qint32 checksum = 0;
    int team = 0;
    /** WbName as stored. */
    QString name;

    /** The code of a character column's text: its only character, else NoCode. */
    static int code(const QString &text) { return text.size() == 1 ? text.at(0).unicode() : NoCode; }
};

/**
 * Which stored sheets a sheet used as a filter selects: the sheet query's
 * query by example. A sheet asked for by ID is that sheet whatever else the
 * filter holds; a team selects its sheets, else the discipline, one athlete
 * (in the first place) or, without athletes, the club (joint starts pass
 * every club), gender and age class (not with declared points) narrow it;
 * the exercises' checksum and the name always do; several athletes select
 * exactly that line-up, in any order.
 *
 * The conditions are worked out once from the filter, for the data layer's
 * query (sqlConditions, then lineUpMatches on each row it returns) and for a
 * look among sheets kept in memory (selects), so that both select the same.
 */
class SheetFilter
{
public:
    /** The conditions of a filter sheet; a null filter selects every sheet. */
    explicit SheetFilter(const ACCompetitorData *filter);

    /** The conditions as SQL on table starter, to be joined with AND; empty selects every row. */
    QStringList sqlConditions() const;
    /** The line-up condition, which the query checks on the rows the SQL conditions gave. */
    bool lineUpMatches(const int (&athletes)[SheetColumns::Places]) const;
    /** Whether the stored sheet is selected: every condition. */
    bool selects(const SheetColumns &row) const;

    /** The sheet ID asked for; 0 when not by ID. The keys below are 0 or empty then. */
    int id() const { return m_id; }
    /** The team every selected sheet rides for; 0 for any. */
    int team() const { return m_team; }
    /** The checksum every selected sheet's exercises have; 0 for any. */
    qint32 checksum() const { return m_checksum; }
    /** Athletes every selected sheet has among its places (positive, each once). */
    const QVector<int> &heldAthletes() const { return m_held; }

private:
    int m_id = 0;
    int m_team = 0;
    /** The character codes compared; 0 for no condition (no code is 0). */
    int m_diszi = 0;
    int m_gender = 0;
    int m_ak = 0;
    /** The athlete in the first place; 0 for any. */
    int m_first = 0;
    /** The club, also passed by joint starts; 0 for any. */
    int m_club = 0;
    qint32 m_checksum = 0;
    /** The name as the store writes it; null for any. */
    QString m_name;
    /** The line-up of two or more athletes, each once; empty for any. */
    QVector<int> m_lineUp;
    QVector<int> m_held;
};

#endif
