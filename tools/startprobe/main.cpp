// The program's start function with a probe around it, for the start benchmark
// and the screenshot of the docs, and a maker of a small demo data file.
//
//   zelmo-start-probe make-data FILE    a data file: a club, an athlete, one sheet, two closed judgements
//   zelmo-start-probe quit-when-shown   runs the program and quits when its window is first exposed
//   zelmo-start-probe grab PNG          runs the program and saves a picture of its window
//   zelmo-start-probe grab-delete PNG   ... of the screen with the judging window's delete question
//   zelmo-start-probe grab-preview PNG  ... of the screen with the print preview of the sheet's judgements
//   zelmo-start-probe grab-settings PNG ... of the screen with the settings menu and its key maps open,
//                                       after "." was chosen as decimal separator there
//   zelmo-start-probe grab-help PNG     ... of the screen with the help viewer, once at the main window's
//                                       place and once at each chapter, PNG's name numbered from -1 on
//   zelmo-start-probe grab-start PNG    ... of the screen with the box the start shows (PNG's name -1), and
//                                       of the window once the box is answered (-2); ends after it
//   zelmo-start-probe judge PNG KEYS    opens the judging window of the panel's sheet, types KEYS (letters of
//                                       the key map; "+" waits a second) telling each on standard error, saves
//                                       the screen and runs on until the program is ended (SIGTERM)
//   zelmo-start-probe grab-kept PNG     ... of the screen with the box of the judgements kept at the last end
//                                       (-1), of the window after it (-2); while they wait, of the box that
//                                       refuses printing the list's first judgement (-3), and once the file takes
//                                       them (freed from outside within three minutes) of their box (-4) and the
//                                       window (-5); each box's title, place and text on standard error
//   zelmo-start-probe grab-import PNG LIST  imports the entry list LIST through "Datei" > "Import...", "Ok"
//                                       and saves the screen with the box that ends the run
//   zelmo-start-probe import LIST WAITMS   imports LIST the same way with the usual wait for another program's
//                                       lock set to WAITMS, telling "import started" on standard error as it
//                                       presses "Ok"; tells the box that ends the run and ends the program
//                                       there, unless it was ended before (SIGTERM)
//   zelmo-start-probe save-as           runs the program and, once its window is shown, its backup copy
//                                       ("Speichern unter", a slot the training edition's menus do not offer):
//                                       the file dialog waits for the user; tells what the copy returned on
//                                       standard error and ends the program
//   zelmo-start-probe import-held LIST WAITMS PHASE STEP
//                                       imports LIST as import does and holds the import at the STEP-th step of
//                                       its PHASE (an ImportProgress name: reading, unpacking, checking, parsing,
//                                       entries, records), telling "held in PHASE" on standard error,
//                                       until the program is ended (SIGTERM); at its exit it tells the steps of
//                                       every phase taken after the end ("steps after the end: N (...)"), and the
//                                       heap the way out freed from the import's stop to there and how long it
//                                       took, beside what the import built from its first step to its stop
//                                       ("freed after the stop: N of M bytes in use, B blocks, T ms; built K bytes,
//                                       L blocks"; the blocks are counted under the address sanitizer only, else -1)

#include "app/ProgramStart.h"
#include "app/TrainerWindow.h"
#include "app/WertungListing.h"
#include "competition/ACCompetitorData.h"
#include "competition/ACJudgementData.h"
#include "competition/WertungListeDB.h"
#include "db/Athlete.h"
#include "db/Club.h"
#include "db/TuvoDB.h"
#include "db/TuvoWait.h"
#include "exchange/formats/ImportProgress.h"
#include "judging/KeptJudgementStore.h"
#include "widgets/HelpViewer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZELMO_PROBE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELMO_PROBE_ASAN 1
#endif
#endif

#ifdef ZELMO_PROBE_ASAN
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void *, std::size_t), void (*freeHook)(const volatile void *));
#endif

namespace {

/** Whether the blocks allocated and freed are counted, and how many were since; on every thread. */
std::atomic<bool> countingBlocks { false };
std::atomic<long long> mallocsCounted { 0 };
std::atomic<long long> freesCounted { 0 };

/**
 * From now on counts the blocks the heap allocates and frees, where the
 * sanitizer's allocator tells each; false where nothing counts them.
 */
bool countBlocks()
{
#ifdef ZELMO_PROBE_ASAN
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(
                                      [](const volatile void *, std::size_t) {
                                          if (countingBlocks.load(std::memory_order_relaxed))
                                              mallocsCounted.fetch_add(1, std::memory_order_relaxed);
                                      },
                                      [](const volatile void *) {
                                          if (countingBlocks.load(std::memory_order_relaxed))
                                              freesCounted.fetch_add(1, std::memory_order_relaxed);
                                      })
        != 0;
    countingBlocks = installed;
    return installed;
#else
    return false;
#endif
}

/** The bytes the program's heap holds now: what the sanitizer's allocator counts, or glibc's. */
long long heapInUse()
{
#ifdef ZELMO_PROBE_ASAN
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

/** Calls back once when the window it watches is first exposed. */
class ExposeWatch : public QObject
{
public:
    ExposeWatch(QWindow *window, std::function<void()> exposed) : QObject(window), m_exposed(std::move(exposed))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed() && m_exposed) {
            auto exposed = std::move(m_exposed);
            m_exposed = nullptr;
            exposed();
        }
        return false;
    }

private:
    std::function<void()> m_exposed;
};

int makeData(char *program, const char *path)
{
    int count = 1;
    QCoreApplication app(count, &program);
    WertungListeDB db;
    if (!db.open(QString::fromLocal8Bit(path))) {
        std::fprintf(stderr, "cannot open %s: %s\n", path, qPrintable(db.errorText()));
        return 1;
    }
    Club club;
    club.setName(QStringLiteral("RV Musterstadt"));
    const int clubId = db.insertVerein(club);
    Athlete athlete;
    athlete.setVorname(QStringLiteral("Anna"));
    athlete.setNachname(QStringLiteral("Beispiel"));
    athlete.gender = 2;
    athlete.birthDate = QDate(2010, 4, 12);
    athlete.Verein = clubId;
    athlete.Attributes = ATTRIBUTE_ATHLETE;
    const int athleteId = db.insertAthlete(athlete);

    ACCompetitorData sheet;
    sheet.setDisci(1, true);
    sheet.clubID = clubId;
    sheet.setAthlete(0, athleteId);
    sheet.setGender(2);
    sheet.setAgeClass(3);
    sheet.setName(QStringLiteral("Kür 2026"));
    sheet.setGiven(12350);
    for (int slot = 0; slot < 12; ++slot)
        sheet.setFigure(slot, QStringLiteral("1%1a").arg(1 + slot * 3, 3, 10, QLatin1Char('0')));
    if (clubId <= 0 || athleteId <= 0 || db.insertACCompetitor(sheet) <= 0) {
        std::fprintf(stderr, "cannot store the sheet: %s\n", qPrintable(db.errorText()));
        return 1;
    }
    for (int round = 0; round < 2; ++round) {
        ACJudgementData judgement;
        judgement.WbID = sheet.ID;
        judgement.Gericht = 1;
        judgement.State = 4;
        int execution = 0;
        for (int row = 1; row <= 12; ++row) {
            judgement.marks[row].X = static_cast<uint8_t>((row + round) % 3);
            judgement.marks[row].W = (row + round) % 5 == 0 ? 1 : 0;
            execution += 20 * judgement.marks[row].X + 50 * judgement.marks[row].W;
        }
        judgement.AbzugAusf = execution;
        judgement.AbzugSchw = 40 + 30 * round;
        judgement.Schreiber = QStringLiteral("Trainerin");
        if (db.insertJudgement(judgement) <= 0) {
            std::fprintf(stderr, "cannot store a judgement: %s\n", qPrintable(db.errorText()));
            return 1;
        }
    }
    return 0;
}

/** Saves the whole screen, so a modal dialog shows over its window. */
bool grabScreen(const QString &picture)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen && screen->grabWindow(0).save(picture);
}

/** Runs step once the application's modal dialog of the given class is shown, polling every 200 ms. */
void whenModal(const char *className, std::function<void(QWidget *)> step, int triesLeft = 50)
{
    QTimer::singleShot(200, [className, step, triesLeft] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->inherits(className) && modal->isVisible()) {
            // Time for the layout and the first paint.
            QTimer::singleShot(800, modal, [modal, step] { step(modal); });
        } else if (triesLeft > 0) {
            whenModal(className, step, triesLeft - 1);
        } else {
            std::fprintf(stderr, "no %s appeared\n", className);
            QCoreApplication::exit(1);
        }
    });
}

/**
 * The judging window of the panel's sheet with one X entered, its delete
 * button pressed: the question is grabbed, answered No, and the program ends.
 */
void grabDeleteQuestion(TrainerWindow *window, const QString &picture, int *grabbed)
{
    auto *judge = window->findChild<QPushButton *>(QStringLiteral("newJudgement"));
    if (!judge) {
        QCoreApplication::exit(1);
        return;
    }
    whenModal("WertungDialog", [picture, grabbed](QWidget *dialog) {
        // The key map filters the dialog's keys: Q enters an X, so the judgement runs.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
        QCoreApplication::sendEvent(dialog, &press);
        whenModal("QMessageBox", [picture, grabbed, dialog](QWidget *box) {
            *grabbed = grabScreen(picture) ? 1 : -1;
            static_cast<QMessageBox *>(box)->button(QMessageBox::No)->click();
            // The judgement still runs, so its window would refuse to close and warn: the
            // probe ends the program's loops instead, the judging window's with them.
            QTimer::singleShot(0, dialog, [] { QCoreApplication::quit(); });
        });
        dialog->findChild<QPushButton *>(QStringLiteral("deleteButton"))->click();
    });
    judge->click();
}

/** The print preview of every judgement of the panel's sheet, grabbed and closed. */
void grabPrintPreview(TrainerWindow *window, const QString &picture, int *grabbed)
{
    auto *listing = window->findChild<WertungListing *>();
    auto *preview = window->findChild<QPushButton *>(QStringLiteral("preview"));
    if (!listing || !preview) {
        QCoreApplication::exit(1);
        return;
    }
    for (int i = 0; i < listing->tree()->topLevelItemCount(); ++i)
        listing->tree()->topLevelItem(i)->setCheckState(0, Qt::Checked);
    whenModal("PrintPreview", [picture, grabbed](QWidget *dialog) {
        *grabbed = grabScreen(picture) ? 1 : -1;
        // Without a window manager the picture shows no title and the tool bar only its icons.
        QStringList texts { dialog->windowTitle() };
        for (const QAction *action : dialog->findChildren<QAction *>()) {
            if (!action->text().isEmpty())
                texts << action->text();
        }
        std::fprintf(stderr, "preview texts: %s\n", qPrintable(texts.join(QStringLiteral(" | "))));
        dialog->close();
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    });
    preview->click();
}

/** The entry of a menu whose data is id, or null. */
QAction *entryOf(const QMenu *menu, int id)
{
    for (QAction *action : menu->actions()) {
        if (action->data().isValid() && action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

/**
 * Chooses "." as decimal separator in the settings menu, then opens that menu
 * under its title with the key-map submenu beside it, grabs the screen and
 * ends. The data file keeps the separator: the probe runs on a scratch home.
 */
void grabSettingsMenu(TrainerWindow *window, const QString &picture, int *grabbed)
{
    auto *settings = window->findChild<QMenu *>(QStringLiteral("settingsMenu"));
    auto *separators = window->findChild<QMenu *>(QStringLiteral("dezimalMenu"));
    auto *keyMaps = window->findChild<QMenu *>(QStringLiteral("keyMapMenu"));
    QAction *point = separators ? entryOf(separators, 147) : nullptr;
    if (!settings || !keyMaps || !point) {
        QCoreApplication::exit(1);
        return;
    }
    point->trigger();
    const QRect title = window->menuBar()->actionGeometry(settings->menuAction());
    settings->popup(window->menuBar()->mapToGlobal(title.bottomLeft()));
    QTimer::singleShot(500, window, [window, settings, keyMaps, picture, grabbed] {
        const QRect entry = settings->actionGeometry(keyMaps->menuAction());
        settings->setActiveAction(keyMaps->menuAction());
        keyMaps->popup(settings->mapToGlobal(entry.topRight()));
        QTimer::singleShot(800, window, [picture, grabbed] {
            *grabbed = grabScreen(picture) ? 1 : -1;
            QCoreApplication::quit();
        });
    });
}

const char *const helpChapters[]
    = { nullptr, "ErsteSchritte", "Drucken", "ACSheetEdit", "SportlerEdit", "Einstellungen", "Datendatei" };

/** Shows the help chapter of index (none: where the window's help opened it), grabs it and goes on to the next. */
void grabHelpChapter(TrainerWindow *window, const QString &stem, int *grabbed, int index)
{
    if (index >= int(sizeof helpChapters / sizeof *helpChapters)) {
        if (*grabbed == 0)
            *grabbed = 1;
        QCoreApplication::quit();
        return;
    }
    if (helpChapters[index])
        HelpViewer::showHelp(helpChapters[index]);
    QTimer::singleShot(800, window, [window, stem, grabbed, index] {
        if (!grabScreen(stem + QStringLiteral("-%1.png").arg(index + 1)))
            *grabbed = -1;
        grabHelpChapter(window, stem, grabbed, index + 1);
    });
}

/** The help viewer at the main window's place and then at each chapter, one picture each. */
void grabHelpPages(TrainerWindow *window, const QString &picture, int *grabbed)
{
    window->help();
    const QString stem = picture.endsWith(QLatin1String(".png")) ? picture.chopped(4) : picture;
    QTimer::singleShot(800, window, [window, stem, grabbed] { grabHelpChapter(window, stem, grabbed, 0); });
}

/** The box the start shows, grabbed with the time it took, answered, and the window grabbed after it. */
void grabStartBox(TrainerWindow *window, const QString &picture, int *grabbed, int polls = 0)
{
    const QString stem = picture.endsWith(QLatin1String(".png")) ? picture.chopped(4) : picture;
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box && polls < 60) {
        QTimer::singleShot(50, window, [=] { grabStartBox(window, picture, grabbed, polls + 1); });
        return;
    }
    std::fprintf(
        stderr, "box after %d ms of the shown window: %s\n", polls * 50, box ? qPrintable(box->text()) : "(none)");
    QTimer::singleShot(300, window, [=] {
        bool ok = grabScreen(stem + QStringLiteral("-1.png"));
        QAbstractButton *answer = !box ? nullptr
            : box->defaultButton()     ? box->defaultButton()
                                       : box->buttons().value(0);
        if (answer)
            answer->click();
        QTimer::singleShot(800, window, [=] {
            const bool usable = window->isEnabled() && !QApplication::activeModalWidget();
            std::fprintf(stderr, "window usable after the box: %s\n", usable ? "yes" : "no");
            *grabbed = ok && grabScreen(stem + QStringLiteral("-2.png")) ? 1 : -1;
            QCoreApplication::quit();
        });
    });
}

/** Calls step with the application's message box once one shows, polling every 100 ms for up to seconds. */
void whenBox(QWidget *window, int seconds, const std::function<void(QMessageBox *)> &step, int polls = 0)
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (box && box->isVisible()) {
        // Time for the layout and the first paint.
        QTimer::singleShot(500, box, [box, step] { step(box); });
        return;
    }
    if (polls >= seconds * 10) {
        std::fprintf(stderr, "no box appeared\n");
        QCoreApplication::exit(1);
        return;
    }
    QTimer::singleShot(100, window, [=] { whenBox(window, seconds, step, polls + 1); });
}

/** The box's title, place and text, and the window's place, on standard error; then the box is answered. */
void tellAndAnswer(QMessageBox *box, const QWidget *window)
{
    const QRect b = box->frameGeometry();
    const QRect w = window->frameGeometry();
    std::fprintf(stderr, "box \"%s\" at %d,%d %dx%d, the window \"%s\" at %d,%d %dx%d:\n%s\n",
        qPrintable(box->windowTitle()), b.x(), b.y(), b.width(), b.height(), qPrintable(window->windowTitle()), w.x(),
        w.y(), w.width(), w.height(), qPrintable(box->text()));
    QAbstractButton *answer = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
    if (answer)
        answer->click();
}

/** See grab-kept in the usage above. */
void grabKept(TrainerWindow *window, const QString &picture, int *grabbed)
{
    const QString stem = picture.endsWith(QLatin1String(".png")) ? picture.chopped(4) : picture;
    whenBox(window, 10, [=](QMessageBox *box) {
        const bool first = grabScreen(stem + QStringLiteral("-1.png"));
        tellAndAnswer(box, window);
        QTimer::singleShot(800, window, [=] {
            auto *notice = window->findChild<QLabel *>(QStringLiteral("keptJudgementsWaiting"));
            const bool waiting = notice && notice->isVisible();
            std::fprintf(stderr, "status bar: %s\n", waiting ? qPrintable(notice->text()) : "(none)");
            const bool second = first && grabScreen(stem + QStringLiteral("-2.png"));
            auto *listing = window->findChild<WertungListing *>();
            auto *print = window->findChild<QPushButton *>(QStringLiteral("print"));
            if (!waiting || !listing || !print) {
                *grabbed = second ? 1 : -1;
                QCoreApplication::quit();
                return;
            }
            // The waiting judgement, as the user would pick it in the list.
            auto *kept = window->findChild<KeptJudgementStore *>(QStringLiteral("keptJudgements"));
            const QList<int> waitingIds = kept ? kept->waitingIds() : QList<int>();
            for (int i = 0; i < listing->tree()->topLevelItemCount(); ++i) {
                // The listing keeps each row's record ID in the user role.
                if (waitingIds.contains(listing->tree()->topLevelItem(i)->data(0, Qt::UserRole).toInt()))
                    listing->tree()->setCurrentItem(listing->tree()->topLevelItem(i));
            }
            whenBox(window, 10, [=](QMessageBox *refusal) {
                const bool third = second && grabScreen(stem + QStringLiteral("-3.png"));
                tellAndAnswer(refusal, window);
                std::fprintf(stderr, "waiting for the file to take them\n");
                whenBox(window, 180, [=](QMessageBox *stored) {
                    const bool fourth = third && grabScreen(stem + QStringLiteral("-4.png"));
                    tellAndAnswer(stored, window);
                    QTimer::singleShot(800, window, [=] {
                        std::fprintf(stderr, "status bar after: %s\n",
                            notice->isVisible() ? qPrintable(notice->text()) : "(none)");
                        *grabbed = fourth && grabScreen(stem + QStringLiteral("-5.png")) ? 1 : -1;
                        QCoreApplication::quit();
                    });
                });
            });
            print->click();
        });
    });
}

/** Types the keys into the judging window one after another, then saves the screen; the program runs on. */
void typeKeys(QWidget *dialog, const QString &keys, const QString &picture, int *grabbed, int next = 0)
{
    if (next >= keys.size()) {
        *grabbed = grabScreen(picture) ? 1 : -1;
        std::fprintf(stderr, "keys done\n");
        return;
    }
    const QChar key = keys.at(next);
    if (key != QLatin1Char('+')) {
        QKeyEvent press(QEvent::KeyPress, key.toUpper().unicode(), Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(dialog, &press);
        std::fprintf(stderr, "key %d sent: %c\n", next + 1, char(key.toLatin1()));
    }
    QTimer::singleShot(
        key == QLatin1Char('+') ? 1000 : 300, dialog, [=] { typeKeys(dialog, keys, picture, grabbed, next + 1); });
}

void judgeWithKeys(TrainerWindow *window, const QString &keys, const QString &picture, int *grabbed)
{
    auto *judge = window->findChild<QPushButton *>(QStringLiteral("newJudgement"));
    if (!judge) {
        QCoreApplication::exit(1);
        return;
    }
    whenModal("WertungDialog", [=](QWidget *dialog) { typeKeys(dialog, keys, picture, grabbed); });
    judge->click();
}

/** The process's resident memory in KiB, from the kernel's status of it; -1 when it cannot be read. */
long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

long residentKiB()
{
    return statusKiB("VmRSS:");
}

/** What the allocator has handed out and not been given back, in KiB: the rest of the resident heap is free. */
long heapInUseKiB()
{
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
#else
    return -1;
#endif
}

/** Once the window's read of its lists after a change is done: the resident memory then, and the program ends. */
void tellAtRest()
{
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        const auto *reread = top->findChild<QTimer *>(QStringLiteral("entriesReread"));
        if (reread && reread->isActive()) {
            QTimer::singleShot(50, [] { tellAtRest(); });
            return;
        }
    }
    std::fprintf(stderr, "resident at rest: %ld KiB (anonymous %ld KiB, heap in use %ld KiB)\n", residentKiB(),
        statusKiB("RssAnon:"), heapInUseKiB());
    QCoreApplication::quit();
}

/**
 * "Datei" > "Import..." with the list put into the chooser and "Ok", told on
 * standard error as it is pressed; the box that ends the run (the summary, or
 * why it stopped) is grabbed into picture when there is one (grabbed tells
 * how that went), its text printed, and closed; the program ends.
 */
void runImport(TrainerWindow *window, const QString &list, const QString &picture = QString(), int *grabbed = nullptr)
{
    auto *file = window->findChild<QMenu *>(QStringLiteral("fileMenu"));
    QAction *import = file ? entryOf(file, 10) : nullptr;
    if (!import) {
        QCoreApplication::exit(1);
        return;
    }
    whenModal("DateiDialog", [picture, list, grabbed](QWidget *chooser) {
        auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileName"));
        auto *ok = chooser->findChild<QPushButton *>(QStringLiteral("ok"));
        if (!name || !ok) {
            QCoreApplication::exit(1);
            return;
        }
        name->setText(list);
        std::fprintf(stderr, "resident before the import: %ld KiB (anonymous %ld KiB, heap in use %ld KiB)\n",
            residentKiB(), statusKiB("RssAnon:"), heapInUseKiB());
        std::fprintf(stderr, "import started\n");
        std::fflush(stderr);
        // A long import runs before the box shows: up to two minutes.
        whenModal(
            "QMessageBox",
            [picture, grabbed](QWidget *box) {
                if (!picture.isEmpty())
                    *grabbed = grabScreen(picture) ? 1 : -1;
                std::fprintf(stderr, "box: %s\n", qPrintable(static_cast<QMessageBox *>(box)->text()));
                box->close();
                // After the run has returned and the window has read its lists again (that read waits for the
                // run's end): what the program keeps at rest once an import is over.
                QTimer::singleShot(0, [] { tellAtRest(); });
            },
            600);
        ok->click();
    });
    import->trigger();
}

/**
 * Holds an import inside one of its phases until the program is ended from
 * outside, then counts the steps the import still takes: the end must stop
 * every phase at its next step.
 */
class HeldImport
{
public:
    HeldImport(const char *phase, int step) : m_phase(phase), m_step(step)
    {
        ImportProgress::setWatcher([this](ImportProgress::Phase at) { stepTaken(at); });
    }
    ~HeldImport() { ImportProgress::setWatcher({}); }
    HeldImport(const HeldImport &) = delete;
    HeldImport &operator=(const HeldImport &) = delete;

    /** Tells whether the import was held, and the steps of each phase after the end. */
    void tell() const
    {
        if (!m_held) {
            std::fprintf(stderr, "never held in %s\n", m_phase);
            return;
        }
        int total = 0;
        QStringList phases;
        for (int i = 0; i <= ImportProgress::Records; ++i) {
            total += m_after[i];
            phases << QStringLiteral("%1 %2")
                          .arg(QLatin1String(ImportProgress::name(ImportProgress::Phase(i))))
                          .arg(m_after[i]);
        }
        std::fprintf(stderr, "steps after the end: %d (%s)\n", total, qPrintable(phases.join(QStringLiteral(", "))));
        // What the way out still freed of what the import built: the freeing is its work, and it is not needed.
        const long long now = heapInUse();
        const auto took
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_stoppedAt);
        std::fprintf(stderr,
            "freed after the stop: %lld of %lld bytes in use, %lld blocks, %lld ms; built %lld bytes, %lld blocks\n",
            m_heapAtStop - now, m_heapAtStop, m_blocksCounted ? freesCounted.load() : -1LL,
            static_cast<long long>(took.count()), m_heapAtStop - m_heapAtStart, m_blocksCounted ? m_blocksBuilt : -1LL);
    }

private:
    void stepTaken(ImportProgress::Phase at)
    {
        if (!m_begun) {
            // What the import builds from its first step on: what it holds at its stop, above this.
            m_begun = true;
            m_heapAtStart = heapInUse();
            m_blocksCounted = countBlocks();
        }
        if (m_ended || TuvoWait::endingFromOutside()) {
            m_ended = true;
            ++m_after[at];
            return;
        }
        if (m_held || std::strcmp(ImportProgress::name(at), m_phase) != 0 || ++m_count < m_step)
            return;
        m_held = true;
        std::fprintf(stderr, "held in %s at step %d\n", m_phase, m_step);
        std::fflush(stderr);
        // The signal's handler tells the end; the event loop is not needed for it.
        for (int waited = 0; waited < 120000 && !TuvoWait::endingFromOutside(); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_ended = true;
        m_heapAtStop = heapInUse();
        m_blocksBuilt = mallocsCounted.load() - freesCounted.load();
        freesCounted = 0;
        m_stoppedAt = std::chrono::steady_clock::now();
    }

    const char *m_phase;
    const int m_step;
    int m_count = 0;
    bool m_held = false;
    bool m_ended = false;
    bool m_begun = false;
    int m_after[ImportProgress::Records + 1] = {};
    long long m_heapAtStart = 0;
    long long m_heapAtStop = 0;
    bool m_blocksCounted = false;
    long long m_blocksBuilt = 0;
    std::chrono::steady_clock::time_point m_stoppedAt;
};

} // namespace

int main(int argc, char *argv[])
{
    const char *mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "make-data") == 0 && argc == 3)
        return makeData(argv[0], argv[2]);

    const bool grabDelete = std::strcmp(mode, "grab-delete") == 0 && argc >= 3;
    const bool grabPreview = std::strcmp(mode, "grab-preview") == 0 && argc >= 3;
    const bool grabSettings = std::strcmp(mode, "grab-settings") == 0 && argc >= 3;
    const bool grabHelp = std::strcmp(mode, "grab-help") == 0 && argc >= 3;
    const bool grabStart = std::strcmp(mode, "grab-start") == 0 && argc >= 3;
    const bool grabKeptBoxes = std::strcmp(mode, "grab-kept") == 0 && argc >= 3;
    const bool judge = std::strcmp(mode, "judge") == 0 && argc >= 4;
    const bool grabImportBox = std::strcmp(mode, "grab-import") == 0 && argc >= 4;
    const bool importHeld = std::strcmp(mode, "import-held") == 0 && argc >= 6;
    const bool importOnly = (std::strcmp(mode, "import") == 0 && argc >= 4) || importHeld;
    const bool saveAs = std::strcmp(mode, "save-as") == 0;
    const bool grab = (std::strcmp(mode, "grab") == 0 && argc >= 3) || grabDelete || grabPreview || grabSettings
        || grabHelp || grabStart || grabKeptBoxes || judge || grabImportBox;
    if (!grab && !importOnly && !saveAs && std::strcmp(mode, "quit-when-shown") != 0) {
        std::fprintf(stderr,
            "usage: %s make-data FILE | quit-when-shown [ARGS] | save-as [ARGS] | "
            "grab|grab-delete|grab-preview|grab-settings|grab-help|grab-start|grab-kept PNG [ARGS] | judge PNG KEYS | "
            "grab-import PNG LIST [ARGS] | import LIST WAITMS [ARGS] | import-held LIST WAITMS PHASE STEP [ARGS]\n",
            argv[0]);
        return 2;
    }
    const QString picture = grab ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString keys = judge ? QString::fromLocal8Bit(argv[3]) : QString();
    const QString list = grabImportBox ? QString::fromLocal8Bit(argv[3]) : QString();
    const QString importList = importOnly ? QString::fromLocal8Bit(argv[2]) : QString();
    if (importOnly)
        TuvoDB::setBusyTimeout(std::atoi(argv[3]));
    // The program sees its own name and the arguments after the probe's.
    std::vector<char *> arguments { argv[0] };
    for (int i = importHeld ? 6 : (judge || grabImportBox || importOnly) ? 4 : grab ? 3 : 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);

    int grabbed = 0;
    StartHooks hooks;
    hooks.windowShown = [&picture, &grabbed, &keys, &list, &importList, grabDelete, grabPreview, grabSettings, grabHelp,
                            grabStart, grabKeptBoxes, judge, saveAs](TrainerWindow *window) {
        new ExposeWatch(window->windowHandle(),
            [window, picture, &grabbed, keys, list, importList, grabDelete, grabPreview, grabSettings, grabHelp,
                grabStart, grabKeptBoxes, judge, saveAs] {
                if (saveAs) {
                    // Queued: the file dialog runs its own event loop, not inside the expose event.
                    QTimer::singleShot(1000, window, [window] {
                        const bool copied = window->saveAs();
                        std::fprintf(stderr, "Speichern unter returned %s\n", copied ? "true" : "false");
                        QCoreApplication::quit();
                    });
                    return;
                }
                if (!importList.isEmpty()) {
                    runImport(window, importList);
                    return;
                }
                if (picture.isEmpty()) {
                    QCoreApplication::quit();
                    return;
                }
                if (grabStart) {
                    grabStartBox(window, picture, &grabbed);
                    return;
                }
                if (grabKeptBoxes) {
                    grabKept(window, picture, &grabbed);
                    return;
                }
                if (judge) {
                    QTimer::singleShot(1000, window, [=, &grabbed] { judgeWithKeys(window, keys, picture, &grabbed); });
                    return;
                }
                if (grabSettings || grabHelp) {
                    QTimer::singleShot(1000, window, [window, picture, &grabbed, grabSettings] {
                        if (grabSettings)
                            grabSettingsMenu(window, picture, &grabbed);
                        else
                            grabHelpPages(window, picture, &grabbed);
                    });
                    return;
                }
                if (!list.isEmpty()) {
                    QTimer::singleShot(1000, window,
                        [window, picture, list, &grabbed] { runImport(window, list, picture, &grabbed); });
                    return;
                }
                if (grabDelete || grabPreview) {
                    // Queued: the dialogs run their own event loops, not inside the expose event.
                    QTimer::singleShot(1000, window, [window, picture, &grabbed, grabDelete] {
                        if (grabDelete)
                            grabDeleteQuestion(window, picture, &grabbed);
                        else
                            grabPrintPreview(window, picture, &grabbed);
                    });
                    return;
                }
                // Time for the layout and the first paint of every child.
                QTimer::singleShot(1500, window, [window, picture, &grabbed] {
                    grabbed = window->grab().save(picture) ? 1 : -1;
                    QCoreApplication::quit();
                });
            });
    };
    std::unique_ptr<HeldImport> held;
    if (importHeld)
        held = std::make_unique<HeldImport>(argv[4], std::atoi(argv[5]));
    const int result = runProgram(count, arguments.data(), hooks);
    if (held)
        held->tell();
    if (grab && grabbed != 1) {
        std::fprintf(stderr, "no picture saved to %s\n", qPrintable(picture));
        return 1;
    }
    return result;
}
