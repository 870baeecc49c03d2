/*
 * Builds an entry list as a QDomDocument from competitor sheets handed over one at a time, and
 * writes it once, from the destructor. exportStarter watches each sheet's database reads for a
 * lock while addStarter adds the sheet. The first sheet also writes the header. Each sheet adds
 * its head data and exercises under a start list created on first use, and addJudgements groups
 * its judgements into blocks through addBlockHead and addJudgement. The starter count sits in an
 * empty Anzahl element until documentBytes serialises the tree. Unless a refusal was recorded, the
 * destructor's writeFile writes plain or compressed bytes and then drops the document.
 */
#include "exchange/formats/XmlExporter.h"

#include "competition/ACJudgementData.h"
#include "competition/MeldeListeDB.h"
#include "competition/WertungListeDB.h"
#include "db/Club.h"
#include "db/Competition.h"
#include "db/ExpandedAthlete.h"
#include "db/MessageSeam.h"
#include "db/Punkte.h"
#include "db/TimeSource.h"
#include "db/TuvoUtil.h"
#include "exchange/formats/ExchangeLog.h"
#include "exchange/formats/XqzFormat.h"
#include "rulebook/ReglementDB.h"
#include "sheets/ACCompetitorSheet.h"
#include "sheets/SheetPrintHeader.h"
#include "sheets/Wertungsbogen.h"

#include <QSettings>
#include <QTextStream>

namespace {

// No real host: the user names the stylesheet's address in the settings.
const char *const PlaceholderStylesheet = "http://www.example.org/xml/2005/ViLoExport.xsl";

// Maps age class 1 to 7 onto a letter of the string by position: 1 gives 'D', 4 gives 'A' and 7
// gives 'E'. Any other value, 0 included, gives '?', which the importer refuses as no valid age
// class.
QString ageClassLetter(AK ak)
{
    static const char letters[] = "DCBASJE";
    return QString(QLatin1Char(ak >= 1 && ak <= 7 ? letters[ak - 1] : '?'));
}

QString genderLetter(Geschlecht gender)
{
    return QString(QLatin1Char(geschlechtChar(gender)));
}

// Takes a score in hundredths and formats it with formatPunkte. The Abzug attributes and the
// Ausgefahren text use it, and the importer reads them back with parsePunkte.
QString points(int hundredths)
{
    return QString::fromLatin1(formatPunkte(Punkte_t(hundredths)));
}

// Only the four listed states get a name; any other state writes an empty Status. The importer
// leaves an empty Status at state 0.
QString stateText(int state)
{
    switch (state) {
    case ACJudgementData::StateBrokenOff:
        return QStringLiteral("Abgebrochen");
    case ACJudgementData::StateClosed:
        return QStringLiteral("Abgeschlossen");
    case ACJudgementData::StateCertificate:
        return QStringLiteral("Attest");
    case ACJudgementData::StateAbsent:
        return QStringLiteral("Fehlt");
    default:
        return QString();
    }
}

} // namespace

const char *const XmlExporter::StylesheetSetting = "xmlStylesheetUrl";

XmlExporter::XmlExporter(const QString &fileName, int starterCount, int responsibleClubId, bool compress)
    : MeldeExporter(fileName, starterCount, responsibleClubId), m_compress(compress)
{
    if (fileName.isEmpty())
        return;
    // The root and its Version and Datum children are created first, so Software, Wettkampf and
    // Startpositionen all follow them in document order.
    m_root = m_document.createElement(QStringLiteral("Meldung"));
    m_document.appendChild(m_root);
    addText(m_root, QStringLiteral("Version"), QStringLiteral("20030602"));
    // The export date comes from TimeSource, not straight from the system clock. It is written as
    // day.month.year with leading zeros.
    addText(m_root, QStringLiteral("Datum"), TimeSource::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

XmlExporter::~XmlExporter()
{
    // A refusal recorded by exportStarter takes precedence over writing: the partial document goes
    // with the object. The refusal text is HTML-escaped because the message is rich text.
    if (!m_refusal.isEmpty()) {
        qCWarning(zelmoExchange) << "XmlExporter: not written, the data file refused a read:" << fileName;
        MessageSeam::inform(nullptr, MessageBox::Critical, QStringLiteral("XmlExporter"),
            fileName.toHtmlEscaped() + QStringLiteral("<p>") + tr("Die Datei wurde nicht geschrieben: ")
                + m_refusal.toHtmlEscaped(),
            Qt::RichText);
        return;
    }
    // A null document means either an empty file name or a document already written and cleared by
    // writeFile. This check is what stops a second write.
    if (!m_document.isNull())
        writeFile();
}

QString XmlExporter::stylesheetUrl()
{
    // The per-user setting is read on every call, so a change applies to the next document. While
    // it is unset, the placeholder address is returned.
    return QSettings().value(QLatin1String(StylesheetSetting), QString::fromLatin1(PlaceholderStylesheet)).toString();
}

// Appends a tag element holding one text node under parent. An empty text still creates the
// element, so callers guard fields that must be absent, such as Startnummer.
QDomElement XmlExporter::addText(QDomElement &parent, const QString &tag, const QString &text)
{
    QDomElement element = m_document.createElement(tag);
    element.appendChild(m_document.createTextNode(text));
    parent.appendChild(element);
    return element;
}

bool XmlExporter::exportWertungsbogen(Wertungsbogen *form)
{
    if (m_document.isNull() || !form)
        return false;
    // The older form is wrapped in a full sheet that uses the empty competition for sheets. It
    // then takes the same path as any other sheet, lock watch included.
    ACCompetitorSheet sheet(
        form->database(), ACCompetitorData(form->starter()), form->reglement(), Competition::emptyForSheets());
    return exportStarter(&sheet);
}

bool XmlExporter::exportStarter(ACCompetitorSheet *sheet)
{
    // Once one sheet has been refused, every later sheet is refused at once, since the file will
    // not be written anyway.
    if (m_document.isNull() || !sheet || !m_refusal.isEmpty())
        return false;
    // A layer reads a query that failed as an empty answer; the file's count of locks tells.
    const TuvoLockWatch watch(sheet->db);
    // The watch exists before addStarter runs, so it sees every read the sheet makes. A lock met
    // midway leaves a partly built starter in the tree, but the destructor then writes nothing.
    const bool added = addStarter(sheet);
    if (watch.metLock()) {
        m_refusal = watch.refusalText();
        return false;
    }
    return added;
}

bool XmlExporter::addStarter(ACCompetitorSheet *sheet)
{
    // The header is written from the first sheet that arrives, so that sheet's rule book and
    // competition stand for the whole file.
    if (m_headerPending) {
        writeHeader(sheet);
        m_headerPending = false;
    }
    // The start list is created with an empty Anzahl child and starterCount reset to 0. From then
    // on the count holds the number of sheets added, replacing the constructor's value;
    // documentBytes writes it into Anzahl.
    if (m_startList.isNull()) {
        m_startList = m_document.createElement(QStringLiteral("Startpositionen"));
        m_root.appendChild(m_startList);
        m_startList.appendChild(m_document.createElement(QStringLiteral("Anzahl")));
        starterCount = 0;
    }

    SheetPrintHeader header;
    sheet->getHeader(header);
    const ACCompetitorData &competitor = sheet->competitor;
    // For a joint start, club and federation go into each athlete entry rather than the head,
    // because the athletes come from several clubs. addAthlete receives the same flag.
    const bool jointStart = sheet->team.isStartgemeinschaft();

    QDomElement starter = m_document.createElement(QStringLiteral("Starter"));
    m_startList.appendChild(starter);
    QDomElement head = m_document.createElement(QStringLiteral("Kopfdaten"));
    starter.appendChild(head);
    addText(head, QStringLiteral("Disziplin"), header.category);
    addText(head, QStringLiteral("AK"), ageClassLetter(competitor.getAgeClass()));
    addText(head, QStringLiteral("Geschlecht"), genderLetter(competitor.getGender()));
    addText(head, QStringLiteral("WBName"), header.sheetName);
    // When the start number is empty the element is left out; the importer then finds no element
    // and keeps start number 0.
    if (!header.startNumber.isEmpty())
        addText(head, QStringLiteral("Startnummer"), header.startNumber);
    if (!jointStart) {
        addText(head, QStringLiteral("Verein"), header.clubs);
        addText(head, QStringLiteral("Verband"), header.federations);
    }
    QDomElement best = m_document.createElement(QStringLiteral("Bestleistung"));
    head.appendChild(best);
    addText(best, QStringLiteral("Punkte"), header.bestPoints);
    addText(best, QStringLiteral("Datum"), header.bestDate);
    addText(best, QStringLiteral("Ort"), header.bestPlace);
    // Team name and mail are written only for a team stored with a non-zero ID, and an empty mail
    // is left out.
    if (sheet->team.getTeamData().ID != 0) {
        addText(head, QStringLiteral("TeamName"), competitor.team.Name);
        if (!competitor.team.Email.isEmpty())
            addText(head, QStringLiteral("TeamMail"), competitor.team.Email);
    }
    TuvoDBList<ExpandedAthlete> athletes;
    // Group 0 holds the athletes and group 1 the substitutes. Each is written under its own tag so
    // the importer can restore the same role.
    sheet->getAthletes(athletes, 0, false);
    for (const ExpandedAthlete &athlete : athletes)
        addAthlete(head, QStringLiteral("Sportler"), athlete, jointStart);
    athletes.clear();
    sheet->getAthletes(athletes, 1, false);
    for (const ExpandedAthlete &athlete : athletes)
        addAthlete(head, QStringLiteral("Substitute"), athlete, jointStart);

    // Every filled slot is written, also a number the current rule book lacks:
    // the checksum covers it, and a reader with another book may know it.
    QDomElement form = m_document.createElement(QStringLiteral("Wertungsbogen"));
    starter.appendChild(form);
    // LaufendeNummer is 1-based: slot 0 is written as 1 and the last slot as SlotCount, the range
    // the importer accepts. Empty slots leave gaps in the numbering instead of renumbering the
    // rest.
    for (int i = 0; i < ACFigureIdList::SlotCount; ++i) {
        const QString number = competitor.getFigure(i);
        if (number.isEmpty())
            continue;
        QDomElement exercise = m_document.createElement(QStringLiteral("Uebung"));
        form.appendChild(exercise);
        addText(exercise, QStringLiteral("LaufendeNummer"), QString::number(i + 1));
        addText(exercise, QStringLiteral("Uebungsnummer"), number);
    }
    addText(form, QStringLiteral("Aufgestellt"), header.declaredPoints);
    addText(form, QStringLiteral("Pruefsumme"), header.checksum);

    addJudgements(starter, sheet);
    // starterCount grows only here, so Anzahl equals the number of Starter elements appended since
    // the start list was created.
    ++starterCount;
    return true;
}

void XmlExporter::writeHeader(ACCompetitorSheet *sheet)
{
    QDomElement software = m_document.createElement(QStringLiteral("Software"));
    m_root.appendChild(software);
    // Program and release are fixed texts. The rule-book version is added only when the sheet has
    // a rule book.
    addText(software, QStringLiteral("Programm"), QStringLiteral("ViLo2008-Qt"));
    addText(software, QStringLiteral("Release"), QStringLiteral("4.4.7.1"));
    if (sheet->reglement)
        addText(software, QStringLiteral("Reglement"), sheet->reglement->getVersion());

    const Competition &competition = sheet->getCompetition();
    QDomElement event = m_document.createElement(QStringLiteral("Wettkampf"));
    m_root.appendChild(event);
    // The competition's texts pass through sqlSafe before entering the document, and the date is
    // written as day.month.year.
    addText(event, QStringLiteral("Name"), sqlSafe(competition.Name));
    addText(event, QStringLiteral("Ort"), sqlSafe(competition.Ort));
    addText(event, QStringLiteral("Ausrichter"), sqlSafe(competition.Veranstalter));
    addText(event, QStringLiteral("Datum"), competition.Datum.toString(QStringLiteral("dd.MM.yyyy")));

    // A responsible club of 0 writes no Verantwortlich block. A club that cannot be read still
    // writes the block, with every field taken from the cleared club.
    if (responsibleClubId != 0) {
        Club club;
        if (!sheet->db || !sheet->db->getVerein(club, responsibleClubId, false)) {
            qCWarning(zelmoExchange) << "XmlExporter: responsible club" << responsibleClubId << "not readable";
            club.clear();
        }
        const Athlete &contact = club.contact;
        QDomElement responsible = m_document.createElement(QStringLiteral("Verantwortlich"));
        m_root.appendChild(responsible);
        addText(responsible, QStringLiteral("Name"), contact.displayName());
        addText(responsible, QStringLiteral("Strasse"), contact.Str);
        // Postcode and town are joined by '/'. The importer splits at the first '/', so a town
        // that itself contains '/' comes back whole.
        addText(responsible, QStringLiteral("Ort"), contact.PLZ + QLatin1Char('/') + contact.Ort);
        addText(responsible, QStringLiteral("Telefon"), contact.Tel);
        addText(responsible, QStringLiteral("Fax"), contact.Fax);
        addText(responsible, QStringLiteral("Email"), contact.Email);
    }
}

void XmlExporter::addAthlete(QDomElement &parent, const QString &tag, const ExpandedAthlete &athlete, bool jointStart)
{
    QDomElement entry = m_document.createElement(tag);
    parent.appendChild(entry);
    const QDate born = athlete.birthDate;
    // An invalid birth date writes Jahrgang 0 and Tag and Monat 0. On import, year 0 yields an
    // invalid QDate, so an unknown birth date stays unknown.
    const bool valid = born.isValid();
    addText(entry, QStringLiteral("Lizenznummer"), athlete.Lizense);
    addText(entry, QStringLiteral("Nation"), athlete.Nation);
    addText(entry, QStringLiteral("Jahrgang"), QString::number(valid ? born.year() : 0));
    addText(entry, QStringLiteral("Name"), athlete.displayName());
    addText(entry, QStringLiteral("Vorname"), athlete.Vorname);
    addText(entry, QStringLiteral("Nachname"), athlete.Nachname);
    addText(entry, QStringLiteral("Geschlecht"), genderLetter(athlete.gender));
    QDomElement birth = m_document.createElement(QStringLiteral("Geb"));
    birth.setAttribute(QStringLiteral("Tag"), valid ? born.day() : 0);
    birth.setAttribute(QStringLiteral("Monat"), valid ? born.month() : 0);
    entry.appendChild(birth);
    if (jointStart) {
        addText(entry, QStringLiteral("Verein"), athlete.clubName);
        addText(entry, QStringLiteral("Verband"), athlete.clubVerband);
    }
}

void XmlExporter::addJudgements(QDomElement &starter, ACCompetitorSheet *sheet)
{
    // block is null until the first judgement, so the first judgement always opens a block;
    // previousCompetition starts at 0 only for that comparison.
    QDomElement block;
    int previousCompetition = 0;
    for (int i = 0; i < sheet->judgements.size(); ++i) {
        const ACJudgementData judgement = sheet->judgements.at(i);
        // Juries of one competition share a block; training judgements (jury 0) stand alone.
        if (block.isNull() || judgement.WettID != previousCompetition || judgement.Gericht == 0) {
            block = m_document.createElement(QStringLiteral("Wertungsblatt"));
            starter.appendChild(block);
            // Each block's head comes from the judgement that opens it. Example: juries 1 and 2 of
            // competition 5 followed by two training judgements give three blocks. The first holds
            // juries 1 and 2, and each training judgement gets a block of its own.
            addBlockHead(block, sheet, judgement);
        }
        previousCompetition = judgement.WettID;
        addJudgement(block, sheet, judgement);
    }
}

void XmlExporter::addBlockHead(QDomElement &block, ACCompetitorSheet *sheet, const ACJudgementData &judgement)
{
    QDomElement event = m_document.createElement(QStringLiteral("Wettkampf"));
    block.appendChild(event);
    Competition competition;
    // Only a WertungListeDB can look up the competition. With another database, with jury 0 or
    // after a failed lookup, the block is headed as training with the judgement's own time stamp.
    auto *judgementDb = dynamic_cast<WertungListeDB *>(sheet->db);
    if (judgement.Gericht != 0 && judgementDb && judgementDb->getWettkampf(competition, judgement.WettID)) {
        event.setAttribute(QStringLiteral("Name"), competition.Name);
        event.setAttribute(QStringLiteral("Datum"), competition.Datum.toString(QStringLiteral("yyyy-MM-dd")));
    } else {
        event.setAttribute(QStringLiteral("Name"), QStringLiteral("Training"));
        event.setAttribute(QStringLiteral("Datum"), judgement.timeStamp.toString(QStringLiteral("yyyy-MM-dd")));
        event.setAttribute(QStringLiteral("Zeit"), judgement.timeStamp.toString(QStringLiteral("hh:mm")));
    }
    addText(block, QStringLiteral("Status"), stateText(judgement.State));
    QDomElement chief = m_document.createElement(QStringLiteral("Obmann"));
    chief.setAttribute(QStringLiteral("Name"), judgement.Obmann);
    block.appendChild(chief);
    const ACJudgementTimes &times = judgement.times;
    // Times are written only when set, and each mark 1 to 6 only when it is non-zero. Marks are
    // read as a signed byte, so a stored 0xFF is written as -1.
    if (times.isSet()) {
        QDomElement clock = m_document.createElement(QStringLiteral("Zeiten"));
        clock.setAttribute(QStringLiteral("total"), QString::fromLatin1(formatZeit(times.total)));
        for (int k = 1; k <= 6; ++k) {
            if (times.mark(k) != 0)
                clock.setAttribute(QStringLiteral("m%1").arg(k), int(static_cast<int8_t>(times.mark(k))));
        }
        block.appendChild(clock);
    }
}

void XmlExporter::addJudgement(QDomElement &block, ACCompetitorSheet *sheet, const ACJudgementData &judgement)
{
    QDomElement jury = m_document.createElement(QStringLiteral("Wertung"));
    jury.setAttribute(QStringLiteral("Kampfgericht"), judgement.Gericht);
    block.appendChild(jury);
    QDomElement announcer = m_document.createElement(QStringLiteral("Ansager"));
    announcer.setAttribute(QStringLiteral("Name"), judgement.Ansager);
    jury.appendChild(announcer);
    QDomElement scribe = m_document.createElement(QStringLiteral("Schreiber"));
    scribe.setAttribute(QStringLiteral("Name"), judgement.Schreiber);
    jury.appendChild(scribe);

    // The letters name the mark fields and are indexed directly by the field number from FieldX to
    // FieldP.
    static const char *const letters[] = { "X", "W", "S", "O", "P" };
    bool tactical = false;
    // Rows without any mark are skipped, and LfdNr is the row index itself. The importer takes row
    // 0 as the marks before the start and row 31 as those after the end.
    for (int row = 0; row < ACJudgementData::RowCount; ++row) {
        const MarkRecord &marks = judgement.marks.at(size_t(row));
        if (marks.isEmpty())
            continue;
        QDomElement exercise = m_document.createElement(QStringLiteral("Uebung"));
        exercise.setAttribute(QStringLiteral("LfdNr"), row);
        for (int field = MarkRecord::FieldX; field <= MarkRecord::FieldP; ++field) {
            // Zero fields are left out; the importer reads a missing attribute as 0.
            if (marks.value(field) != 0)
                exercise.setAttribute(QLatin1String(letters[field]), marks.value(field));
        }
        // A row with a tactical count marks the judgement as tactical, which adds the Taktisch
        // deduction below. Without any such row, that attribute is absent.
        if (marks.taktCount != 0) {
            tactical = true;
            exercise.setAttribute(QStringLiteral("T"), QStringLiteral("+%1").arg(marks.taktCount));
            exercise.setAttribute(QStringLiteral("TP"), marks.toText(MarkRecord::FieldTaktPoints, true));
        }
        jury.appendChild(exercise);
    }
    QDomElement deduction = m_document.createElement(QStringLiteral("Abzug"));
    deduction.setAttribute(QStringLiteral("Ausf"), points(judgement.AbzugAusf));
    deduction.setAttribute(QStringLiteral("Schw"), points(judgement.AbzugSchw));
    if (tactical)
        deduction.setAttribute(QStringLiteral("Taktisch"), points(judgement.taktischePunkte()));
    jury.appendChild(deduction);
    // The final score is computed from the sheet's declared points, so it depends on the
    // competitor, not only on the judgement.
    addText(jury, QStringLiteral("Ausgefahren"), points(judgement.result(sheet->getAufgestellt())));
}

QByteArray XmlExporter::documentBytes()
{
    if (m_document.isNull())
        return QByteArray();
    // Anzahl is rewritten on every call: the old text nodes are removed and the current count
    // appended. If no sheet was added, the start list is null, the lookup finds nothing and no
    // count is written.
    QDomElement count = m_startList.firstChildElement(QStringLiteral("Anzahl"));
    if (!count.isNull()) {
        while (count.hasChildNodes())
            count.removeChild(count.firstChild());
        count.appendChild(m_document.createTextNode(QString::number(starterCount)));
    }
    QByteArray bytes;
    QTextStream stream(&bytes, QIODevice::WriteOnly);
    stream.setCodec("UTF-8");
    stream.setGenerateByteOrderMark(false);
    // The declaration and the stylesheet instruction are written by hand, because the tree has no
    // declaration node of its own. With the byte order mark turned off, the bytes begin with the
    // declaration.
    stream << QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(QLatin1String("UTF-8"));
    // The address is HTML-escaped so that a quote or ampersand in the setting cannot end the href
    // attribute early.
    stream
        << QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"%1\" ?>\n").arg(stylesheetUrl().toHtmlEscaped());
    // The tree is saved with an indentation of one space per level.
    m_document.save(stream, 1);
    stream.flush();
    return bytes;
}

void XmlExporter::writeFile()
{
    const QByteArray bytes = documentBytes();
    QString error;
    // Whether compressed or plain, the bytes are written by one call that fills error when it
    // fails.
    const bool written = m_compress ? compressToFile(bytes, fileName, &error) : writeWholeFile(bytes, fileName, &error);
    if (!written) {
        qCWarning(zelmoExchange) << "XmlExporter: cannot write" << fileName << error;
        MessageSeam::inform(nullptr, MessageBox::Critical, QStringLiteral("XmlExporter"),
            QString::fromLocal8Bit(fileNameLocal8Bit).toHtmlEscaped() + QStringLiteral("<br>")
                + fileName.toHtmlEscaped() + QStringLiteral("<p>") + tr("Die Datei kann nicht angelegt werden: ")
                + error.toHtmlEscaped(),
            Qt::RichText);
    }
    // Clearing the document makes later exports fail and makes the destructor's null check skip,
    // so the file is written at most once.
    m_document = QDomDocument();
    m_root = QDomElement();
    m_startList = QDomElement();
}
