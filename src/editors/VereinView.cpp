/*
 * Binds a group box to one Club record in one of two modes. In editing mode, the name, nation,
 * federation, number and logo inputs write each change straight into the record. In selecting
 * mode, a VereinSelector picks a stored club, which is read from AddressDB into the record and
 * shown in read-only federation and number fields. updateAll pushes the record into the inputs,
 * and the input slots write it back, so the record is the state they all share. In selecting mode,
 * a checkbox turns the shown club's ID into the singleVerein signal.
 */
#include "editors/VereinView.h"

#include "db/AddressDB.h"
#include "db/BaseText.h"
#include "db/Club.h"
#include "db/TuvoProps.h"
#include "editors/EditorsLog.h"
#include "editors/LogoInput.h"
#include "editors/NationSelector.h"
#include "editors/TuvoLineEdit.h"
#include "editors/VereinSelector.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalBlocker>

VereinView::VereinView(QWidget *parent, AddressDB *database, Club *club, Mode mode)
    : QGroupBox(baseText(11), parent), m_db(database), m_club(club)
{
    setObjectName(QStringLiteral("vereinView"));
    auto *form = new QFormLayout(this);
    if (mode == Editing) {
        m_name = new QLineEdit(this);
        m_name->setObjectName(QStringLiteral("name"));
        m_name->setInputMethodHints(m_name->inputMethodHints() | Qt::ImhNoPredictiveText);
        connect(m_name, &QLineEdit::textChanged, this, &VereinView::slotVereinInput);
        form->addRow(baseText(11), m_name);

        m_nation = new NationSelector(this, m_club->Nation);
        m_nation->setObjectName(QStringLiteral("nation"));
        connect(m_nation, &QComboBox::editTextChanged, this, &VereinView::slotNationInput);
        form->addRow(baseText(63), m_nation);
    } else {
        m_selector = new VereinSelector(this, m_db, false);
        m_selector->setObjectName(QStringLiteral("verein"));
        connect(m_selector, &VereinSelector::vereinSelected, this, qOverload<int>(&VereinView::vereinSelected));
        form->addRow(baseText(11), m_selector);
    }

    m_verband = new TuvoLineEdit(this);
    m_verband->setObjectName(QStringLiteral("verband"));
    connect(m_verband, &QLineEdit::textChanged, this, &VereinView::slotVerbandInput);
    form->addRow(baseText(10), m_verband);
    m_nummer = new TuvoLineEdit(this);
    m_nummer->setObjectName(QStringLiteral("nummer"));
    connect(m_nummer, &QLineEdit::textChanged, this, &VereinView::slotNummerInput);
    form->addRow(tr("Nummer:"), m_nummer);

    if (mode == Editing) {
        // Created without a parent; addRow makes this box its parent through the layout.
        m_logo = new LogoInput(nullptr, QSize(75, 75), true);
        m_logo->setObjectName(QStringLiteral("logo"));
        m_logo->setMaxSize(Club::logoMaxSize());
        connect(m_logo, &LogoInput::logoChanged, this, &VereinView::slotLogoInput);
        form->addRow(QStringLiteral("Logo:"), m_logo);
    } else {
        m_verband->setReadOnly(true);
        m_nummer->setReadOnly(true);
        m_single = new QCheckBox(tr("nur dieser Verein"), this);
        m_single->setObjectName(QStringLiteral("single"));
        m_single->setChecked(false);
        connect(m_single, &QCheckBox::toggled, this, &VereinView::slotSingleVerein);
        form->addRow(QString(), m_single);
        m_selector->setCurrentClub(getDefaultClub());
    }
    // Filling the inputs fires their textChanged slots, which in editing mode write the same
    // values back into the record.
    updateAll();
}

VereinView::~VereinView() = default;

void VereinView::updateAll()
{
    if (m_nation)
        m_nation->setNation(m_club->Nation.toUtf8().constData());
    if (m_name)
        m_name->setText(m_club->Name);
    m_verband->setText(m_club->Verband);
    m_nummer->setText(m_club->Nummer);
    // The logo input announces the picture, which stores it again through slotLogoInput.
    if (m_logo)
        m_logo->setData(m_club->logo.data());
}

void VereinView::emitFocused()
{
    emit focused();
}

void VereinView::mouseReleaseEvent(QMouseEvent *event)
{
    QGroupBox::mouseReleaseEvent(event);
    // A click anywhere on the box, not only in one of its inputs, reports focus.
    emit focused();
}

void VereinView::slotNationInput(QString input)
{
    m_club->Nation = input.simplified();
}

void VereinView::slotVereinInput(QString input)
{
    m_club->setName(input);
}

void VereinView::slotVerbandInput(QString input)
{
    // In selecting mode the read-only field only shows the loaded club, so the text updateAll puts
    // in is not written back.
    if (!m_selector)
        m_club->Verband = input.simplified();
}

void VereinView::slotNummerInput(QString input)
{
    if (!m_selector)
        m_club->Nummer = input.simplified();
}

void VereinView::vereinSelected(int ID)
{
    if (m_db) {
        // Read into a copy so that the bound record stays as it was when a lock stops the read.
        Club chosen = *m_club;
        if (!m_db->getVerein(chosen, ID, true) && m_db->failedOnLock()) {
            // A club that another program's lock kept from being read is not
            // shown as chosen: the view keeps the club it showed.
            qCDebug(zelmoEditors).noquote() << "club" << ID << "not read:" << m_db->errorText();
            // Blocked so that moving the selector back to the shown club does not re-enter this
            // slot.
            const QSignalBlocker quiet(m_selector);
            m_selector->setCurrentID(m_club->ID);
            return;
        }
        *m_club = chosen;
    }
    updateAll();
    emit vereinSelected();
    // Tells the newly chosen club's ID when only this club is checked.
    slotSingleVerein();
}

void VereinView::slotSingleVerein()
{
    if (!m_single)
        return;
    // Example: checking the box with club 5 shown emits 5; choosing club 7 while checked emits 7;
    // unchecking emits 0; a further choice while unchecked gives 0 again and emits nothing.
    const int id = m_single->isChecked() ? m_club->ID : 0;
    if (id == m_lastSingle)
        return;
    m_lastSingle = id;
    qCDebug(zelmoEditors, "slotSingleVerein: %d", id);
    emit singleVerein(id);
}

void VereinView::slotLogoInput()
{
    // Takes the input's logo data in PNG form into the record.
    m_club->logo.setData(m_logo->logoData("PNG"));
}
