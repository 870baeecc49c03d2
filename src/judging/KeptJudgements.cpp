#include "judging/KeptJudgements.h"

#include "competition/WertungListeDB.h"
#include "db/MessageSeam.h"
#include "db/TimeSource.h"
#include "db/TuvoSavepoint.h"
#include "judging/JudgingLog.h"
#include "judging/JudgingSession.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QWidget>

#include <algorithm>

namespace {

/** The format of the kept file; a later one that this run cannot read is left alone. */
const int kFormat = 1;

int clamped(const QJsonValue &value, int low, int high)
{
    return std::clamp(value.toInt(), low, high);
}

QJsonObject toJson(const ACJudgementData &j)
{
    QJsonObject object;
    object[QStringLiteral("ID")] = j.ID;
    object[QStringLiteral("WbID")] = j.WbID;
    object[QStringLiteral("WettID")] = j.WettID;
    object[QStringLiteral("Startnummer")] = j.Startnummer;
    object[QStringLiteral("Gericht")] = j.Gericht;
    object[QStringLiteral("State")] = j.State;
    object[QStringLiteral("AbzugSchw")] = j.AbzugSchw;
    object[QStringLiteral("AbzugAusf")] = j.AbzugAusf;
    object[QStringLiteral("timeStamp")]
        = j.timeStamp.isValid() ? QJsonValue(double(j.timeStamp.toSecsSinceEpoch())) : QJsonValue();
    object[QStringLiteral("Ansager")] = j.Ansager;
    object[QStringLiteral("Schreiber")] = j.Schreiber;
    object[QStringLiteral("Obmann")] = j.Obmann;
    QJsonArray marks;
    for (const MarkRecord &row : j.marks)
        marks.append(QJsonArray { row.X, row.W, row.S, row.O, row.P, row.taktCount, row.taktPoints });
    object[QStringLiteral("marks")] = marks;
    const ACJudgementTimes &t = j.times;
    object[QStringLiteral("times")] = QJsonArray { t.total, t.u1, t.u2, t.u3, t.u4, t.u5, t.u6 };
    return object;
}

ACJudgementData fromJson(const QJsonObject &object, bool *ok)
{
    ACJudgementData j;
    j.ID = object.value(QStringLiteral("ID")).toInt();
    j.WbID = object.value(QStringLiteral("WbID")).toInt();
    j.WettID = object.value(QStringLiteral("WettID")).toInt();
    j.Startnummer = object.value(QStringLiteral("Startnummer")).toInt();
    j.Gericht = object.value(QStringLiteral("Gericht")).toInt();
    j.State = object.value(QStringLiteral("State")).toInt();
    j.AbzugSchw = object.value(QStringLiteral("AbzugSchw")).toInt();
    j.AbzugAusf = object.value(QStringLiteral("AbzugAusf")).toInt();
    const QJsonValue stamp = object.value(QStringLiteral("timeStamp"));
    if (stamp.isDouble())
        j.timeStamp = QDateTime::fromSecsSinceEpoch(qint64(stamp.toDouble()));
    j.Ansager = object.value(QStringLiteral("Ansager")).toString();
    j.Schreiber = object.value(QStringLiteral("Schreiber")).toString();
    j.Obmann = object.value(QStringLiteral("Obmann")).toString();
    const QJsonArray marks = object.value(QStringLiteral("marks")).toArray();
    const QJsonArray times = object.value(QStringLiteral("times")).toArray();
    if (marks.size() != ACJudgementData::RowCount || times.size() != 7) {
        *ok = false;
        return j;
    }
    for (int r = 0; r < ACJudgementData::RowCount; ++r) {
        const QJsonArray row = marks.at(r).toArray();
        if (row.size() != 7) {
            *ok = false;
            return j;
        }
        MarkRecord &m = j.marks[size_t(r)];
        m.X = uint8_t(clamped(row.at(0), 0, 255));
        m.W = uint8_t(clamped(row.at(1), 0, 255));
        m.S = uint8_t(clamped(row.at(2), 0, 255));
        m.O = uint8_t(clamped(row.at(3), 0, 255));
        m.P = uint8_t(clamped(row.at(4), 0, 255));
        m.taktCount = uint8_t(clamped(row.at(5), 0, 255));
        m.taktPoints = uint16_t(clamped(row.at(6), 0, 65535));
    }
    ACJudgementTimes &t = j.times;
    t.total = times.at(0).toInt();
    uint8_t *const minutes[] = { &t.u1, &t.u2, &t.u3, &t.u4, &t.u5, &t.u6 };
    for (int k = 0; k < 6; ++k)
        *minutes[k] = uint8_t(clamped(times.at(k + 1), 0, 255));
    return j;
}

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

} // namespace

QString KeptJudgements::pathFor(const QString &dataFile)
{
    return dataFile + QStringLiteral(".pending-judgements");
}

QList<KeptJudgement> KeptJudgements::read(const QString &dataFile, bool *ok)
{
    bool readable = true;
    QList<KeptJudgement> list;
    QFile file(pathFor(dataFile));
    if (file.exists()) {
        QJsonParseError error {};
        const QJsonDocument document
            = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &error) : QJsonDocument();
        const QJsonObject root = document.object();
        readable = document.isObject() && root.value(QStringLiteral("format")).toInt() == kFormat;
        const QJsonArray entries = root.value(QStringLiteral("judgements")).toArray();
        for (int i = 0; readable && i < entries.size(); ++i) {
            const QJsonObject entry = entries.at(i).toObject();
            KeptJudgement kept;
            kept.judgement = fromJson(entry.value(QStringLiteral("judgement")).toObject(), &readable);
            if (entry.value(QStringLiteral("inFile")).isObject())
                kept.inFile = fromJson(entry.value(QStringLiteral("inFile")).toObject(), &readable);
            kept.starter = entry.value(QStringLiteral("starter")).toString();
            kept.sheet = entry.value(QStringLiteral("sheet")).toString();
            list.append(kept);
        }
    }
    if (!readable)
        list.clear();
    if (ok)
        *ok = readable;
    return list;
}

bool KeptJudgements::keep(const QString &dataFile, const KeptJudgement &kept)
{
    bool readable = true;
    QList<KeptJudgement> all = read(dataFile, &readable);
    // A kept file that cannot be read gives way: what it held is lost already, what the judge entered now is not.
    if (!readable)
        qCWarning(zelmoJudging).noquote() << "kept judgements unreadable, written anew:" << pathFor(dataFile);
    all.append(kept);
    QJsonArray entries;
    for (const KeptJudgement &entry : qAsConst(all)) {
        QJsonObject object;
        object[QStringLiteral("judgement")] = toJson(entry.judgement);
        object[QStringLiteral("inFile")] = entry.inFile.ID > 0 ? QJsonValue(toJson(entry.inFile)) : QJsonValue();
        object[QStringLiteral("starter")] = entry.starter;
        object[QStringLiteral("sheet")] = entry.sheet;
        entries.append(object);
    }
    const QJsonObject root { { QStringLiteral("format"), kFormat }, { QStringLiteral("judgements"), entries } };
    // Written whole or not at all: a program ended halfway leaves the former file.
    QSaveFile file(pathFor(dataFile));
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(root).toJson()) >= 0 && file.commit();
}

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

KeptJudgementStore::Outcome KeptJudgementStore::start()
{
    const Outcome outcome = tryStore();
    if (outcome == Outcome::Waiting)
        m_retry->start();
    else
        emit finished(outcome);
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
    emit finished(outcome);
}

KeptJudgementStore::Outcome KeptJudgementStore::tryStore()
{
    if (!m_db || !m_db->isOpen())
        return Outcome::Failed;
    const QString dataFile = m_db->fileName();
    bool readable = true;
    QList<KeptJudgement> kept = KeptJudgements::read(dataFile, &readable);
    if (!readable) {
        qCWarning(zelmoJudging).noquote() << "kept judgements cannot be read:" << KeptJudgements::pathFor(dataFile);
        return Outcome::Failed;
    }
    if (kept.isEmpty())
        return Outcome::Done;
    // A write of this program's own is open (an import's): what is stored now would go with its rollback.
    if (m_db->inTransaction())
        return Outcome::Waiting;

    // All of them or none, so that the kept file can go with the commit.
    TuvoSavepoint savepoint(*m_db, "kept_judgements", TuvoSavepoint::AsWriter);
    const auto refused = [this, &savepoint] {
        const Outcome outcome = m_db->failedOnLock() ? Outcome::Waiting : Outcome::Failed;
        if (outcome == Outcome::Failed)
            qCWarning(zelmoJudging).noquote() << "kept judgements not stored:" << m_db->errorText();
        savepoint.rollback();
        return outcome;
    };
    if (!savepoint.isOpen())
        return refused();
    QStringList completed;
    QStringList givenUp;
    for (KeptJudgement &entry : kept) {
        ACJudgementData &judgement = entry.judgement;
        if (judgement.ID > 0) {
            ACJudgementData current;
            if (!m_db->getJudgementById(current, judgement.ID)) {
                // A statement that failed is no missing judgement.
                if (m_db->sqliteCode() != 0)
                    return refused();
                givenUp << describe(entry);
                continue;
            }
            // The file holds it whole already: nothing to complete.
            if (sameRow(current, judgement))
                continue;
            // Changed since its last store (by a later run, another program or a correction): not overwritten.
            if (!sameRow(current, entry.inFile)) {
                givenUp << describe(entry);
                continue;
            }
            if (!m_db->updateJudgement(judgement))
                return refused();
        } else if (m_db->insertJudgement(judgement) <= 0) {
            return refused();
        }
        completed << describe(entry);
    }
    if (!savepoint.commit())
        return refused();
    if (!QFile::remove(KeptJudgements::pathFor(dataFile)))
        qCWarning(zelmoJudging).noquote()
            << "kept judgements stored, but not removed:" << KeptJudgements::pathFor(dataFile);
    qCInfo(zelmoJudging, "kept judgements: %d completed, %d given up", int(completed.size()), int(givenUp.size()));
    tell(completed, givenUp);
    return Outcome::Done;
}

void KeptJudgementStore::tell(const QStringList &completed, const QStringList &givenUp)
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
    if (!givenUp.isEmpty()) {
        parts << tr("Die beim letzten Beenden des Programms nicht gespeicherten Eingaben wurden nicht übernommen, "
                    "weil die Wertung inzwischen in der Datendatei geändert oder gelöscht wurde:\n")
                + givenUp.join(QLatin1Char('\n'));
    }
    if (parts.isEmpty())
        return;
    MessageSeam::inform(m_window, givenUp.isEmpty() ? MessageBox::Information : MessageBox::Warning,
        QStringLiteral("Zelmo-Qt Wertung"), parts.join(QStringLiteral("\n\n")), Qt::PlainText);
}
