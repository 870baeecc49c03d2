#ifndef STOREDSHEETS_H
#define STOREDSHEETS_H

#include <QHash>
#include <QString>
#include <QVector>

class ACCompetitorData;
class TuvoDB;

/**
 * The scoring sheets of the data file as the import looks for one that
 * stands for a sheet of the list: read once a stage in one query, kept by
 * the checksum of their exercises, and kept up to date with the sheets the
 * run itself writes, so that a look costs the sheets of the same exercises,
 * not a query that grows with the file. It selects what the sheet query of
 * the layer (ACCompetitorData::getACCompetitors) selects with the same
 * filter, from the columns as stored.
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
    /** A sheet of the file, not the run's, with the same name, that the sheet's own filter selects: its ID, else 0. */
    int storedByOthers(const ACCompetitorData &sheet) const;

private:
    /** A sheet's columns as the sheet query compares them. */
    struct Row
    {
        Sheet sheet;
        int club = 0;
        int athletes[6] = {};
        QString gender;
        QString diszi;
        QString ak;
        qint32 checksum = 0;
        int team = 0;
    };

    static Row rowOf(const ACCompetitorData &sheet);
    /** The columns the sheet query compares hold the same. */
    static bool sameColumns(const Row &a, const Row &b);
    static bool selects(const ACCompetitorData &filter, const Row &row);
    static void collect(const ACCompetitorData &filter, const QVector<Row> &rows,
        const QHash<qint32, QVector<int>> &byChecksum, QVector<Sheet> &found);

    bool m_read = false;
    QVector<Row> m_file;
    QHash<qint32, QVector<int>> m_fileByChecksum;
    QVector<Row> m_own;
    QHash<qint32, QVector<int>> m_ownByChecksum;
};

#endif
