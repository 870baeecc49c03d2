#include "rulebook/ACFigureFilter.h"

// The filter is a plain value; the catalogue query turns it into SQL.
