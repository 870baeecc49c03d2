/*
 * The destructor is defined here, out of line from the header.
 */
#include "db/ExpandedAthlete.h"

ExpandedAthlete::~ExpandedAthlete() = default;
