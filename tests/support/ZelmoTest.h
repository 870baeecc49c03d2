#ifndef ZELMOTEST_H
#define ZELMOTEST_H

#include "RecordingResponder.h"
#include "TestEnvironment.h"
#include "db/TimeSource.h"

#include <QApplication>
#include <QtTest>

// Tests that link the widget library get its guards too: a file, font or
// colour chooser, a print dialog or a modal dialog of the program's own that
// the test does not answer fails it.
#ifdef ZELMO_TEST_WIDGET_GUARDS
#include "DialogGuard.h"
#include "RecordingChooser.h"
#include "ScriptedPrintDialog.h"
#include "widgets/MessageBoxes.h"
#define ZELMO_INSTALL_WIDGET_GUARDS()                                                                                  \
    installMessageBoxes();                                                                                             \
    installUnexpectedChooserGuard();                                                                                   \
    installUnexpectedPrintDialogGuard();                                                                               \
    installUnexpectedDialogGuard()
#else
#define ZELMO_INSTALL_WIDGET_GUARDS() (void)0
#endif

// Tests that link the judging library make no sound: what they do not record is dropped.
#ifdef ZELMO_TEST_SOUND_GUARD
#include "RecordingSound.h"
#define ZELMO_INSTALL_SOUND_GUARD() installSilentSoundGuard()
#else
#define ZELMO_INSTALL_SOUND_GUARD() (void)0
#endif

/**
 * The main function of every test: the local time zone read once as the
 * program reads it, an application object, the strict message
 * handler, guards that fail a test on a message box (or, with the widget
 * library, a chooser or print dialog) nobody answers, silence for the sounds
 * of the judging library, and a temporary home and settings scope around the
 * test class.
 */
#define ZELMO_TEST_MAIN(TestClass)                                                                                     \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        /* As the program does, before anything makes a local time. */                                                 \
        TimeSource::readLocalZoneOnce();                                                                               \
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
        installTurnPerTestFunction();                                                                                  \
        ZELMO_INSTALL_WIDGET_GUARDS();                                                                                 \
        ZELMO_INSTALL_SOUND_GUARD();                                                                                   \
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
