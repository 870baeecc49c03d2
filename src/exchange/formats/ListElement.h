#ifndef LISTELEMENT_H
#define LISTELEMENT_H

#include <QString>
#include <QVector>

#include <vector>

class QStringRef;
class QXmlStreamReader;

/**
 * One element of an XML entry list with everything below it, taken whole
 * from the list's stream (EntryXmlFile) while the rest of the list only
 * passes by: an entry, the person responsible, a logo. It holds what the
 * readers look at (elements, their attributes and texts; comments and texts
 * of blanks only are left out, as Qt's DOM leaves them out) and looks
 * elements up the way the readers always have: the first direct child with
 * the tag, else the first hit of the same look in each child in turn.
 */
class ListElement
{
public:
    /** What one element taken whole may hold; beyond either, the taking stops (TooLarge). */
    struct Limits
    {
        /** Elements, attributes and texts below and with the element. */
        qint64 nodes;
        /** Characters of its texts and attribute values. */
        qint64 characters;
    };

    /** How taking an element from the stream ended. */
    enum Taken {
        /** At its end tag. */
        Whole,
        /** At an error of the stream: the element holds what came before it, as a DOM parse's result does. */
        Cut,
        /** Beyond the limits: the element holds part of its content, and is no use. */
        TooLarge,
    };

    /** Whether the reader's characters are a text that an element keeps (not blanks only). */
    static bool keepsText(const QXmlStreamReader &reader);
    /** The characters of the attribute values of the start tag the reader stands on. */
    static qint64 attributeCharacters(const QXmlStreamReader &reader);

    /** The null element: no tag, nothing below it; every look below it finds nothing. */
    ListElement() = default;

    /**
     * Takes the element whose start the reader stands on, with everything
     * below it, up to its end or the stream's error. startElements counts the
     * start tags read (this element's own included), so that the stream's
     * position in its elements stays known.
     */
    Taken read(QXmlStreamReader &reader, const Limits &limits, qint64 &startElements);

    class Builder;

    bool isNull() const { return m_tag.isNull(); }
    const QString &tag() const { return m_tag; }
    /** The line of its start tag in the list. */
    qint64 line() const { return m_line; }
    /** The elements directly below it, in document order. */
    const std::vector<ListElement> &children() const { return m_children; }

    /**
     * All text below it in document order, as QDomElement::text gives it:
     * empty for an element without text, null for the null element.
     */
    QString text() const;

    bool hasAttributes() const { return !m_attributes.isEmpty(); }
    bool hasAttribute(const QString &name) const;
    /** The attribute's value; empty when it is missing. */
    QString attribute(const QString &name) const;

    /**
     * The first direct child with the tag; else the first hit of the same
     * look below each child in turn, in document order; else (and below the
     * null element) the null element.
     */
    const ListElement &find(const QString &tag) const;
    /** The first direct child with the tag, or the null element. */
    const ListElement &firstChild(const QString &tag) const;

private:
    friend class Builder;

    struct Attribute
    {
        QString name;
        QString value;
    };

    const ListElement *findBelow(const QString &tag) const;
    void start(QXmlStreamReader &reader, const QString &tag);

    QString m_tag;
    /** The texts directly in this element, joined; the children say where they stand between them. */
    QString m_text;
    /** How much of the parent's own text comes before this element. */
    int m_textBefore = 0;
    qint64 m_line = 0;
    QVector<Attribute> m_attributes;
    std::vector<ListElement> m_children;
};

/**
 * Takes an element whole from tokens another loop reads: that loop hands it
 * each token from the element's start tag to its end tag, so that it can
 * look at the same tokens itself (a look through the list that takes its
 * entries on the way). It counts what the element holds as the limits of
 * ListElement count it.
 */
class ListElement::Builder
{
public:
    /** Builds into element, emptied first. */
    explicit Builder(ListElement &element);

    /** The start tag the reader stands on: the element's own first, then those below it. */
    void start(QXmlStreamReader &reader);
    /** The characters the reader stands on, a text the element keeps (keepsText). */
    void text(QXmlStreamReader &reader);
    /** An end tag: true when it ends the element itself. */
    bool end();

    /** Elements, attributes and texts taken so far, and the characters of texts and attribute values. */
    qint64 nodes() const { return m_nodes; }
    qint64 characters() const { return m_characters; }

private:
    /** The tag as a string shared with the elements that carry it before. */
    QString tagOf(const QStringRef &name);

    ListElement &m_element;
    /** The elements from the built one down to the one open. Appending a child moves only its earlier siblings. */
    std::vector<ListElement *> m_path;
    QVector<QString> m_tags;
    qint64 m_nodes = 0;
    qint64 m_characters = 0;
};

#endif
