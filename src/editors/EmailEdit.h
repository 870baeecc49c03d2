#ifndef EMAILEDIT_H
#define EMAILEDIT_H

#include <QLineEdit>

class QValidator;

/**
 * The check of an e-mail field: non-blank characters, "@", a domain of
 * letters, digits, points and hyphens, a point and 2 to 4 letters. Input that
 * can still become such an address is intermediate; input that never can is
 * refused.
 */
QValidator *emailValidator(QObject *parent);

/** A line edit for an e-mail address, shown black while the address is complete and red otherwise. */
class EmailEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit EmailEdit(QWidget *parent);

public slots:
    void adjustTextColor();
};

#endif
