#ifndef TESTENVIRONMENT_H
#define TESTENVIRONMENT_H

#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

/**
 * A temporary home and settings scope for one test run: HOME, the XDG folders
 * (the runtime folder private to the user) and the Qt settings paths point
 * into a temporary folder, and QStandardPaths runs in test mode. Nothing a test writes reaches the user's real files.
 */
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();
    Q_DISABLE_COPY(TestEnvironment)

    /** The temporary home folder. */
    QString home() const;
    /** A path inside the temporary home. */
    QString path(const QString &name) const;

private:
    QTemporaryDir m_dir;
};

/**
 * Turns Qt's warnings about failed connections ("No such signal",
 * "No such slot", "QObject::connect") into test failures, and so every
 * "SQL FAILED" warning that the test did not announce with expectSqlFailure,
 * and every warning that a file was held while the user was asked
 * (TuvoDB::nothingHeldWhileAsking) that it did not announce with
 * expectHeldWhileAsking.
 */
void installStrictMessageHandler();

/**
 * Announces one "SQL FAILED" warning matching the pattern in the running test
 * function (and data row); Qt Test then also fails the test if it never comes.
 */
void expectSqlFailure(const QRegularExpression &pattern);

/**
 * Announces one warning matching the pattern that a file was held while the
 * user was asked, in the running test function (and data row): for the tests
 * of that check. Qt Test then also fails the test if it never comes.
 */
void expectHeldWhileAsking(const QRegularExpression &pattern);

/**
 * Lets every test function begin as a click of the user does, with a click's
 * wait of its own for other programs' locks (TuvoWait): the program's event
 * loop gives each click that, and a test function runs without one. Qt Test
 * deletes what waits for deleteLater after every test function, which starts
 * the next turn here.
 */
void installTurnPerTestFunction();

/**
 * Bracket the construction of the application object. Qt's offscreen platform
 * plugin never frees its screen and cursor objects; the leak checker ignores
 * what is allocated in between, so only leaks of the code under test count.
 */
void beginPlatformSetup();
void endPlatformSetup();

#endif
