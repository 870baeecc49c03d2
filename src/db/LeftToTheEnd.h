#ifndef LEFTTOTHEEND_H
#define LEFTTOTHEEND_H

#include "db/TuvoWait.h"

#include <memory>
#include <type_traits>
#include <utility>

/**
 * What a piece of work built and nobody reads again once the program is
 * ending from outside (TuvoWait::endingFromOutside): a large entry list's
 * parsed document and lists. Freeing them node by node takes half a second of
 * CPU, and several seconds where the desktop gives the ending program a
 * fraction of a core, while the process's end gives the memory back at once.
 * So they are left here and never freed; they stay reachable, and the leak
 * checker of the test build counts them as in use, not as lost.
 */
class LeftToTheEnd
{
public:
    /** Keeps the value until the process ends; a copy of an implicitly shared value keeps its data. */
    template<typename T> static void leave(T &&value)
    {
        keep(std::make_shared<std::decay_t<T>>(std::forward<T>(value)));
    }

    /**
     * Empties value: what it held is freed now, or, while the program is
     * ending from outside, left to the process's end.
     */
    template<typename T> static void drop(T &value)
    {
        if (TuvoWait::endingFromOutside())
            leave(std::move(value));
        value = T();
    }

    /** How many values were left so far. */
    static int count();

private:
    static void keep(std::shared_ptr<void> value);
};

#endif
