#include "judging/KeptJudgementStore.h"

#include "competition/ACCompetitorData.h"
#include "competition/WertungListeDB.h"
#include "db/Competition.h"
#include "db/MessageSeam.h"
#include "db/TimeSource.h"
#include "db/TuvoSavepoint.h"
#include "judging/JudgingLog.h"
#include "judging/JudgingSession.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSet>
#include <QWidget>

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
}

KeptJudgementStore::~KeptJudgementStore() = default;

bool KeptJudgementStore::isWaiting() const
{
    return m_retry->isActive();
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

KeptJudgementStore::Outcome KeptJudgementStore::start()
{
    const Outcome outcome = tryStore();
    if (outcome == Outcome::Waiting) {
        m_retry->start();
        // What was moved aside is told now: the file may stay held for long.
        if (!m_notices.isEmpty())
            tell({}, {}, {});
        emit waitingChanged();
    } else {
        emit finished(outcome);
    }
    return outcome;
}

void KeptJudgementStore::retry()
{
    // A few times a second until the file is free: without waiting, and logged once.
    const TuvoAside aside;
    const TuvoDB::QuietLocks quiet(m_db);
    const Outcome outcome = tryStore();
    if (outcome == Outcome::Waiting)
        return;
    m_retry->stop();
    emit waitingChanged();
    emit finished(outcome);
}

void KeptJudgementStore::gather()
{
    m_gathered = true;
    const QString identity = m_db->fileIdentity();
    QList<KeptJudgement> entries;
    for (const QString &place : KeptJudgements::placesFor(m_db->fileName())) {
        KeptJudgements::removeStrayTemporaries(place);
        const KeptFile file = KeptJudgements::readFile(place);
        if (file.state == KeptFile::State::Missing)
            continue;
        for (const KeptAside &aside : file.setAside) {
            m_notices << tr("Beim letzten Beenden des Programms lag an Stelle der Datei „%1“ etwas, das nicht "
                            "gelesen werden konnte. Es wurde unverändert nach „%2“ verschoben.")
                             .arg(aside.from, aside.to);
        }
        if (file.state == KeptFile::State::Refused) {
            qCWarning(zelmoJudging).noquote() << "kept judgements cannot be read:" << place << file.reason;
            const QString to = KeptJudgements::moveAside(place);
            m_notices << tr("Die Datei „%1“ mit Wertungen vom letzten Beenden des Programms kann nicht gelesen "
                            "werden. Wertungen darin konnten nicht vervollständigt werden.")
                             .arg(place)
                    + QLatin1Char(' ')
                    + (to.isEmpty() ? tr("Die Datei konnte auch nicht verschoben werden und bleibt, wo sie ist.")
                                    : tr("Die Datei wurde unverändert nach „%1“ verschoben.").arg(to));
            continue;
        }
        if (!KeptJudgements::belongsTo(file, m_db->fileName(), identity)) {
            // Kept for another file of this name (a backup put back, another competition's file).
            qCWarning(zelmoJudging).noquote() << "kept judgements of another data file:" << place;
            const QString to = KeptJudgements::moveAside(place);
            m_notices << tr("Die Datei „%1“ mit Wertungen vom letzten Beenden des Programms gehört nicht zu dieser "
                            "Datendatei, sondern zu einer anderen (zuletzt „%2“). Ihre Wertungen wurden nicht "
                            "gespeichert.")
                             .arg(place, file.dataFile)
                    + QLatin1Char(' ')
                    + (to.isEmpty() ? tr("Die Datei konnte nicht verschoben werden und bleibt, wo sie ist.")
                                    : tr("Die Datei wurde unverändert nach „%1“ verschoben.").arg(to));
            continue;
        }
        entries += file.entries;
        m_files << place;
        if (!file.refusedEntries.isEmpty()) {
            m_filesWithRefused << place;
            m_refused += file.refusedEntries;
        }
    }
    m_entries = KeptJudgements::merged(entries);
}

KeptJudgementStore::Outcome KeptJudgementStore::tryStore()
{
    if (!m_db || !m_db->isOpen())
        return Outcome::Failed;
    if (!m_gathered)
        gather();
    if (m_entries.isEmpty()) {
        clearKeptFiles();
        tell({}, {}, {});
        return Outcome::Done;
    }
    // A write of this program's own is open (an import's): what is stored now would go with its rollback.
    if (m_db->inTransaction())
        return Outcome::Waiting;

    // All of them or none, each with its token, so that the kept files can go with the commit.
    TuvoSavepoint savepoint(*m_db, "kept_judgements", TuvoSavepoint::AsWriter);
    const auto refused = [this, &savepoint] {
        const Outcome outcome = m_db->failedOnLock() ? Outcome::Waiting : Outcome::Failed;
        if (outcome == Outcome::Failed)
            qCWarning(zelmoJudging).noquote() << "kept judgements not stored:" << m_db->errorText();
        savepoint.rollback();
        return outcome;
    };
    QSet<QString> done;
    if (!savepoint.isOpen() || !m_db->keptCompletions(done))
        return refused();
    QStringList completed;
    QStringList changed;
    QStringList sheetGone;
    QStringList tokens;
    for (const KeptJudgement &entry : qAsConst(m_entries)) {
        // Stored by an earlier start whose kept file stayed: never again.
        if (done.contains(entry.token))
            continue;
        ACJudgementData judgement = entry.judgement;
        int storedAs = 0;
        bool readFailed = false;
        if (!sheetStillThere(entry, &readFailed)) {
            if (readFailed)
                return refused();
            sheetGone << describe(entry);
        } else if (judgement.ID > 0) {
            ACJudgementData current;
            if (!m_db->getJudgementById(current, judgement.ID)) {
                // A statement that failed is no missing judgement.
                if (m_db->sqliteCode() != 0)
                    return refused();
                changed << describe(entry);
            } else if (sameRow(current, judgement)) {
                // The file holds it whole already: nothing to complete.
                storedAs = judgement.ID;
            } else if (!sameRow(current, entry.inFile)) {
                // Changed since its last store (by a later run, another program or a correction): not overwritten.
                changed << describe(entry);
            } else if (!m_db->updateJudgement(judgement)) {
                return refused();
            } else {
                storedAs = judgement.ID;
                completed << describe(entry);
            }
        } else if ((storedAs = m_db->insertJudgement(judgement)) <= 0) {
            return refused();
        } else {
            completed << describe(entry);
        }
        // Given up or stored, the entry is dealt with, and so are the older ones it replaced.
        const QStringList dealtWith = QStringList(entry.replaces) << entry.token;
        for (const QString &token : dealtWith) {
            if (!m_db->recordKeptCompletion(token, storedAs))
                return refused();
            tokens << token;
        }
    }
    if (!savepoint.commit())
        return refused();
    KeptJudgements::noteCompleted(tokens);
    qCInfo(zelmoJudging, "kept judgements: %d completed, %d given up", int(completed.size()),
        int(changed.size() + sheetGone.size()));
    m_entries.clear();
    clearKeptFiles();
    tell(completed, changed, sheetGone);
    return Outcome::Done;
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

void KeptJudgementStore::clearKeptFiles()
{
    for (const QString &path : qAsConst(m_files)) {
        if (m_filesWithRefused.contains(path)) {
            // It holds what was refused: kept as it is, out of the way of the next start.
            const QString to = KeptJudgements::moveAside(path);
            m_notices << tr("In der Datei „%1“ stehen Wertungen, die so nicht eingegeben werden können. Sie wurden "
                            "nicht gespeichert:\n%2")
                             .arg(path, m_refused.join(QLatin1Char('\n')))
                    + QLatin1Char('\n')
                    + (to.isEmpty() ? tr("Die Datei konnte nicht verschoben werden und bleibt, wo sie ist.")
                                    : tr("Die Datei wurde unverändert nach „%1“ verschoben.").arg(to));
        } else if (!KeptJudgements::remove(path)) {
            qCWarning(zelmoJudging).noquote() << "kept judgements stored, but not removed:" << path;
            m_notices << tr("Die Datei „%1“ konnte nicht entfernt werden. Ihre Wertungen sind in der Datendatei "
                            "und werden kein zweites Mal gespeichert.")
                             .arg(path);
        }
    }
    m_files.clear();
    m_filesWithRefused.clear();
    m_refused.clear();
}

void KeptJudgementStore::tell(const QStringList &completed, const QStringList &changed, const QStringList &sheetGone)
{
    QStringList parts;
    if (completed.size() == 1) {
        parts << tr("Beim letzten Beenden des Programms wurde eine Wertung nicht vollständig gespeichert, weil ein "
                    "anderes Programm die Datendatei benutzte. Sie ist jetzt vollständig gespeichert:\n")
                + completed.first();
    } else if (!completed.isEmpty()) {
        parts << tr("Beim letzten Beenden des Programms wurden %1 Wertungen nicht vollständig gespeichert, weil ein "
                    "anderes Programm die Datendatei benutzte. Sie sind jetzt vollständig gespeichert:\n")
                     .arg(completed.size())
                + completed.join(QLatin1Char('\n'));
    }
    if (!changed.isEmpty()) {
        parts << tr("Die beim letzten Beenden des Programms nicht gespeicherten Eingaben wurden nicht übernommen, "
                    "weil die Wertung inzwischen in der Datendatei geändert oder gelöscht wurde:\n")
                + changed.join(QLatin1Char('\n'));
    }
    if (!sheetGone.isEmpty()) {
        parts << tr("Die beim letzten Beenden des Programms nicht gespeicherten Wertungen wurden nicht übernommen, "
                    "weil ihr Wertungsbogen nicht mehr unter diesem Namen und mit diesen Sportlern in der Datendatei "
                    "ist:\n")
                + sheetGone.join(QLatin1Char('\n'));
    }
    parts += m_notices;
    const bool warning = !changed.isEmpty() || !sheetGone.isEmpty() || !m_notices.isEmpty();
    m_notices.clear();
    if (parts.isEmpty())
        return;
    MessageSeam::inform(m_window, warning ? MessageBox::Warning : MessageBox::Information,
        QStringLiteral("Zelmo-Qt Wertung"), parts.join(QStringLiteral("\n\n")), Qt::PlainText);
}
