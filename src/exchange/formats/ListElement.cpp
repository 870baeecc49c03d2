#include "exchange/formats/ListElement.h"

#include <QXmlStreamReader>

namespace {

// An entry uses a few dozen tags: each is kept once and shared by the
// elements that carry it. A list of ever new tags gets no more shared ones.
constexpr int MaxSharedTags = 64;

const ListElement &nullElement()
{
    static const ListElement none;
    return none;
}

} // namespace

bool ListElement::keepsText(const QXmlStreamReader &reader)
{
    // Qt's DOM drops texts of blanks only, in character data as well.
    return !reader.isWhitespace() && !reader.text().trimmed().isEmpty();
}

qint64 ListElement::attributeCharacters(const QXmlStreamReader &reader)
{
    qint64 characters = 0;
    const QXmlStreamAttributes attributes = reader.attributes();
    for (const QXmlStreamAttribute &attribute : attributes)
        characters += attribute.value().size();
    return characters;
}

void ListElement::start(QXmlStreamReader &reader, const QString &tag)
{
    m_tag = tag;
    m_line = reader.lineNumber();
    const QXmlStreamAttributes attributes = reader.attributes();
    m_attributes.reserve(attributes.size());
    for (const QXmlStreamAttribute &attribute : attributes)
        m_attributes.append({ attribute.qualifiedName().toString(), attribute.value().toString() });
}

ListElement::Taken ListElement::read(QXmlStreamReader &reader, const Limits &limits, qint64 &startElements)
{
    *this = ListElement();
    QVector<QString> tags;
    const auto tagOf = [&tags](const QStringRef &name) {
        for (const QString &known : qAsConst(tags)) {
            if (known == name)
                return known;
        }
        const QString made = name.toString();
        if (tags.size() < MaxSharedTags)
            tags.append(made);
        return made;
    };
    qint64 nodes = 0;
    qint64 characters = 0;
    const auto started = [&](ListElement &element) {
        element.start(reader, tagOf(reader.qualifiedName()));
        ++startElements;
        nodes += 1 + element.m_attributes.size();
        characters += attributeCharacters(reader);
    };

    // The elements from this one down to the one being read. Appending a child
    // moves only its earlier siblings, none of which is on the path.
    std::vector<ListElement *> path { this };
    started(*this);
    while (nodes <= limits.nodes && characters <= limits.characters) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            ListElement *parent = path.back();
            parent->m_children.emplace_back();
            ListElement &child = parent->m_children.back();
            child.m_textBefore = parent->m_text.size();
            started(child);
            path.push_back(&child);
            break;
        }
        case QXmlStreamReader::EndElement:
            path.pop_back();
            if (path.empty())
                return Whole;
            break;
        case QXmlStreamReader::Characters:
            if (keepsText(reader)) {
                path.back()->m_text += reader.text();
                ++nodes;
                characters += reader.text().size();
            }
            break;
        case QXmlStreamReader::Invalid:
            return Cut;
        default:
            // Comments, processing instructions and references to undeclared
            // entities hold no text of the element.
            break;
        }
    }
    return TooLarge;
}

QString ListElement::text() const
{
    if (isNull())
        return QString();
    if (m_children.empty())
        return m_text.isNull() ? QString(QLatin1String("")) : m_text;
    QString result(QLatin1String(""));
    int at = 0;
    for (const ListElement &child : m_children) {
        result += m_text.midRef(at, child.m_textBefore - at);
        at = child.m_textBefore;
        result += child.text();
    }
    result += m_text.midRef(at);
    return result;
}

bool ListElement::hasAttribute(const QString &name) const
{
    for (const Attribute &attribute : m_attributes) {
        if (attribute.name == name)
            return true;
    }
    return false;
}

QString ListElement::attribute(const QString &name) const
{
    for (const Attribute &attribute : m_attributes) {
        if (attribute.name == name)
            return attribute.value;
    }
    return QString();
}

const ListElement &ListElement::find(const QString &tag) const
{
    const ListElement *hit = findBelow(tag);
    return hit ? *hit : nullElement();
}

const ListElement *ListElement::findBelow(const QString &tag) const
{
    for (const ListElement &child : m_children) {
        if (child.m_tag == tag)
            return &child;
    }
    for (const ListElement &child : m_children) {
        if (const ListElement *hit = child.findBelow(tag))
            return hit;
    }
    return nullptr;
}

const ListElement &ListElement::firstChild(const QString &tag) const
{
    for (const ListElement &child : m_children) {
        if (child.m_tag == tag)
            return child;
    }
    return nullElement();
}
