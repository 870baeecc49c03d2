#ifndef TUVODBLIST_H
#define TUVODBLIST_H

#include <QList>
#include <QString>

// The boxes of the duplicate lookups, shared by every element type.
namespace TuvoDBListBoxes {
/** Tells the user that a record of that kind and name exists already. */
void tellExisting(const QString &kind, const QString &name);
/** The question whether the two alike records are the same, as askSame asks it (title "findSimilar"). */
QString sameQuestion(const QString &kind, const QString &probeName, const QString &elementName);
/** Asks whether the two alike records are the same; true for Yes. */
bool askSame(const QString &kind, const QString &probeName, const QString &elementName);
} // namespace TuvoDBListBoxes

/**
 * What the lookups of TuvoDBList<T> need of an element type: its identity
 * field, its sameness and likeness tests, the kind word and the name shown
 * in the boxes. Each record type that is looked up in lists specialises it:
 *
 *   static int id(const T &record);
 *   static bool isSame(const T &element, const T &probe);
 *   static bool isSimilar(const T &element, const T &probe);
 *   static QString kind();
 *   static QString name(const T &record);
 */
template<typename T> struct TuvoDBListTraits;

/**
 * The list in which every query of the database layers returns its records.
 * Besides being a value list it answers whether a record is already there or
 * whether one is so alike that it may be the same (asking the user).
 */
template<typename T> class TuvoDBList : public QList<T>
{
public:
    TuvoDBList() = default;
    TuvoDBList(const QList<T> &other) : QList<T>(other) { }
    virtual ~TuvoDBList() = default;

    /** The first element that is the same record as the probe (other ID), or null. */
    T *findSame(const T &probe, bool tell)
    {
        using Traits = TuvoDBListTraits<T>;
        for (int i = 0; i < this->size(); ++i) {
            T &element = (*this)[i];
            if (Traits::id(element) == Traits::id(probe))
                continue;
            if (!Traits::isSame(element, probe))
                continue;
            if (tell)
                TuvoDBListBoxes::tellExisting(Traits::kind(), Traits::name(element));
            return &element;
        }
        return nullptr;
    }

    /** A similar element (other ID); with ask, the first one the user confirms. */
    T *findSimilar(const T &probe, bool ask)
    {
        using Traits = TuvoDBListTraits<T>;
        for (int i = 0; i < this->size(); ++i) {
            T &element = (*this)[i];
            if (Traits::id(element) == Traits::id(probe))
                continue;
            if (!Traits::isSimilar(element, probe))
                continue;
            if (!ask)
                return &element;
            if (TuvoDBListBoxes::askSame(Traits::kind(), Traits::name(probe), Traits::name(element)))
                return &element;
        }
        return nullptr;
    }

    /** The ID of the same record, else (with ask) of a confirmed similar one, else 0. */
    int findID(const T &probe, bool ask)
    {
        using Traits = TuvoDBListTraits<T>;
        if (const T *same = findSame(probe, false))
            return Traits::id(*same);
        if (ask) {
            if (const T *similar = findSimilar(probe, true))
                return Traits::id(*similar);
        }
        return 0;
    }
};

/**
 * A list of pointers to plain fixed-size records with a first/next cursor.
 * With autoDelete set the list owns its elements and deletes them on clear
 * and on destruction; copies are forbidden so nothing is deleted twice.
 */
template<typename T> class PtrList
{
public:
    PtrList() = default;
    ~PtrList() { clear(); }
    PtrList(const PtrList &) = delete;
    PtrList &operator=(const PtrList &) = delete;

    void setAutoDelete(bool on) { autoDelete = on; }
    bool isAutoDelete() const { return autoDelete; }

    void append(T *element) { list.append(element); }
    int count() const { return list.size(); }
    int size() const { return list.size(); }
    bool isEmpty() const { return list.isEmpty(); }
    T *at(int i) const { return list.at(i); }

    T *first()
    {
        cursor = 0;
        return list.isEmpty() ? nullptr : list.at(0);
    }
    T *next()
    {
        if (cursor + 1 >= list.size()) {
            cursor = list.size();
            return nullptr;
        }
        ++cursor;
        return list.at(cursor);
    }

    void clear()
    {
        if (autoDelete) {
            while (!list.isEmpty())
                delete list.takeFirst();
        } else {
            list.clear();
        }
    }

    typename QList<T *>::const_iterator begin() const { return list.cbegin(); }
    typename QList<T *>::const_iterator end() const { return list.cend(); }

    /** The elements, in order. */
    QList<T *> list;
    /** Position of the first/next iteration; clear() leaves it alone. */
    qint32 cursor = 0;
    /** When set, clear() and the destructor delete the elements. */
    bool autoDelete = false;
};

#endif
