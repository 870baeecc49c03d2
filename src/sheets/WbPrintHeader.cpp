/*
 * Holds a fixed array of header texts addressed by position; writes outside the array are ignored
 * and reads outside it give an empty text.
 */
#include "sheets/WbPrintHeader.h"

WbPrintHeader::WbPrintHeader() = default;

WbPrintHeader::~WbPrintHeader()
{
    clear();
}

QString WbPrintHeader::text(int index) const
{
    if (index < 0 || index >= TextCount)
        return QString();
    return m_texts[index];
}

void WbPrintHeader::setText(int index, const QString &text)
{
    if (index >= 0 && index < TextCount)
        m_texts[index] = text;
}

void WbPrintHeader::clear()
{
    for (QString &text : m_texts)
        text.clear();
}
