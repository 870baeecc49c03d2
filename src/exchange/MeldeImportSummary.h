#ifndef MELDEIMPORTSUMMARY_H
#define MELDEIMPORTSUMMARY_H

#include <QCoreApplication>
#include <QString>

class MeldeImporter;

/**
 * The question asked before an interactive import: who reports, for which
 * competition, how many athletes and entries, whom to contact. Every text
 * taken from the file is escaped for HTML, and the mail link is a mailto
 * address built and percent-encoded by QUrl, so a file cannot put markup or
 * another link into the box.
 */
class MeldeImportSummary
{
    Q_DECLARE_TR_FUNCTIONS(MeldeImportDialog)

public:
    /** Reads the file through the reader (readAll, readCompetition) and returns the box's text. */
    static QString text(MeldeImporter &reader);
    /** The mailto address of the link: "club<address>" with the subject "Meldung " and the competition. */
    static QString mailLink(const QString &club, const QString &address, const QString &competition);
};

#endif
