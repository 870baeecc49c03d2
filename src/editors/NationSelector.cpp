#include "editors/NationSelector.h"

#include "db/Nations.h"
#include "widgets/InputColour.h"

#include <QCompleter>
#include <QLineEdit>

NationSelector::Validator::Validator(const QRegExp &pattern, QObject *parent) : QRegExpValidator(pattern, parent)
{ }

QValidator::State NationSelector::Validator::validate(QString &input, int &pos) const
{
    input = input.toUpper();
    const State state = QRegExpValidator::validate(input, pos);
    colourInputByState(parent(), state);
    return state;
}

NationSelector::NationSelector(QWidget *parent, const char *code) : QComboBox(parent)
{
    setUp(code);
}

NationSelector::NationSelector(QWidget *parent, const QString &code) : QComboBox(parent)
{
    setUp(code.toUtf8().constData());
}

void NationSelector::setUp(const char *code)
{
    // The fixed built-in list, not the file's nation table: every file offers the same codes.
    defaultNationCodes(m_codes);
    addItems(m_codes);
    setEditable(true);
    QLineEdit *edit = lineEdit();
    edit->setMaxLength(3);
    m_validator = new Validator(QRegExp(QStringLiteral("[A-Z]{3}"), Qt::CaseSensitive), edit);
    edit->setValidator(m_validator);
    // The completer is the combo box's auto-completion, case-insensitive over the codes.
    auto *completer = new QCompleter(m_codes, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    setCompleter(completer);
    setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    setNation(code);
}

void NationSelector::setNation(const char *code)
{
    if (!code)
        return;
    const QString text = QString::fromUtf8(code);
    const int index = m_codes.indexOf(text);
    if (index >= 0) {
        setCurrentIndex(index);
        // An earlier unknown code may still stand in the field while the entry was already current.
        setEditText(m_codes.at(index));
        return;
    }
    // Shown as the edit text only, so no built-in code is lost from the list.
    setCurrentIndex(-1);
    setEditText(text);
}
