#ifndef HELPER_PROBELAYER_H
#define HELPER_PROBELAYER_H

#include "db/TuvoDB.h"

#include <QDebug>
#include <QString>
#include <QtTest>

#include <sqlite3.h>

/** The magic of the probe's own files, and that of a file of another layer (a rule book). */
const int ownMagic = 940829;
const int ruleBookMagic = 640925;

/**
 * A layer as the data-file layers build it: a new file gets the magic and one
 * table, a file of the own magic runs the upgrade, any other file is locked
 * and refused with code 8.
 */
class ProbeLayer : public TuvoDB
{
public:
    explicit ProbeLayer(int magic, bool upgradeFails = false) : m_upgradeFails(upgradeFails)
    {
        setExpectedMagic(magic);
    }

    bool checkDB() override
    {
        if (getMagic() == -1 && getTables().isEmpty()) {
            setMagic(expectedMagic());
            if (!exec("CREATE TABLE probe ( name VARCHAR(64), born INTEGER );"))
                setMagic(-1);
        }
        if (getMagic() == expectedMagic())
            return upgradeTables();
        unlockRead(nullptr);
        unlockWrite(nullptr);
        setError(DB_WRONG_TYPE);
        qDebug() << errorText();
        return false;
    }

    int upgrades = 0;

private:
    bool upgradeTables()
    {
        ++upgrades;
        if (m_upgradeFails)
            setErrorText(QStringLiteral("upgrade failed"));
        return !m_upgradeFails;
    }

    bool m_upgradeFails;
};

// Writes a file with plain SQLite, beside the wrapper, as another program would.
inline void rawExec(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char *message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    const QString text = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(text));
}

/** What a file held by another program holds before, in the table of the held open. */
enum HeldFile { LayerFile, EmptyFile, ForeignFile };

/** The statements of the lock-failure table. */
enum LockStatement { Write, KeptWrite, Read, KeptRead, Broken };

#endif
