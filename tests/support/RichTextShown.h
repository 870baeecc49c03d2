#ifndef RICHTEXTSHOWN_H
#define RICHTEXTSHOWN_H

#include <QLabel>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QWidget>

/**
 * What a reader of a rich-text box gets to see: the text as shown, the
 * targets of its links, the number of its pictures and the runs of text
 * that are set off by style. Read back through Qt's own HTML parser, the one
 * that message boxes and labels use.
 */
struct RichTextShown
{
    explicit RichTextShown(const QString &html)
    {
        QTextDocument document;
        document.setHtml(html);
        text = document.toPlainText();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.isAnchor())
                    links << format.anchorHref();
                if (format.isImageFormat())
                    ++pictures;
                if (format.fontWeight() > QFont::Normal || format.fontItalic() || format.fontUnderline()
                    || format.fontStrikeOut())
                    styled << it.fragment().text().replace(QChar::LineSeparator, QLatin1Char('\n'));
            }
        }
    }

    QString text;
    QStringList links;
    int pictures = 0;
    /** Bold, italic, underlined or struck-out runs, in order; a run ends where its style changes. */
    QStringList styled;
};

/** Whether a label or box of this format reads the text as HTML, as Qt decides it. */
inline bool readsAsRichText(const QString &text, Qt::TextFormat format)
{
    return format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
}

/**
 * The labels and tool tips of a window (the window included) that hold the
 * name as it is but read it as HTML, so that its tags turn into style, links
 * or pictures: each named by its widget's object name, or its class where it
 * has none. Empty when the name is shown as text wherever it stands as it is.
 */
inline QStringList namesReadAsMarkup(const QWidget *window, const QString &name)
{
    QStringList found;
    const auto check = [&found, &name](const QWidget *widget, const QString &text, bool rich, const char *what) {
        if (!rich || !text.contains(name) || RichTextShown(text).text.contains(name))
            return;
        const QString who
            = widget->objectName().isEmpty() ? QLatin1String(widget->metaObject()->className()) : widget->objectName();
        found << who + QLatin1Char(' ') + QLatin1String(what);
    };
    QList<const QWidget *> widgets = window->findChildren<const QWidget *>();
    widgets.prepend(window);
    for (const QWidget *widget : qAsConst(widgets)) {
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            check(label, label->text(), readsAsRichText(label->text(), label->textFormat()), "label");
        // Qt shows a tool tip as HTML exactly when it looks like HTML.
        check(widget, widget->toolTip(), Qt::mightBeRichText(widget->toolTip()), "tool tip");
    }
    return found;
}

/**
 * Names that a data file may carry and that a rich-text box must show as
 * they are: row name and name.
 */
inline QList<QPair<const char *, QString>> hostileNames()
{
    return {
        { "markup", QStringLiteral("<b>Fett</b> <i>Kursiv</i>") },
        { "underline and bold", QStringLiteral("<u>Kür</u> <b>Fett</b>") },
        { "link", QStringLiteral("<a href='file:///etc/passwd'>x</a>") },
        { "picture", QStringLiteral("<img src=\"file:///etc/hostname\">") },
        { "ampersand and entity", QStringLiteral("Rad & Roll &amp; Co") },
        { "quotes", QStringLiteral("\"Tom\" O'Neil") },
        { "letters of other scripts", QStringLiteral("Ærø Łódź 東京") },
    };
}

#endif
