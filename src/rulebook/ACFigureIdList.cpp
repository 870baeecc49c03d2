/*
 * Holds the 30 programme slots of a sheet and keeps the list's discipline in step with them: each
 * change through setFigure recomputes it from the first filled slot, and a number of another
 * discipline is refused by emptying its slot. The checksum hashes only filled slots, so empty
 * slots leave it unchanged, while the order of the filled ones matters.
 */
#include "rulebook/ACFigureIdList.h"

#include "rulebook/RulebookLog.h"

#include <QDebug>

ACFigureIdList::ACFigureIdList() : m_slots(SlotCount)
{ }

void ACFigureIdList::reset()
{
    m_slots = QVector<ACFigureId>(SlotCount);
    m_discipline = 0;
}

ACFigureId ACFigureIdList::at(int i) const
{
    if (i < 0 || i >= m_slots.size()) {
        qCDebug(zelmoRulebook) << "return Null figure";
        return ACFigureId();
    }
    return m_slots.at(i);
}

bool ACFigureIdList::setFigure(int i, const ACFigureId &number)
{
    if (i < 0 || i >= m_slots.size())
        return false;
    // A list keeps one discipline: a foreign number (or none) only empties the slot.
    if (m_discipline != 0 && number.getDisci() != m_discipline) {
        m_slots[i] = ACFigureId();
        recomputeDiscipline();
        return false;
    }
    m_slots[i] = number;
    recomputeDiscipline();
    return true;
}

bool ACFigureIdList::setFigureText(int i, const QString &text)
{
    return setFigure(i, ACFigureId(text));
}

bool ACFigureIdList::accepts(const ACFigureId &number) const
{
    return m_discipline == 0 || number.getDisci() == m_discipline;
}

bool ACFigureIdList::operator==(const ACFigureIdList &other) const
{
    return m_slots == other.m_slots;
}

uint32_t ACFigureIdList::checksum() const
{
    uint32_t reg = 0;
    for (const ACFigureId &id : m_slots) {
        if (!id.isValid())
            continue;
        const QString text = id.toString();
        // The discipline digit stays out; letters count a=0 .. z=25 with multiplier 25.
        uint32_t code = uint32_t(id.number() % 1000) * 25u + uint32_t(text.at(4).unicode() - 'a');
        if (text.size() == 6)
            code *= 25u;
        // Reflected CRC-32 step, fed with the low 16 bits of the code.
        for (int bit = 0; bit < 16; ++bit) {
            const uint32_t b = (reg ^ code) & 1u;
            reg >>= 1;
            if (b)
                reg ^= 0xEDB88320u;
            code >>= 1;
        }
    }
    return reg;
}

bool ACFigureIdList::sameChecksum(const ACFigureIdList &other) const
{
    return m_discipline == other.m_discipline && checksum() == other.checksum();
}

void ACFigureIdList::recomputeDiscipline()
{
    m_discipline = 0;
    // The first filled slot in slot order decides, not the slot just set.
    for (const ACFigureId &id : qAsConst(m_slots)) {
        const int d = id.getDisci();
        if (d != 0) {
            m_discipline = d;
            return;
        }
    }
}
