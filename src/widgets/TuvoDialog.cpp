/*
 * A base for record dialogs: it is non-modal, is deleted when closed, and follows an AddressDB's
 * club and athlete changes when given one. Its virtual hooks here only trace to standard output.
 * createButtons lays out the buttons chosen by a flags word and connects each one by slot name to
 * the host. It also adds a hidden default button that turns Enter into a move to the next field.
 * Closing runs askForSave, which asks the user or saves unasked when unattended; printing and
 * previewing both end in printContents through printPreview.
 */
#include "widgets/TuvoDialog.h"

#include "db/AddressDB.h"
#include "db/BaseText.h"
#include "db/MessageSeam.h"
#include "widgets/DialogSeam.h"
#include "widgets/HelpViewer.h"
#include "widgets/IconTable.h"
#include "widgets/PrintPreview.h"
#include "widgets/PrinterDialog.h"
#include "widgets/WidgetsLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

#include <cstdio>
#include <memory>

namespace {

// The defaults of the protocol say on standard output that they ran.
void trace(const char *line)
{
    // Flushed at once, so each line shows immediately even when standard output is buffered, for
    // example when piped.
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// format must take exactly one int conversion, which receives id.
void trace(const char *format, int id)
{
    std::printf(format, id);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

TuvoDialog::TuvoDialog(QWidget *parent, QObject *database, void *data)
    : QDialog(parent), m_database(database), m_data(data)
{
    // Because of WA_DeleteOnClose, an accepted close deletes the dialog, so a caller must not use
    // its pointer after closing it.
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    // CustomizeWindowHint limits the frame to the listed hints: a title, maximize and close, with
    // no minimize button.
    setWindowFlags(
        Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    // Any other database object gets no connections and only a warning; a null one is silent.
    if (auto *addresses = qobject_cast<AddressDB *>(m_database)) {
        connect(addresses, &AddressDB::signalVereinChanged, this, &TuvoDialog::slotVereinChanged);
        connect(addresses, &AddressDB::signalSportlerChanged, this, &TuvoDialog::slotSportlerChanged);
        connect(addresses, &AddressDB::signalVereinRemoved, this, &TuvoDialog::slotVereinRemoved);
        connect(addresses, &AddressDB::signalSportlerRemoved, this, &TuvoDialog::slotSportlerRemoved);
    } else if (m_database) {
        qCWarning(zelmoWidgets) << "TuvoDialog: the database object" << m_database << "sends no record changes";
    }
    setSizeGripEnabled(false);
}

TuvoDialog::~TuvoDialog() = default;

int TuvoDialog::getID()
{
    // The ID findDialog compares against; with -1, every dialog that does not override it matches
    // a search for -1.
    return -1;
}

bool TuvoDialog::isEdited()
{
    return false;
}

void TuvoDialog::printContents(QPainter *, int *, bool)
{
    trace("printContents");
}

void TuvoDialog::slotVereinChanged(int ID)
{
    trace("Vereine %d changed", ID);
}

void TuvoDialog::slotSportlerChanged(int ID)
{
    trace("Sportler %d changed", ID);
}

void TuvoDialog::slotVereinRemoved(int ID)
{
    trace("Verein '%d' removed", ID);
}

void TuvoDialog::slotSportlerRemoved(int ID)
{
    trace("Sportler '%d' removed", ID);
}

void TuvoDialog::undoAll()
{
    trace("undoAll");
}

void TuvoDialog::test()
{
    trace("test");
}

bool TuvoDialog::save()
{
    trace("save");
    return true;
}

void TuvoDialog::createButtons(QWidget *host, QLayout *layout, int flags)
{
    // With flags 0 no visible buttons are made, but the two hidden buttons below still are.
    if (flags != 0) {
        QGridLayout *grid = nullptr;
        // With a layout, the grid lives in a new bar widget appended to it; without one, the grid
        // is laid directly on host.
        if (layout) {
            auto *bar = new QWidget(host);
            bar->setObjectName(QStringLiteral("buttonBar"));
            layout->addWidget(bar);
            grid = new QGridLayout(bar);
        } else {
            grid = new QGridLayout(host);
        }
        grid->setAlignment(Qt::AlignBottom);
        grid->setContentsMargins(0, 0, 0, 0);

        struct Entry
        {
            int flag;
            int icon;
            int text;
            const char *slot;
            const char *name;
            int row;
            int column;
            Qt::Alignment alignment;
        };
        // With Discard at (2,3), Help moves above Close to (1,5). For example, Help|Save without
        // Discard gives Help (2,3), Save (2,4), Close (2,5).
        const bool helpBesideDiscard = flags & DiscardButton;
        const Entry entries[] = {
            { PrintButton, 26, 77, SLOT(print()), "print", 2, 0, Qt::AlignRight },
            { PreviewButton, 27, 79, SLOT(preview()), "preview", 2, 1, Qt::AlignRight },
            { TestButton, 30, 82, SLOT(test()), "test", 2, 2, Qt::AlignRight },
            { DiscardButton, 3, 72, SLOT(askForUndo()), "discard", 2, 3, Qt::AlignRight },
            { HelpButton, 28, 76, SLOT(help()), "help", helpBesideDiscard ? 1 : 2, helpBesideDiscard ? 5 : 3,
                helpBesideDiscard ? Qt::AlignCenter : Qt::AlignRight },
            { SaveButton, 25, 64, SLOT(save()), "save", 2, 4, Qt::AlignRight },
            { 0, 21, 66, SLOT(close()), "close", 2, 5, Qt::AlignCenter },
        };
        for (const Entry &entry : entries) {
            // A flag of 0 marks Close, which is made for every nonzero flags word.
            if (entry.flag != 0 && !(flags & entry.flag))
                continue;
            auto *button = new QPushButton(getIcon(entry.icon), baseText(entry.text), host);
            button->setObjectName(QLatin1String(entry.name));
            // By name: the host's own slot of that name is the one a subclass means (its preview()
            // asks for the form first), also where the base's slot is not virtual.
            if (!connect(button, SIGNAL(clicked()), host, entry.slot))
                qCWarning(zelmoWidgets) << "TuvoDialog: no slot" << entry.slot << "on" << host;
            grid->addWidget(button, entry.row, entry.column, entry.alignment);
        }
    }

    // Enter in any field moves on to the next field instead of closing the dialog. Neither hidden button takes
    // the focus: Enter on the first would move it to the second, which as a button with the focus would take the
    // next Enter for itself.
    auto *enter = new QPushButton(host);
    enter->setObjectName(QStringLiteral("enterToTab"));
    enter->setDefault(true);
    enter->setFixedSize(0, 0);
    enter->setFocusPolicy(Qt::NoFocus);
    connect(enter, &QPushButton::clicked, this, &TuvoDialog::mapEnterToTab);
    // Kept so leaveEnterToTheDialog can tell it apart from all other buttons.
    m_enterButton = enter;
    auto *helpKey = new QPushButton(host);
    helpKey->setObjectName(QStringLiteral("hiddenHelp"));
    helpKey->setFixedSize(0, 0);
    helpKey->setFocusPolicy(Qt::NoFocus);
    connect(helpKey, &QPushButton::clicked, this, &TuvoDialog::help);
    leaveEnterToTheDialog();
}

void TuvoDialog::leaveEnterToTheDialog()
{
    // Before createButtons has run there is no Enter button, so the other buttons keep their
    // auto-default.
    if (!m_enterButton)
        return;
    // findChildren searches at any depth, so buttons in nested widgets are covered too.
    const QList<QPushButton *> buttons = findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button != m_enterButton)
            button->setAutoDefault(false);
    }
}

void TuvoDialog::showEvent(QShowEvent *event)
{
    // The buttons a subclass made after the button bar.
    leaveEnterToTheDialog();
    QDialog::showEvent(event);
}

// The class name must match exactly, so a subclass of className is not found. Returns the first
// match in allWidgets order, or null.
TuvoDialog *TuvoDialog::findDialog(const char *className, int id)
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        auto *dialog = qobject_cast<TuvoDialog *>(widget);
        if (dialog && qstrcmp(dialog->metaObject()->className(), className) == 0 && dialog->getID() == id)
            return dialog;
    }
    return nullptr;
}

void TuvoDialog::bringToFront()
{
    show();
    raise();
    // show and raise alone may leave another window with the keyboard focus.
    activateWindow();
}

bool TuvoDialog::isEnding()
{
    return MessageSeam::isUnattended();
}

bool TuvoDialog::askForSave()
{
    // Returns true when the dialog may close.
    if (!isEdited())
        return true;
    if (isEnding()) {
        // When that flag is set, the edits are dropped without calling save.
        if (m_unsavedDroppedAtEnd) {
            qCInfo(zelmoWidgets, "%s: unsaved edits dropped at the end of the program", metaObject()->className());
            return true;
        }
        // Nobody is left to ask: keep what can be kept, then let the program end.
        if (!save())
            qCWarning(zelmoWidgets, "%s: edits lost at the end of the program", metaObject()->className());
        return true;
    }
    raise();
    const MessageBox::StandardButton answer = MessageSeam::ask(this, windowTitle(),
        tr("Die Daten wurden bearbeitet, aber noch nicht gespeichert.<br><br>Was wollen Sie tun?"),
        MessageBox::Save | MessageBox::Discard | MessageBox::Abort, MessageBox::Save, MessageBox::Warning);
    if (answer == MessageBox::Save) {
        if (save())
            return true;
        // Retry returns false, which keeps the dialog open so the user can try again; Discard lets
        // it close without saving.
        return MessageSeam::ask(this, windowTitle(), tr("Die Daten konnten nicht gespeichert werden!"),
                   MessageBox::Discard | MessageBox::Retry, MessageBox::Retry, MessageBox::Critical)
            == MessageBox::Discard;
    }
    // Discard closes; Abort keeps the dialog open.
    return answer != MessageBox::Abort;
}

void TuvoDialog::askForUndo()
{
    if (MessageSeam::ask(this, windowTitle(), tr("Sollen alle Eingaben seit dem letzten 'Speichern' gelöscht werden ?"),
            MessageBox::Yes | MessageBox::No, MessageBox::Yes)
        == MessageBox::Yes)
        undoAll();
}

void TuvoDialog::help()
{
    HelpViewer::showHelp(metaObject()->className());
}

void TuvoDialog::reject()
{
    // Escape goes through close, so closeEvent and its save question run instead of a plain hide.
    close();
}

void TuvoDialog::mapEnterToTab()
{
    // Moves the focus to the next widget in the tab chain, as Tab would.
    focusNextPrevChild(true);
}

void TuvoDialog::print()
{
    // The unique_ptr keeps the printer alive until printing ends, whichever printer the dialog
    // hands back.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    PrinterDialog dialog(printer.get(), nullptr);
    // After the run the printer may be the print dialog's own.
    if (dialog.exec() == QDialog::Accepted)
        printPreview(dialog.printer());
}

void TuvoDialog::preview()
{
    PrintPreview preview;
    connect(&preview, &PrintPreview::paintRequested, this, &TuvoDialog::printPreview);
    // The preview calls printPreview each time it needs its pages painted.
    DialogSeam::exec(preview);
}

void TuvoDialog::printPreview(QPrinter *printer)
{
    QPainter painter;
    // A printer that cannot be painted on yields no output and no message.
    if (!painter.begin(printer))
        return;
    // The page counter starts at 0, and printContents advances it through the pointer.
    int page = 0;
    printContents(&painter, &page, true);
    painter.end();
}

void TuvoDialog::closeEvent(QCloseEvent *event)
{
    if (askForSave()) {
        event->accept();
        // Accepted is the result even when the user chose to discard the edits.
        setResult(QDialog::Accepted);
    } else {
        event->ignore();
    }
}
