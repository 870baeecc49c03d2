#ifndef NATIONSELECTOR_H
#define NATIONSELECTOR_H

#include <QComboBox>
#include <QRegExpValidator>
#include <QStringList>

/**
 * The editable chooser of a three-letter nation code, offering the built-in
 * codes. The editors read the chosen code as the combo box's current text, so
 * a code that is not offered is shown there as the edit text.
 */
class NationSelector : public QComboBox
{
public:
    /**
     * The input check of the code field: turns typed letters into capitals,
     * accepts exactly three capitals, refuses anything that cannot become
     * such a code, and colours a widget parent red while the code is not
     * complete.
     */
    class Validator : public QRegExpValidator
    {
    public:
        Validator(const QRegExp &pattern, QObject *parent);
        State validate(QString &input, int &pos) const override;
    };

    NationSelector(QWidget *parent, const char *code);
    NationSelector(QWidget *parent, const QString &code);

    /**
     * Selects the code's entry; a code that is not offered (the empty one
     * too) becomes the edit text and leaves every entry selectable. A null
     * pointer changes nothing.
     */
    void setNation(const char *code);

private:
    void setUp(const char *code);

    Validator *m_validator = nullptr;
    QStringList m_codes;
};

#endif
