// The program's start function with a probe around it, for the start benchmark
// and the screenshot of the docs, and a maker of a small demo data file.
//
//   zelmo-start-probe make-data FILE    a data file: a club, an athlete, one sheet, two closed judgements
//   zelmo-start-probe quit-when-shown   runs the program and quits when its window is first exposed
//   zelmo-start-probe grab PNG          runs the program and saves a picture of its window

#include "app/ProgramStart.h"
#include "app/TrainerWindow.h"
#include "competition/ACCompetitorData.h"
#include "competition/ACJudgementData.h"
#include "competition/WertungListeDB.h"
#include "db/Athlete.h"
#include "db/Club.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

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

} // namespace

int main(int argc, char *argv[])
{
    const char *mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "make-data") == 0 && argc == 3)
        return makeData(argv[0], argv[2]);

    const bool grab = std::strcmp(mode, "grab") == 0 && argc >= 3;
    if (!grab && std::strcmp(mode, "quit-when-shown") != 0) {
        std::fprintf(stderr, "usage: %s make-data FILE | quit-when-shown [ARGS] | grab PNG [ARGS]\n", argv[0]);
        return 2;
    }
    const QString picture = grab ? QString::fromLocal8Bit(argv[2]) : QString();
    // The program sees its own name and the arguments after the probe's.
    std::vector<char *> arguments { argv[0] };
    for (int i = grab ? 3 : 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);

    int grabbed = 0;
    StartHooks hooks;
    hooks.windowShown = [&picture, &grabbed](TrainerWindow *window) {
        new ExposeWatch(window->windowHandle(), [window, picture, &grabbed] {
            if (picture.isEmpty()) {
                QCoreApplication::quit();
                return;
            }
            // Time for the layout and the first paint of every child.
            QTimer::singleShot(1500, window, [window, picture, &grabbed] {
                grabbed = window->grab().save(picture) ? 1 : -1;
                QCoreApplication::quit();
            });
        });
    };
    const int result = runProgram(count, arguments.data(), hooks);
    if (grab && grabbed != 1) {
        std::fprintf(stderr, "no picture saved to %s\n", qPrintable(picture));
        return 1;
    }
    return result;
}
