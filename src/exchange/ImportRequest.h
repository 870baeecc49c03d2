#ifndef IMPORTREQUEST_H
#define IMPORTREQUEST_H

#include <QString>
#include <QStringList>

#include <functional>

/**
 * Resolves the joins of a request path: every "*?" stands for one
 * whitespace character of a file or folder name, component by component.
 * Everything else in a name is literal ("(", "[", "+", a lone "*" or "?").
 * Of the entries of a folder, in name order ignoring case, the first whose
 * whole name matches wins. A path without "*", or one whose component
 * matches nothing, comes back unchanged.
 */
QString expandWildcardPath(const QString &path);

/**
 * The files named by the paths handed to the program (command line or a
 * second copy), in order. A file name with blanks may arrive split over
 * several entries: consecutive entries are joined with "*?" until the join
 * names a file. A join that never does while the next entry alone names a
 * file is dropped (logged), and that file is taken, so one stray fragment
 * does not swallow the files after it.
 */
QStringList requestedFiles(const QStringList &entries);

#endif
