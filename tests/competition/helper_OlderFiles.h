#ifndef HELPER_OLDERFILES_H
#define HELPER_OLDERFILES_H

#include "RecordingResponder.h"
#include "db/TuvoDB.h"

#include <QLatin1Char>
#include <QString>
#include <QStringList>
#include <QtTest>

/** The table starter of an older file (exercise slots u0 ... u27, no team): its CREATE statement. */
inline QString shortStarterTable()
{
    QStringList columns;
    columns << QStringLiteral("ID INTEGER PRIMARY KEY") << QStringLiteral("Verein INTEGER")
            << QStringLiteral("WbName VARCHAR(32)");
    for (int i = 0; i < 6; ++i)
        columns << QStringLiteral("s%1 INTEGER").arg(i);
    columns << QStringLiteral("Prufsumme INTEGER") << QStringLiteral("PbDatum INTEGER")
            << QStringLiteral("PbOrt VARCHAR(32)") << QStringLiteral("m_w CHAR") << QStringLiteral("Diszi CHAR")
            << QStringLiteral("AK CHAR") << QStringLiteral("Bestleistung INTEGER")
            << QStringLiteral("aufgestellt INTEGER");
    for (int i = 0; i < 28; ++i)
        columns << QStringLiteral("u%1 CHAR(8)").arg(i);
    return QStringLiteral("CREATE TABLE starter ( %1 );").arg(columns.join(QLatin1Char(',')));
}

/**
 * Opens the file of a lower layer with the layer db: refused as a file of the
 * wrong type, not open, protected against reading and writing, and told in
 * one box (responder). The caller returns when the test failed here.
 */
template<typename Layer>
void openRefusedAsWrongType(Layer &db, const QString &path, const RecordingResponder &responder)
{
    QVERIFY(!db.open(path));
    QCOMPARE(db.errorText(), TuvoDB::errorText(DB_WRONG_TYPE));
    QVERIFY(db.isReadProtected());
    QVERIFY(db.isWriteProtected());
    QVERIFY(!db.isOpen());
    QCOMPARE(responder.count(), 1);
}

#endif
