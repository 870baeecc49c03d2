#ifndef XMLTAGBOUND_H
#define XMLTAGBOUND_H

#include <QIODevice>
#include <QString>

class QXmlStreamReader;

/**
 * Hands the bytes of an XML document to Qt's reader while it bounds what one
 * tag may cost: Qt's reader compares each attribute of a start tag with all
 * before it and parses a tag only once it is whole, so one tag of a million
 * attributes holds it for minutes, long before any limit on elements could
 * tell. The bytes are looked at as they pass, before the parser sees them:
 * a tag of more attributes or bytes than MaxAttributes or MaxTagBytes ends
 * the document there (refused, with the reason in German), so that the
 * parser fails at once. Comments, character data, processing instructions
 * and the document type pass unbounded, as the parser takes them in linear
 * time. Zero bytes are skipped by the look, so that markup of a document in
 * UTF-16 or UTF-32 is seen as well. Read-only and sequential.
 */
class XmlTagBound : public QIODevice
{
    Q_OBJECT

public:
    /** No element of an entry list or a workbook's part carries more than a few dozen attributes. */
    static constexpr int MaxAttributes = 256;
    /** Nor a tag longer than a few hundred bytes: its values are names, numbers and references. */
    static constexpr qint64 MaxTagBytes = 64 * 1024;

    /** Over an open device, which must outlive this one; opened for reading at once. */
    explicit XmlTagBound(QIODevice *source);
    ~XmlTagBound() override;
    Q_DISABLE_COPY(XmlTagBound)

    /** Why the document was ended early, in German for the user; empty while no tag was refused. */
    QString refusal() const { return m_refusal; }
    /** The refusal of the bound the reader reads through; empty when it reads through none or none refused. */
    static QString refusalOf(const QXmlStreamReader &reader);

    bool isSequential() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    enum class State { Text, Open, Bang, Tag, Quoted, Comment, CharacterData, Instruction, Declaration };

    /** Looks at one byte; false when it makes a tag cost more than it may. */
    bool look(char byte);
    /** The byte, its line counted, in the state the bytes before left: a byte that ends a state is looked at again. */
    bool lookInState(char byte);
    /** The byte after "<": a comment, character data or declaration ahead, an instruction, or a tag. */
    bool lookAfterOpen(char byte);
    /** The bytes after "<!" that tell a comment, character data and a declaration apart. */
    bool lookAfterBang(char byte);
    /** A byte of a tag, in a quoted value or outside: counted against the bounds. */
    bool lookInTag(char byte);
    /** A byte of a comment or character data, which ends at the "-->" or "]]>" made of closing. */
    void lookForClose(char byte, char closing, State after);
    /** A byte of a document type's declarations: nested brackets, quoted values, comments and instructions. */
    void lookInDeclaration(char byte);
    /** Into a comment or instruction, which returns to after once it closes. */
    void enter(State state, State after);
    bool refuse(const QString &reason);

    QIODevice *m_source;
    State m_state = State::Text;
    /** Where a comment or instruction returns to: the text, or the document type's declarations. */
    State m_after = State::Text;
    char m_quote = 0;
    /** The dashes, brackets or question mark just seen that may close a comment, character data or instruction. */
    int m_closing = 0;
    /** The dashes after "<!" that open a comment. */
    int m_bangDashes = 0;
    int m_declarationDepth = 0;
    char m_declarationQuote = 0;
    /** What the declarations of a document type have seen of "<!--" or "<?". */
    int m_declarationOpen = 0;
    int m_attributes = 0;
    /** The line the look stands in, for the refusal. */
    qint64 m_lines = 1;
    qint64 m_tagBytes = 0;
    QString m_refusal;
};

#endif
