/*
 * Test helpers that put the training panel on a minimal main window and reach its child widgets by
 * object name. Host counts how often the panel asks for an import or for help; Panel builds the
 * panel on the training file's database and rule book, shows the host, and offers lookups, entry
 * lists and clicks.
 */
#ifndef HELPER_PANEL_H
#define HELPER_PANEL_H

#include "helper_TrainingFile.h"

#include "app/TrainingMainWindow.h"
#include "app/WertungListing.h"
#include "editors/ACSheetSelector.h"
#include "editors/ACTeamSelector.h"
#include "widgets/DisziplinArtSelector.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

/** The main window as the panel needs it: what its import and help buttons reach. */
class Host : public QWidget, public TrainingPanelHost
{
    Q_OBJECT

public:
    /* Each counts the calls the panel made, for a test to check after a click. */
    int imports = 0;
    int helps = 0;

    void importEntries() override { ++imports; }
    void showHelp() override { ++helps; }
};

/** The panel on its main window over the training file. */
struct Panel
{
    explicit Panel(TrainingFile &data)
    {
        host.setWindowTitle(QStringLiteral("ZelmoTronvelt"));
        /* Built before the host is shown, so the panel comes up with it. */
        panel = new TrainingMainWindow(&host, &data.file.db, &data.book);
        host.show();
    }

    /* Null when no child of that type carries the name. */
    template<typename T> T *child(const char *name) const { return panel->findChild<T *>(QLatin1String(name)); }

    /* The first combo box found inside the discipline selector. */
    QComboBox *discipline() const { return child<DisziplinArtSelector>("diszi")->findChild<QComboBox *>(); }
    ACTeamSelector *team() const { return child<ACTeamSelector>("team"); }
    ACSheetSelector *sheets() const { return child<ACSheetSelector>("sheet"); }
    WertungListing *listing() const { return child<WertungListing>("listing"); }
    QTreeWidget *rows() const { return listing()->tree(); }

    /** Chooses the discipline as the user does: the panel hears of it. */
    void chooseDiscipline(DISZIPLINART diszi) { child<DisziplinArtSelector>("diszi")->setDiszi(diszi); }

    /* The record IDs of the sheet selector's entries, in its order. */
    QList<int> sheetIds() const
    {
        QList<int> ids;
        for (const TuvoDBString &entry : sheets()->entries())
            ids.append(entry.id());
        return ids;
    }

    QStringList teamTexts() const
    {
        QStringList texts;
        for (const TuvoDBString &entry : team()->entries())
            texts.append(entry.text());
        return texts;
    }

    void click(const char *name) const
    {
        auto *button = child<QAbstractButton>(name);
        /* When the button is missing, QVERIFY2 fails the test with the name as message and
           returns, so no click runs on null. */
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    Host host;
    TrainingMainWindow *panel = nullptr;
};

#endif
