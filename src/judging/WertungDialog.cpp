#include "judging/WertungDialog.h"

#include "competition/WertungListeDB.h"
#include "db/MessageSeam.h"
#include "judging/JudgingLog.h"
#include "judging/WertungKeymap.h"
#include "judging/ZelmoClock.h"
#include "widgets/IconTable.h"
#include "widgets/TuvoTouchArea.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

WertungDialog::WertungDialog(QWidget *parent, WertungListeDB *db, ReglementDB *reglement, int sheetId, int startnummer,
    Kampfgericht gericht, int wettId)
    : TuvoDialog(parent, db, nullptr)
{
    setObjectName(QStringLiteral("wertungDialog"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("Zelmo-Qt Wertung"));
    setWindowIcon(getIcon(89));

    m_area = new TuvoTouchArea(this);
    m_area->setObjectName(QStringLiteral("touchArea"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("wertungContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(5);
    layout->setContentsMargins(0, 5, 0, 0);
    m_edit = new WertungEdit(this, this, db, reglement, sheetId, startnummer, gericht, wettId);
    layout->addWidget(m_edit);
    m_area->setTouchWidget(content);
    // On a small screen the area shows scroll bars and would take the arrow keys for itself; the judge's
    // keys must reach the key map all the same. The area still scrolls by touch and by its bars.
    m_area->setFocusPolicy(Qt::NoFocus);
    m_area->installEventFilter(m_edit->keymap());
    adjustSize();

    const QSize room = screenRoom();
    const QSize hint = m_area->sizeHint();
    qCDebug(zelmoJudging, "Dialog height: hint=%d available=%d", hint.height(), room.height());
    // The header cuts long names, so the window fits the screen's width as well as its height.
    resize(hint.boundedTo(room));
    m_edit->setMaximumSize(room);

    if (gericht == 0)
        connect(m_edit, &WertungEdit::currentUebung, this, &WertungDialog::marcus);
    connect(m_edit->clock(), &ZelmoClock::started, this, [this] { emit started(); });
}

WertungDialog::~WertungDialog() = default;

QSize WertungDialog::screenRoom()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Room below for the window's frame and title bar.
    return QSize(available.width(), available.height() - 50);
}

QSize WertungDialog::sizeHint() const
{
    return TuvoDialog::sizeHint().boundedTo(screenRoom());
}

bool WertungDialog::isEdited()
{
    return m_edit->isEdited();
}

void WertungDialog::marcus(int index)
{
    Q_UNUSED(index)
}

void WertungDialog::closeEvent(QCloseEvent *event)
{
    if (!TuvoDialog::isEnding()) {
        if (!isEdited()) {
            // The last try waits a click's wait: a short write of another program passes.
            if (m_edit->retryStore()) {
                event->accept();
                return;
            }
            const bool discard = discardUnstored();
            // Stored while the question was up: nothing is lost, and the window closes as the judge asked.
            if (!m_edit->storePending()) {
                event->accept();
                return;
            }
            if (discard) {
                // Given up by the judge: no later retry may store them after all.
                m_edit->session()->dropUnstored();
                event->accept();
                return;
            }
        } else {
            MessageSeam::inform(this, MessageBox::Warning, windowTitle(),
                tr("Eine laufende Wertung kann nicht geschlossen werden!<br> <b>Schließen Sie die Wertung erst "
                   "ab!</b>"));
        }
    }
    // Ended from outside, also while a question above waited: a judgement the file did not take gets its
    // last try with the usual wait, and what the file still refuses is kept beside it for the next start.
    if (TuvoDialog::isEnding()) {
        keepAtTheEnd();
        event->accept();
        return;
    }
    // However the warning was dismissed, a running judgement keeps its window; so does a
    // judgement the judge chose not to discard.
    event->ignore();
}

void WertungDialog::keepAtTheEnd()
{
    JudgingSession *session = m_edit->session();
    if (session->storeAtTheEnd())
        return;
    if (session->keepUnstored())
        qCWarning(zelmoJudging) << "judgement not stored at the end of the program, kept for the next start";
    else
        qCWarning(zelmoJudging) << "judgement not stored at the end of the program, and kept nowhere";
}

bool WertungDialog::discardUnstored()
{
    // A judgement stored before the failure stays in the file, as an unfinished one: only the inputs since are lost.
    MessageRequest request;
    request.icon = MessageBox::Warning;
    request.title = windowTitle();
    request.text = m_edit->judgement().ID > 0
        ? tr("<b>Die Wertung konnte nicht gespeichert werden.</b><br><br>Wenn Sie das Fenster schließen, gehen die "
             "Eingaben seit dem letzten erfolgreichen Speichern verloren. Der zuvor gespeicherte Teil bleibt als "
             "unvollständige Wertung erhalten.<br><br><b>Wollen Sie die ungespeicherten Eingaben verwerfen?</b>")
        : tr("<b>Die Wertung konnte nicht gespeichert werden.</b><br><br>Wenn Sie das Fenster schließen, "
             "geht sie verloren.<br><br><b>Wollen Sie die Wertung verwerfen?</b>");
    request.buttons = MessageBox::Yes | MessageBox::No;
    request.defaultButton = MessageBox::No;
    // The retry goes on while the question is up: once it stored everything, the question has no reason left.
    MessageDismissal storedMeanwhile;
    connect(m_edit->session(), &JudgingSession::storeRecovered, &storedMeanwhile, &MessageDismissal::dismiss);
    request.dismissal = &storedMeanwhile;
    return MessageSeam::show(request, this) == MessageBox::Yes;
}
