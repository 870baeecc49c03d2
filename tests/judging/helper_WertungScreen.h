#ifndef HELPER_WERTUNGSCREEN_H
#define HELPER_WERTUNGSCREEN_H

#include "JudgingFile.h"
#include "judging/WertungEdit.h"
#include "judging/WertungKeymap.h"
#include "judging/WertungTable.h"

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QStringList>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

/** The exercises of slots 1 to 10; the other slots stay empty. */
const QStringList kTenSlots { "1001a", "1001b", "1002a", "1018a", "1020a", "1101a", "1205a", "1001a", "1002a",
    "1018a" };

/** A window holding one judging widget, as the judging dialog does. */
struct Screen
{
    Screen(JudgingFile &data, int sheet, int startnummer = 0, int gericht = 0)
    {
        window.setWindowTitle(QStringLiteral("Zelmo-Qt Wertung"));
        auto *layout = new QVBoxLayout(&window);
        edit = new WertungEdit(&window, &window, &data.file.db, &data.book, sheet, startnummer, gericht, 0);
        layout->addWidget(edit);
    }

    QLabel *label(const char *name) const { return edit->findChild<QLabel *>(QString::fromLatin1(name)); }
    QPushButton *button(const char *name) const { return edit->findChild<QPushButton *>(QString::fromLatin1(name)); }
    /** The plain text of one of the key pad's lines. */
    QString keymapLine(const char *name) const
    {
        QTextDocument text;
        text.setHtml(edit->keymap()->findChild<QLabel *>(QString::fromLatin1(name))->text());
        return text.toPlainText();
    }
    /** The status line of the key pad. */
    QString keymapStatus() const { return keymapLine("keymapStatus"); }
    /** The lasting notice under the status line; empty while it is hidden. */
    QString keymapNotice() const
    {
        const bool shown = edit->keymap()->findChild<QLabel *>(QStringLiteral("keymapNotice"))->isVisibleTo(edit);
        return shown ? keymapLine("keymapNotice") : QString();
    }
    /** Where the mark table stands in the window. */
    QRect tableGeometry() const { return QRect(edit->table()->mapTo(&window, QPoint(0, 0)), edit->table()->size()); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&window, Qt::Key(key), modifiers);
    }

    QWidget window;
    WertungEdit *edit;
};

inline QString cellText(const WertungTable *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

#endif
