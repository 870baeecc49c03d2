#include "exchange/formats/XmlTagBound.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

XmlTagBound::XmlTagBound(QIODevice *source) : m_source(source)
{
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

XmlTagBound::~XmlTagBound() = default;

QString XmlTagBound::refusalOf(const QXmlStreamReader &reader)
{
    const auto *bound = qobject_cast<const XmlTagBound *>(reader.device());
    return bound ? bound->refusal() : QString();
}

bool XmlTagBound::isSequential() const
{
    return true;
}

qint64 XmlTagBound::writeData(const char *, qint64)
{
    return -1;
}

bool XmlTagBound::refuse(const QString &reason)
{
    m_refusal = reason;
    setErrorString(reason);
    return false;
}

qint64 XmlTagBound::readData(char *data, qint64 maxSize)
{
    if (!m_refusal.isEmpty())
        return -1;
    const qint64 read = m_source->read(data, maxSize);
    for (qint64 i = 0; i < read; ++i) {
        if (!look(data[i]))
            return i > 0 ? i : -1;
    }
    return read;
}

bool XmlTagBound::look(char byte)
{
    if (byte == '\0')
        return true;
    if (byte == '\n')
        ++m_lines;
    switch (m_state) {
    case State::Text:
        if (byte == '<')
            m_state = State::Open;
        return true;
    case State::Open:
        if (byte == '!') {
            m_state = State::Bang;
            m_bangDashes = 0;
            return true;
        }
        if (byte == '?') {
            m_state = State::Instruction;
            m_after = State::Text;
            m_closing = 0;
            return true;
        }
        m_state = State::Tag;
        m_attributes = 0;
        m_tagBytes = 1;
        return look(byte);
    case State::Bang:
        if (byte == '-' && ++m_bangDashes == 2) {
            m_state = State::Comment;
            m_after = State::Text;
            m_closing = 0;
        } else if (byte == '[' && m_bangDashes == 0) {
            m_state = State::CharacterData;
            m_closing = 0;
        } else if (byte != '-') {
            m_state = State::Declaration;
            m_declarationDepth = 0;
            m_declarationQuote = 0;
            m_declarationOpen = 0;
            return look(byte);
        }
        return true;
    case State::Tag:
    case State::Quoted:
        if (++m_tagBytes > MaxTagBytes) {
            return refuse(QCoreApplication::translate(
                "XmlTagBound", "Die Datei enthält in Zeile %1 ein Element mit zu langem Tag (höchstens %2 Bytes).")
                              .arg(m_lines)
                              .arg(MaxTagBytes));
        }
        if (m_state == State::Quoted) {
            if (byte == m_quote)
                m_state = State::Tag;
        } else if (byte == '"' || byte == '\'') {
            m_state = State::Quoted;
            m_quote = byte;
        } else if (byte == '>') {
            m_state = State::Text;
        } else if (byte == '=' && ++m_attributes > MaxAttributes) {
            // Outside its values, a tag holds "=" only between an attribute's name and its value.
            return refuse(QCoreApplication::translate(
                "XmlTagBound", "Die Datei enthält in Zeile %1 ein Element mit zu vielen Attributen (höchstens %2).")
                              .arg(m_lines)
                              .arg(MaxAttributes));
        }
        return true;
    case State::Comment:
        if (byte == '-')
            ++m_closing;
        else if (byte == '>' && m_closing >= 2)
            m_state = m_after;
        else
            m_closing = 0;
        return true;
    case State::CharacterData:
        if (byte == ']')
            ++m_closing;
        else if (byte == '>' && m_closing >= 2)
            m_state = State::Text;
        else
            m_closing = 0;
        return true;
    case State::Instruction:
        if (byte == '>' && m_closing == 1)
            m_state = m_after;
        else
            m_closing = byte == '?' ? 1 : 0;
        return true;
    case State::Declaration:
        if (m_declarationQuote != 0) {
            if (byte == m_declarationQuote)
                m_declarationQuote = 0;
            return true;
        }
        // Comments and instructions among the declarations may hold quotes and brackets of their own.
        if (m_declarationOpen == 1 && byte == '!') {
            m_declarationOpen = 2;
            return true;
        }
        if (m_declarationOpen == 1 && byte == '?') {
            m_declarationOpen = 0;
            m_state = State::Instruction;
            m_after = State::Declaration;
            m_closing = 0;
            return true;
        }
        if (m_declarationOpen >= 2 && byte == '-') {
            if (++m_declarationOpen == 4) {
                m_declarationOpen = 0;
                m_state = State::Comment;
                m_after = State::Declaration;
                m_closing = 0;
            }
            return true;
        }
        m_declarationOpen = byte == '<' ? 1 : 0;
        if (byte == '"' || byte == '\'')
            m_declarationQuote = byte;
        else if (byte == '[')
            ++m_declarationDepth;
        else if (byte == ']' && m_declarationDepth > 0)
            --m_declarationDepth;
        else if (byte == '>' && m_declarationDepth == 0)
            m_state = State::Text;
        return true;
    }
    return true;
}
