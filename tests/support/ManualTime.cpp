#include "ManualTime.h"

ManualTime::ManualTime(qint64 startMs, const QDateTime &start)
    : m_ms(startMs), m_dateTime(start), m_previous(TimeSource::clock())
{
    TimeSource::setClock({ [this] { return m_ms; }, [this] { return m_dateTime; } });
}

ManualTime::~ManualTime()
{
    TimeSource::setClock(m_previous);
}

void ManualTime::advance(qint64 ms)
{
    m_ms += ms;
    m_dateTime = m_dateTime.addMSecs(ms);
}

void ManualTime::setDateTime(const QDateTime &dateTime)
{
    m_dateTime = dateTime;
}
