#pragma once

#include <QString>
#include <QtTest>

namespace DateFormRows {

// Rows of the stored date forms (local, UTC with "Z", the backend's text
// with a blank) around March 2026 read in Asia/Jakarta (UTC+7): the columns
// "date" (QString) and "counts" (bool: the instant lies in local March).
inline void addMarch2026()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("counts");
    QTest::addRow("local first instant") << "2026-03-01T00:00:00.000" << true;
    QTest::addRow("local last instant") << "2026-03-31T23:59:59.999" << true;
    QTest::addRow("local previous month") << "2026-02-28T23:59:59.999" << false;
    QTest::addRow("local next month") << "2026-04-01T00:00:00.000" << false;
    QTest::addRow("utc early in local month") << "2026-02-28T17:00:00.000Z" << true;
    QTest::addRow("utc still February locally") << "2026-02-28T16:59:59.999Z" << false;
    QTest::addRow("utc already April locally") << "2026-03-31T17:00:00.000Z" << false;
    QTest::addRow("backend blank form") << "2026-02-28 17:30:00.000Z" << true;
    QTest::addRow("backend blank form outside") << "2026-03-31 17:30:00.000Z" << false;
}

} // namespace DateFormRows
