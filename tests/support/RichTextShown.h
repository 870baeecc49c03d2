#ifndef RICHTEXTSHOWN_H
#define RICHTEXTSHOWN_H

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

/**
 * What a reader of a rich-text box gets to see: the text as shown, the
 * targets of its links and the number of its pictures. Read back through
 * Qt's own HTML parser, the one that message boxes and labels use.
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
            }
        }
    }

    QString text;
    QStringList links;
    int pictures = 0;
};

/**
 * Names that a data file may carry and that a rich-text box must show as
 * they are: row name and name.
 */
inline QList<QPair<const char *, QString>> hostileNames()
{
    return {
        { "markup", QStringLiteral("<b>Fett</b> <i>Kursiv</i>") },
        { "link", QStringLiteral("<a href='file:///etc/passwd'>x</a>") },
        { "picture", QStringLiteral("<img src=\"file:///etc/hostname\">") },
        { "ampersand and entity", QStringLiteral("Rad & Roll &amp; Co") },
        { "quotes", QStringLiteral("\"Tom\" O'Neil") },
        { "letters of other scripts", QStringLiteral("Ærø Łódź 東京") },
    };
}

#endif
