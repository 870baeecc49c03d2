/*
 * Builds the HTML question shown before an interactive import from what the reader gets out of the
 * file: the reporting clubs, the competition with its date, the counts of athletes and entries,
 * and the first club's contact with a mailto link made by mailLink.
 */
#include "exchange/MeldeImportSummary.h"

#include "db/Club.h"
#include "db/Competition.h"
#include "exchange/formats/MeldeImporter.h"

#include <QLocale>
#include <QUrl>

QString MeldeImportSummary::text(MeldeImporter &reader)
{
    QString text = QStringLiteral("<html><b>");
    const bool read = reader.readAll();
    if (read) {
        for (const Club &club : reader.clubs)
            text += club.Name.toHtmlEscaped() + QStringLiteral("<br>");
    } else {
        text += QStringLiteral("???");
    }
    text += QStringLiteral(" </b> ") + tr("meldet");

    Competition competition;
    QString competitionName;
    // Without a readable competition the sentence ends right after "meldet", and the mail subject
    // is just "Meldung ".
    if (reader.readCompetition(competition)) {
        competitionName = competition.Name;
        text += tr(" für:<b> %1</b><br>am <b>%2</b>")
                    .arg(competition.Name.toHtmlEscaped(),
                        QLocale().toString(competition.Datum, QStringLiteral("dd MMMM yyyy")).toHtmlEscaped());
    }
    text += QStringLiteral(".<br><br>");
    text += tr("%1 Sportler<br>%2 Starter").arg(reader.athletes.size()).arg(reader.competitors.size());
    text += QStringLiteral("<br><br>");

    if (read && !reader.clubs.isEmpty()) {
        const Club &club = reader.clubs.first();
        const Athlete &contact = club.contact;
        const QString name = contact.displayName();
        if (!name.isEmpty() || !contact.Email.isEmpty()) {
            text += QStringLiteral("Kontakt:<br>") + name.toHtmlEscaped() + QStringLiteral("<br>Tel. ")
                + contact.Tel.toHtmlEscaped() + QStringLiteral("<br><a href=\"")
                + mailLink(club.Name, contact.Email, competitionName).toHtmlEscaped() + QStringLiteral("\">")
                + contact.Email.toHtmlEscaped() + QStringLiteral("</a><br><br>");
        }
    }
    text += tr("Wollen Sie die Meldung importieren?");
    return text;
}

QString MeldeImportSummary::mailLink(const QString &club, const QString &address, const QString &competition)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // DecodedMode lets QUrl encode the club name and brackets itself, while the query is handed
    // over already encoded: competition "Cup 1" gives subject=Meldung%20Cup%201.
    url.setPath(club + QLatin1Char('<') + address + QLatin1Char('>'), QUrl::DecodedMode);
    url.setQuery(QStringLiteral("subject=")
            + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("Meldung ") + competition)),
        QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}
