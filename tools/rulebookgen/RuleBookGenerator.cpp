/*
 * Writes the demo rule book as a fresh SQLite file and the demo language folder around it.
 * content() lists each table as column definitions plus rows already written as SQL literals.
 * writeTables creates and fills these tables inside one transaction, then runs any extra SQL from
 * the options; the options can also leave tables out by name. writeRuleBook deletes an existing
 * file first. writeLanguagePack writes the language name, a drawn flag and the rule book with
 * default options into one folder.
 */
#include "rulebookgen/RuleBookGenerator.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <sqlite3.h>

namespace {

// One table of the book: its column definitions and its rows as SQL literals,
// so CREATE and INSERT are built from the same list.
struct Table
{
    // The name is put unquoted into CREATE and INSERT, so it must be a plain SQL identifier.
    const char *name;
    // Each entry is "name TYPE"; the entries are joined with commas into the CREATE column list.
    QStringList columns;
    // Each row gives its values in column order as finished SQL literals: texts quoted by text()
    // or written as '...', numbers bare.
    QList<QStringList> rows;
};

// Makes an SQL string literal by doubling each single quote, so "Spirale 'Schnecke' einhändig"
// becomes 'Spirale ''Schnecke'' einhändig'.
QString text(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QList<Table> content(const QDate &edition, const RuleBookOptions &options)
{
    // A version text given in the options takes the place of the edition date; otherwise the date
    // is written as dd.MM.yyyy.
    const QString version
        = options.versionText.isEmpty() ? edition.toString(QStringLiteral("dd.MM.yyyy")) : options.versionText;
    QList<Table> tables;
    // The Descriptor layout every file of the program family shares.
    tables.append(
        { "Descriptor", { "magic INTEGER", "version VARCHAR(128)", "rdPasswd VARCHAR(16)", "wrPasswd VARCHAR(16)" },
            { { QString::number(options.magic), text(version), "''", "''" } } });
    tables.append({ "Disziplinen", { "art INTEGER", "name VARCHAR(64)" },
        { { "1", text("1er Kunstrad") }, { "2", text("2er Kunstrad") }, { "4", text("4er Kunstrad") },
            { "5", text("4er Einrad") }, { "6", text("6er Kunstrad") }, { "7", text("6er Einrad") } } });
    // Ziffer is numeric so that value searches compare numbers, not texts.
    tables.append({ "uebungen", { "Nr VARCHAR(8)", "Text VARCHAR(128)", "Ziffer REAL" },
        { { "'1001a'", text("Kreis vorwärts"), "1.20" }, { "'1001b'", text("Kreis rückwärts"), "1.50" },
            { "'1002a'", text("Achter im Stand"), "2.00" }, { "'1017b'", text("Spirale 'Schnecke' einhändig"), "3.40" },
            { "'1018a'", text("Spirale beidhändig"), "2.50" }, { "'1020a'", text("Steiger frei"), "4.10" },
            { "'1101a'", text("Drehung am Platz"), "2.30" }, { "'1205a'", text("Doppeldrehung am Platz"), "3.00" },
            { "'2001a'", text("Paarkreis nebeneinander"), "2.00" }, { "'2002a'", text("Paarkreis versetzt"), "2.60" },
            { "'2101aa'", text("Schulterstand auf einem Rad"), "5.50" },
            // Pairs exercises on one bicycle (groups from 2261 on): a pairs
            // programme of the younger classes needs at least four of them.
            { "'2401a'", text("Steiger zu zweit auf einem Rad"), "2.40" },
            { "'2402a'", text("Achter zu zweit auf einem Rad"), "2.90" },
            { "'2405a'", text("Lenkerstand auf einem Rad"), "3.60" },
            { "'2410a'", text("Wechselsitz auf einem Rad"), "3.10" }, { "'4001a'", text("Viererkreis"), "1.80" },
            { "'5001a'", text("Einradkreis"), "1.60" }, { "'6001a'", text("Sechserstern"), "2.20" },
            { "'7001a'", text("Einradstern"), "2.40" } } });
    tables.append({ "Figures",
        { "diszi VARCHAR(1)", "ak VARCHAR(1)", "maxUebungen INTEGER", "minUebungen INTEGER", "minEinRad INTEGER",
            "maxEinRad INTEGER" },
        { { "'1'", "'5'", "24", "0", "0", "0" }, { "'1'", "'6'", "28", "0", "0", "0" },
            { "'2'", "'6'", "21", "0", "5", "14" }, { "'4'", "'5'", "-1", "0", "0", "0" } } });
    // A number below 1000 carries the allowed count of its discipline.
    tables.append({ "Standdrehungen", { "Nr VARCHAR(8)" },
        { { "'1101'" }, { "'1205'" }, { "'13'" }, { "'2101'" }, { "'22'" } } });
    tables.append({ "einzeln", { "Nr VARCHAR(8)" }, { { "'1020a'" }, { "'12'" }, { "'2101aa'" }, { "'21'" } } });
    tables.append({ "Folgeuebungen", { "Nr VARCHAR(8)", "Folge1 INTEGER", "Folge2 INTEGER" },
        { { "'1017b'", "1018", "1020" } } });
    // Rows out of anzahl order: readers must sort them.
    tables.append({ "taktisch", { "Nr VARCHAR(8)", "anzahl INTEGER", "Ziffer REAL" },
        { { "'1020a'", "2", "1.00" }, { "'1020a'", "1", "0.50" }, { "'1020a'", "3", "1.40" } } });
    tables.append({ "Altersklassen",
        { "Ak VARCHAR(1)", "vonAlter INTEGER", "bisAlter INTEGER", "diszi VARCHAR(1)", "Anzahl INTEGER",
            "Name VARCHAR(32)", "NameW VARCHAR(32)" },
        { { "'1'", "0", "12", "'0'", "0", text("Schüler"), text("Schülerinnen") },
            { "'2'", "13", "18", "'0'", "0", text("Junioren"), text("Juniorinnen") },
            { "'3'", "19", "99", "'0'", "0", text("Elite Männer"), text("Elite Frauen") },
            { "'3'", "17", "18", "'4'", "1", "''", "''" }, { "'2'", "10", "12", "'4'", "2", "''", "''" } } });
    return tables;
}

// Runs one or more statements. On failure, error holds SQLite's message followed by the SQL, and
// the message buffer is freed after it is copied.
bool run(sqlite3 *db, const QString &sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db)) + QStringLiteral(": ") + sql;
    sqlite3_free(message);
    return false;
}

bool writeTables(sqlite3 *db, const QDate &edition, const RuleBookOptions &options, QString *error)
{
    // One transaction covers all tables. A failing statement returns without COMMIT, and closing
    // the connection then rolls back, so no half-written tables remain.
    if (!run(db, QStringLiteral("BEGIN;"), error))
        return false;
    for (const Table &table : content(edition, options)) {
        const QString name = QString::fromLatin1(table.name);
        // An omitted table is neither created nor filled, so a caller can build a book without it.
        if (options.omitTables.contains(name))
            continue;
        if (!run(db, QStringLiteral("CREATE TABLE %1 ( %2 );").arg(name, table.columns.join(", ")), error))
            return false;
        for (const QStringList &row : table.rows) {
            if (!run(db, QStringLiteral("INSERT INTO %1 VALUES ( %2 );").arg(name, row.join(", ")), error))
                return false;
        }
    }
    // Extra SQL runs after all tables exist and inside the same transaction, so it can change or
    // add rows in them.
    for (const QString &sql : options.extraSql) {
        if (!run(db, sql, error))
            return false;
    }
    return run(db, QStringLiteral("COMMIT;"), error);
}

QImage drawFlag()
{
    // 48 by 30 pixels: three stripes of 10 pixels each fill the height exactly.
    QImage flag(48, 30, QImage::Format_ARGB32);
    flag.fill(Qt::white);
    QPainter painter(&flag);
    const QColor stripes[] = { QColor(0, 0, 0), QColor(221, 0, 0), QColor(255, 206, 0) };
    for (int i = 0; i < 3; ++i)
        painter.fillRect(QRect(0, i * 10, flag.width(), 10), stripes[i]);
    painter.setPen(QColor(128, 128, 128));
    // The rectangle is shrunk by one pixel so the border's right and bottom edges fall on the last
    // column and row inside the image.
    painter.drawRect(flag.rect().adjusted(0, 0, -1, -1));
    return flag;
}

} // namespace

bool writeRuleBook(const QString &fileName, const QDate &edition, const RuleBookOptions &options, QString *error)
{
    // An existing file is removed first, because CREATE TABLE on an old book would fail at the
    // first table name that already exists.
    if (QFile::exists(fileName) && !QFile::remove(fileName)) {
        if (error)
            *error = QStringLiteral("cannot replace ") + fileName;
        return false;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(fileName.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        // Apart from a failed allocation, sqlite3_open_v2 sets db even on failure, and that handle
        // must still be closed; sqlite3_close also accepts null.
        if (error)
            *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return false;
    }
    const bool ok = writeTables(db, edition, options, error);
    // A close failure is reported only when writing succeeded, so an earlier error message is not
    // overwritten.
    if (sqlite3_close(db) != SQLITE_OK && ok) {
        if (error)
            *error = QStringLiteral("cannot close ") + fileName;
        return false;
    }
    return ok;
}

bool writeLanguagePack(const QString &folder, const QDate &edition, QString *error)
{
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        if (error)
            *error = QStringLiteral("cannot create ") + folder;
        return false;
    }
    QFile lang(dir.filePath(QStringLiteral("lang.txt")));
    // "Deutsch\n" is 8 bytes, so any shorter write counts as failure.
    if (!lang.open(QIODevice::WriteOnly | QIODevice::Truncate) || lang.write("Deutsch\n") != 8) {
        if (error)
            *error = QStringLiteral("cannot write ") + lang.fileName();
        return false;
    }
    lang.close();
    const QString flagFile = dir.filePath(QStringLiteral("flag.png"));
    if (!drawFlag().save(flagFile, "PNG")) {
        if (error)
            *error = QStringLiteral("cannot write ") + flagFile;
        return false;
    }
    // Default RuleBookOptions, so the language pack always gets the full book with no omitted
    // tables or extra SQL.
    return writeRuleBook(dir.filePath(QStringLiteral("Reglement.ldb")), edition, RuleBookOptions(), error);
}
