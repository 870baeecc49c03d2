#include "exchange/MeldeImportDialog.h"

#include "competition/WertungListeDB.h"
#include "db/LeftToTheEnd.h"
#include "db/MessageSeam.h"
#include "db/TuvoDB.h"
#include "db/TuvoProps.h"
#include "db/TuvoUtil.h"
#include "db/TuvoWait.h"
#include "editors/ACSheetEdit.h"
#include "editors/SportlerEdit.h"
#include "editors/VereinEdit.h"
#include "exchange/ImportProgressWindow.h"
#include "exchange/ImportRequest.h"
#include "exchange/MeldeImportSummary.h"
#include "exchange/formats/CahkImport.h"
#include "exchange/formats/ExchangeLog.h"
#include "exchange/formats/VaskuXmlImport.h"
#include "exchange/formats/XmlImport.h"
#include "sheets/ACCompetitorSheet.h"
#include "widgets/DateiDialog.h"
#include "widgets/DialogSeam.h"
#include "widgets/FileFormat.h"
#include "widgets/TuvoDialog.h"

#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

/**
 * Runs a record editor modally until the user closes it. The editors delete
 * themselves when they close; one that is still there afterwards is deleted
 * here, so its record is handed back before the engine reads it. The run
 * takes over what the user saves in it, and nothing else: at the program's
 * end, what is not saved is dropped.
 */
void runModally(TuvoDialog *editor)
{
    editor->setUnsavedDroppedAtEnd(true);
    QPointer<QDialog> guard(editor);
    DialogSeam::exec(*editor);
    delete guard.data();
}

/**
 * Runs a person or club editor modally and counts the new records the user
 * stored in it besides the imported one, which the editor hands back through
 * record once its run ends.
 */
template<class Editor, class Record> int runCountingOthers(Editor *editor, const Record &record)
{
    QSet<int> added;
    QObject::connect(editor, &Editor::recordAdded, editor, [&added](int id) { added.insert(id); });
    runModally(editor);
    added.remove(record.ID);
    return added.size();
}

} // namespace

MeldeImportDialog::MeldeImportDialog(bool interactive)
{
    this->interactive = interactive;
}

MeldeImportDialog::~MeldeImportDialog()
{
    delete m_DateiDialog;
}

QString MeldeImportDialog::getImportPath()
{
    return TuvoProps::instance()->getString(TuvoProps::MeldeImportPath);
}

void MeldeImportDialog::setImportPath(const QString &path)
{
    qCDebug(zelmoExchange) << "MeldeImportDialog::setImportPath" << path;
    // Remembered on the chooser's Ok, which waits no longer than a click:
    // a file that another program holds keeps the folder in force, and the
    // import that follows tells the user that the file is held.
    if (!TuvoProps::instance()->setString(TuvoProps::MeldeImportPath, path))
        qCDebug(zelmoExchange) << "import folder not remembered";
}

MeldeImporter *MeldeImportDialog::createReader(int format, const QString &fileName)
{
    switch (format) {
    case FormatVaskuXml:
        return new VaskuXmlImport(fileName);
    case FormatCompressedXml:
    case FormatXmlAny:
        qCDebug(zelmoExchange) << "FormatCompressedXml";
        Q_FALLTHROUGH();
    case FormatXml:
        // The reader recognises the compressed form itself.
        qCDebug(zelmoExchange) << "FormatXml";
        return new XmlImport(fileName);
    case FormatHKG:
        qCDebug(zelmoExchange) << "FormatHKG";
        return new CahkImport(fileName);
    default:
        return nullptr;
    }
}

bool MeldeImportDialog::importFile(WertungListeDB *db, ReglementDB *reglement, int, int, int)
{
    if (!m_DateiDialog)
        m_DateiDialog = new DateiDialog(nullptr, true, nullptr, FormatXmlAny, &interactive);
    else
        m_DateiDialog->setInteractive(interactive);
    m_DateiDialog->setPath(getImportPath());
    if (!m_presetFile.isEmpty())
        m_DateiDialog->setFilename(m_presetFile);

    DialogSeam::exec(*m_DateiDialog);
    const QString fileName = m_DateiDialog->getFilename();
    const int format = m_DateiDialog->getFormat(true);
    if (m_DateiDialog->result() != QDialog::Accepted || fileName.isEmpty()) {
        qCDebug(zelmoExchange) << "Import skipped";
        return false;
    }
    setImportPath(QFileInfo(fileName).absolutePath());

    std::unique_ptr<MeldeImporter> reader;
    bool imported = false;
    bool stoppedByUser = false;
    QString question;
    {
        // From "Ok" on, the run shows how far it is: the list is read under the window (a workbook as its reader is
        // made), and the main window is painted meanwhile.
        const ImportProgressWindow progress(db);
        reader.reset(createReader(format, fileName));
        if (interactive && reader)
            question = MeldeImportSummary::text(*reader);
        else
            imported = importEntries(reader.get(), db, reglement);
        stoppedByUser = progress.stoppedByUser();
    }
    if (interactive && reader) {
        // The question stands with the window closed.
        if (stoppedByUser)
            return false;
        if (MessageSeam::ask(nullptr, QStringLiteral("MeldungsImport"), question, MessageBox::Yes | MessageBox::No,
                MessageBox::Yes, MessageBox::Information, Qt::RichText)
            != MessageBox::Yes)
            return false;
        const ImportProgressWindow progress(db);
        imported = importEntries(reader.get(), db, reglement);
        stoppedByUser = progress.stoppedByUser();
    }
    if (TuvoWait::endingFromOutside()) {
        // The program ends: nothing reads the list again, and freeing a large one's lists would hold
        // the end up for seconds on a busy machine. The process's end gives their memory back at once.
        LeftToTheEnd::drop(reader);
        LeftToTheEnd::drop(clubs);
        LeftToTheEnd::drop(athletes);
        LeftToTheEnd::drop(competitors);
    }
    if (!imported) {
        // The engine's text is HTML already, every value from the file escaped.
        const QString reason = errorText.isEmpty() ? tr("Der Import wurde abgebrochen") : errorText;
        // The user's own stop is no failure: told as information, with what was taken over.
        showMessage(QStringLiteral("<html>") + reason + QStringLiteral("</html>"),
            stoppedByUser ? MessageBox::Information : MessageBox::Critical, Qt::RichText);
    }
    if (!TuvoWait::endingFromOutside())
        giveBackTheRun(reader);
    return imported;
}

void MeldeImportDialog::giveBackTheRun(std::unique_ptr<MeldeImporter> &reader)
{
    reader.reset();
    clubs = TuvoDBList<Club>();
    athletes = TuvoDBList<Athlete>();
    competitors = TuvoDBList<ACCompetitorData>();
    giveBackFreedMemory();
}

void MeldeImportDialog::giveBackFreedMemory()
{
    // A list of thousands of athletes leaves a hundred megabytes of small blocks freed behind it, which the
    // allocator keeps for the process unless asked: the program stays open for hours after an import.
#ifdef __GLIBC__
    if (!TuvoWait::endingFromOutside())
        malloc_trim(0);
#endif
}

void MeldeImportDialog::importRequest(const QStringList &list, WertungListeDB *db, ReglementDB *reglement)
{
    for (const QString &file : requestedFiles(list)) {
        // The program is ending: the files not begun are left for the next start.
        if (TuvoWait::endingFromOutside()) {
            qCInfo(zelmoExchange) << "import request not run: the program is ending";
            break;
        }
        m_presetFile = file;
        importFile(db, reglement, 1, 0, 0);
    }
    m_presetFile.clear();
}

void MeldeImportDialog::editNewClub(AddressDB *db, Club &club)
{
    VereinEdit *editor = nullptr;
    {
        // Opening the editor is the import's work; the user's time in it is not.
        const TuvoWork opening(db);
        editor = VereinEdit::openForImport(db, &club);
    }
    clubsAddedBeside += runCountingOthers(editor, club);
}

void MeldeImportDialog::incompleteAthlete(AddressDB *db, Athlete &athlete)
{
    editNewAthlete(db, athlete);
}

void MeldeImportDialog::editNewAthlete(AddressDB *db, Athlete &athlete)
{
    SportlerEdit *editor = nullptr;
    {
        const TuvoWork opening(db);
        editor = SportlerEdit::openForImport(db, &athlete);
    }
    athletesAddedBeside += runCountingOthers(editor, athlete);
}

void MeldeImportDialog::importError(ACCompetitorSheet &sheet)
{
    editSheet(sheet);
}

void MeldeImportDialog::editSheet(ACCompetitorSheet &sheet)
{
    ACSheetEdit *editor = nullptr;
    {
        const TuvoWork opening(sheet.db);
        editor = new ACSheetEdit(&sheet);
    }
    editor->setWindowTitle(QStringLiteral("ViLo-Qt Starter Import"));
    runModally(editor);
}
