#include "app/TrainingMainWindow.h"

#include "app/AppLog.h"
#include "app/ClickRead.h"
#include "app/JudgementExport.h"
#include "app/TrainingPanelSession.h"
#include "app/WertungListing.h"
#include "competition/ACTeamData.h"
#include "competition/WertungListeDB.h"
#include "db/BaseText.h"
#include "db/MessageSeam.h"
#include "db/TimeSource.h"
#include "db/TuvoProps.h"
#include "editors/ACSheetEdit.h"
#include "editors/ACSheetSelector.h"
#include "editors/ACTeamSelector.h"
#include "exchange/formats/XmlExporter.h"
#include "judging/WertungDialog.h"
#include "judging/WertungKeymap.h"
#include "rulebook/ReglementDB.h"
#include "sheets/ACCompetitorSheet.h"
#include "widgets/ApplicationText.h"
#include "widgets/ChooserSeam.h"
#include "widgets/DateiDialog.h"
#include "widgets/DialogSeam.h"
#include "widgets/DisziplinArtSelector.h"
#include "widgets/IconTable.h"
#include "widgets/PrintPreview.h"
#include "widgets/PrinterDialog.h"
#include "widgets/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// Icons of the panel's buttons in the icon table.
enum Icon {
    IconDelete = 5,
    IconNew = 20,
    IconExport = 22,
    IconImport = 23,
    IconPrint = 26,
    IconPreview = 27,
    IconHelp = 28,
    IconMusic = 56,
    IconSheetEditor = 81
};

// Characters the sheet chooser shows before it elides, as many as the athlete chooser.
const int kChooserCharacters = 28;

// How often lists that a held file did not give are asked for again.
const int kRereadRetryMs = 250;

// The discipline whose athletes and teams the panel lists first.
const DISZIPLINART kStartDiscipline = 1;

QPushButton *makeButton(QWidget *parent, const char *name, int icon, const QString &text)
{
    auto *button = new QPushButton(getIcon(icon), text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QLabel *rowLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

TrainingMainWindow::TrainingMainWindow(QWidget *parent, WertungListeDB *db, ReglementDB *reglement)
    : TuvoTouchArea(parent), m_DB(db), m_Reglement(reglement)
{
    setObjectName(QStringLiteral("TrainingMainWindow"));
    m_Session = new TrainingPanelSession(m_DB, m_Reglement, this);
    connect(m_Session, &TrainingPanelSession::musicFailed, this, &TrainingMainWindow::tellMusicFailed);
    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);

    column->addWidget(buildUpperGrid());
    column->addSpacing(10);

    auto *lower = new QGridLayout;
    column->addLayout(lower);
    m_Tabs = new QTabWidget(content);
    m_Tabs->setObjectName(QStringLiteral("tabs"));
    m_Listing = new WertungListing(m_Tabs, m_DB);
    m_Listing->setObjectName(QStringLiteral("listing"));
    m_Tabs->addTab(m_Listing, m_Listing->listName());
    m_Tabs->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    lower->addWidget(m_Tabs, 0, 0);
    // Each choice reads the lists under it; the next chooser's announcement is part of it.
    connect(m_Diszi, &DisziplinArtSelector::signalDisziChanged, this, &TrainingMainWindow::disziChosen);
    connect(m_Team, &ACTeamSelector::signalTeamSelected, this, &TrainingMainWindow::teamChosen);
    connect(m_WbSelector, &ACSheetSelector::signalWbChanged, this, &TrainingMainWindow::sheetChosen);
    followEntries();
    // Music files are settings of the data file: a held file gives them later.
    connect(TuvoProps::instance(), &TuvoProps::settingsRead, this, &TrainingMainWindow::setMusic);
    // A rule book that another program held opens at its next use: its names
    // of the disciplines are listed then, after that use. An open the lock
    // refused again reads nothing: it would only wait for the lock once more.
    if (m_Reglement) {
        connect(
            m_Reglement, &TuvoDB::newDB, this,
            [this] {
                if (m_Reglement->isOpen())
                    listDisciplines();
            },
            Qt::QueuedConnection);
    }
    // The start waits for another program's lock no longer than a click, in
    // all for its reads; what it could not read comes when the file is free.
    // Fills the chain team -> sheets -> judgements of the first discipline.
    // The closed box shows one athlete: the others of a large discipline are
    // listed once the window stands on the screen, not before its first picture.
    QString refusal;
    if (!listEntries(kStartDiscipline, ClickRead::Click, &refusal, FirstEntry))
        m_RereadTimer->start();
    whenWindowPlaced(this, this, [this] { m_Team->fillLateRows(); });

    lower->addWidget(buildButtonColumn(parent), 0, 1);

    auto *judgeRow = new QHBoxLayout;
    judgeRow->addSpacing(20);
    judgeRow->addStretch();
    QPushButton *remove = makeButton(content, "delete", IconDelete, baseText(67));
    remove->setToolTip(tr("löscht die ausgewählten Wertungen"));
    connect(remove, &QPushButton::clicked, this, &TrainingMainWindow::delSelected);
    judgeRow->addWidget(remove);
    judgeRow->addStretch();
    judgeRow->addSpacing(20);
    QPushButton *judge = makeButton(content, "newJudgement", IconNew, tr("Neue Wertung"));
    judge->setToolTip(tr("öffnet die Wertung für den aktuellen Wertungsbogens"));
    connect(judge, &QPushButton::clicked, this, &TrainingMainWindow::Wertung);
    judgeRow->addWidget(judge);
    judgeRow->addSpacing(20);
    judgeRow->addStretch();
    lower->addLayout(judgeRow, 1, 0);

    auto *helpRow = new QHBoxLayout;
    helpRow->addStretch();
    QPushButton *help = makeButton(content, "help", IconHelp, baseText(76));
    if (auto *host = dynamic_cast<TrainingPanelHost *>(parent))
        connect(help, &QPushButton::clicked, parent, [host] { host->showHelp(); });
    helpRow->addWidget(help);
    helpRow->addStretch();
    lower->addLayout(helpRow, 1, 1);

    languageChanged();
    content->adjustSize();
    content->show();
    setTouchWidget(content);
    m_Starting = false;
}

TrainingMainWindow::~TrainingMainWindow() = default;

QWidget *TrainingMainWindow::buildUpperGrid()
{
    auto *upper = new QWidget(this);
    auto *grid = new QGridLayout(upper);
    grid->setColumnStretch(3, 1);
    grid->addWidget(rowLabel(tr("Sportler / Mannschaft:"), upper), 0, 0);

    auto *teamRow = new QWidget(upper);
    auto *teamLayout = new QHBoxLayout(teamRow);
    teamLayout->setContentsMargins(0, 0, 0, 0);
    // No discipline yet: the list is gathered once, when the chain below it is connected.
    m_Team = new ACTeamSelector(this, m_DB, 0, 1);
    m_Team->setObjectName(QStringLiteral("team"));
    teamLayout->addWidget(m_Team);
    m_MusicButton = new QToolButton(teamRow);
    m_MusicButton->setObjectName(QStringLiteral("music"));
    m_MusicButton->setIcon(getIcon(IconMusic));
    m_MusicButton->setToolTip(tr("Auswahl Kürmusik"));
    m_MusicButton->setCheckable(true);
    connect(m_MusicButton, &QToolButton::clicked, this, &TrainingMainWindow::selectMusic);
    teamLayout->addWidget(m_MusicButton);
    grid->addWidget(teamRow, 0, 1);

    m_Diszi = new DisziplinArtSelector(this, QList<TuvoDBString>(), 1, true);
    m_Diszi->setObjectName(QStringLiteral("diszi"));
    grid->addWidget(m_Diszi, 0, 2);

    grid->addWidget(rowLabel(tr("Programm / Wertungsbogen:"), upper), 1, 0);
    m_WbSelector = new ACSheetSelector(this, m_DB, ACSheetSelector::EditFlag | ACSheetSelector::SortFlag, ACTeamData());
    m_WbSelector->setObjectName(QStringLiteral("sheet"));
    m_WbSelector->setSortOrder(1);
    grid->addWidget(m_WbSelector, 1, 1);

    auto *sheetRow = new QWidget(upper);
    auto *sheetLayout = new QHBoxLayout(sheetRow);
    m_EditButton = new QToolButton(sheetRow);
    m_EditButton->setObjectName(QStringLiteral("edit"));
    m_EditButton->setIcon(getIcon(IconSheetEditor));
    m_EditButton->setToolTip(tr("öffnet den Wertungsbogen Editor"));
    m_EditButton->setEnabled(false);
    connect(m_EditButton, &QToolButton::clicked, this, &TrainingMainWindow::editWb);
    sheetLayout->addWidget(m_EditButton);
    sheetLayout->addStretch(10);
    m_Punkte = new QLabel(sheetRow);
    m_Punkte->setObjectName(QStringLiteral("points"));
    // What the data file holds is shown as text, never read as markup.
    m_Punkte->setTextFormat(Qt::PlainText);
    sheetLayout->addWidget(m_Punkte);
    sheetLayout->addStretch(10);
    grid->addWidget(sheetRow, 1, 2);

    // A long name is elided in the chooser instead of widening the main window to the
    // screen (the athlete and team chooser sizes itself so in the panel).
    m_WbSelector->setVisibleCharacters(kChooserCharacters);

    return upper;
}

QWidget *TrainingMainWindow::buildPrintBox()
{
    auto *print = new QGroupBox(baseText(77), this);
    auto *printLayout = new QVBoxLayout(print);
    auto *choice = new QGroupBox(tr("Auswahl"), print);
    auto *choiceLayout = new QVBoxLayout(choice);
    // Owned by the panel: the buttons live no longer than the panel either.
    m_PrintType = new QButtonGroup(this);
    auto *scoring = new QRadioButton(baseText(0), choice);
    scoring->setObjectName(QStringLiteral("scoringSheet"));
    auto *training = new QRadioButton(baseText(1), choice);
    training->setObjectName(QStringLiteral("trainingSheet"));
    m_PrintType->addButton(scoring, TrainingPanelSession::ScoringSheet);
    m_PrintType->addButton(training, TrainingPanelSession::TrainingSheet);
    m_PrintType->button(m_Session->printForm())->setChecked(true);
    connect(m_PrintType, &QButtonGroup::idToggled, m_Session, [this](int id, bool checked) {
        if (checked)
            m_Session->setPrintForm(id);
    });
    choiceLayout->addWidget(scoring);
    choiceLayout->addWidget(training);
    printLayout->addWidget(choice);
    printLayout->addSpacing(10);

    auto *buttons = new QFrame(print);
    auto *buttonLayout = new QHBoxLayout(buttons);
    QPushButton *printButton = makeButton(buttons, "print", IconPrint, baseText(77));
    connect(printButton, &QPushButton::clicked, this, &TrainingMainWindow::printAll);
    QPushButton *previewButton = makeButton(buttons, "preview", IconPreview, baseText(79));
    connect(previewButton, &QPushButton::clicked, this, &TrainingMainWindow::previewAll);
    buttonLayout->addWidget(printButton);
    buttonLayout->addWidget(previewButton);
    printLayout->addWidget(buttons);
    return print;
}

QWidget *TrainingMainWindow::buildButtonColumn(QWidget *window)
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->addSpacing(30);
    column->addStretch();
    auto *printRow = new QHBoxLayout;
    printRow->addStretch();
    printRow->addWidget(buildPrintBox());
    printRow->addStretch();
    column->addLayout(printRow);
    column->addStretch();

    auto *fileRow = new QHBoxLayout;
    fileRow->addStretch();
    QPushButton *import = makeButton(box, "import", IconImport, applicationText(10));
    if (auto *host = dynamic_cast<TrainingPanelHost *>(window))
        connect(import, &QPushButton::clicked, window, [host] { host->importEntries(); });
    fileRow->addWidget(import);
    QPushButton *exportButton = makeButton(box, "export", IconExport, applicationText(16));
    connect(exportButton, &QPushButton::clicked, this, &TrainingMainWindow::Export);
    fileRow->addWidget(exportButton);
    fileRow->addStretch();
    column->addLayout(fileRow);
    column->addSpacing(20);
    return box;
}

void TrainingMainWindow::followEntries()
{
    // Lists a held file refused are asked for again a little later, on the program's clock.
    m_RereadTimer = new TimeSourceTimer(this);
    m_RereadTimer->setObjectName(QStringLiteral("entriesRetry"));
    m_RereadTimer->setSingleShot(true);
    m_RereadTimer->setInterval(kRereadRetryMs);
    // A retry after a refusal does not wait at all: it comes again soon.
    connect(m_RereadTimer, &TimeSourceTimer::timeout, this, [this] { rereadEntries(ClickRead::Aside); });
    if (!m_DB)
        return;
    connect(m_DB, &MeldeListeDB::signalStarterChanged, this, &TrainingMainWindow::entriesChanged);
    connect(m_DB, &MeldeListeDB::signalStarterRemoved, this, &TrainingMainWindow::entriesChanged);
    connect(m_DB, &MeldeListeDB::signalTeamChanged, this, &TrainingMainWindow::entriesChanged);
    connect(m_DB, &MeldeListeDB::signalTeamRemoved, this, &TrainingMainWindow::entriesChanged);
    // Teams without a stored name are named by their athletes.
    connect(m_DB, &AddressDB::signalSportlerChanged, this, &TrainingMainWindow::entriesChanged);
    connect(m_DB, &AddressDB::signalSportlerRemoved, this, &TrainingMainWindow::entriesChanged);
}

void TrainingMainWindow::entriesChanged()
{
    // An import announces every record: one read after the burst is enough. A timer of its own, not a
    // queued call: an import's progress window lets no timer run inside the run, so the read comes after it.
    if (!m_RereadSoon) {
        m_RereadSoon = new QTimer(this);
        m_RereadSoon->setObjectName(QStringLiteral("entriesReread"));
        m_RereadSoon->setSingleShot(true);
        m_RereadSoon->setInterval(0);
        connect(m_RereadSoon, &QTimer::timeout, this, [this] { rereadEntries(ClickRead::Click); });
    }
    if (m_RereadHeld) {
        m_RereadWanted = true;
        return;
    }
    if (!m_RereadSoon->isActive())
        m_RereadSoon->start();
}

void TrainingMainWindow::holdRereads(bool held)
{
    m_RereadHeld = held;
    if (held || !m_RereadWanted)
        return;
    // The run's own lists are freed by now: the window's, read after them, sit in the heap they left and not
    // on pages among what they freed, which would stay resident for as long as the program runs.
    m_RereadWanted = false;
    entriesChanged();
}

void TrainingMainWindow::rereadEntries(ClickRead::Wait wait)
{
    // A list the start could not read yet is that of the discipline shown.
    const DISZIPLINART listed = m_Team->diszi();
    const DISZIPLINART diszi = listed != 0 ? listed : std::max(m_Diszi->getDiszi(), kStartDiscipline);
    const int chosenSheet = m_Session->sheetId();
    QString refusal;
    if (!listEntries(diszi, wait, &refusal)) {
        // What is shown stays; the file is asked again soon, without waiting.
        m_RereadTimer->start();
        return;
    }
    const ClickRead reading(m_DB);
    if (!reading.taken()) {
        m_RereadTimer->start();
        return;
    }
    // The sheet list keeps its choice by name; a renamed sheet is still the same sheet.
    if (chosenSheet != 0 && m_WbSelector->currentID() != chosenSheet)
        m_WbSelector->setCurrentID(chosenSheet);
    // The declared points may have changed under the same sheet.
    selectedWbChanged(m_WbSelector->currentID());
}

bool TrainingMainWindow::listEntries(DISZIPLINART diszi, ClickRead::Wait wait, QString *refusal, Extent extent)
{
    // A discipline may hold thousands of sheets (after an import of a season):
    // their athletes and teams are read a piece at a time and listed with
    // nothing of the file held, so that another program's write (a second
    // copy's judge storing a key) waits for one piece at most. Whether the
    // file gives reads at all is asked first, as each click asks, so that a
    // held file is logged once; once it does, the pieces are read as a click
    // reads them: a retry that waited for no write between two pieces would
    // hardly ever come through beside a judge who keeps storing keys.
    {
        const ClickRead probe(m_DB, wait);
        if (!probe.taken()) {
            *refusal = probe.refusal();
            return false;
        }
    }
    TuvoDBList<ACTeamData> teams;
    bool whole = true;
    const bool read
        = extent == FirstEntry ? m_Team->readFirstTeams(diszi, teams, &whole) : m_Team->readTeams(diszi, teams);
    if (!read) {
        *refusal = m_DB->refusalText();
        return false;
    }
    m_RereadTimer->stop();
    m_LateRefusal.clear();
    // The lists under the chosen athlete come in one read of their own; one
    // the file refuses now is asked for again soon, without a click.
    const QScopedValueRollback<bool> rereading(m_Rereading, true);
    if (extent == LateRows)
        m_Team->completeTeams(diszi, teams);
    else
        m_Team->showTeams(diszi, teams);
    if (!whole)
        m_Team->setLateRows([this] { listLateEntries(); });
    return true;
}

void TrainingMainWindow::listLateEntries()
{
    QString refusal;
    if (listEntries(m_Team->diszi(), ClickRead::Click, &refusal, LateRows))
        return;
    m_Team->setLateRows([this] { listLateEntries(); });
    m_RereadTimer->start();
}

void TrainingMainWindow::tellRefusedChoice(const QString &refusal)
{
    if (m_Starting || m_Rereading) {
        m_LateRefusal = refusal;
        m_RereadTimer->start();
        return;
    }
    tellRefusal(this, refusal);
}

void TrainingMainWindow::disziChosen(DISZIPLINART diszi)
{
    if (diszi == m_Team->diszi())
        return;
    QString refusal;
    if (listEntries(diszi, ClickRead::Click, &refusal)) {
        // The athletes are listed; the lists under them come as soon as the
        // file gives them, and the user who chose hears why they are late.
        if (!m_LateRefusal.isEmpty())
            tellRefusal(this, m_LateRefusal);
        return;
    }
    // The discipline shown is the one whose athletes and teams are listed.
    {
        const QSignalBlocker quiet(m_Diszi);
        m_Diszi->setDiszi(m_Team->diszi());
    }
    tellRefusedChoice(refusal);
}

void TrainingMainWindow::teamChosen(const ACTeamData &team)
{
    QString refusal;
    {
        const ClickRead read(m_DB);
        if (read.taken() && m_WbSelector->setTeam(team)) {
            setMusic();
            return;
        }
        refusal = read.refusal();
    }
    // The athlete or team shown is the one whose sheets are listed.
    {
        const QSignalBlocker quiet(m_Team);
        m_Team->chooseTeam(m_WbSelector->team());
    }
    tellRefusedChoice(refusal);
}

void TrainingMainWindow::sheetChosen(int sheetId)
{
    QString refusal;
    {
        const ClickRead read(m_DB);
        if (read.taken() && m_Listing->selectWb(sheetId)) {
            // The listing read the sheet's record in this read: the session takes it instead of reading it again.
            m_Session->takeSheet(m_Listing->sheetLoaded() ? sheetId : 0, m_Listing->declaredPoints());
            showChosenSheet();
            return;
        }
        refusal = read.refusal();
    }
    // The sheet shown is the one whose judgements are listed.
    {
        const QSignalBlocker quiet(m_WbSelector);
        m_WbSelector->setCurrentID(m_Session->sheetId());
    }
    tellRefusedChoice(refusal);
}

void TrainingMainWindow::holdBack(const QList<int> &judgementIds)
{
    m_Session->holdBack(judgementIds);
    m_Listing->showWaiting(judgementIds);
}

bool TrainingMainWindow::selectionPrintable()
{
    const QString refusal = m_Session->heldBackRefusal(m_Listing->selectedIDs());
    if (!refusal.isEmpty())
        tellRefusal(this, refusal);
    return refusal.isEmpty();
}

bool TrainingMainWindow::sheetAnswers()
{
    QString refusal;
    {
        const ClickRead read(m_DB);
        if (!read.taken())
            refusal = read.refusal();
        else
            m_Session->sheetWithJudgements({}, &refusal);
    }
    // Told once the read is over: nothing of the files is held while the box waits.
    if (!refusal.isEmpty())
        tellRefusal(this, refusal);
    return refusal.isEmpty();
}

void TrainingMainWindow::languageChanged()
{
    qCDebug(zelmoApp) << "TrainingMainWindow::languageChanged()";
    m_Tabs->setTabText(0, m_Listing->listName());
    listDisciplines();
    adjustSize();
    qCDebug(zelmoApp) << "TrainingMainWindow::languageChanged() DONE";
}

void TrainingMainWindow::listDisciplines()
{
    if (!m_Reglement)
        return;
    const QList<TuvoDBString> disciplines = m_Reglement->getDisziplinen();
    if (disciplines == m_ListedDisciplines)
        return;
    qCDebug(zelmoApp) << "TrainingMainWindow::m_Diszi->setDisziList";
    m_ListedDisciplines = disciplines;
    m_Diszi->setDisziList(disciplines);
}

void TrainingMainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        languageChanged();
    TuvoTouchArea::changeEvent(event);
}

void TrainingMainWindow::selectedWbChanged(int WbID)
{
    // A read the file refused leaves the session's sheet, and so what is shown.
    m_Session->chooseSheet(WbID);
    showChosenSheet();
}

void TrainingMainWindow::showChosenSheet()
{
    m_Punkte->setText(m_Session->declaredPoints());
    m_EditButton->setEnabled(m_Session->hasSheet());
}

void TrainingMainWindow::showPointsAgain()
{
    // Written anew from what is shown: nothing is read from the file.
    m_Punkte->setText(m_Session->declaredPoints());
    m_Listing->showPointsAgain();
}

void TrainingMainWindow::showNamesAgain()
{
    rereadEntries(ClickRead::Click);
}

void TrainingMainWindow::Wertung()
{
    if (!m_Session->hasSheet())
        return;
    // The judging session reads the sheet within a click's wait.
    auto *dialog = new WertungDialog(nullptr, m_DB, m_Reglement, m_Session->sheetId(), 0, 0, 0);
    if (!dialog->editor()->hasSheet()) {
        // No judging on a sheet that could not be read (another program holds the file): the main window stays.
        const QString reason = dialog->editor()->session()->failureText();
        delete dialog;
        MessageSeam::inform(this, MessageBox::Warning, window()->windowTitle(),
            tr("Die Wertung kann nicht beginnen:\n") + reason, Qt::PlainText);
        return;
    }
    QWidget *mainWindow = window();
    const Qt::WindowStates before = mainWindow->windowState();
    mainWindow->showMinimized();
    dialog->editor()->keymap()->setKeymap(KeymapType(m_Session->keymap()));
    connect(dialog, &WertungDialog::started, this, &TrainingMainWindow::playMusic);
    // The dialog deletes itself when it closes.
    DialogSeam::exec(*dialog);
    m_Session->routineEnded();
    // Back as the trainer left it: a maximised or full-screen window stays so.
    mainWindow->setWindowState(before & ~Qt::WindowMinimized);
    mainWindow->show();
}

void TrainingMainWindow::editWb()
{
    if (!m_Session->hasSheet())
        return;
    bool refused = false;
    bool copy = false;
    {
        copy = m_Session->editorOpensACopy(&refused);
    }
    // Unknown whether judgements stand on the sheet: neither it nor a copy opens.
    if (refused) {
        tellRefusal(this, m_DB->refusalText());
        return;
    }
    if (copy) {
        MessageSeam::inform(this, MessageBox::Information, windowTitle(),
            tr("Dem Wertungsbogen sind <b>bereits Wertungen zugeordnet</b>.<br>Es wird eine <b>Kopie</b> "
               "zur Bearbeitung geöffnet."));
    }
    ACSheetEdit::openEditor(m_DB, m_Reglement, m_Session->sheetId(), copy, 0);
}

void TrainingMainWindow::delSelected()
{
    if (auto *listing = qobject_cast<TuvoDBListing *>(m_Tabs->currentWidget()))
        listing->delSelected();
}

void TrainingMainWindow::setKeymap(QAction *action)
{
    if (!action)
        return;
    const int keymap = action->data().toInt();
    if (!m_Session->setKeymap(keymap))
        tellSettingRefused(this);
}

QString TrainingMainWindow::readMusicFile()
{
    return TrainingPanelSession::musicFile(m_Team->currentText());
}

void TrainingMainWindow::writeMusicFile(QString filename)
{
    if (!TrainingPanelSession::setMusicFile(m_Team->currentText(), filename))
        tellSettingRefused(this);
}

void TrainingMainWindow::setMusic()
{
    m_MusicButton->setChecked(m_Session->teamChosen(m_Team->currentText()));
}

void TrainingMainWindow::selectMusic()
{
    // The click has toggled the button already.
    bool refused = false;
    const bool on = m_Session->switchMusic(
        m_Team->currentText(), m_MusicButton->isChecked(),
        [this](const QString &stored) { return ChooserSeam::openFileName(this, tr("Kürmusik"), stored); }, &refused);
    m_MusicButton->setChecked(on);
    if (refused)
        tellSettingRefused(this);
}

void TrainingMainWindow::playMusic()
{
    m_Session->routineStarted(m_Team->currentText());
}

void TrainingMainWindow::tellMusicFailed(const QString &file, const QString &reason)
{
    MessageSeam::inform(QApplication::activeWindow(), MessageBox::Warning, windowTitle(),
        tr("Die Kürmusik <b>%1</b> kann nicht abgespielt werden.<br>%2")
            .arg(file.toHtmlEscaped(), reason.toHtmlEscaped()),
        Qt::RichText);
}

void TrainingMainWindow::printPreview(QPrinter *printer)
{
    if (!printer)
        return;
    printer->setPageOrientation(m_Session->printsLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    // One read for all pages: once the sheet is read, the painting's reads
    // (athletes, clubs) cannot meet another program's lock half-way.
    QString refusal;
    {
        const ClickRead read(m_DB);
        std::unique_ptr<ACCompetitorSheet> sheet;
        if (!read.taken())
            refusal = read.refusal();
        else
            sheet = m_Session->sheetWithJudgements(m_Listing->selectedIDs(), &refusal);
        if (refusal.isEmpty()) {
            QPainter painter;
            if (!sheet || !painter.begin(printer))
                return;
            int page = 0;
            sheet->printPages(&painter, &page);
            painter.end();
            return;
        }
    }
    tellRefusal(this, refusal);
}

void TrainingMainWindow::printAll()
{
    // Without a sheet there is nothing to print: no printer job, not even an empty one.
    if (!m_Session->hasSheet() || !selectionPrintable() || !sheetAnswers())
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    PrinterDialog dialog(printer.get(), nullptr);
    // After the run the printer may be the print dialog's own.
    if (dialog.exec() == 1)
        printPreview(dialog.printer());
}

void TrainingMainWindow::previewAll()
{
    if (!m_Session->hasSheet() || !selectionPrintable() || !sheetAnswers())
        return;
    PrintPreview preview(nullptr, Qt::WindowFlags());
    connect(&preview, &PrintPreview::paintRequested, this, &TrainingMainWindow::printPreview);
    DialogSeam::exec(preview);
}

void TrainingMainWindow::Export()
{
    {
        QString refusal;
        const bool loads = m_Session->sheetWithJudgements({}, &refusal) != nullptr;
        if (!refusal.isEmpty()) {
            tellRefusal(this, refusal);
            return;
        }
        if (!loads)
            return;
    }
    const QList<int> ids = m_Listing->selectedIDs();
    if (!selectionPrintable())
        return;
    if (TrainingPanelSession::exportAsksFirst(ids)) {
        const QString text = tr("Es sind <b>keine Wertungen ausgewählt</b>.<p>Wolle sie wirklich nur den "
                                "Wertungsbogen exportieren?");
        if (MessageSeam::ask(
                this, windowTitle(), text, MessageBox::No | MessageBox::Yes, MessageBox::No, MessageBox::Information)
            != MessageBox::Yes)
            return;
    }

    std::vector<FileFormatChoice> formats;
    for (const TrainingPanelSession::ExportChoice *choice = TrainingPanelSession::exportChoices(); choice->name;
         ++choice)
        formats.push_back({ choice->name, choice->code });
    formats.push_back({ nullptr, 0 });
    DateiDialog dialog(this, false, formats.data(), TrainingPanelSession::defaultExportCode(), nullptr);
    if (DialogSeam::exec(dialog) != QDialog::Accepted)
        return;
    const QString fileName = dialog.getFilename();
    const int format = dialog.getFormat(true);

    // The writers read athletes and clubs too; one that meets another
    // program's lock writes nothing and says so.
    QString refusal;
    std::unique_ptr<ACCompetitorSheet> sheet = m_Session->sheetWithJudgements(ids, &refusal);
    if (!refusal.isEmpty()) {
        tellRefusal(this, refusal);
        return;
    }
    if (!sheet)
        return;
    const TrainingPanelSession::ExportKind kind = TrainingPanelSession::exportKind(format);
    switch (kind) {
    case TrainingPanelSession::CsvExport:
        exportSheetCsv(this, fileName, *sheet);
        break;
    case TrainingPanelSession::XmlExport:
    case TrainingPanelSession::XqzExport: {
        // The writer writes its file when it is destroyed.
        XmlExporter exporter(fileName, 1, 0, kind == TrainingPanelSession::XqzExport);
        exporter.exportStarter(sheet.get());
        break;
    }
    case TrainingPanelSession::PdfExport:
        exportSheetPdf(this, fileName, *sheet);
        break;
    case TrainingPanelSession::NoExport:
        break;
    }
}
