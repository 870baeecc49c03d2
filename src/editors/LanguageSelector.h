#ifndef LANGUAGESELECTOR_H
#define LANGUAGESELECTOR_H

#include "db/LanguagePack.h"

#include <QComboBox>
#include <QList>

/**
 * The editable chooser of a person's language: an empty entry and the sorted
 * display names of the installed language packs. A language that is not
 * installed is inserted in its sorted place when it is shown, so it stays on
 * offer.
 */
class LanguageSelector : public QComboBox
{
    Q_OBJECT

public:
    LanguageSelector(QWidget *parent, const QString &language);

    /** Shows a language given by pack code or display name; other texts are inserted in sorted place. */
    void setCurrentLanguage(const QString &language);

public slots:
    void currentChanged(int idx);

private:
    QList<LanguagePack> m_packs;
};

#endif
