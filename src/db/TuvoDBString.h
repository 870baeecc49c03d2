#ifndef TUVODBSTRING_H
#define TUVODBSTRING_H

#include <QMetaType>
#include <QString>

/** A text with a record ID: the entry type of selectors, catalogues and name lists. */
class TuvoDBString
{
public:
    TuvoDBString() = default;
    /** Copies text and ID as given. */
    TuvoDBString(const QString &text, int id) : m_text(text), m_id(id) { }
    /** Cleans the text through setText and stores an ID below 0 as 0. */
    TuvoDBString(const QString &text, int id, bool clean);

    /** Stores the text with its blanks simplified and passed through sqlSafe. */
    void setText(const QString &text);
    void setId(int id) { m_id = id; }

    const QString &text() const { return m_text; }
    int id() const { return m_id; }

    bool operator==(const TuvoDBString &other) const { return m_id == other.m_id && m_text == other.m_text; }

private:
    QString m_text;
    int m_id = 0;
};

Q_DECLARE_METATYPE(TuvoDBString)
Q_DECLARE_METATYPE(const TuvoDBString *)

#endif
