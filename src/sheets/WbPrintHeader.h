#ifndef WBPRINTHEADER_H
#define WBPRINTHEADER_H

#include <QString>

/**
 * The header texts of a printed older scoring sheet: the club names of the
 * sheet first, then the competition's data.
 */
class WbPrintHeader
{
public:
    /** How many texts a header holds. */
    static const int TextCount = 11;
    /** Position of the club names. */
    static const int ClubText = 0;

    WbPrintHeader();
    ~WbPrintHeader();

    /** The text at a position; empty outside 0 to TextCount - 1. */
    QString text(int index) const;
    void setText(int index, const QString &text);
    /** Empties every text. */
    void clear();

private:
    QString m_texts[TextCount];
};

#endif
