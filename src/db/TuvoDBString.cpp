/*
 * Builds texts tied to a record ID, cleaning them on request.
 */
#include "db/TuvoDBString.h"

#include "db/TuvoUtil.h"

TuvoDBString::TuvoDBString(const QString &text, int id, bool clean) : m_id(id < 0 ? 0 : id)
{
    // With clean false, the text is kept exactly as given.
    if (clean)
        setText(text);
    else
        m_text = text;
}

void TuvoDBString::setText(const QString &text)
{
    m_text = sqlSafe(text.simplified());
}
