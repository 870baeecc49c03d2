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
    Builder builder(*this);
    builder.start(reader);
    ++startElements;
    while (builder.nodes() <= limits.nodes && builder.characters() <= limits.characters) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            builder.start(reader);
            ++startElements;
            break;
        case QXmlStreamReader::EndElement:
            if (builder.end())
                return Whole;
            break;
        case QXmlStreamReader::Characters:
            if (keepsText(reader))
                builder.text(reader);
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

ListElement::Builder::Builder(ListElement &element) : m_element(element)
{
    m_element = ListElement();
}

QString ListElement::Builder::tagOf(const QStringRef &name)
{
    for (const QString &known : qAsConst(m_tags)) {
        if (known == name)
            return known;
    }
    const QString made = name.toString();
    if (m_tags.size() < MaxSharedTags)
        m_tags.append(made);
    return made;
}

void ListElement::Builder::start(QXmlStreamReader &reader)
{
    ListElement *element = &m_element;
    if (!m_path.empty()) {
        ListElement *parent = m_path.back();
        parent->m_children.emplace_back();
        element = &parent->m_children.back();
        element->m_textBefore = parent->m_text.size();
    }
    element->start(reader, tagOf(reader.qualifiedName()));
    m_nodes += 1 + element->m_attributes.size();
    m_characters += attributeCharacters(reader);
    m_path.push_back(element);
}

void ListElement::Builder::text(QXmlStreamReader &reader)
{
    // Most elements hold one piece of text, which the records keep for the whole run: it is copied at its size,
    // where an append would leave it the room a growing text is given (and toString() may share the reader's
    // whole buffer).
    QString &own = m_path.back()->m_text;
    const QStringRef text = reader.text();
    if (own.isEmpty() && !text.isEmpty())
        own = QString(text.unicode(), text.size());
    else
        own += text;
    ++m_nodes;
    m_characters += reader.text().size();
}

bool ListElement::Builder::end()
{
    m_path.pop_back();
    return m_path.empty();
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
