#include "exchange/MeldeImportEngine.h"

#include "competition/MeldeListeDB.h"
#include "db/Competition.h"
#include "db/TuvoUtil.h"
#include "db/TuvoWait.h"
#include "exchange/ExchangeLog.h"
#include "exchange/ImportWrites.h"
#include "exchange/MeldeImporter.h"
#include "exchange/StoredTeams.h"
#include "rulebook/ReglementDB.h"
#include "sheets/ACCompetitorSheet.h"
#include "sheets/SheetPrintHeader.h"

#include <QDebug>
#include <QHash>
#include <QSet>

#include <optional>

namespace {

const QString importerTitle = QStringLiteral("ViLo-Qt Importer");

/**
 * The translation of every reference of a list from file IDs to database
 * IDs, each entry once. References the file does not list become 0: an ID of
 * the file must never reach the data file, where it would name another record.
 */
void translate(QList<int> &references, const QHash<int, int> &databaseIds)
{
    for (int &reference : references) {
        if (reference != 0)
            reference = databaseIds.value(reference, 0);
    }
}

/** File ID to database ID by list position, the first of equal file IDs winning. */
template<typename Record> QHash<int, int> pairIds(const TuvoDBList<Record> &fromFile, const TuvoDBList<Record> &merged)
{
    QHash<int, int> ids;
    const int count = qMin(fromFile.size(), merged.size());
    for (int i = 0; i < count; ++i) {
        if (!ids.contains(fromFile.at(i).ID))
            ids.insert(fromFile.at(i).ID, qMax(0, merged.at(i).ID));
    }
    return ids;
}

} // namespace

MeldeImportEngine::MeldeImportEngine() = default;

MeldeImportEngine::~MeldeImportEngine() = default;

bool MeldeImportEngine::importEntries(MeldeImporter *reader, MeldeListeDB *db, ReglementDB *reglement)
{
    importedSheetIds.clear();
    competitors.clear();
    // The file is read before the data file is touched: a file that cannot be read is told as such.
    if (!readAddresses(reader))
        return false;
    beginWrites(db);
    QString report;
    const bool done = runEntries(reader, db, reglement, report);
    // A refusal is told by the caller, with what was taken over until then.
    if (!endWrites(db))
        return false;
    if (!report.isEmpty() && !reader->quiet)
        showMessage(report, MessageBox::Information, Qt::RichText);
    return done;
}

bool MeldeImportEngine::runEntries(MeldeImporter *reader, MeldeListeDB *db, ReglementDB *reglement, QString &report)
{
    if (!mergeAddresses(db))
        return false;
    if (!importTeams(reader, db))
        return false;

    if (competitors.isEmpty()) {
        errorText = tr("keinen 'Starter' gefunden.") + QStringLiteral("<br><br>") + reader->errorText;
        qCDebug(zelmoExchange) << "MeldeImportEngine:" << errorText;
        // What was merged is reported all the same: clubs, athletes and teams are stored.
        report = summary + QStringLiteral("<br>") + tr("keinen 'Starter' gefunden.");
        return true;
    }

    // Nobody is left to answer the question of the rule book's year.
    if (stopsForTheEnd())
        return false;
    int year = reader->reglementYear();
    if (year <= 0)
        year = 2006;
    const bool accepted = checkReglementYear(reglement, year);
    if (accepted) {
        // The sheet reads its team as it is made; the stored sheets are read once for the stage, and again only
        // when another program wrote.
        std::optional<ACCompetitorSheet> sheet;
        int identical = 0;
        m_sheets = StoredSheets();
        const bool stored = runStage(
            db, tr("Wertungsbögen"),
            [&] {
                if (!sheet)
                    sheet.emplace(db, reglement, Competition());
                return m_sheets.read(*db);
            },
            competitors.size(), [&](int i) { return importSheet(*sheet, competitors.at(i), identical); },
            [&] {
                summary += tr("<br><b>%1 neue</b> Wertungsbögen übernommen<br><b>%2 identische</b> Wertungsbögen "
                              "ignoriert<br>")
                               .arg(importedSheetIds.size())
                               .arg(identical);
            });
        if (!stored)
            return false;
    }
    report = summary;
    return accepted;
}

bool MeldeImportEngine::importSheet(ACCompetitorSheet &sheet, const ACCompetitorData &competitor, int &identical)
{
    MeldeListeDB *db = sheet.db;
    // The sheet reads its team and its athletes from the data file, its exercises from the rule book; nothing of
    // either is held for it.
    const TuvoLockWatch book(sheet.reglement);
    sheet.setCompetitor(competitor);
    if (!prepareSheet(sheet))
        return false;
    bool checked;
    {
        // A sheet is checked thousands of times a run: another program's hold
        // on the rule book stops the run after a click's wait, not after the
        // usual wait at every sheet.
        const TuvoClickWait ruleBook;
        checked = sheet.testAll(false);
    }
    // A sheet whose athletes or exercises could not be read is no faulty sheet.
    if (lockMet()) {
        refused(db, Step::Reading);
        return false;
    }
    if (book.metLock()) {
        refused(sheet.reglement, Step::Reading, true);
        return false;
    }
    if (!checked) {
        if (!beforeAsking(db))
            return false;
        importError(sheet);
        return true;
    }
    const Existing existing = findExistingSheet(sheet);
    if (existing == Existing::Refused) {
        refused(db, Step::Reading);
        return false;
    }
    if (existing == Existing::Stored) {
        ++identical;
        return true;
    }
    // The sheet has just passed its checks unchanged: it is stored as
    // testAndSave would store a new sheet, without checking it twice.
    if (interactive) {
        if (!commitWrites(db))
            return false;
        editSheet(sheet);
        // One the editor stored is in the file already, as the editor left it.
        if (sheet.competitor.ID > 0)
            importedSheetIds.append(sheet.competitor.ID);
        m_sheets.forget();
        return true;
    }
    // A full disk refuses every later sheet as well: the run stops at the first, one box.
    const int own = m_sheets.add(sheet.competitor);
    writeRecord([this, db, own, &identical, decided = sheet.competitor]() mutable {
        // Another program stored the same sheet since the sheets were read: it is that one.
        if (readAgain() && m_sheets.storedByOthers(decided) > 0) {
            ++identical;
            return true;
        }
        if (db->insertACCompetitor(decided) <= 0 || decided.ID <= 0)
            return false;
        const int id = decided.ID;
        m_sheets.written(own, id);
        whenKept([this, id] { importedSheetIds.append(id); });
        return true;
    });
    return true;
}

bool MeldeImportEngine::importTeams(MeldeImporter *reader, MeldeListeDB *db)
{
    competitors = reader->competitors;
    const QHash<int, int> clubIds = pairIds(reader->clubs, clubs);
    const QHash<int, int> athleteIds = pairIds(reader->athletes, athletes);
    for (ACCompetitorData &competitor : competitors) {
        // Club 0 stands for a line-up of several clubs and stays.
        if (competitor.clubID != 0)
            competitor.clubID = clubIds.value(competitor.clubID, 0);
        translate(competitor.team.athletes, athleteIds);
        translate(competitor.team.substitutes, athleteIds);
    }

    // The same and the similar team always ride the same discipline.
    QHash<int, StoredTeams> teamsOfDiscipline;
    // The teams this run stored, which it does not compare with (see mergeClubs).
    QSet<int> own;
    const auto readTeams = [&] {
        TuvoDBList<ACTeamData> stored;
        if (!db->getTeams(stored))
            return false;
        teamsOfDiscipline.clear();
        for (const ACTeamData &team : qAsConst(stored)) {
            if (!own.contains(team.ID))
                teamsOfDiscipline[team.diszi].append(team);
        }
        return true;
    };
    int added = 0;
    int updated = 0;
    int identical = 0;
    const auto mergeTeam = [&](int i) {
        ACCompetitorData &competitor = competitors[i];
        competitor.ID = 0;
        competitor.team.ID = 0;
        ACTeamData team = competitor.team;
        if (team.Name.isEmpty())
            team.setName(competitor.name);

        ACTeamData *found = nullptr;
        if (!lookUp(db, teamsOfDiscipline[team.diszi], team, found))
            return false;
        if (found && found->ID > 0) {
            competitor.team.ID = found->ID;
            competitor.team.Name = found->Name;
            if (team.bestDate.isValid() && (!found->bestDate.isValid() || found->bestDate < team.bestDate)) {
                ACTeamData better = *found;
                better.bestDate = team.bestDate;
                better.bestPlace = team.bestPlace;
                better.bestValue = team.bestValue;
                // The list keeps what the run decided the data file holds; a refused write stops the run.
                *found = better;
                writeRecord([&, better]() mutable {
                    if (!db->updateTeam(better))
                        return false;
                    whenKept([&updated] { ++updated; });
                    return true;
                });
            } else {
                ++identical;
            }
            // Storing a sheet writes its personal best into the team's row: the
            // sheet carries the team's best, so an older one never replaces it.
            competitor.team.bestDate = found->bestDate;
            competitor.team.bestPlace = found->bestPlace;
            competitor.team.bestValue = found->bestValue;
        } else if (!team.Email.isEmpty() || !team.substitutes.isEmpty()) {
            writeRecord([&, i, team]() mutable {
                ACCompetitorData &decided = competitors[i];
                // Another program stored the same team since the teams were read: it is that one.
                const ACTeamData *same = readAgain() ? teamsOfDiscipline[team.diszi].findSame(team, false) : nullptr;
                if (same && same->ID > 0) {
                    decided.team.ID = same->ID;
                    ++identical;
                    return true;
                }
                const int id = db->insertTeam(team);
                if (id <= 0)
                    return false;
                decided.team.ID = id;
                own.insert(id);
                whenKept([&added] { ++added; });
                return true;
            });
        }
        return true;
    };
    return runStage(db, tr("Mannschaften"), readTeams, competitors.size(), mergeTeam, [&] {
        summary += tr("<br><b>%1 neue</b> Teams übernommen<br><b>%2</b> Teams <b>aktualisiert</b><br><b>%3 "
                      "identische</b> Teams ignoriert<br>")
                       .arg(added)
                       .arg(updated)
                       .arg(identical);
    });
}

QStringList MeldeImportEngine::reglementChanges(int year)
{
    enum Line { L2011, L2012, L2014, L2016, L2020, L2021, L2022, L2025, L0 };
    QList<Line> lines;
    if (year == 2010)
        lines = { L2011, L2012, L2014, L2016, L2020, L2021, L2022, L2025 };
    else if (year == 2011)
        lines = { L2012, L2014, L2016, L2020, L2021, L2022, L2025 };
    else if (year == 2012 || year == 2013)
        lines = { L2014, L2016, L2020, L2021, L2022, L2025 };
    else if (year == 2014 || year == 2015)
        lines = { L2016, L2020, L2021, L2022, L2025 };
    else if (year >= 2016 && year <= 2019)
        lines = { L2020, L2021, L2022, L2025 };
    else if (year == 2020)
        lines = { L2021, L2022, L2025 };
    else if (year == 2022)
        lines = { L2022, L2025 };
    else if (year == 2025)
        lines = { L2025 };
    else
        lines = { L0 };

    QStringList texts;
    for (Line line : qAsConst(lines)) {
        switch (line) {
        case L2011:
            texts << tr("<li>2011: neue Einradübungen</li>");
            break;
        case L2012:
            texts << tr("<li>2012: <b>neues Reglement Einrad</b><br>neue Übungen im 1er und 2er Kunstfahren</li>");
            break;
        case L2014:
            texts << tr("<li>2014: überarbeitetes Reglement Einrad</li>");
            break;
        case L2016:
            texts << tr("<li>2016: überarbeitetes Reglement Kunst- und Einrad</li>");
            break;
        case L2020:
            texts << tr("<li><b>2020:</b> neue Übungen im 1er und 2er Kunstfahren<br><b>stark überarbeitetes "
                        "Reglement Mannschaften und Einrad</b></li>");
            break;
        case L2021:
            texts << tr("<li><b>2021:</b> Punktwerte im 1er Kunstfahren<br>Drehsprung, Handstände");
            break;
        case L2022:
            texts << tr("<li><b>2022:</b> Punktwerte im 4er/6er Kunstfahren<br>taktische Übungen");
            break;
        case L2025:
            texts << QStringLiteral("<li> ")
                    + tr("<b>2025:</b> Punktwerte Schlußübungen 1er Kunstfahren<br>neue Übungsgruppe 1113")
                    + QStringLiteral("</li>");
            break;
        case L0:
            texts << QStringLiteral("<li><b>") + tr("unbekanntes Reglement - keine Änderungen bekannt")
                    + QStringLiteral("</b></li>");
            break;
        }
    }
    return texts;
}

bool MeldeImportEngine::checkReglementYear(ReglementDB *reglement, int year)
{
    if (year <= 2007) {
        MessageSeam::inform(nullptr, MessageBox::Critical, importerTitle,
            tr("Die Meldung basiert auf dem <b>veralteten Reglement</b> (1998 - 2006).")
                + tr("<br><br>Die Wertungsbogen können nicht import werden.<br>"),
            Qt::RichText);
        return false;
    }
    const QString version = reglement ? reglement->getVersion() : QString();
    const int bookYear = parseDate(version.toUtf8().constData()).year();
    if (bookYear == year)
        return true;

    QString text = tr("Sie verwenden das Reglement Stand: <b>%1</b><br>Die Meldung beruht auf dem Reglement von: "
                      "<b>%2</b>.<br>")
                       .arg(version.toHtmlEscaped(), QString::number(year));
    text += tr("<br>Folgende Änderungen sind bekannt: <ul>");
    text += reglementChanges(year).join(QString());
    text += QStringLiteral("</ul>");
    if (bookYear < year)
        text += QStringLiteral("<b>") + tr("Bitte aktualisieren Sie ihre Software!<br>");
    text += tr("<br><b>Prüfen Sie die Wertungsbögen bitte sorgfältig!</b>");
    text += QStringLiteral("<p>") + tr("Wollen Sie die Wertungsbogen importieren?");
    if (MessageSeam::ask(nullptr, importerTitle, text, MessageBox::Yes | MessageBox::No, MessageBox::Yes,
            MessageBox::Question, Qt::RichText)
        != MessageBox::Yes)
        return false;
    // Sheets of another rule book are each opened in the editor for checking.
    interactive = true;
    return true;
}

bool MeldeImportEngine::prepareSheet(ACCompetitorSheet &sheet)
{
    ACCompetitorData &competitor = sheet.competitor;
    if (competitor.name.isEmpty()) {
        const QString before = competitor.name;
        SheetPrintHeader header;
        bool told;
        const TuvoLockWatch book(sheet.reglement);
        {
            // The rule book waits a click, as for the check (see importSheet).
            const TuvoClickWait ruleBook;
            ACCompetitorData named = competitor;
            named.setName(sheet.team.makeTeamName(false, nullptr));
            // The line-up is checked with the name it carries: set anew with it.
            sheet.setCompetitor(named);
            told = competitor.getDisci() > 2 && competitor.name != before;
            if (told)
                sheet.getHeader(header);
        }
        // A category the held rule book did not give is not shown as the team's.
        if (book.metLock()) {
            refused(sheet.reglement, Step::Reading, true);
            return false;
        }
        if (told) {
            // A box: nothing of the file may be held while it is up.
            if (!beforeAsking(sheet.db))
                return false;
            MessageSeam::inform(nullptr, MessageBox::Information, importerTitle,
                tr("Der Name der Mannschaft: <br><b>%1<br>%2</b><br><br>wurde automatisch angepaßt:<br>von: "
                   "<b>%3</b><br>nach: <b>%4</b>")
                    .arg(header.category.toHtmlEscaped(), header.clubs.toHtmlEscaped(), before.toHtmlEscaped(),
                        competitor.name.toHtmlEscaped()),
                Qt::RichText);
        }
    }
    qCDebug(zelmoExchange) << "MeldeImportEngine::prepareSheet" << competitor.startNumber;
    return true;
}

MeldeImportEngine::Existing MeldeImportEngine::findExistingSheet(ACCompetitorSheet &sheet)
{
    MeldeListeDB *db = sheet.db;
    const ACCompetitorData &competitor = sheet.competitor;
    const QString name = competitor.name;
    // The same athletes (or category) and the same exercises, under any name.
    ACCompetitorData filter = competitor;
    filter.ID = 0;
    filter.name.clear();
    filter.team.ID = 0;

    // Sheets that could not be read are no proof that the sheet is new.
    if (!m_sheets.isRead() && (!m_sheets.read(*db) || lockMet()))
        return Existing::Refused;
    QVector<StoredSheets::Sheet> found = m_sheets.select(filter);
    if (!found.isEmpty()) {
        QStringList names;
        for (const StoredSheets::Sheet &stored : qAsConst(found)) {
            // Also one the run is about to write: the list names the sheet twice.
            if (stored.name == name)
                return Existing::Stored;
            names << stored.name.toHtmlEscaped();
        }
        const QString text = tr("Der Wertungsbogen <b>%1</b> exisitiert bereits unter folgenden Namen:<ul><li>%2</li>"
                                "</ul><p>Wollen Sie trotzdem importieren?")
                                 .arg(name.toHtmlEscaped(), names.join(QStringLiteral("</li><li>")));
        if (!beforeAsking(db))
            return Existing::Refused;
        if (MessageSeam::ask(nullptr, importerTitle, text, MessageBox::Yes | MessageBox::No, MessageBox::No,
                MessageBox::Question, Qt::RichText)
            == MessageBox::Yes)
            return Existing::New;
        return Existing::Stored;
    }

    if (competitor.team.ID == 0)
        return Existing::New;
    // The team's sheets with the same exercises. The same line-up was looked
    // for above; a filter that still named the athletes would only find that
    // line-up again, so it names the team alone.
    filter.team.ID = competitor.team.ID;
    filter.team.athletes.clear();
    filter.team.substitutes.clear();
    found = m_sheets.select(filter);
    if (found.isEmpty())
        return Existing::New;
    QStringList names;
    for (const StoredSheets::Sheet &stored : qAsConst(found)) {
        names << stored.name.toHtmlEscaped();
        if (stored.name == name)
            break;
    }
    const QString text
        = tr("Der Wertungsbogen <b>%1</b> exisitiert für das <b>Team %2 </b>bereits unter folgenden Namen:<ul><li>%3"
             "</li></ul><p><b><font color=\"red\">Aber mit unterschiedlicher Besetzung!</font></b><p>Wollen Sie "
             "importieren?")
              .arg(name.toHtmlEscaped(), competitor.team.Name.toHtmlEscaped(), names.join(QStringLiteral("</li><li>")));
    if (!beforeAsking(db))
        return Existing::Refused;
    if (MessageSeam::ask(nullptr, importerTitle, text, MessageBox::Yes | MessageBox::No, MessageBox::Yes,
            MessageBox::Question, Qt::RichText)
        == MessageBox::No)
        return Existing::Stored;
    return Existing::New;
}

void MeldeImportEngine::importError(ACCompetitorSheet &sheet)
{
    // The template holds no markup; the whole text is shown as text, its line breaks kept.
    const QString text = tr("Import Error\nWbName='%1'\n\n%2").arg(sheet.competitor.name, sheet.report);
    showMessage(
        text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")), MessageBox::Critical, Qt::RichText);
}

void MeldeImportEngine::editSheet(ACCompetitorSheet &)
{ }
