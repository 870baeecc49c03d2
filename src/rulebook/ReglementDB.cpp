#include "rulebook/ReglementDB.h"

#include "db/DbLog.h"
#include "db/TuvoUtil.h"
#include "rulebook/ACFigure.h"
#include "rulebook/ACFigureFilter.h"
#include "rulebook/ACFigureId.h"
#include "rulebook/ACFigureList.h"
#include "rulebook/Altersklasse.h"
#include "rulebook/RestrictedPassage.h"
#include "rulebook/RulebookLog.h"
#include "rulebook/TaktischInfo.h"

#include <QDebug>

#include <algorithm>

namespace {

// The disciplines every rule book knows; used when no rule book is open.
QList<TuvoDBString> builtinDisziplinen()
{
    // The ids are the discipline digits an exercise number may begin with.
    return { TuvoDBString(QStringLiteral("1er Kunst"), 1), TuvoDBString(QStringLiteral("2er Kunst"), 2),
        TuvoDBString(QStringLiteral("4er Kunst"), 4), TuvoDBString(QStringLiteral("4er Einrad"), 5),
        TuvoDBString(QStringLiteral("6er Kunst"), 6), TuvoDBString(QStringLiteral("6er Einrad"), 7) };
}

// Discipline and age-class codes enter SQL as one character.
QString codeLiteral(char code)
{
    return sqlQuote(QString(QLatin1Char(code)));
}

// The year of a version text read as a date; 0 when it is none.
int yearOfVersion(const QString &version)
{
    char buffer[64];
    copyToUtf8Buf(buffer, version, sizeof buffer);
    const QDate date = parseDate(buffer);
    // An unparsable version gives year 0; editionYear keeps it, so isNewReglement is then false
    // and validYears gives 1.
    return date.isValid() ? date.year() : 0;
}

} // namespace

ReglementDB::ReglementDB()
{
    setExpectedMagic(Magic);
    // This is the text getVersionText shows while another program holds the book.
    setInUseSentence(tr("Das Reglement wird gerade von einem anderen Programm benutzt."));
}

ReglementDB::~ReglementDB()
{
    m_disziplinen.clear();
}

bool ReglementDB::open(const QString &fileName, bool readOnly)
{
    // Another book, or the same one changed meanwhile: nothing kept of the last connection stands.
    forgetKeptAnswers();
    const bool opened = TuvoDB::open(fileName, readOnly);
    // Set only when the open failed and the failure was the lock; a successful open or any other
    // failure clears it.
    m_heldAtOpen = !opened && failedOnLock();
    return opened;
}

bool ReglementDB::reopenIfHeld()
{
    // Retries the book of the last open; the result of open is not used, isHeld alone decides.
    if (isHeld())
        open(fileName());
    // Still held: the lock is the failure the query reports, not "no database".
    return !isHeld();
}

bool ReglementDB::checkDB()
{
    bool ok = true;
    // A foreign database is reported as DB_WRONG_TYPE, but the caches below are reset either way.
    if (getMagic() != Magic) {
        unlockRead(nullptr);
        setError(DB_WRONG_TYPE);
        qCDebug(zelmoRulebook, "This is not a Reglement-DB\n");
        ok = false;
    }
    // The connection has just changed, so the discipline list is marked stale and the year is
    // forgotten whether the type fits or not.
    m_disziplinenStale = true;
    unlockWrite(nullptr);
    m_year = -1;
    forgetKeptAnswers();
    return ok;
}

void ReglementDB::forgetClosedBook()
{
    // An open that fails before the type check (missing file, no Descriptor
    // row) closes the last book without marking anything stale: nothing read
    // from that book may outlive its connection.
    if (!isOpen()) {
        m_disziplinenStale = true;
        m_year = -1;
        forgetKeptAnswers();
    }
}

void ReglementDB::forgetKeptAnswers()
{
    m_catalogues.clear();
    m_keptResults.clear();
    // -1 makes the next keptAnswersHold read the data version and store it; clearing m_roundAsked
    // ends any skipping within a Round.
    m_dataVersion = -1;
    m_roundAsked = false;
}

bool ReglementDB::keptAnswersHold()
{
    // Runs first, so a book closed since the last call drops what was kept before any check.
    forgetClosedBook();
    // Inside a Round the data version is read once; later calls in the same Round trust the kept
    // answers without a query.
    if (m_roundDepth > 0 && m_roundAsked && isOpen())
        return true;
    // A closed book fails here as its query would, with the same reason.
    qint64 version = -1;
    // SQLite changes data_version when another connection has written to the file, so a change
    // empties every kept answer.
    if (!select("PRAGMA data_version;", {}, [&version](const QueryRow &row) { version = row.toInt64(0); }))
        return false;
    if (version != m_dataVersion) {
        forgetKeptAnswers();
        m_dataVersion = version;
    }
    // Only a call inside a Round marks the version as asked; outside one, each call queries it
    // again.
    m_roundAsked = m_roundDepth > 0;
    return true;
}

bool ReglementDB::keptSelect(const QString &sql, QueryResult &result)
{
    // Cleared first, so a failure never hands back rows of an earlier call.
    result.clear();
    if (!keptAnswersHold())
        return false;
    // The SQL text itself is the key: the same statement with different spacing is kept twice.
    const auto kept = m_keptResults.constFind(sql);
    if (kept != m_keptResults.constEnd()) {
        result = kept.value();
        // A kept answer still sets DB_OK, so the error state matches a fresh successful select.
        setError(DB_OK);
        return true;
    }
    if (!select(sql, result))
        return false;
    // The checks ask a few statements per discipline and class; anything beyond that is no lookup to keep.
    if (m_keptResults.size() >= 256)
        m_keptResults.clear();
    m_keptResults.insert(sql, result);
    return true;
}

ReglementDB::Round::Round(ReglementDB *book) : m_book(book)
{
    // A null book makes the Round do nothing.
    if (m_book)
        ++m_book->m_roundDepth;
}

ReglementDB::Round::~Round()
{
    // Rounds may nest: only the outermost one ending resets m_roundAsked, so the next call outside
    // any Round queries the data version again.
    if (m_book && --m_book->m_roundDepth == 0)
        m_book->m_roundAsked = false;
}

int ReglementDB::editionYear()
{
    // While the book stays held the year is 0 and nothing is stored.
    if (!reopenIfHeld())
        return 0;
    forgetClosedBook();
    // -1 means not yet read; checkDB, forgetClosedBook and forgetKeptAnswers' callers set it back.
    if (m_year == -1)
        m_year = yearOfVersion(getVersion());
    return m_year;
}

bool ReglementDB::isNewReglement()
{
    // Editions from 2008 on follow the new rules; year 0 (held book or no date in the version)
    // counts as old.
    return editionYear() > 2007;
}

int ReglementDB::validYears()
{
    // Years not listed, 0 included, give one year of validity.
    switch (editionYear()) {
    case 2020:
        return 2;
    case 2017:
    case 2022:
        return 3;
    default:
        return 1;
    }
}

QString ReglementDB::getVersionText()
{
    // A book another program kept from its open has no edition to tell yet: say why instead of a year 0.
    if (!reopenIfHeld())
        return inUseSentence();
    const QString version = getVersion();
    // Example: the 2020 edition is valid 2 years, so the text ends with 31.12.2021.
    const int lastYear = yearOfVersion(version) + validYears() - 1;
    return version + QStringLiteral(" - 31.12.%1").arg(lastYear);
}

int ReglementDB::getGrundpunktzahl(ReglementDB *reglement)
{
    // Only an edition up to 2007 gives 200 base points; no book or a newer edition gives 0.
    if (!reglement || reglement->isNewReglement())
        return 0;
    return 200;
}

bool hasRulebook(const ReglementDB *reglement)
{
    // A book that failed to open only because of the lock still counts as present.
    return reglement && (reglement->isOpen() || reglement->isHeld());
}

int ReglementDB::athletesPerDiszi(DISZIPLINART art)
{
    // Codes 4 and 5 are groups of four, 6 and 7 of six; any other code, 1 included, gives 1.
    switch (art) {
    case 2:
        return 2;
    case 4:
    case 5:
        return 4;
    case 6:
    case 7:
        return 6;
    default:
        return 1;
    }
}

QList<TuvoDBString> ReglementDB::getDisziplinen()
{
    const bool reachable = reopenIfHeld();
    // Runs after the reopen attempt, so a book found closed is marked stale and read again below.
    forgetClosedBook();
    if (!m_disziplinenStale)
        return m_disziplinen;
    QueryResult result;
    const bool read = reachable
        && select(QStringLiteral("SELECT * FROM %1 ORDER BY art;").arg(QStringLiteral("Disziplinen")), result);
    // Not read because another program holds the book: what was read before
    // stands for now, and the next call reads again.
    if (!read && (!reachable || failedOnLock()))
        return m_disziplinen.isEmpty() ? builtinDisziplinen() : m_disziplinen;
    m_disziplinenStale = false;
    m_disziplinen.clear();
    // Any other failure (no table, closed book) settles on the built-in list until the book is
    // opened or checked again.
    if (!read) {
        m_disziplinen = builtinDisziplinen();
        return m_disziplinen;
    }
    for (const QStringList &row : qAsConst(result.rows)) {
        // Rows with fewer than two columns are skipped; column 0 is the code, column 1 the name.
        if (row.size() >= 2)
            m_disziplinen.append(TuvoDBString(row.at(1), disziFromString(row.at(0))));
    }
    return m_disziplinen;
}

QString ReglementDB::getDisziplinName(DISZIPLINART art)
{
    const QList<TuvoDBString> disziplinen = getDisziplinen();
    for (const TuvoDBString &diszi : disziplinen) {
        if (diszi.id() == art)
            return diszi.text();
    }
    // Empty text when the code is not in the current list.
    return QString();
}

int ReglementDB::getMaxUebungen(DISZIPLINART diszi, AK ak, int *mostOnOneWheel, int *fewestOnOneWheel)
{
    // Both outputs are zeroed first, so every early return leaves them defined.
    if (mostOnOneWheel)
        *mostOnOneWheel = 0;
    if (fewestOnOneWheel)
        *fewestOnOneWheel = 0;
    if (!reopenIfHeld())
        return -1;
    QueryResult result;
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE diszi = %2 AND ak = %3;")
                            .arg(QStringLiteral("Figures"), codeLiteral(disziChar(diszi)), codeLiteral(akChar(ak)));
    // Kept per statement, so each pair of discipline and age class is read once per data version.
    const bool read = keptSelect(sql, result);
    // A book another program holds gives no limit: the tables below are those of books without a Figures row.
    if (!read && failedOnLock())
        return -1;
    // Column 2 is the total count, 4 the fewest and 5 the most on one wheel. A total of -1 falls
    // through to the built-in limits with the outputs set from this row, which discipline 2 then
    // overwrites.
    if (read && !result.rows.isEmpty() && result.rows.first().size() >= 3) {
        const QStringList &row = result.rows.first();
        const int most = stringToInt(row.at(2));
        if (fewestOnOneWheel && row.size() > 4)
            *fewestOnOneWheel = stringToInt(row.at(4));
        if (mostOnOneWheel && row.size() > 5)
            *mostOnOneWheel = stringToInt(row.at(5));
        if (most != -1)
            return most;
    }

    // The limits of the editions before and after the 2008 rules, for books
    // without a usable Figures row.
    const bool high = ak > 5;
    const bool isNew = isNewReglement();
    switch (diszi) {
    case 1:
        return isNew ? (high ? 30 : 25) : (high ? 28 : 22);
    case 2:
        if (mostOnOneWheel)
            *mostOnOneWheel = isNew ? (high ? 15 : 12) : (high ? 13 : 11);
        if (fewestOnOneWheel)
            *fewestOnOneWheel = isNew ? (high ? 8 : 4) : (high ? 11 : 9);
        return isNew ? (high ? 25 : 20) : (high ? 22 : 18);
    case 4:
    case 5:
    case 6:
    case 7:
        return isNew ? 25 : (high ? 25 : 22);
    // An unknown discipline gives -1, the same answer as a held book.
    default:
        return -1;
    }
}

int ReglementDB::countedList(const char *table, const char *caller, DISZIPLINART diszi, QStringList &numbers)
{
    // Rows below 1000 are no exercise but carry the allowed count in their last digit.
    if (!reopenIfHeld())
        return -1;
    QueryResult result;
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE Nr LIKE %2; ")
                            .arg(QString::fromLatin1(table), sqlQuote(QString(QLatin1Char(disziChar(diszi))) + '%'));
    if (!keptSelect(sql, result)) {
        qCDebug(zelmoRulebook).noquote() << QString::fromLatin1(caller) + QStringLiteral(" failed: ") + errorText();
        return -1;
    }
    int allowed = 0;
    // Example: a row 12 gives allowed 2, only its last digit counting; with several such rows the
    // last one read wins.
    for (const QStringList &row : qAsConst(result.rows)) {
        const QString nr = row.value(0);
        const int value = stringToInt(nr);
        if (value >= 1000)
            numbers.append(nr);
        else
            allowed = value % 10;
    }
    // Without a row below 1000 this is 0; a failed query gives -1, which the callers pass on with
    // an empty list.
    return allowed;
}

int ReglementDB::getTurnsOnSpotList(QList<int> &list, DISZIPLINART diszi)
{
    list.clear();
    QStringList numbers;
    const int allowed = countedList("Standdrehungen", "getTurnsOnSpotList", diszi, numbers);
    for (const QString &nr : qAsConst(numbers))
        list.append(stringToInt(nr));
    return allowed;
}

int ReglementDB::getSeparateList(QList<ACFigureId> &list, DISZIPLINART diszi)
{
    list.clear();
    QStringList numbers;
    const int allowed = countedList("einzeln", "getSeparateList", diszi, numbers);
    for (const QString &nr : qAsConst(numbers))
        list.append(ACFigureId(nr));
    return allowed;
}

bool ReglementDB::getRestrictedPassagesList(QList<RestrictedPassage> &list, DISZIPLINART diszi)
{
    list.clear();
    if (!reopenIfHeld())
        return false;
    QueryResult result;
    const QString sql
        = QStringLiteral("SELECT * FROM %1 WHERE Nr LIKE %2; ")
              .arg(QStringLiteral("Folgeuebungen"), sqlQuote(QString(QLatin1Char(disziChar(diszi))) + '%'));
    if (!keptSelect(sql, result)) {
        qCDebug(zelmoRulebook).noquote() << QStringLiteral("getRestrictedPassagesList failed: ") + errorText();
        return false;
    }
    bool ok = true;
    for (const QStringList &row : qAsConst(result.rows)) {
        RestrictedPassage passage;
        // Column 0 is the exercise; each further column is one number allowed to follow it.
        passage.number = ACFigureId(row.value(0));
        // Empty cells count as 0: the rule book pads short rules that way.
        for (int c = 1; c < row.size(); ++c)
            passage.allowedNext.append(stringToInt(row.at(c)));
        // A row with an invalid number or no follower column is dropped and the result set to
        // false; the other rows are still listed.
        if (passage.number.isValid() && row.size() > 1) {
            list.append(passage);
        } else {
            qCWarning(zelmoRulebook, "getRestrictedPassagesList failed");
            ok = false;
        }
    }
    return ok;
}

bool ReglementDB::getTaktisch(TaktischInfo &info, const ACFigureId &number)
{
    // Reset to the number first, so info holds at least that when the book is held or the query
    // fails.
    info.reset(number.toString());
    if (!reopenIfHeld())
        return false;
    QueryResult result;
    const QString sql = QStringLiteral("SELECT anzahl, Ziffer FROM %1 WHERE Nr=%2 ORDER BY anzahl;")
                            .arg(QStringLiteral("taktisch"), sqlQuote(number.toString()));
    // A plain select, not kept: tactical values are asked per exercise.
    if (!select(sql, result))
        return false;
    for (int r = 0; r < result.rowCount(); ++r) {
        // Rows come ordered by anzahl; only the first row's anzahl is stored, while the values of
        // all rows are collected in that order.
        if (r == 0)
            info.firstAnzahl = stringToInt(result.value(r, 0));
        info.ziffern.append(parsePunkte(result.value(r, 1)));
    }
    return true;
}

bool ReglementDB::getUebungen(ACFigureList &list, const ACFigureFilter *filter)
{
    list.clear();
    if (!reopenIfHeld())
        return false;
    // A whole discipline (or the whole catalogue) is what the checks of every sheet read: kept.
    const bool whole = !filter
        || (filter->numberPrefix.isEmpty() && filter->textPart.isEmpty() && filter->exactValue == 0.0
            && filter->valueFrom == 0.0 && filter->valueTo == 0.0);
    // Key -1 stands for no filter at all, 0 for a filter whose discipline is outside 1..7.
    const int wholeKey = filter ? filter->effectiveDiscipline() : -1;
    if (whole) {
        // Kept catalogues are dropped here when the data version changed.
        if (!keptAnswersHold()) {
            qCDebug(zelmoRulebook).noquote() << QStringLiteral("getUebungen failed: ") + errorText();
            return false;
        }
        const auto kept = m_catalogues.constFind(wholeKey);
        if (kept != m_catalogues.constEnd()) {
            list = kept.value();
            setError(DB_OK);
            return true;
        }
    }
    QString sql = QStringLiteral("SELECT Nr, Text, Ziffer FROM ") + QStringLiteral("uebungen");
    if (filter) {
        sql += QStringLiteral(" WHERE Nr LIKE ");
        // User input is only ever compared: it enters as a string literal.
        if (!filter->numberPrefix.isEmpty())
            sql += sqlQuote(filter->numberPrefix + QLatin1Char('%')) + QLatin1Char(' ');
        else
            sql += sqlQuote(QString::number(filter->effectiveDiscipline()) + QLatin1Char('%')) + QLatin1Char(' ');
        if (!filter->textPart.isEmpty()) {
            sql += QStringLiteral("AND Text LIKE ") + sqlQuote(QLatin1Char('%') + filter->textPart + QLatin1Char('%'))
                + QLatin1Char(' ');
            qCDebug(zelmoSql).noquote() << "Querytext=" << filter->textPart << "->" << sql;
        }
        QString value;
        // Only one value condition is added: the exact value first, then both bounds, then either
        // one alone.
        if (filter->exactValue != 0.0)
            value = QString::asprintf("AND Ziffer = %5.2f ", filter->exactValue);
        else if (filter->valueFrom != 0.0 && filter->valueTo != 0.0)
            value = QString::asprintf("AND Ziffer BETWEEN %5.2f and %5.2f ", filter->valueFrom, filter->valueTo);
        else if (filter->valueFrom != 0.0)
            value = QString::asprintf("AND Ziffer >= %5.2f ", filter->valueFrom);
        else if (filter->valueTo != 0.0)
            value = QString::asprintf("AND Ziffer <= %5.2f ", filter->valueTo);
        // SQL needs a decimal point whatever the number formatting gave.
        value.replace(QLatin1Char(','), QLatin1Char('.'));
        sql += value;
    }
    sql += QStringLiteral(" ORDER BY Nr;");

    QueryResult result;
    if (!select(sql, result)) {
        qCDebug(zelmoRulebook).noquote() << QStringLiteral("getUebungen failed: ") + errorText();
        return false;
    }
    for (const QStringList &row : qAsConst(result.rows)) {
        ACFigure figure;
        figure.clear();
        figure.number = ACFigureId(row.value(0));
        figure.text = row.value(1);
        // Divided by 100 to give points, as ACFigure::value holds them.
        figure.value = parsePunkte(row.value(2)) / 100.0;
        if (figure.text.isEmpty())
            qCDebug(zelmoRulebook).noquote() << row.value(0) << "no data";
        // Exercises without text are still listed, though ACFigure::isValid is false for them.
        list.append(figure);
    }
    // Only whole lists are kept, under the key above; filtered lists are read anew each time.
    if (whole)
        m_catalogues.insert(wholeKey, list);
    return true;
}

void ReglementDB::getAltersklassen(QList<Altersklasse> &list, DISZIPLINART diszi, AK ak)
{
    list.clear();
    if (!reopenIfHeld())
        return;
    QString sql = QStringLiteral("SELECT * FROM %1 ").arg(QStringLiteral("Altersklassen"));
    // Rows with discipline code '0' apply to every discipline and are read with those of the asked
    // one.
    if (diszi != 0)
        sql += QStringLiteral(" WHERE ( diszi = %1 OR diszi = %2 ) ")
                   .arg(codeLiteral(disziChar(diszi)), codeLiteral('0'));
    // ak 0 asks for every class.
    if (ak != 0)
        sql += (diszi != 0 ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + QStringLiteral(" Ak = ")
            + codeLiteral(akChar(ak));
    sql += QLatin1Char(';');

    QueryResult result;
    if (!keptSelect(sql, result))
        return;
    // Rows of every discipline and rows of this one merge by class number, in file order.
    for (const QStringList &row : qAsConst(result.rows)) {
        Altersklasse candidate;
        candidate.klasse = akFromString(row.value(0));
        candidate.ageFrom = stringToInt(row.value(1));
        candidate.ageTo = stringToInt(row.value(2));
        // Column 3 is not read; column 4 holds the allowance count.
        const int allowanceCount = stringToInt(row.value(4));
        candidate.name = row.value(5);
        candidate.nameW = row.value(6);
        const AgeAllowance allowance { allowanceCount, candidate.ageFrom, candidate.ageTo };

        auto existing = std::find_if(
            list.begin(), list.end(), [&](const Altersklasse &k) { return k.klasse == candidate.klasse; });
        if (existing != list.end()) {
            // A row with a count only adds an allowance; a row without one sets the class's range
            // and names, overwriting those of earlier rows.
            if (allowanceCount != 0) {
                existing->allowances.append(allowance);
            } else {
                existing->ageFrom = candidate.ageFrom;
                existing->ageTo = candidate.ageTo;
                existing->name = candidate.name;
                existing->nameW = candidate.nameW;
            }
        } else {
            // Example: a first row for class 3 with count 1 and ages 10..11 creates the class with
            // those ages and that allowance, until a row with count 0 sets its own range.
            if (allowanceCount != 0)
                candidate.allowances.append(allowance);
            list.append(candidate);
        }
    }
}

void ReglementDB::getKategorien(QList<TuvoDBString> &list)
{
    list.clear();
    const QList<TuvoDBString> disziplinen = getDisziplinen();
    for (const TuvoDBString &diszi : disziplinen) {
        QList<Altersklasse> klassen;
        getAltersklassen(klassen, diszi.id(), 0);
        AK previous = 0;
        for (const Altersklasse &klasse : qAsConst(klassen)) {
            if (klasse.klasse == previous)
                continue;
            previous = klasse.klasse;
            // Each class gives two categories: the w name with gender 2 first, then the m name
            // with gender 1.
            list.append(TuvoDBString(
                diszi.text() + QLatin1Char(' ') + klasse.nameW, makeKategorie(diszi.id(), 2, klasse.klasse)));
            list.append(TuvoDBString(
                diszi.text() + QLatin1Char(' ') + klasse.name, makeKategorie(diszi.id(), 1, klasse.klasse)));
        }
    }
}

QString ReglementDB::getKategorieText(Kategorie_t key)
{
    // Builds the whole category list on every call and returns the first text with this key, empty
    // when none matches.
    QList<TuvoDBString> kategorien;
    getKategorien(kategorien);
    for (const TuvoDBString &kategorie : qAsConst(kategorien)) {
        if (kategorie.id() == key)
            return kategorie.text();
    }
    return QString();
}

QString ReglementDB::getKategorieText(DISZIPLINART diszi, Geschlecht geschlecht, AK ak)
{
    // Goes through makeKategorie, so the key is built the same way as those of getKategorien.
    return getKategorieText(makeKategorie(diszi, geschlecht, ak));
}
