#pragma once

#include <QString>

namespace TestSupport {
// Puts QStandardPaths into test mode and fixes the zone, so no test touches
// the user's real files.
void initTestEnvironment();
}
