#include "db/LeftToTheEnd.h"

#include <QMutex>
#include <QMutexLocker>

#include <vector>

namespace {

QMutex leftLock;

/** Never destroyed: the exit's destructors would free what was left here, which is what it is left here to avoid. */
std::vector<std::shared_ptr<void>> &left()
{
    static auto *values = new std::vector<std::shared_ptr<void>>;
    return *values;
}

} // namespace

void LeftToTheEnd::keep(std::shared_ptr<void> value)
{
    const QMutexLocker locked(&leftLock);
    left().push_back(std::move(value));
}

int LeftToTheEnd::count()
{
    const QMutexLocker locked(&leftLock);
    return static_cast<int>(left().size());
}
