/*
 * Passes another device's bytes through unchanged while a state machine tracks where each byte
 * falls in the XML: text, a tag and its quoted values, a comment, CDATA, a processing instruction
 * or a declaration. Inside tags it counts bytes and "=" signs. Past MaxTagBytes or MaxAttributes
 * it refuses: the reason becomes the error string, and every later read fails. refusalOf hands
 * that reason to the QXmlStreamReader reading from it.
 */
#include "exchange/formats/XmlTagBound.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

// Unbuffered so every read reaches readData and each byte is looked at as it is handed out, with
// no read-ahead buffer of QIODevice's own.
XmlTagBound::XmlTagBound(QIODevice *source) : m_source(source)
{
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

XmlTagBound::~XmlTagBound() = default;

// Empty when the reader's device is not an XmlTagBound or nothing was refused.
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
        // The bytes before the refused one are still returned, and the next call returns -1. With
        // none before it, this call fails. The rest of the chunk, already taken from the source,
        // is dropped.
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
    return lookInState(byte);
}

bool XmlTagBound::lookInState(char byte)
{
    switch (m_state) {
    case State::Text:
        if (byte == '<')
            m_state = State::Open;
        return true;
    case State::Open:
        return lookAfterOpen(byte);
    case State::Bang:
        return lookAfterBang(byte);
    case State::Tag:
    case State::Quoted:
        return lookInTag(byte);
    case State::Comment:
        lookForClose(byte, '-', m_after);
        return true;
    case State::CharacterData:
        lookForClose(byte, ']', State::Text);
        return true;
    case State::Instruction:
        // m_closing is 1 only right after a '?', so "?>" ends the instruction, back to the state
        // enter stored: text or the enclosing declaration.
        if (byte == '>' && m_closing == 1)
            m_state = m_after;
        else
            m_closing = byte == '?' ? 1 : 0;
        return true;
    case State::Declaration:
        lookInDeclaration(byte);
        return true;
    }
    return true;
}

void XmlTagBound::enter(State state, State after)
{
    m_state = state;
    m_after = after;
    m_closing = 0;
}

bool XmlTagBound::lookAfterOpen(char byte)
{
    if (byte == '!') {
        m_state = State::Bang;
        m_bangDashes = 0;
        return true;
    }
    if (byte == '?') {
        enter(State::Instruction, State::Text);
        return true;
    }
    // Closing tags start here too. m_tagBytes counts the '<', and the byte is looked at again in
    // the Tag state, so after "<a" it is 2.
    m_state = State::Tag;
    m_attributes = 0;
    m_tagBytes = 1;
    return lookInState(byte);
}

bool XmlTagBound::lookAfterBang(char byte)
{
    // Two dashes start a comment, and a '[' right after "<!" starts CDATA. Any other byte, after
    // at most one dash, starts a declaration and is looked at again there.
    if (byte == '-' && ++m_bangDashes == 2) {
        enter(State::Comment, State::Text);
    } else if (byte == '[' && m_bangDashes == 0) {
        m_state = State::CharacterData;
        m_closing = 0;
    } else if (byte != '-') {
        m_state = State::Declaration;
        m_declarationDepth = 0;
        m_declarationQuote = 0;
        m_declarationOpen = 0;
        return lookInState(byte);
    }
    return true;
}

bool XmlTagBound::lookInTag(char byte)
{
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
}

void XmlTagBound::lookForClose(char byte, char closing, State after)
{
    // Counts closing bytes in a row. A '>' after two or more ends the section, so "-->", "]]>" and
    // "]]]>" close it, but "- ->" does not.
    if (byte == closing)
        ++m_closing;
    else if (byte == '>' && m_closing >= 2)
        m_state = after;
    else
        m_closing = 0;
}

void XmlTagBound::lookInDeclaration(char byte)
{
    if (m_declarationQuote != 0) {
        if (byte == m_declarationQuote)
            m_declarationQuote = 0;
        return;
    }
    // Comments and instructions among the declarations may hold quotes and brackets of their own.
    if (m_declarationOpen == 1 && byte == '!') {
        m_declarationOpen = 2;
        return;
    }
    if (m_declarationOpen == 1 && byte == '?') {
        m_declarationOpen = 0;
        enter(State::Instruction, State::Declaration);
        return;
    }
    if (m_declarationOpen >= 2 && byte == '-') {
        if (++m_declarationOpen == 4) {
            m_declarationOpen = 0;
            enter(State::Comment, State::Declaration);
        }
        return;
    }
    // '[' and ']' track the internal subset's depth, so a '>' inside it does not end the
    // declaration; only one at depth 0 does.
    m_declarationOpen = byte == '<' ? 1 : 0;
    if (byte == '"' || byte == '\'')
        m_declarationQuote = byte;
    else if (byte == '[')
        ++m_declarationDepth;
    else if (byte == ']' && m_declarationDepth > 0)
        --m_declarationDepth;
    else if (byte == '>' && m_declarationDepth == 0)
        m_state = State::Text;
}
