#ifndef SQLFAILURES_H
#define SQLFAILURES_H

/**
 * Announces that the running test function (and data row) provokes "SQL
 * FAILED" warnings, as many as it takes: for tests that break a table or fill
 * the disk on purpose and check what the code makes of it. Warnings of single,
 * known statements are announced one by one with expectSqlFailure instead.
 */
void announceSqlFailures();

#endif
