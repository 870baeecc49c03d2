#include "editors/VereinEdit.h"

#include "db/AddressDB.h"
#include "editors/AnsprechpartnerView.h"
#include "editors/RecordEditor.h"
#include "editors/VereinView.h"
#include "widgets/TuvoTouchArea.h"

#include <QVBoxLayout>

VereinEdit::VereinEdit(AddressDB *database, void *data, int id, bool copy)
    : TuvoDialog(nullptr, database, data), m_db(database)
{
    setObjectName(QStringLiteral("VereinEdit"));
    setWindowTitle(QStringLiteral("%1 Verein").arg(QStringLiteral("ViLo2008-Qt")));
    if (id > 0 && m_db)
        m_db->getVerein(m_edited, id, true);
    m_stored = m_edited;
    if (copy) {
        m_edited.ID = 0;
        m_edited.setName(QStringLiteral("Kopie: ") + m_edited.Name);
    }
    buildForm();
    showRecord();
}

VereinEdit::~VereinEdit() = default;

void VereinEdit::buildForm()
{
    auto *area = new TuvoTouchArea(this);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("form"));
    auto *column = new QVBoxLayout(content);
    m_clubView = new VereinView(content, m_db, &m_edited, VereinView::Editing);
    column->addWidget(m_clubView);
    m_contactView = new AnsprechpartnerView(content, &m_edited, false);
    column->addWidget(m_contactView);
    column->addStretch(10);
    RecordEditor::addButtonRow(this, column);
    area->setTouchWidget(content);
}

void VereinEdit::showRecord()
{
    m_clubView->updateAll();
    m_contactView->updateAll();
}

VereinEdit *VereinEdit::openEditor(AddressDB *database, void *data, int id, bool copy)
{
    if (TuvoDialog *open = RecordEditor::raiseOpen(staticMetaObject.className(), id, copy))
        return static_cast<VereinEdit *>(open);
    auto *editor = new VereinEdit(database, data, id, copy);
    editor->bringToFront();
    return editor;
}

VereinEdit *VereinEdit::openForImport(AddressDB *database, Club *record)
{
    auto *editor = new VereinEdit(database, nullptr, 0, false);
    // Modal before it shows: the import runs it with exec(), which cannot make
    // a window modal that is already on screen.
    editor->setWindowModality(Qt::ApplicationModal);
    editor->bringToFront();
    editor->m_import = record;
    if (record) {
        editor->m_edited = *record;
        editor->showRecord();
    }
    return editor;
}

int VereinEdit::getID()
{
    return m_edited.ID;
}

bool VereinEdit::isEdited()
{
    return m_edited != m_stored || m_edited.contact != m_stored.contact;
}

bool VereinEdit::save()
{
    QString faults = QStringLiteral("<html>");
    bool faulty = false;
    if (m_edited.Name.simplified().size() < 2) {
        faults += tr("Der Verein MUSS einen Namen haben!") + QStringLiteral("<br>");
        faulty = true;
    }
    if (m_edited.Nation.simplified().size() < 2) {
        faults += tr("Der Verein MUSS eine Nationalität  haben!") + QStringLiteral("<br>");
        faulty = true;
    }
    if (faulty) {
        RecordEditor::showFaults(this, faults);
        return false;
    }
    if (!m_db)
        return false;

    if (!m_edited.isSame(m_stored)) {
        TuvoDBList<Club> clubs;
        m_db->getVereine(clubs);
        const Club *found = clubs.findSame(m_edited, true);
        if (!found)
            found = clubs.findSimilar(m_edited, true);
        if (found) {
            const Club existing = *found;
            return mergeInto(&existing);
        }
    }

    // The change signal of the write may replace the stored copy: the nation question needs the one before.
    const Club before = m_stored;
    const bool adding = m_edited.ID == 0;
    bool written;
    if (!adding) {
        written = m_db->updateVerein(m_edited);
    } else {
        written = m_db->insertVerein(m_edited) > 0;
        // A failed insert leaves -1 in the record; the editor keeps its new club.
        if (!written)
            m_edited.ID = 0;
    }
    if (!written) {
        RecordEditor::showDatabaseError(this, m_db->errorText());
        return false;
    }
    if (before.ID != 0 && before.Nation != m_edited.Nation) {
        const QString question = tr("<html>Sie haben die Nationalität geändert.<br><br>Soll auch bei allen Sportlern "
                                    "dieses Vereins die Nationalität geändert werden?");
        if (RecordEditor::ask(this, MessageBox::Question, question, MessageBox::Yes | MessageBox::No, MessageBox::Yes)
            == MessageBox::Yes)
            applyNationToAthletes();
    }
    m_stored = m_edited;
    passToImport();
    if (adding)
        emit recordAdded(m_edited.ID);
    return true;
}

void VereinEdit::passToImport()
{
    if (m_import)
        *m_import = m_edited;
}

void VereinEdit::applyNationToAthletes()
{
    if (!m_db || m_edited.ID <= 0)
        return;
    Athlete filter;
    filter.Verein = m_edited.ID;
    TuvoDBList<Athlete> persons;
    if (!m_db->getPersons(persons, &filter))
        return;
    for (Athlete &person : persons) {
        person.setNation(m_edited.Nation);
        m_db->updateAthlete(person);
    }
}

bool VereinEdit::mergeInto(const Club *existing)
{
    if (!existing || !m_db)
        return false;
    const int oldId = m_edited.ID;
    if (oldId != 0) {
        const QString name = existing->Name.toHtmlEscaped();
        const QString question
            = tr("<html>Es werden jetzt die beiden Vereine zusammengeführt und:<ul><li>die Sporler dem bestehenden "
                 "Verein '%1' zugwiesen</li>    <li>der aktuelle Verein gelöscht</li>    <li>die Daten des Vereins "
                 "'%1' übernommen</li></ul>")
                  .arg(name);
        if (RecordEditor::ask(this, MessageBox::Question, question, MessageBox::Ok | MessageBox::Cancel, MessageBox::Ok)
            != MessageBox::Ok)
            return false;
        Athlete filter;
        filter.Verein = oldId;
        TuvoDBList<Athlete> persons;
        m_db->getPersons(persons, &filter);
        for (Athlete &person : persons) {
            person.Verein = existing->ID;
            m_db->updateAthlete(person);
        }
    }
    m_edited.ID = existing->ID;
    slotVereinChanged(existing->ID);
    // Typed values equal to the existing club bring no reload: the editor
    // still shows the club as stored, so closing has nothing to write.
    m_stored = m_edited;
    if (oldId > 0 && !m_db->removeVerein(oldId)) {
        // Scoring sheets still name the old club: it stays, without persons, and the user learns why.
        RecordEditor::tellWarning(this, m_db->errorText());
    }
    passToImport();
    return true;
}

void VereinEdit::slotVereinChanged(int ID)
{
    if (ID <= 0 || ID != m_edited.ID || !m_db)
        return;
    Club read;
    if (!m_db->getVerein(read, ID, true))
        return;
    if (read == m_edited)
        return;
    RecordEditor::tellReloaded(this, tr("Vereinsdaten NEU aus der Datenbank übernommen !"));
    m_edited = read;
    m_stored = read;
    showRecord();
}

void VereinEdit::slotVereinRemoved(int ID)
{
    if (ID <= 0 || ID != m_edited.ID)
        return;
    if (RecordEditor::keepRemovedRecord(this)) {
        m_edited.ID = 0;
        save();
        return;
    }
    m_stored = m_edited;
    close();
}

void VereinEdit::editNext()
{
    if (!askForSave())
        return;
    // The next club is the user's own: the import goes on with the one it handed over.
    m_import = nullptr;
    m_edited.clear();
    m_stored = m_edited;
    showRecord();
}

void VereinEdit::undoAll()
{
    m_edited = m_stored;
    showRecord();
}
