#ifndef ENTRYXMLFILE_H
#define ENTRYXMLFILE_H

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

/**
 * How the entry-list readers take an XML file from elsewhere into a DOM:
 * read whole and bounded in size, refused when its document type declares
 * entities, it nests absurdly deep or it holds far more nodes than any entry
 * list, never loading an external DTD. A syntax error is no refusal: the
 * readers show it and go on with what the parser built.
 */
class EntryXmlFile
{
public:
    /** ReadEnded: the program is being ended from outside, and the read stopped (ImportProgress). */
    enum LoadResult { Loaded, NotOpened, TooLarge, ReadEnded };
    /**
     * TooManyNodes: a document far beyond any entry list, refused before its
     * DOM is built. ParseEnded: the program is being ended from outside, and the
     * parse stopped at its next piece; the document is null.
     */
    enum ParseResult { Parsed, SyntaxError, Refused, TooManyNodes, ParseEnded };

    /** Reads the whole file, a piece at a time, when it holds at most limit bytes. */
    static LoadResult load(const QString &fileName, qint64 limit, QByteArray &content);

    /**
     * Parses the content into the document. A refused document leaves it
     * null and the reason in the log; a syntax error leaves the text
     * "XML-Syntax-Error <message> (line <n>, column <n>)" in syntaxError,
     * the parser's message HTML-escaped.
     */
    static ParseResult parse(const QByteArray &content, QDomDocument &document, QString &syntaxError);

    /**
     * The information box of a syntax error, titled with the reader's name:
     * the warning that the list may still have been read, around the error
     * text.
     */
    static void showSyntaxWarning(const QString &title, const QString &syntaxError);

    /**
     * The first direct child of the parent with that tag; else the first hit
     * of the same search in each child's subtree, in document order. Below a
     * null node nothing is found, nor once the program is being ended from
     * outside; "anywhere" is below the document.
     */
    static QDomElement findElement(const QString &tag, const QDomNode &parent);

private:
    /** findElement; ended tells that the program's end stopped the search below the parent. */
    static QDomElement findBelow(const QString &tag, const QDomNode &parent, bool &ended);
    /**
     * Why a document is refused before it is parsed, or empty; tooLarge for
     * one of too many nodes, ended when the program's end stopped the look.
     */
    static QString refusal(const QByteArray &content, bool &tooLarge, bool &ended);
};

#endif
