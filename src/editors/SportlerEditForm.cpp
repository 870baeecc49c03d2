// The form of the person editor: building it and showing the edited record.
#include "editors/SportlerEdit.h"

#include "db/BaseText.h"
#include "db/Club.h"
#include "editors/EditorsLog.h"
#include "editors/EmailEdit.h"
#include "editors/LanguageSelector.h"
#include "editors/NationSelector.h"
#include "editors/RecordEditor.h"
#include "editors/VereinSelector.h"
#include "widgets/IconTable.h"
#include "widgets/TuvoTouchArea.h"
#include "widgets/UCIValidator.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Labels of the label column sit flush right and vertically centred, so each one lines up with the
// field beside it in column 1.
QLabel *rightLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The "<b>" prefix makes the label take the text as rich text and show it in bold, centred across
// the columns it spans.
QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("<b>") + text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The small pictures beside the function boxes and the emergency heading.
const QSize smallIcon(16, 16);

/** A function box; icon -1 for a box without picture. */
QCheckBox *functionBox(const QString &text, int icon, const char *name, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    // Any negative icon number leaves the box without a picture; the pictures are drawn at
    // smallIcon size, 16 by 16.
    if (icon >= 0) {
        box->setIcon(getIcon(icon));
        box->setIconSize(smallIcon);
    }
    return box;
}

} // namespace

// Fills one grid row by row, and each builder hard-codes its own row numbers: names 0–1, birth
// date and gender 2, club 3, nation and language 4, licence 5, functions 6, emergency 7–9, address
// 10–14. The stretch keeps the fields at the top above the button row, whose extra callback calls
// editNext().
void SportlerEdit::buildForm()
{
    auto *area = new TuvoTouchArea(this);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("form"));
    auto *column = new QVBoxLayout(content);
    auto *grid = new QGridLayout;
    grid->setSpacing(5);
    // The grid must be in the column before the rows are built: every builder parents its widgets
    // to grid->parentWidget(), which is null for a layout not yet placed.
    column->addLayout(grid);
    buildNameRows(grid);
    buildPersonRows(grid);
    buildFunctionRow(grid);
    buildAddressRows(grid);
    column->addStretch(10);
    RecordEditor::addButtonRow(this, column, [this] { editNext(); });
    area->setTouchWidget(content);
}

// One labelled text row: the label in column 0, the edit across columns 1 and 2, and every text
// change passed to slot, which stores the text in the edited record.
QLineEdit *SportlerEdit::addLineEdit(
    QGridLayout *grid, int row, const QString &label, const char *name, void (SportlerEdit::*slot)(QString))
{
    QWidget *parent = grid->parentWidget();
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setInputMethodHints(Qt::ImhNoPredictiveText);
    grid->addWidget(rightLabel(label, parent), row, 0);
    grid->addWidget(edit, row, 1, 1, 2);
    connect(edit, &QLineEdit::textChanged, this, slot);
    return edit;
}

// The two names take column 1 only, so the swap button can span both rows in column 2 beside them.
void SportlerEdit::buildNameRows(QGridLayout *grid)
{
    QWidget *parent = grid->parentWidget();
    m_vorname = new QLineEdit(parent);
    m_vorname->setObjectName(QStringLiteral("vorname"));
    m_vorname->setInputMethodHints(Qt::ImhNoPredictiveText);
    connect(m_vorname, &QLineEdit::textChanged, this, &SportlerEdit::slotVornameInput);
    grid->addWidget(rightLabel(baseText(56), parent), 0, 0);
    grid->addWidget(m_vorname, 0, 1);

    m_nachname = new QLineEdit(parent);
    m_nachname->setObjectName(QStringLiteral("nachname"));
    m_nachname->setInputMethodHints(Qt::ImhNoPredictiveText);
    connect(m_nachname, &QLineEdit::textChanged, this, &SportlerEdit::slotNachnameInput);
    grid->addWidget(rightLabel(baseText(55), parent), 1, 0);
    grid->addWidget(m_nachname, 1, 1);

    const QIcon swapIcon = getIcon(83);
    m_swap = new QPushButton(swapIcon, QString(), parent);
    m_swap->setObjectName(QStringLiteral("swapNames"));
    // Shows the swap icon at its own size, but never larger than 100 by 100 pixels.
    m_swap->setIconSize(swapIcon.actualSize(QSize(100, 100)));
    connect(m_swap, &QPushButton::clicked, this, &SportlerEdit::swapNames);
    grid->addWidget(m_swap, 0, 2, 2, 1);
}

void SportlerEdit::buildPersonRows(QGridLayout *grid)
{
    QWidget *parent = grid->parentWidget();

    auto *born = new QHBoxLayout;
    m_birthDate = new QDateEdit(parent);
    m_birthDate->setObjectName(QStringLiteral("birthDate"));
    m_birthDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    connect(m_birthDate, &QDateEdit::dateChanged, this, &SportlerEdit::slotGebDateInput);
    born->addWidget(m_birthDate, 5);
    // The IDs 1 and 2 are the record's gender values: showRecord looks up button(gender), and
    // slotGeschlechtInput maps the clicked ID back.
    m_gender = new QButtonGroup(this);
    m_gender->setExclusive(true);
    auto *male = new QRadioButton(baseText(58), parent);
    male->setObjectName(QStringLiteral("male"));
    auto *female = new QRadioButton(baseText(59), parent);
    female->setObjectName(QStringLiteral("female"));
    m_gender->addButton(male, 1);
    m_gender->addButton(female, 2);
    // idClicked comes from a click or click(), not from setChecked, which is why showRecord uses
    // click() to show and store a gender.
    connect(m_gender, &QButtonGroup::idClicked, this, &SportlerEdit::slotGeschlechtInput);
    born->addWidget(male);
    born->addWidget(female);
    grid->addWidget(rightLabel(baseText(57), parent), 2, 0);
    grid->addLayout(born, 2, 1, 1, 2);

    // false: the chooser gets no empty entry above the clubs.
    m_verein = new VereinSelector(parent, m_session.database(), false);
    m_verein->setObjectName(QStringLiteral("verein"));
    connect(m_verein, &VereinSelector::vereinSelected, this, &SportlerEdit::slotVereinInput);
    grid->addWidget(rightLabel(baseText(11), parent), 3, 0);
    grid->addWidget(m_verein, 3, 1, 1, 2);

    auto *origin = new QHBoxLayout;
    m_nation = new NationSelector(parent, QString());
    m_nation->setObjectName(QStringLiteral("nation"));
    connect(m_nation, &QComboBox::editTextChanged, this, &SportlerEdit::slotNationInput);
    m_language = new LanguageSelector(parent, QString());
    m_language->setObjectName(QStringLiteral("language"));
    connect(m_language, &QComboBox::editTextChanged, this, &SportlerEdit::slotLanguageInput);
    origin->addWidget(m_nation);
    origin->addWidget(m_language, 2);
    grid->addWidget(rightLabel(baseText(63) + QStringLiteral(" / ") + tr("Sprache"), parent), 4, 0);
    grid->addLayout(origin, 4, 1, 1, 2);

    m_lizense = new QLineEdit(parent);
    m_lizense->setObjectName(QStringLiteral("lizense"));
    // Eleven characters at most; the UCIValidator, parented to the edit, is deleted with it.
    m_lizense->setMaxLength(11);
    m_lizense->setValidator(new UCIValidator(m_lizense));
    m_lizense->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhPreferNumbers);
    // Stored at every change as well: the validator keeps Qt from reporting the
    // end of editing while the number is incomplete, and the record must hold
    // what the field shows.
    connect(m_lizense, &QLineEdit::editingFinished, this, &SportlerEdit::slotLizenseInput);
    connect(m_lizense, &QLineEdit::textChanged, this, &SportlerEdit::slotLizenseInput);
    grid->addWidget(rightLabel(baseText(4), parent), 5, 0);
    grid->addWidget(m_lizense, 5, 1, 1, 2);
}

void SportlerEdit::buildFunctionRow(QGridLayout *grid)
{
    QWidget *parent = grid->parentWidget();
    auto *functions = new QGridLayout;
    // The icon table has pictures for the judge and the responsible person, none for the athlete.
    m_athlete = functionBox(tr("Sportler"), -1, "athlete", parent);
    m_commissaire = functionBox(tr("Kommissär"), 78, "commissaire", parent);
    m_responsible = functionBox(tr("Verantwortlicher"), 79, "responsible", parent);
    functions->addWidget(m_athlete, 0, 0);
    functions->addWidget(m_commissaire, 0, 1);
    functions->addWidget(m_responsible, 1, 0, 1, 2);
    for (QCheckBox *box : { m_athlete, m_commissaire, m_responsible })
        connect(box, &QCheckBox::stateChanged, this, &SportlerEdit::attributeChanged);
    grid->addLayout(functions, 6, 1, 1, 2);
}

void SportlerEdit::buildAddressRows(QGridLayout *grid)
{
    QWidget *parent = grid->parentWidget();
    auto *emergency = new QHBoxLayout;
    emergency->addStretch(1);
    auto *emergencyIcon = new QLabel(parent);
    emergencyIcon->setObjectName(QStringLiteral("emergencyIcon"));
    // The emergency picture is drawn at the same 16 by 16 as the function icons.
    emergencyIcon->setPixmap(getIcon(80).pixmap(smallIcon));
    emergency->addWidget(emergencyIcon);
    emergency->addWidget(heading(tr("Notfall"), parent));
    emergency->addStretch(1);
    grid->addLayout(emergency, 7, 0, 1, 3);
    m_poc
        = addLineEdit(grid, 8, tr("Kontaktperson") + QStringLiteral(":"), "poc", &SportlerEdit::slotEmergencyPOCInput);
    // The emergency phone uses the same label text as the phone of row 13.
    m_emergencyPhone = addLineEdit(grid, 9, baseText(51), "emergencyPhone", &SportlerEdit::slotEmergencyPhoneInput);
    m_emergencyPhone->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhPreferNumbers);

    grid->addWidget(heading(tr("Adresse"), parent), 10, 0, 1, 3);
    m_str = addLineEdit(grid, 11, baseText(48), "str", &SportlerEdit::slotStrInput);

    // The postcode sits in the label column, so the town gets the whole width.
    auto *plzFrame = new QFrame(parent);
    auto *plzRow = new QHBoxLayout(plzFrame);
    plzRow->setContentsMargins(0, 0, 0, 0);
    const QString plzLabel = baseText(49);
    plzRow->addWidget(new QLabel(plzLabel, plzFrame));
    m_plz = new QLineEdit(plzFrame);
    m_plz->setObjectName(QStringLiteral("plz"));
    m_plz->setInputMethodHints(Qt::ImhNoPredictiveText);
    connect(m_plz, &QLineEdit::textChanged, this, &SportlerEdit::slotPLZInput);
    plzRow->addWidget(m_plz);
    const QFontMetrics metrics(font());
    // The frame is 1.2 times the label's width plus 1.2 times the width of a sample postcode; with
    // a 30-pixel label and a 60-pixel sample that is 36 + 72 = 108 pixels.
    plzFrame->setFixedWidth(int(1.2 * metrics.horizontalAdvance(plzLabel))
        + int(1.2 * metrics.horizontalAdvance(QStringLiteral("D-888888"))));
    grid->addWidget(plzFrame, 12, 0);
    auto *town = new QHBoxLayout;
    town->addWidget(new QLabel(baseText(50), parent));
    m_ort = new QLineEdit(parent);
    m_ort->setObjectName(QStringLiteral("ort"));
    m_ort->setInputMethodHints(Qt::ImhNoPredictiveText);
    connect(m_ort, &QLineEdit::textChanged, this, &SportlerEdit::slotOrtInput);
    town->addWidget(m_ort);
    // The town's own label and edit share columns 1 and 2 beside the postcode frame.
    grid->addLayout(town, 12, 1, 1, 2);

    m_tel = addLineEdit(grid, 13, baseText(51), "tel", &SportlerEdit::slotTelInput);
    m_tel->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhPreferNumbers);

    m_email = new EmailEdit(parent);
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhEmailCharactersOnly);
    // EmailEdit is a QLineEdit, so its text changes go to slotEmailInput like the other fields.
    connect(m_email, &QLineEdit::textChanged, this, &SportlerEdit::slotEmailInput);
    grid->addWidget(rightLabel(baseText(53), parent), 14, 0);
    grid->addWidget(m_email, 14, 1, 1, 2);
}

void SportlerEdit::showRecord()
{
    // Each text's change slot stores it again, simplified.
    const Athlete shown = m_session.edit();
    // The texts come from a copy taken before any field is set, so the slots that fire on each
    // setText cannot change what the later fields show.
    m_vorname->setText(shown.Vorname);
    m_nachname->setText(shown.Nachname);
    m_str->setText(shown.Str);
    m_plz->setText(shown.PLZ);
    m_ort->setText(shown.Ort);
    m_tel->setText(shown.Tel);
    m_email->setText(shown.Email);

    qCDebug(zelmoEditors) << "VEREIN: " << m_session.edit().Verein << m_session.edit().Nation;
    // Announces the club shown, which may set the club and, for a person without nation, its nation.
    m_verein->setCurrentClub(m_session.edit().Verein);
    // The nation is read after the club is shown, so a nation the club just gave to a person
    // without one appears in the box.
    m_nation->setNation(m_session.edit().Nation.toUtf8().constData());
    m_language->setCurrentLanguage(m_session.edit().Language);

    // Setting the text runs slotLizenseInput, which stores the number without spaces.
    m_lizense->setText(shown.Lizense);
    m_poc->setText(shown.POC);
    m_emergencyPhone->setText(shown.EmergencyPhone);

    {
        // Showing the functions is no change of them: the club-contact bit stays.
        const QSignalBlocker athlete(m_athlete);
        const QSignalBlocker commissaire(m_commissaire);
        const QSignalBlocker responsible(m_responsible);
        m_athlete->setChecked(m_session.edit().Attributes & ATTRIBUTE_ATHLETE);
        m_commissaire->setChecked(m_session.edit().Attributes & ATTRIBUTE_COMMISSAIRE);
        m_responsible->setChecked(m_session.edit().Attributes & ATTRIBUTE_RESPONSIBLE);
    }

    // The date edit cannot show "no date", so an invalid date shows 1.1.1900; setting it fires
    // slotGebDateInput, which stores that date.
    if (m_session.edit().birthDate.isValid()) {
        m_birthDate->setDate(m_session.edit().birthDate);
    } else {
        m_birthDate->setDate(QDate(1900, 1, 1));
        // Undoes the store of the placeholder, so the record keeps no birth date.
        m_session.edit().birthDate = QDate();
    }

    // button() is null for any gender other than 1 or 2; click() both checks the button and stores
    // the gender through idClicked.
    if (QAbstractButton *button = m_gender->button(m_session.edit().gender)) {
        button->click();
    } else if (QAbstractButton *checked = m_gender->checkedButton()) {
        m_gender->setExclusive(false);
        checked->setChecked(false);
        m_gender->setExclusive(true);
    }
}

void SportlerEdit::slotNachnameInput(QString input)
{
    m_session.edit().setNachname(input);
}

void SportlerEdit::slotVornameInput(QString input)
{
    m_session.edit().setVorname(input);
}

void SportlerEdit::slotLizenseInput()
{
    // Whitespace is simplified, then every space removed; for example " 100 123 45 " becomes
    // "10012345".
    m_session.edit().Lizense = m_lizense->text().simplified().remove(QLatin1Char(' '));
}

void SportlerEdit::slotPLZInput(QString input)
{
    m_session.edit().setPLZ(input);
}

void SportlerEdit::slotOrtInput(QString input)
{
    m_session.edit().setOrt(input);
}

void SportlerEdit::slotStrInput(QString input)
{
    m_session.edit().setStr(input);
}

void SportlerEdit::slotTelInput(QString input)
{
    m_session.edit().setTel(input);
}

void SportlerEdit::slotEmailInput(QString input)
{
    m_session.edit().setEmail(input);
}

void SportlerEdit::slotVereinInput(int)
{
    // The ID argument is not used; the club is read from the chooser, and an empty name (no club
    // shown) leaves the record's club unchanged.
    const Club club = m_verein->currentClub();
    if (club.Name.isEmpty())
        return;
    m_session.edit().Verein = club.ID;
    qCDebug(zelmoEditors) << "slotVereinInput: " << club.Nation << m_session.edit().Nation;
    // Only a person without a nation takes the club's nation; a nation already set is kept.
    if (m_session.edit().Nation.isEmpty()) {
        m_nation->setNation(club.Nation.toUtf8().constData());
        // A box that shows this nation already (the person before "Neu" had
        // it) reports no change: the record takes what the box shows.
        m_session.edit().setNation(club.Nation);
    }
}

void SportlerEdit::slotGeschlechtInput(int m_w)
{
    // ID 2 gives 2; any other ID gives 1.
    m_session.edit().gender = m_w == 2 ? 2 : 1;
}

void SportlerEdit::slotGebDateInput(QDate Datum)
{
    qCDebug(zelmoEditors) << "SportlerEdit::slotGebDateInput" << Datum;
    m_session.edit().birthDate = Datum;
}

void SportlerEdit::slotNationInput(QString input)
{
    m_session.edit().setNation(input);
}

void SportlerEdit::swapNames()
{
    const QString first = m_vorname->text();
    // Each setText fires its name slot, so the record's names swap together with the fields.
    m_vorname->setText(m_nachname->text());
    m_nachname->setText(first);
}

void SportlerEdit::slotLanguageInput(QString input)
{
    m_session.edit().setLanguage(input);
}

void SportlerEdit::slotEmergencyPOCInput(QString input)
{
    m_session.edit().setPOC(input);
}

void SportlerEdit::slotEmergencyPhoneInput(QString input)
{
    m_session.edit().setEmergencyPhone(input);
}

void SportlerEdit::attributeChanged()
{
    // The club-contact bit is the club editor's business and is not kept here.
    quint32 attributes = 0;
    // With athlete and responsible checked, the word becomes ATTRIBUTE_ATHLETE |
    // ATTRIBUTE_RESPONSIBLE; every other bit the record held is cleared.
    if (m_athlete->isChecked())
        attributes |= ATTRIBUTE_ATHLETE;
    if (m_commissaire->isChecked())
        attributes |= ATTRIBUTE_COMMISSAIRE;
    if (m_responsible->isChecked())
        attributes |= ATTRIBUTE_RESPONSIBLE;
    m_session.edit().Attributes = attributes;
}
