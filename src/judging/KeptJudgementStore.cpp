#include "judging/KeptJudgementStore.h"

#include "competition/ACCompetitorData.h"
#include "competition/WertungListeDB.h"
#include "db/Competition.h"
#include "db/MessageSeam.h"
#include "db/TimeSource.h"
#include "db/TuvoDB.h"
#include "db/TuvoSavepoint.h"
#include "judging/JudgingLog.h"
#include "judging/JudgingSession.h"
#include "judging/KeptJudgementFiles.h"
#include "judging/StoreRefusal.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace {

/**
 * Whether the two hold the same row of table wertung, as the file stores it:
 * what the file holds of a judgement is compared with what it held before.
 */
bool sameRow(const ACJudgementData &a, const ACJudgementData &b)
{
    QVector<SqlValue> left;
    QVector<SqlValue> right;
    if (!a.columnValues(left) || !b.columnValues(right) || left.size() != right.size())
        return false;
    for (int i = 0; i < left.size(); ++i) {
        const SqlValue &l = left.at(i);
        const SqlValue &r = right.at(i);
        if (l.kind() != r.kind() || l.number() != r.number() || l.text() != r.text())
            return false;
    }
    return true;
}

QString describe(const KeptJudgement &kept)
{
    const QString sheet = QCoreApplication::translate("KeptJudgementStore", "Wertungsbogen „%1“").arg(kept.sheet);
    return kept.starter.isEmpty() ? sheet : kept.starter + QStringLiteral(", ") + sheet;
}

/** Why the file refused the kept judgements, as the user is told: never SQLite's English words (see details). */
QString refusalOf(const TuvoDB &db)
{
    // A refusal of the file's own (a table gone, another program's trigger): SQLite's words go to the details.
    return storeRefusal(db, QCoreApplication::translate("KeptJudgementStore", "Die Datendatei nahm sie nicht an."));
}

/**
 * The write that completes kept entries reaches the disk with its commit,
 * whatever the file's ordinary setting: the kept files go right after it. In
 * force from its making, outside any transaction (SQLite changes the setting
 * only there), to its end, which restores the ordinary one.
 */
class DurableWrite
{
public:
    explicit DurableWrite(TuvoDB &db) : m_db(db)
    {
        QueryResult rows;
        if (!db.select("PRAGMA synchronous;", rows) || rows.rowCount() != 1)
            return;
        m_ordinary = rows.value(0, 0);
        // EXTRA also syncs the folder once the rollback journal is gone, which is the commit itself.
        m_durable = db.exec(TuvoDB::durableWrites);
    }
    ~DurableWrite()
    {
        if (m_ordinary.isEmpty())
            return;
        const TuvoDB::KeptFailure failure(m_db);
        bool number = false;
        const int level = m_ordinary.toInt(&number);
        if (number)
            m_db.exec(QStringLiteral("PRAGMA synchronous = %1;").arg(level));
    }
    Q_DISABLE_COPY(DurableWrite)

    bool isDurable() const { return m_durable; }

private:
    TuvoDB &m_db;
    QString m_ordinary;
    bool m_durable = false;
};

/** Every store of kept judgements of this run, for the judging that must not take their judgements meanwhile. */
QList<const KeptJudgementStore *> &liveStores()
{
    static QList<const KeptJudgementStore *> stores;
    return stores;
}

/** Whether the two paths name one file: the same absolute path, or where both lead when they lead anywhere. */
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo left(a);
    const QFileInfo right(b);
    if (QDir::cleanPath(left.absoluteFilePath()) == QDir::cleanPath(right.absoluteFilePath()))
        return true;
    const QString canonical = left.canonicalFilePath();
    return !canonical.isEmpty() && canonical == right.canonicalFilePath();
}

QList<int> lineUp(const QList<int> &athletes)
{
    QList<int> ids;
    for (int id : athletes) {
        if (id > 0)
            ids << id;
    }
    return ids;
}

} // namespace

KeptJudgementStore::KeptJudgementStore(WertungListeDB *db, QWidget *window, QObject *parent)
    : QObject(parent), m_db(db), m_window(window), m_retry(new TimeSourceTimer(this))
{
    static const int outcomeType = qRegisterMetaType<Outcome>("KeptJudgementStore::Outcome");
    Q_UNUSED(outcomeType)
    m_retry->setObjectName(QStringLiteral("keptJudgementRetry"));
    m_retry->setInterval(JudgingSession::storeRetryMs);
    connect(m_retry, &TimeSourceTimer::timeout, this, &KeptJudgementStore::retry);
    liveStores() << this;
}

KeptJudgementStore::~KeptJudgementStore()
{
    liveStores().removeAll(this);
}

bool KeptJudgementStore::isWaiting() const
{
    return m_retry->isActive() || m_waitsForAWritableStart;
}

QStringList KeptJudgementStore::waitingJudgements() const
{
    QStringList names;
    if (!isWaiting())
        return names;
    for (const KeptJudgement &entry : m_entries)
        names << describe(entry);
    return names;
}

QList<int> KeptJudgementStore::waitingIds() const
{
    QList<int> ids;
    if (!isWaiting())
        return ids;
    for (const KeptJudgement &entry : m_entries) {
        if (entry.judgement.ID > 0)
            ids << entry.judgement.ID;
    }
    return ids;
}

bool KeptJudgementStore::holdsBack(const WertungListeDB *db, int judgementId)
{
    for (const KeptJudgementStore *store : qAsConst(liveStores())) {
        if (store->m_db == db && store->waitingIds().contains(judgementId))
            return true;
    }
    return false;
}

KeptJudgementStore::Outcome KeptJudgementStore::start()
{
    // A lock is logged once for the whole wait, by the store itself.
    const TuvoDB::QuietLocks quiet(m_db);
    StoreReport report;
    const Outcome outcome = tryStore(report);
    return follow(outcome, report);
}

void KeptJudgementStore::retry()
{
    // Also while a box of the store waits for the user (the box says they are tried again): a try is a short write
    // that ends before it returns, so nothing of the file is held while the user reads. What it has to tell waits
    // for that box to close (inform). Without waiting, and a lock logged once.
    const TuvoAside aside;
    const TuvoDB::QuietLocks quiet(m_db);
    StoreReport report;
    follow(tryStore(report), report);
}

KeptJudgementStore::Outcome KeptJudgementStore::follow(Outcome outcome, const StoreReport &report)
{
    if (outcome != Outcome::Waiting) {
        const bool waited = isWaiting();
        m_retry->stop();
        m_waitsForAWritableStart = false;
        if (waited)
            emit waitingChanged();
        tell(report);
        emit finished(outcome);
        return outcome;
    }
    if (m_waitsForAWritableStart) {
        // Nothing to try again in this run: no timer, one announcement, one box.
        m_retry->stop();
        const bool changed = m_announced != m_refusal;
        m_announced = m_refusal;
        if (changed)
            emit waitingChanged();
        if (!m_toldRefusal)
            tellWaiting();
        return outcome;
    }
    // A lock passes soon; a full disk or a damaged file wait for the user, tried less and less often (each new
    // reason is logged once).
    m_refusalsInARow = m_refusedByLock ? 0 : m_refusalsInARow + 1;
    const int interval = m_refusedByLock
        ? JudgingSession::storeRetryMs
        : qMin(retryAfterRefusalMs << qMin(m_refusalsInARow - 1, 8), longestRetryAfterRefusalMs);
    const bool changed = !isWaiting() || m_refusal != m_announced;
    if (m_retry->interval() != interval || !isWaiting()) {
        m_retry->setInterval(interval);
        m_retry->start();
    }
    m_announced = m_refusal;
    if (changed)
        emit waitingChanged();
    if (!m_refusedByLock && !m_toldRefusal)
        tellWaiting();
    else if (!m_notices.isEmpty())
        // What was moved aside is told now: the file may refuse them for long.
        tell(StoreReport());
    return outcome;
}

void KeptJudgementStore::gather()
{
    m_gathered = true;
    const QString dataFile = m_db->fileName();
    const QString identity = m_db->fileIdentity();
    for (const QString &place : KeptJudgements::placesFor(dataFile))
        KeptJudgements::removeStrayTemporaries(place);
    QList<KeptPlaceFile> met = KeptJudgements::readPlaces(dataFile, identity);
    const KeptFilesFound found = KeptJudgements::findElsewhere(dataFile, identity);
    met += found.files;
    m_records = found.records;
    QList<KeptJudgement> entries;
    QList<KeptPlaceFile> strangers;
    for (const KeptPlaceFile &file : qAsConst(met)) {
        switch (file.owner) {
        case KeptPlaceFile::Owner::This:
            entries += takeOwn(file, dataFile);
            break;
        case KeptPlaceFile::Owner::Unreadable:
            noteUnreadable(file);
            break;
        case KeptPlaceFile::Owner::Other:
            // Found under another name, its data file gone: named with the others of its kind in one notice.
            if (file.place < 0)
                strangers << file;
            else
                noteOtherAtAPlace(file, dataFile);
            break;
        case KeptPlaceFile::Owner::Unsure:
            m_notices << tr("Die Datei „%1“ mit Wertungen vom Beenden des Programms gehört zu dieser Datendatei, "
                            "wurde aber für „%2“ angelegt, und diese Datei kann gerade nicht gelesen werden: Sie "
                            "könnte eine Kopie sein, der die Wertungen gehören. Die Datei bleibt unverändert, wo sie "
                            "ist, und wird beim nächsten Start wieder geprüft.")
                             .arg(file.path, file.file.dataFile);
            break;
        }
    }
    noteStrangers(strangers);
    for (const QString &folder : found.crowded) {
        m_notices << tr("Im Ordner „%1“ liegen mehr als %2 Dateien mit Wertungen vom Beenden des Programms; nur die "
                        "ersten %2 wurden gelesen.")
                         .arg(folder)
                         .arg(KeptJudgements::maxFoundFiles);
    }
    m_entries = KeptJudgements::merged(entries);
}

QList<KeptJudgement> KeptJudgementStore::takeOwn(const KeptPlaceFile &file, const QString &dataFile)
{
    for (const KeptAside &aside : file.file.setAside) {
        m_notices << tr("Beim letzten Beenden des Programms lag an Stelle der Datei „%1“ etwas, das nicht "
                        "gelesen werden konnte. Es wurde unverändert nach „%2“ verschoben.")
                         .arg(aside.from, aside.to);
    }
    GatheredFile gathered { file.path, {}, !file.file.refusedEntries.isEmpty(), {} };
    // Found under another name than its places: the name the data file had when it was kept is told.
    if (file.place < 0 && !file.file.dataFile.isEmpty() && !sameFile(file.file.dataFile, dataFile))
        gathered.keptFor = file.file.dataFile;
    for (const KeptJudgement &entry : file.file.entries)
        gathered.tokens << entry.token;
    m_files << gathered;
    m_refused += file.file.refusedEntries;
    return file.file.entries;
}

void KeptJudgementStore::noteUnreadable(const KeptPlaceFile &file)
{
    if (file.place < 0) {
        // Whose it is cannot be read from it: it may be another data file's, so it stays as it is.
        m_notices << tr("Die Datei „%1“ trägt den Namen einer Datei mit Wertungen vom Beenden des Programms, "
                        "kann aber nicht gelesen werden. Ob sie zu dieser Datendatei gehört, ist nicht zu "
                        "erkennen; sie bleibt unverändert, wo sie ist.")
                         .arg(file.path);
        return;
    }
    m_notices << tr("Die Datei „%1“ mit Wertungen vom letzten Beenden des Programms kann nicht gelesen "
                    "werden. Wertungen darin konnten nicht vervollständigt werden.")
                     .arg(file.path)
            + QLatin1Char(' ')
            + (file.movedTo.isEmpty() ? tr("Die Datei konnte auch nicht verschoben werden und bleibt, wo sie ist.")
                                      : tr("Die Datei wurde unverändert nach „%1“ verschoben.").arg(file.movedTo));
}

void KeptJudgementStore::noteOtherAtAPlace(const KeptPlaceFile &file, const QString &dataFile)
{
    if (!sameFile(file.file.dataFile, dataFile)) {
        // Kept for another file that had this name (a backup put back, another competition's file).
        m_notices << tr("Die Datei „%1“ mit Wertungen vom letzten Beenden des Programms gehört nicht zu dieser "
                        "Datendatei, sondern zu einer anderen (zuletzt „%2“). Ihre Wertungen wurden nicht "
                        "gespeichert; die Datei bleibt unverändert, wo sie ist.")
                         .arg(file.path, file.file.dataFile);
        return;
    }
    // Kept for a data file at this very path that is gone from it: moved, most likely, and a new one made here.
    // Only the user knows where it went; the start that opens it there finds the kept file (the keep left a record
    // of its place in the program's folder), and so does one whose data file lies beside the kept file.
    m_notices << tr("Die Datei „%1“ mit Wertungen vom letzten Beenden des Programms gehört zu der Datendatei, die "
                    "damals unter „%2“ lag. Diese Datendatei ist dort nicht mehr: Die Datendatei, die jetzt dort "
                    "liegt, ist eine andere, etwa eine neu angelegte, leere. Die Wertungen wurden deshalb nicht "
                    "gespeichert; die Datei bleibt unverändert, wo sie ist.\n\n"
                    "So kommen die Wertungen in ihre Datendatei: Wurde sie verschoben, tragen Sie ihren neuen Pfad im "
                    "Eintrag ALTERNATIVE_DB der Programmeinstellungen ein und starten das Programm neu; der Start "
                    "findet die Datei „%1“ dann und speichert ihre Wertungen. Die Hilfe (F1) erklärt den Eintrag "
                    "unter „Die Datendatei und ihre Sicherung“.")
                     .arg(file.path, file.file.dataFile);
}

void KeptJudgementStore::noteStrangers(const QList<KeptPlaceFile> &strangers)
{
    QStringList names;
    QStringList folders;
    for (const KeptPlaceFile &file : strangers) {
        names << tr("„%1“ (aufbewahrt für „%2“)").arg(file.path, file.file.dataFile);
        folders << QFileInfo(file.path).absolutePath();
    }
    if (names.size() == 1) {
        // Its data file is gone: only the user can say where its judgements belong.
        m_notices << tr("Die Datei %1 mit Wertungen vom Beenden des Programms gehört zu einer anderen Datendatei, die "
                        "nicht mehr da ist. Ihre Wertungen wurden nicht gespeichert; die Datei bleibt unverändert, wo "
                        "sie ist.")
                         .arg(names.first());
        return;
    }
    if (names.isEmpty())
        return;
    m_notices << tr("Diese Dateien mit Wertungen vom Beenden des Programms gehören zu anderen Datendateien, die "
                    "nicht mehr da sind. Ihre Wertungen wurden nicht gespeichert; die Dateien bleiben unverändert, "
                    "wo sie sind:\n%1")
                     .arg(names.mid(0, maxNamesInABox).join(QLatin1Char('\n')));
    // A box of hundreds of names would stand higher than the screen: the rest by their folders.
    if (names.size() > maxNamesInABox) {
        folders.removeDuplicates();
        m_notices.last() += QLatin1Char('\n')
            + tr("… und %1 weitere in „%2“")
                  .arg(names.size() - maxNamesInABox)
                  .arg(folders.join(QStringLiteral("“, „")));
    }
}

KeptJudgementStore::Outcome KeptJudgementStore::tryStore(StoreReport &report)
{
    if (!m_db || !m_db->isOpen())
        return Outcome::Failed;
    if (!m_gathered)
        gather();
    if (m_entries.isEmpty()) {
        settleKeptFiles({});
        return Outcome::Done;
    }
    // A write of this program's own is open (an import's): what is stored now would go with its rollback.
    if (m_db->inTransaction()) {
        m_refusal = TuvoDB::ownLockText();
        m_refusedByLock = true;
        return Outcome::Waiting;
    }
    // Opened for reading only: this connection never writes, whatever becomes of the file's permissions, and the
    // rest of the program holds it. Trying again would only pretend; the next start that can write stores them.
    if (m_db->isWriteProtected()) {
        if (!m_waitsForAWritableStart)
            qCWarning(zelmoJudging).noquote()
                << "kept judgements wait for a start that can write the data file, it was opened read-only:"
                << m_db->fileName();
        m_refusal = refusalOf(*m_db);
        m_refusalWords.clear();
        m_refusedByLock = false;
        m_waitsForAWritableStart = true;
        return Outcome::Waiting;
    }

    // All of them or none, each with its token, on the disk before a kept file goes. The file is taken for this
    // write alone before anything is written: while another program holds it in any way, even only reading, the
    // try ends there, instead of writing every kept judgement to be refused at the commit.
    const DurableWrite durable(*m_db);
    if (!durable.isDurable())
        return refused(nullptr);
    TuvoSavepoint savepoint(*m_db, "kept_judgements", TuvoSavepoint::Alone);
    QHash<QString, int> completions;
    if (!savepoint.isOpen() || !m_db->keptCompletions(completions))
        return refused(&savepoint);
    for (const KeptJudgement &entry : qAsConst(m_entries)) {
        // Stored or given up by an earlier start whose kept file stayed: never again.
        if (completions.contains(entry.token))
            continue;
        if (!storeEntry(entry, report))
            return refused(&savepoint);
    }
    if (!savepoint.commit())
        return refused(&savepoint);
    for (auto it = report.recorded.cbegin(); it != report.recorded.cend(); ++it)
        completions.insert(it.key(), it.value());
    KeptJudgements::noteCompleted(report.recorded.keys());
    qCInfo(zelmoJudging, "kept judgements: %d completed, %d given up", int(report.completed.size()),
        int(report.changed.size() + report.sheetGone.size()));
    m_entries.clear();
    m_refusal.clear();
    m_refusalWords.clear();
    m_lockLogged = false;
    settleKeptFiles(completions);
    return Outcome::Done;
}

bool KeptJudgementStore::storeEntry(const KeptJudgement &entry, StoreReport &report)
{
    int storedAs = 0;
    bool readFailed = false;
    if (!sheetStillThere(entry, &readFailed)) {
        if (readFailed)
            return false;
        report.sheetGone << describe(entry);
    } else if (entry.judgement.ID > 0) {
        if (!completeJudgement(entry, &storedAs, report))
            return false;
    } else {
        ACJudgementData judgement = entry.judgement;
        if ((storedAs = m_db->insertJudgement(judgement)) <= 0)
            return false;
        report.completed << describe(entry);
        report.completedWhy << entry.reason;
    }
    // Given up or stored, the entry is dealt with, and so are the older ones it replaced.
    const QStringList dealtWith = QStringList(entry.replaces) << entry.token;
    for (const QString &token : dealtWith) {
        if (!m_db->recordKeptCompletion(token, storedAs))
            return false;
        report.recorded.insert(token, storedAs);
    }
    return true;
}

bool KeptJudgementStore::completeJudgement(const KeptJudgement &entry, int *storedAs, StoreReport &report)
{
    ACJudgementData judgement = entry.judgement;
    ACJudgementData current;
    if (!m_db->getJudgementById(current, judgement.ID)) {
        // A statement that failed is no missing judgement.
        if (m_db->sqliteCode() != 0)
            return false;
        report.changed << describe(entry);
        return true;
    }
    if (sameRow(current, judgement)) {
        // The file holds it whole already: nothing to complete.
        *storedAs = judgement.ID;
        return true;
    }
    if (!sameRow(current, entry.inFile)) {
        // Changed since its last store (by a later run, another program or a correction): not overwritten.
        report.changed << describe(entry);
        return true;
    }
    if (!m_db->updateJudgement(judgement))
        return false;
    *storedAs = judgement.ID;
    report.completed << describe(entry);
    report.completedWhy << entry.reason;
    return true;
}

KeptJudgementStore::Outcome KeptJudgementStore::refused(TuvoSavepoint *savepoint)
{
    const QString refusal = refusalOf(*m_db);
    const bool lock = m_db->failedOnLock();
    const QString words = m_db->errorText();
    // The log has a wait for a lock once, and each other reason once, not every retry's.
    if (lock ? !m_lockLogged : words != m_loggedWords) {
        qCWarning(zelmoJudging).noquote()
            << (lock ? "kept judgements wait for the data file:" : "kept judgements not stored:") << words;
        m_loggedWords = lock ? QString() : words;
    }
    m_lockLogged = lock;
    if (savepoint)
        savepoint->rollback();
    m_refusal = refusal;
    m_refusalWords = lock ? QString() : words;
    m_refusedByLock = lock;
    return Outcome::Waiting;
}

bool KeptJudgementStore::sheetStillThere(const KeptJudgement &entry, bool *readFailed)
{
    *readFailed = false;
    const ACJudgementData &judgement = entry.judgement;
    ACCompetitorData sheet;
    if (!m_db->getACCompetitorById(sheet, judgement.WbID)) {
        *readFailed = m_db->sqliteCode() != 0;
        return false;
    }
    if (sheet.name != entry.sheet || lineUp(sheet.team.athletes) != lineUp(entry.athletes))
        return false;
    if (judgement.WettID <= 0)
        return true;
    Competition competition;
    if (!m_db->getWettkampf(competition, judgement.WettID)) {
        *readFailed = m_db->sqliteCode() != 0;
        return false;
    }
    return true;
}

void KeptJudgementStore::settleKeptFiles(const QHash<QString, int> &completions)
{
    for (const GatheredFile &file : qAsConst(m_files)) {
        QStringList givenUp;
        for (const QString &token : file.tokens) {
            if (completions.value(token) <= 0)
                givenUp << token;
        }
        if (!file.keptFor.isEmpty()) {
            // Found under the data file's earlier name or place: the user learns where they came from.
            m_origins << tr("Die Datei „%1“ mit Wertungen vom Beenden des Programms wurde für diese Datendatei "
                            "angelegt, als sie noch unter „%2“ lag.")
                             .arg(file.path, file.keptFor);
        }
        if (file.holdsRefused) {
            // It holds what was refused: kept as it is, out of the way of the next start.
            const QString to = KeptJudgements::moveAside(file.path);
            m_notices << tr("In der Datei „%1“ stehen Wertungen, die so nicht eingegeben werden können. Sie wurden "
                            "nicht gespeichert:\n%2")
                             .arg(file.path, m_refused.join(QLatin1Char('\n')))
                    + QLatin1Char('\n')
                    + (to.isEmpty() ? tr("Die Datei konnte nicht verschoben werden und bleibt, wo sie ist.")
                                    : tr("Die Datei wurde unverändert nach „%1“ verschoben.").arg(to));
        } else if (!givenUp.isEmpty()) {
            // Not stored is never deleted: the marks stay where they can be taken over by hand.
            qCWarning(zelmoJudging).noquote() << "kept judgements given up, the file is moved aside:" << file.path;
            const QString to = KeptJudgements::moveAside(file.path);
            m_notices << (to.isEmpty()
                    ? tr("Die Datei „%1“ mit nicht übernommenen Eingaben vom letzten Beenden des Programms konnte "
                         "nicht verschoben werden und bleibt, wo sie ist; es wurde nichts gelöscht.")
                          .arg(file.path)
                    : tr("Die Datei „%1“ mit nicht übernommenen Eingaben vom letzten Beenden des Programms wurde "
                         "unverändert nach „%2“ verschoben, damit sie von Hand übernommen werden können; es wurde "
                         "nichts gelöscht.")
                          .arg(file.path, to));
        } else if (!KeptJudgements::remove(file.path)) {
            qCWarning(zelmoJudging).noquote() << "kept judgements stored, but not removed:" << file.path;
            m_notices << tr("Die Datei „%1“ konnte nicht entfernt werden. Ihre Wertungen sind in der Datendatei "
                            "und werden kein zweites Mal gespeichert.")
                             .arg(file.path);
        }
    }
    m_files.clear();
    m_refused.clear();
    settleRecords(completions);
}

void KeptJudgementStore::settleRecords(const QHash<QString, int> &completions)
{
    if (m_records.isEmpty())
        return;
    // Nothing stored now: what earlier starts recorded decides; a file that cannot tell keeps every record.
    QHash<QString, int> dealtWith = completions;
    if (dealtWith.isEmpty() && !m_db->keptCompletions(dealtWith))
        dealtWith.clear();
    for (const KeptRecord &record : qAsConst(m_records)) {
        // Provably stored (or given up, and its kept file moved aside and named): the record has nothing to find.
        const bool stored = std::all_of(record.tokens.cbegin(), record.tokens.cend(),
            [&dealtWith](const QString &token) { return dealtWith.contains(token); });
        if (stored && !KeptJudgements::remove(record.path))
            qCWarning(zelmoJudging).noquote() << "record of a stored kept file not removed:" << record.path;
    }
    m_records.clear();
}

void KeptJudgementStore::tell(const StoreReport &report)
{
    const auto compose = [&](bool whole) {
        QStringList parts;
        if (!report.completed.isEmpty())
            parts << completedText(report, whole);
        if (!report.changed.isEmpty()) {
            parts << tr("Die beim letzten Beenden des Programms nicht gespeicherten Eingaben wurden nicht übernommen, "
                        "weil die Wertung inzwischen in der Datendatei geändert oder gelöscht wurde:\n")
                    + listed(report.changed, whole);
        }
        if (!report.sheetGone.isEmpty()) {
            parts << tr("Die beim letzten Beenden des Programms nicht gespeicherten Wertungen wurden nicht übernommen, "
                        "weil ihr Wertungsbogen nicht mehr unter diesem Namen und mit diesen Sportlern in der "
                        "Datendatei ist:\n")
                    + listed(report.sheetGone, whole);
        }
        parts += m_origins;
        parts += m_notices;
        return parts.join(QStringLiteral("\n\n"));
    };
    const bool warning = !report.changed.isEmpty() || !report.sheetGone.isEmpty() || !m_notices.isEmpty();
    const QString text = compose(false);
    const QString whole = compose(true);
    m_origins.clear();
    m_notices.clear();
    if (!text.isEmpty())
        inform(warning, text, whole != text ? whole : QString());
}

void KeptJudgementStore::tellWaiting()
{
    m_toldRefusal = true;
    const auto compose = [this](bool whole) {
        QStringList parts;
        // Only what the program will do: a file opened for reading only is not tried again in this run.
        const QString when = m_waitsForAWritableStart
            ? tr("Sie werden beim nächsten Start des Programms gespeichert, bei dem die Datendatei geschrieben "
                 "werden kann.")
            : tr("Sie werden immer wieder versucht.");
        parts << tr("Beim letzten Beenden des Programms nicht gespeicherte Eingaben können auch jetzt nicht "
                    "gespeichert werden:\n%1\n\n%2 Bis dahin werden diese Wertungen weder gedruckt noch exportiert "
                    "noch zum Bewerten geöffnet:\n%3")
                     .arg(m_refusal, when, listed(waitingJudgements(), whole));
        parts += m_notices;
        QString composed = parts.join(QStringLiteral("\n\n"));
        // SQLite's own words, for whoever helps the user: behind the details, never in the text.
        if (whole && !m_refusalWords.isEmpty())
            composed += QStringLiteral("\n\n") + tr("Meldung der Datenbank: %1").arg(m_refusalWords);
        return composed;
    };
    const QString text = compose(false);
    const QString whole = compose(true);
    m_notices.clear();
    inform(true, text, whole != text ? whole : QString());
}

QString KeptJudgementStore::completedText(const StoreReport &report, bool whole)
{
    // The end kept them for the reason the file refused each then (another program's lock, a full disk, a
    // read-only file ...), as the judge was told; a file of an earlier release names none.
    QStringList reasons;
    QHash<QString, QStringList> byReason;
    for (int i = 0; i < report.completed.size(); ++i) {
        const QString why = report.completedWhy.value(i).isEmpty() ? tr("nicht vermerkt.") : report.completedWhy.at(i);
        if (!byReason.contains(why))
            reasons << why;
        byReason[why] << report.completed.at(i);
    }
    const int count = report.completed.size();
    if (reasons.size() == 1) {
        return (count == 1 ? tr("Beim letzten Beenden des Programms wurde eine Wertung nicht vollständig gespeichert. "
                                "Der Grund damals: %1\nSie ist jetzt vollständig gespeichert:\n")
                                 .arg(reasons.first())
                           : tr("Beim letzten Beenden des Programms wurden %1 Wertungen nicht vollständig "
                                "gespeichert. Der Grund damals: %2\nSie sind jetzt vollständig gespeichert:\n")
                                 .arg(count)
                                 .arg(reasons.first()))
            + listed(report.completed, whole);
    }
    QStringList groups;
    for (const QString &why : qAsConst(reasons))
        groups << tr("Der Grund damals: %1").arg(why) + QLatin1Char('\n') + listed(byReason.value(why), whole);
    return tr("Beim letzten Beenden des Programms wurden %1 Wertungen nicht vollständig gespeichert. Sie sind jetzt "
              "vollständig gespeichert:")
               .arg(count)
        + QStringLiteral("\n\n") + groups.join(QStringLiteral("\n\n"));
}

QString KeptJudgementStore::listed(const QStringList &names, bool whole)
{
    // A box that names a hundred judgements would stand higher than the window and the screen: the rest are
    // named behind its details button.
    if (whole || names.size() <= maxNamesInABox)
        return names.join(QLatin1Char('\n'));
    return names.mid(0, maxNamesInABox).join(QLatin1Char('\n')) + QLatin1Char('\n')
        + tr("… und %1 weitere (alle unter „Details“)").arg(names.size() - maxNamesInABox);
}

void KeptJudgementStore::inform(bool warning, const QString &text, const QString &details)
{
    // The main window's box: its title, over it.
    MessageRequest request;
    request.icon = warning ? MessageBox::Warning : MessageBox::Information;
    request.title = m_window ? m_window->window()->windowTitle() : QCoreApplication::applicationName();
    request.text = text;
    request.details = details;
    request.format = Qt::PlainText;
    // A retry under a box of the store tells its outcome after that box, never in a box over it.
    m_toTell << request;
    if (m_telling)
        return;
    m_telling = true;
    while (!m_toTell.isEmpty()) {
        const MessageRequest next = m_toTell.takeFirst();
        MessageSeam::show(next, m_window);
    }
    m_telling = false;
}
