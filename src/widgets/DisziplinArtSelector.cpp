#include "widgets/DisziplinArtSelector.h"

#include "db/BaseText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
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
        m_combo = new QComboBox(this);
        m_combo->setObjectName(QStringLiteral("Disziplin Art"));
        m_combo->setEditable(false);
        connect(m_combo, qOverload<int>(&QComboBox::activated), this, &DisziplinArtSelector::changed);
        for (const TuvoDBString &discipline : m_disciplines)
            m_names << discipline.text();
        m_combo->addItems(m_names);
        layout->addWidget(m_combo);

        int position = 0;
        for (int i = 0; i < m_disciplines.size(); ++i) {
            if (m_disciplines.at(i).id() == initial) {
                position = i;
                break;
            }
        }
        m_combo->setCurrentIndex(position);
    } else {
        m_buttons = new QButtonGroup(this);
        auto *box = new QGroupBox(baseText(kTitleText), this);
        auto *grid = new QGridLayout(box);
        // Two rows, filled column by column.
        for (int i = 0; i < m_disciplines.size(); ++i) {
            auto *button = new QRadioButton(m_disciplines.at(i).text(), box);
            m_buttons->addButton(button);
            connect(button, &QAbstractButton::clicked, this, &DisziplinArtSelector::changed);
            grid->addWidget(button, i % 2, i / 2);
            if (i == 0)
                button->setChecked(true);
        }
        layout->addWidget(box);
        // The rule-book views always start on the first discipline; the initial one is not applied here.
    }
    changed();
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
    for (const TuvoDBString &discipline : m_disciplines) {
        if (discipline.text() == name)
            return discipline.id();
    }
    return 0;
}

void DisziplinArtSelector::changed()
{
    const DISZIPLINART diszi = getDiszi();
    if (diszi == m_current)
        return;
    m_current = diszi;
    emit signalDisziChanged(diszi);
}
