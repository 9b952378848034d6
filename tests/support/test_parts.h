#pragma once

// The parts a test program was declared with (fenvaro_add_test ... PARTS in
// tests/CMakeLists.txt), so that the program's rows and the tests that run
// them come from that one list.
#include <QString>
#include <QStringList>

namespace TestParts {

// Every part the program was declared with, in order; empty without parts.
inline QStringList declared()
{
#ifdef FENVARO_TEST_PARTS
    return QString::fromLatin1(FENVARO_TEST_PARTS).split(QLatin1Char(','), Qt::SkipEmptyParts);
#else
    return {};
#endif
}

// The parts this run keeps: the one FENVARO_TEST_PART names, else all.
inline QStringList running()
{
    const QString part = qEnvironmentVariable("FENVARO_TEST_PART");
    return part.isEmpty() ? declared() : QStringList{part};
}

} // namespace TestParts
