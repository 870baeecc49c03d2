#ifndef ZELMOTEST_H
#define ZELMOTEST_H

#include "RecordingResponder.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QtTest>

/**
 * The main function of every test: an application object, the strict message
 * handler and a temporary home and settings scope around the test class.
 */
#define ZELMO_TEST_MAIN(TestClass)                                                                                     \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")                      \
                                                                          : qgetenv("QT_QPA_PLATFORM"));               \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestEnvironment environment;                                                                                   \
        installStrictMessageHandler();                                                                                 \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

#endif
