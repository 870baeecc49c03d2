#ifndef ACFIGUREIDLIST_H
#define ACFIGUREIDLIST_H

#include "rulebook/ACFigureId.h"

#include <QMetaType>
#include <QVector>

#include <cstdint>

/**
 * The declared programme of a scoring sheet: 30 exercise slots in programme
 * order and the discipline of the list, which is always the discipline of the
 * first filled slot (0 when the list is empty).
 */
class ACFigureIdList
{
public:
    /** Slots on a scoring sheet. */
    static const int SlotCount = 30;

    /** 30 empty slots, discipline 0. */
    ACFigureIdList();

    /** Empties all slots. */
    void reset();
    /** The number in slot i; the null number (and a log line) outside 0..29. */
    ACFigureId at(int i) const;
    /**
     * Stores the number in slot i. A number of another discipline than the
     * list's (the null number included) empties the slot instead and gives false.
     */
    bool setFigure(int i, const ACFigureId &number);
    bool setFigureText(int i, const QString &text);
    /** True when the number could go into this list (no discipline yet, or the same). */
    bool accepts(const ACFigureId &number) const;
    bool hasNoDisci() const { return m_discipline == 0; }
    int discipline() const { return m_discipline; }
    int size() const { return m_slots.size(); }

    /** Same slots in the same places; the discipline is not compared. */
    bool operator==(const ACFigureIdList &other) const;
    bool operator!=(const ACFigureIdList &other) const { return !(*this == other); }

    /** CRC of the filled slots in order; stored and exported, so it must never change. */
    uint32_t checksum() const;
    /** Same discipline and same checksum. */
    bool sameChecksum(const ACFigureIdList &other) const;

private:
    void recomputeDiscipline();

    QVector<ACFigureId> m_slots;
    int m_discipline = 0;
};

Q_DECLARE_METATYPE(ACFigureIdList)

#endif
