/*
 * Shows (name, number) discipline choices either as a two-row grid of radio buttons or as a combo
 * box, and emits signalDisziChanged when the chosen number changes. Both forms are read back by
 * the shown text, which getDiszi maps to a number through m_disciplines, so the widget texts must
 * match that list. Clicks, combo activation, setDiszi and setDisziList all go through changed(),
 * which emits only when the number differs from m_current.
 */
#include "widgets/DisziplinArtSelector.h"

#include "db/BaseText.h"
#include "widgets/TuvoComboBox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

/** The title of the radio-button group: "Disziplin:" in the source language. */
const int kTitleText = 15;

} // namespace

DisziplinArtSelector::DisziplinArtSelector(
    QWidget *parent, const QList<TuvoDBString> &disciplines, DISZIPLINART initial, bool comboForm)
    : QWidget(parent), m_disciplines(disciplines)
{
    // Receivers and signal spies look the argument type up by its typedef name.
    static const int disziType = qRegisterMetaType<DISZIPLINART>("DISZIPLINART");
    Q_UNUSED(disziType)

    auto *layout = new QVBoxLayout(this);
    if (comboForm) {
        m_combo = new TuvoComboBox(this, "Disziplin Art");
        m_combo->setEditable(false);
        // activated fires only on a user choice, not on setCurrentIndex, so setDiszi calls
        // changed() itself.
        connect(m_combo, qOverload<int>(&QComboBox::activated), this, &DisziplinArtSelector::changed);
        fillCombo();
        layout->addWidget(m_combo);
    } else {
        m_buttons = new QButtonGroup(this);
        m_box = new QGroupBox(baseText(kTitleText), this);
        m_grid = new QGridLayout(m_box);
        buildRadioButtons();
        layout->addWidget(m_box);
    }
    // Nothing is connected yet: the first choice is announced to nobody.
    setDiszi(initial);
}

DISZIPLINART DisziplinArtSelector::getDiszi() const
{
    QString name;
    if (m_buttons) {
        if (const QAbstractButton *checked = m_buttons->checkedButton())
            name = checked->text();
    } else if (m_combo) {
        name = m_combo->currentText();
    }
    if (name.isEmpty())
        return 0;
    // With duplicate names the first matching entry's number wins.
    for (const TuvoDBString &discipline : m_disciplines) {
        if (discipline.text() == name)
            return discipline.id();
    }
    return 0;
}

void DisziplinArtSelector::setDiszi(DISZIPLINART diszi)
{
    // A number that is not in the list falls back to position 0.
    int position = 0;
    for (int i = 0; i < m_disciplines.size(); ++i) {
        if (m_disciplines.at(i).id() == diszi) {
            position = i;
            break;
        }
    }
    if (m_combo)
        m_combo->setCurrentIndex(position);
    else if (position < m_radios.size())
        m_radios.at(position)->setChecked(true);
    changed();
}

void DisziplinArtSelector::setDisziList(const QList<TuvoDBString> &disciplines)
{
    // Read before the list is replaced, because getDiszi maps the shown name through the current
    // list.
    const DISZIPLINART chosen = getDiszi();
    m_disciplines = disciplines;
    if (m_combo) {
        fillCombo();
    } else {
        // Buttons with the old names would read as no discipline of the new list.
        buildRadioButtons();
    }
    setDiszi(chosen);
}

void DisziplinArtSelector::fillCombo()
{
    m_names.clear();
    for (const TuvoDBString &discipline : m_disciplines)
        m_names << discipline.text();
    m_combo->clear();
    m_combo->addItems(m_names);
}

void DisziplinArtSelector::buildRadioButtons()
{
    qDeleteAll(m_radios);
    m_radios.clear();
    // Two rows, filled column by column.
    for (int i = 0; i < m_disciplines.size(); ++i) {
        auto *button = new QRadioButton(m_disciplines.at(i).text(), m_box);
        m_buttons->addButton(button);
        m_radios.append(button);
        connect(button, &QAbstractButton::clicked, this, &DisziplinArtSelector::changed);
        // For example, index 0 goes to (0,0), 1 to (1,0), 2 to (0,1) and 3 to (1,1).
        m_grid->addWidget(button, i % 2, i / 2);
        // The first button is checked so the group starts with a choice.
        if (i == 0)
            button->setChecked(true);
    }
}

void DisziplinArtSelector::changed()
{
    const DISZIPLINART diszi = getDiszi();
    // m_current starts at 0, so a first choice of 0, as with an empty list, is never emitted.
    if (diszi == m_current)
        return;
    m_current = diszi;
    emit signalDisziChanged(diszi);
}
