#ifndef STOREDSHEETS_H
#define STOREDSHEETS_H

#include "competition/SheetFilter.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <QtGlobal>

class ACCompetitorData;
class TuvoDB;

/**
 * The scoring sheets of the data file as the import looks for one that
 * stands for a sheet of the list: read once a stage in one query and kept
 * up to date with the sheets the run itself writes. It selects what the
 * sheet query of the layer (ACCompetitorData::getACCompetitors) selects with
 * the same filter (SheetFilter), from the columns as stored.
 *
 * The sheets are kept by ID, team, athlete and the checksum of their
 * exercises, and a look compares only the sheets under the rarest of the
 * filter's keys: lists whose sheets share their exercises, or have none,
 * cost a look no more than lists whose sheets differ.
 *
 * A sheet the run has decided to store and not yet written counts as
 * stored: a second equal entry of the list is then the same sheet, as it is
 * once the first is written.
 */
class StoredSheets
{
public:
    struct Sheet
    {
        /** 0 while the run's own sheet is not yet written. */
        int id = 0;
        QString name;
    };

    /**
     * Reads the file's sheets again; the run's own ones not yet written stay,
     * and so do its written ones that the file holds as written. False when
     * the file refused it.
     */
    bool read(TuvoDB &db);
    bool isRead() const { return m_read; }
    /** What the file holds must be read again before the next look (another program or an editor wrote). */
    void forget() { m_read = false; }

    /** The sheets the filter selects, in the order of their IDs, the run's unwritten ones last. */
    QVector<Sheet> select(const ACCompetitorData &filter) const;
    /** A sheet the run is about to store; the number to tell its ID by, once written. */
    int add(const ACCompetitorData &sheet);
    void written(int own, int id);
    /** The run's sheets not yet written are forgotten: their decisions are made again. */
    void forgetUnwritten();

    /** How many kept sheets the looks so far compared with their filter. */
    qint64 rowsVisited() const { return m_visited; }

private:
    struct Row
    {
        SheetColumns columns;
        /** The name as the sheet's record reads it. */
        QString name;
    };

    /** Sheets kept with their keys; the lists of row numbers are in ascending order. */
    struct Part
    {
        QVector<Row> rows;
        QHash<int, QVector<int>> byId;
        QHash<int, QVector<int>> byTeam;
        QHash<int, QVector<int>> byAthlete;
        QHash<qint32, QVector<int>> byChecksum;

        void append(const Row &row);
        void setId(int at, int id);
        /** The rows a look with the filter must compare: the shortest list of a key it has, null for all. */
        const QVector<int> *candidates(const SheetFilter &filter) const;
    };

    static Row rowOf(const ACCompetitorData &sheet);
    /** The columns the sheet query compares hold the same. */
    static bool sameColumns(const SheetColumns &a, const SheetColumns &b);
    /** The run's own rows become the kept ones, indexed anew. */
    void keepOwn(const QVector<Row> &kept);
    void collect(const SheetFilter &filter, const Part &part, QVector<Sheet> &found) const;

    bool m_read = false;
    Part m_file;
    Part m_own;
    mutable qint64 m_visited = 0;
};

#endif
