/*
 * Hands the message as UTF-8 to QTest::qFail inside a test function; elsewhere prints it after
 * "FAIL!" and aborts.
 */
#include "TestFailure.h"

#include <QtTest>

#include <cstdio>
#include <cstdlib>

void failTest(const QString &message)
{
    const QByteArray text = message.toUtf8();
    if (!QTest::currentTestFunction()) {
        std::fprintf(stderr, "FAIL! %s\n", text.constData());
        std::fflush(stderr);
        std::abort();
    }
    QTest::qFail(text.constData(), __FILE__, __LINE__);
}
