#ifndef TESTFAILURE_H
#define TESTFAILURE_H

#include <QString>

/**
 * Fails the running test with the message. Outside a test function (the test
 * object's constructor or destructor), where Qt Test would not count a
 * failure, it ends the run loudly with the message on stderr instead.
 */
void failTest(const QString &message);

#endif
