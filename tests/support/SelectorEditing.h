#ifndef SELECTOREDITING_H
#define SELECTOREDITING_H

#include "widgets/TuvoComboBox.h"
#include "widgets/TuvoDBSelector.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>

/** The combo box of a record selector. */
inline TuvoComboBox *comboOf(const TuvoDBSelector &selector)
{
    return selector.findChild<TuvoComboBox *>();
}

/** Enters edit mode with the pencil, types the text over the chosen name and leaves edit mode again. */
inline void renameWithThePencil(TuvoDBSelector &selector, const QString &text)
{
    auto *edit = selector.findChild<QPushButton *>(QStringLiteral("editButton"));
    QVERIFY(edit && edit->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton);
    QLineEdit *line = comboOf(selector)->lineEdit();
    QVERIFY(line);
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
    QTest::mouseClick(edit, Qt::LeftButton);
}

#endif
