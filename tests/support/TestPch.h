// The Qt headers that every test reads, compiled once for all of them. Qt Test
// stays out: its headers depend on which Qt modules a test links, and one
// precompiled header must fit every test.
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
