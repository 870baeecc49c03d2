/*
 * A group box edits a club's contact person in place: seven line edits (name, street, postcode,
 * town, phone, fax, e-mail) sit in a label/edit grid, updateAll fills them from m_club->contact,
 * and each edit's slot writes its text straight back into that same contact through its setter.
 * Every edit takes the view's locked flag. Focus of the postcode and town edits and mouse releases
 * on the box itself are passed on as the view's focused() signal. The view keeps only a pointer to
 * the Club, so that object must stay valid while the view exists.
 */
#include "editors/AnsprechpartnerView.h"

#include "db/BaseText.h"
#include "db/Club.h"
#include "editors/EmailEdit.h"
#include "editors/TuvoLineEdit.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

namespace {

// Right-aligned and vertically centred, so each caption sits flush against the edit beside it in
// the grid or row.
QLabel *rightLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Every edit gets the view's locked flag and an object name, so all seven are built the same way.
TuvoLineEdit *lineEdit(const char *name, bool locked, QWidget *parent)
{
    auto *edit = new TuvoLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setLocked(locked);
    return edit;
}

} // namespace

// Rows 0 to 5 hold a caption in column 0 and an edit in column 1, except row 2, where the postcode
// box and the town box each fill one column with their own caption inside.
AnsprechpartnerView::AnsprechpartnerView(QWidget *parent, Club *club, bool locked)
    : QGroupBox(baseText(46), parent), m_club(club)
{
    setObjectName(QStringLiteral("ansprechpartnerView"));
    // The box takes focus only by a click, not by Tab, which goes with mouseReleaseEvent
    // announcing focused().
    setFocusPolicy(Qt::ClickFocus);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(2);

    m_fachwart = lineEdit("fachwart", locked, this);
    m_str = lineEdit("str", locked, this);
    m_tel = lineEdit("tel", locked, this);
    m_fax = lineEdit("fax", locked, this);
    m_email = lineEdit("email", locked, this);
    m_email->setValidator(emailValidator(m_email));

    // PLZ and Ort share a row: the postcode in a box just wide enough for "D-888888".
    auto *plzBox = new QWidget(this);
    auto *plzRow = new QHBoxLayout(plzBox);
    plzRow->setContentsMargins(0, 0, 0, 0);
    // Each of the two widths is scaled by 1.2 and truncated on its own before they are added: a
    // caption of 50 px and a sample of 60 px give 60 + 72 = 132 px.
    const QFontMetrics metrics(font());
    plzBox->setFixedWidth(int(1.2 * metrics.horizontalAdvance(baseText(49)))
        + int(1.2 * metrics.horizontalAdvance(QStringLiteral("D-888888"))));
    plzRow->addWidget(rightLabel(baseText(49), plzBox));
    m_plz = lineEdit("plz", locked, plzBox);
    plzRow->addWidget(m_plz);
    auto *ortBox = new QWidget(this);
    auto *ortRow = new QHBoxLayout(ortBox);
    ortRow->setContentsMargins(0, 0, 0, 0);
    ortRow->addWidget(rightLabel(baseText(50), ortBox));
    m_ort = lineEdit("ort", locked, ortBox);
    ortRow->addWidget(m_ort);
    // Only these two edits pass their focus on as focused(); the other edits are not connected to
    // it.
    connect(m_plz, &TuvoLineEdit::focused, this, &AnsprechpartnerView::emitFocused);
    connect(m_ort, &TuvoLineEdit::focused, this, &AnsprechpartnerView::emitFocused);

    grid->addWidget(rightLabel(baseText(47), this), 0, 0);
    grid->addWidget(m_fachwart, 0, 1);
    grid->addWidget(rightLabel(baseText(48), this), 1, 0);
    grid->addWidget(m_str, 1, 1);
    grid->addWidget(plzBox, 2, 0);
    grid->addWidget(ortBox, 2, 1);
    grid->addWidget(rightLabel(baseText(51), this), 3, 0);
    grid->addWidget(m_tel, 3, 1);
    grid->addWidget(rightLabel(baseText(52), this), 4, 0);
    grid->addWidget(m_fax, 4, 1);
    grid->addWidget(rightLabel(baseText(53), this), 5, 0);
    grid->addWidget(m_email, 5, 1);

    // The name is taken only as typed: showing "First Second Last" and reading
    // it back would split it another way and count as a change.
    connect(m_fachwart, &QLineEdit::textEdited, this, &AnsprechpartnerView::slotFachwartInput);
    // textChanged also fires on setText, so updateAll, run below after these connections, writes
    // each of these fields back into the contact through its setter.
    connect(m_str, &QLineEdit::textChanged, this, &AnsprechpartnerView::slotStrInput);
    connect(m_plz, &QLineEdit::textChanged, this, &AnsprechpartnerView::slotPLZInput);
    connect(m_ort, &QLineEdit::textChanged, this, &AnsprechpartnerView::slotOrtInput);
    connect(m_tel, &QLineEdit::textChanged, this, &AnsprechpartnerView::slotTelInput);
    connect(m_fax, &QLineEdit::textChanged, this, &AnsprechpartnerView::slotFaxInput);
    connect(m_email, &QLineEdit::textChanged, this, &AnsprechpartnerView::slotEmailInput);
    // Fills the edits at once, so the view shows the club's contact before any user input.
    updateAll();
}

AnsprechpartnerView::~AnsprechpartnerView() = default;

void AnsprechpartnerView::updateAll()
{
    // Works on a copy of the contact, so the setText calls, whose slots write into
    // m_club->contact, do not change the values still being read here.
    const Athlete contact = m_club->contact;
    m_fachwart->setText(contact.displayName());
    m_str->setText(contact.Str);
    m_plz->setText(contact.PLZ);
    m_ort->setText(contact.Ort);
    m_tel->setText(contact.Tel);
    m_fax->setText(contact.Fax);
    m_email->setText(contact.Email);
}

void AnsprechpartnerView::emitFocused()
{
    emit focused();
}

// The base handling runs first, then a click on the box outside its edits also announces
// focused().
void AnsprechpartnerView::mouseReleaseEvent(QMouseEvent *event)
{
    QGroupBox::mouseReleaseEvent(event);
    emit focused();
}

// Called only for typed text (textEdited), so the split into name parts happens on user input and
// never on updateAll.
void AnsprechpartnerView::slotFachwartInput(QString input)
{
    m_club->contact.setName(input);
}

void AnsprechpartnerView::slotPLZInput(QString input)
{
    // Like the other field slots, this stores the text unchecked, exactly as the edit holds it.
    m_club->contact.setPLZ(input);
}

void AnsprechpartnerView::slotOrtInput(QString input)
{
    m_club->contact.setOrt(input);
}

void AnsprechpartnerView::slotStrInput(QString input)
{
    m_club->contact.setStr(input);
}

void AnsprechpartnerView::slotTelInput(QString input)
{
    m_club->contact.setTel(input);
}

void AnsprechpartnerView::slotEmailInput(QString input)
{
    m_club->contact.setEmail(input);
}

void AnsprechpartnerView::slotFaxInput(QString input)
{
    m_club->contact.setFax(input);
}
