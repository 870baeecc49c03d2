/*
 * Keeps an exercise number only when its whole text matches the exercise pattern, so the stored
 * text is either a valid number or empty. The discipline and the numeric value are both read from
 * that text.
 */
#include "rulebook/ACFigureId.h"

#include "db/TuvoUtil.h"

#include <QRegularExpression>

namespace {

/** Built once and kept: every number of every sheet passes this check. */
const QRegularExpression &figurePattern()
{
    // "[124567][0-9]{3}[a-z][a]{0,1}", matched over the whole text
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[124567][0-9]{3}[a-z]a?")));
    return pattern;
}

} // namespace

ACFigureId::ACFigureId(const QString &text)
{
    *this = text;
}

ACFigureId::ACFigureId(const char *text)
{
    *this = QString::fromUtf8(text);
}

ACFigureId &ACFigureId::operator=(const QString &text)
{
    // An invalid text also clears any number held before; the old number is not kept.
    m_text = matches(text) ? text : QString();
    return *this;
}

bool ACFigureId::matches(const QString &text)
{
    return figurePattern().match(text).hasMatch();
}

DISZIPLINART ACFigureId::getDisci() const
{
    // The null number has no first character to read, so it is answered before at(0).
    if (m_text.isEmpty())
        return 0;
    switch (m_text.at(0).unicode()) {
    case '1':
    case '2':
    case '4':
    case '5':
    case '6':
    case '7':
        return m_text.at(0).unicode() - '0';
    default:
        return 0;
    }
}

int ACFigureId::number() const
{
    return stringToInt(m_text);
}

DISZIPLINART disziOfUebung(const ACFigureId &id)
{
    return id.getDisci();
}
