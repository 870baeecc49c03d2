#ifndef ZELMOTEST_H
#define ZELMOTEST_H

#include "RecordingResponder.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QtTest>

/**
 * The main function of every test: an application object, the strict message
 * handler, a guard that fails a test on a message box nobody answers, and a
 * temporary home and settings scope around the test class.
 */
#define ZELMO_TEST_MAIN(TestClass)                                                                                     \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        qputenv("QT_QPA_PLATFORM",                                                                                     \
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));              \
        /* Home and settings first: the application object already reads the */                                        \
        /* user's configuration (logging rules) while it is being built.       */                                      \
        TestEnvironment environment;                                                                                   \
        beginPlatformSetup();                                                                                          \
        QApplication app(argc, argv);                                                                                  \
        endPlatformSetup();                                                                                            \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        /* Guarded before the test object exists: its constructor may raise a box too. */                              \
        installUnexpectedBoxGuard();                                                                                   \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        /* Qt Test installs its own message handler when logging starts and no */                                      \
        /* longer passes messages on, so the strict handler goes in after it.  */                                      \
        QTest::qInit(&test, argc, argv);                                                                               \
        installStrictMessageHandler();                                                                                 \
        const int failures = QTest::qRun();                                                                            \
        QTest::qCleanup();                                                                                             \
        return failures;                                                                                               \
    }

#endif
