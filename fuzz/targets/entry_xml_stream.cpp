// The entry lists' stream over the bytes of an XML file, against Qt's DOM of
// the same bytes: every part the stream finds and takes whole must be the
// element the DOM lookup finds (the first direct child with the tag, else the
// first hit below each child in turn), with the same tags, attributes, texts
// and children, in any order the parts are asked for, also when a syntax
// error cuts the list. A difference aborts.

#include "FuzzSupport.h"

#include "exchange/formats/EntryXmlFile.h"
#include "exchange/formats/ListElement.h"

#include <QBuffer>
#include <QByteArray>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>
#include <QtXml/QDomNamedNodeMap>

#include <cstdio>
#include <cstdlib>

namespace {

const QStringList kTags { "Meldung", "Startpositionen", "Starter", "Logo", "Wertungsblatt", "Wettkampf", "Verein",
    "Name", "a", "b" };

QDomElement domFind(const QString &tag, const QDomNode &parent)
{
    if (parent.isNull())
        return QDomElement();
    for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement() && child.toElement().tagName() == tag)
            return child.toElement();
    }
    for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QDomElement hit = domFind(tag, child);
        if (!hit.isNull())
            return hit;
    }
    return QDomElement();
}

[[noreturn]] void differs(const char *what, const QString &tag)
{
    std::fprintf(stderr, "stream and DOM differ: %s at <%s>\n", what, qPrintable(tag));
    std::abort();
}

void compare(const ListElement &streamed, const QDomElement &dom, bool lookups)
{
    if (streamed.isNull() != dom.isNull())
        differs("found", dom.isNull() ? streamed.tag() : dom.tagName());
    if (dom.isNull())
        return;
    if (streamed.tag() != dom.tagName())
        differs("tag", dom.tagName());
    if (streamed.text() != dom.text())
        differs("text", dom.tagName());
    const QDomNamedNodeMap attributes = dom.attributes();
    if (streamed.hasAttributes() != (attributes.count() > 0))
        differs("attributes", dom.tagName());
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomNode attribute = attributes.item(i);
        if (!streamed.hasAttribute(attribute.nodeName())
            || streamed.attribute(attribute.nodeName()) != attribute.nodeValue())
            differs("attribute", dom.tagName());
    }
    size_t at = 0;
    for (QDomElement child = dom.firstChildElement(); !child.isNull(); child = child.nextSiblingElement(), ++at) {
        if (at >= streamed.children().size())
            differs("children", dom.tagName());
        compare(streamed.children()[at], child, false);
    }
    if (at != streamed.children().size())
        differs("children", dom.tagName());
    if (lookups) {
        for (const QString &tag : kTags)
            compare(streamed.find(tag), domFind(tag, dom), false);
    }
}

/** The elements a section takes, as the DOM has them. */
QVector<QDomElement> domParts(const EntryXmlFile::Section &section, const QDomDocument &document)
{
    QVector<QDomElement> parts;
    const QDomElement found = domFind(section.tag, document);
    if (found.isNull())
        return parts;
    const auto wanted = [&section](const QDomElement &element) {
        return (section.only.isEmpty() || element.tagName() == section.only)
            && (section.withAttribute.isEmpty() || element.hasAttribute(section.withAttribute));
    };
    switch (section.take) {
    case EntryXmlFile::Take::Nothing:
        break;
    case EntryXmlFile::Take::Itself:
        parts << found;
        break;
    case EntryXmlFile::Take::Children:
        for (QDomElement child = found.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (wanted(child))
                parts << child;
        }
        break;
    case EntryXmlFile::Take::Siblings:
        parts << found;
        for (QDomElement next = found.nextSiblingElement(); !next.isNull(); next = next.nextSiblingElement()) {
            if (wanted(next))
                parts << next;
        }
        break;
    }
    return parts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QVector<EntryXmlFile::Section> sections {
        { "Wettkampf", EntryXmlFile::Take::Itself, QString() },
        { "Startpositionen", EntryXmlFile::Take::Children, QString() },
        { "Logo", EntryXmlFile::Take::Siblings, QString(), "Verein" },
        { "Wertungsblatt", EntryXmlFile::Take::Siblings, "Wertungsblatt" },
        { "Meldung", EntryXmlFile::Take::Children, "Starter" },
        { "Verein", EntryXmlFile::Take::Itself, QString() },
        { "a", EntryXmlFile::Take::Itself, QString() },
        { "b", EntryXmlFile::Take::Siblings, "a" },
        { "Name", EntryXmlFile::Take::Siblings, QString() },
        { "Kopfdaten", EntryXmlFile::Take::Children, QString(), "x" },
    };
    EntryXmlFile list(fuzz::scratchFile(QStringLiteral("list.xml"), data, size), false, sections, { "Starter" });
    const EntryXmlFile::Check check = list.check();
    if (check != EntryXmlFile::Checked && check != EntryXmlFile::SyntaxError)
        return 0;

    // The DOM as the readers built it before: of the same parser, what it read up to an error.
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&buffer);
    reader.setNamespaceProcessing(false);
    QDomDocument document;
    if (document.setContent(&reader, false) != (check == EntryXmlFile::Checked))
        differs("syntax", QString());

    QVector<QVector<QDomElement>> expected;
    for (const EntryXmlFile::Section &section : sections)
        expected << domParts(section, document);
    for (int i = 0; i < sections.size(); ++i) {
        if (list.has(i) != !domFind(sections.at(i).tag, document).isNull())
            differs("section", sections.at(i).tag);
    }
    // Asked in the order above, which is not the list's: the stream splits them into runs.
    QVector<int> taken(sections.size(), 0);
    const EntryXmlFile::Pass ended
        = list.pass({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, [&](int section, const ListElement &part) {
              const QVector<QDomElement> &parts = expected.at(section);
              if (taken[section] >= parts.size())
                  differs("part too many", sections.at(section).tag);
              compare(part, parts.at(taken[section]++), true);
              return true;
          });
    if (ended != EntryXmlFile::Pass::Done)
        return 0;
    for (int i = 0; i < sections.size(); ++i) {
        if (taken.at(i) != expected.at(i).size())
            differs("parts missing", sections.at(i).tag);
    }
    return 0;
}
