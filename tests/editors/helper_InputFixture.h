#ifndef HELPER_INPUTFIXTURE_H
#define HELPER_INPUTFIXTURE_H

#include <QByteArray>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QStringList>

/** The texts a combo box offers, in order. */
inline QStringList comboTexts(const QComboBox &box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

/** A language pack folder of that code whose "lang.txt" names it. */
inline bool writeLanguagePack(const QDir &root, const QString &code, const QByteArray &name)
{
    if (!root.mkpath(code))
        return false;
    QFile file(root.filePath(code + QStringLiteral("/lang.txt")));
    return file.open(QIODevice::WriteOnly) && file.write(name + '\n') == name.size() + 1;
}

#endif
