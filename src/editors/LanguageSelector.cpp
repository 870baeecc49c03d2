/*
 * Fills an editable combo box with an empty entry and the sorted names of the installed language
 * packs. It selects a language given by pack code or by name, and inserts an unknown one among the
 * entries.
 */
#include "editors/LanguageSelector.h"

#include "db/LanguageRegistry.h"
#include "editors/EditorsLog.h"

#include <QStringList>

LanguageSelector::LanguageSelector(QWidget *parent, const QString &language) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::InsertAlphabetically);
    m_packs = languageList(false);
    QStringList names;
    for (const LanguagePack &pack : qAsConst(m_packs))
        names.append(pack.name);
    names.sort(Qt::CaseSensitive);
    addItem(QString());
    addItems(names);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &LanguageSelector::currentChanged);
    setCurrentLanguage(language);
}

void LanguageSelector::setCurrentLanguage(const QString &language)
{
    qCDebug(zelmoEditors) << "LanguageSelector::setCurrentLanguage" << language;
    QString text = language;
    for (const LanguagePack &pack : qAsConst(m_packs)) {
        if (pack.code == language || pack.name == language) {
            text = pack.name;
            break;
        }
    }
    // The first entry that orders after the text, ignoring case, gives up its place: with "",
    // "Deutsch", "English" the text "Dansk" goes in at 1; an empty text matches the empty entry at
    // 0.
    for (int i = 0; i < count(); ++i) {
        const int order = itemText(i).compare(text, Qt::CaseInsensitive);
        if (order == 0) {
            setCurrentIndex(i);
            return;
        }
        if (order > 0) {
            insertItem(i, text);
            setCurrentIndex(i);
            return;
        }
    }
    // Reached only when every entry orders before the text, so the text goes last.
    addItem(text);
    setCurrentIndex(count() - 1);
}

void LanguageSelector::currentChanged(int idx)
{
    qCDebug(zelmoEditors) << "currentChanged" << idx << currentText();
}
