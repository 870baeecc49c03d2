#ifndef HELPER_ENTRYLISTS_H
#define HELPER_ENTRYLISTS_H

#include <QString>

/**
 * Entry lists of any length in every format the import reads, each as a
 * federation or a program of the family writes it: entry i is the singles
 * sheet "Kür <i>" (seven exercises of the generated rule books) of the
 * athlete Rita<i> Rad, born in 1971 + i % 30, with a UCI-ID, of one of
 * Clubs clubs whose names differ in their letters. A list imports without a
 * question into a data file that holds none of it, and again without one
 * into a file that holds part of it.
 */
namespace EntryLists {

enum Format { Xml, Xqz, Vasku, Xlsx, Xls };

constexpr int Clubs = 36;

/** The list's file name ending, by which the reader is chosen (".xml", ".xqz", ".xlsx", ".xls"). */
QString suffix(Format format);

/**
 * Writes the list of count entries, for the rule book of the year, to the
 * path; false when it could not be written. The workbooks hold a remark
 * beside every exercise, as filled-in forms do, so that their size follows
 * their entries as a list's does; an XLSX workbook keeps its texts in one
 * shared-strings part, as spreadsheet programs write it.
 */
bool write(Format format, int count, int year, const QString &path);

} // namespace EntryLists

#endif
