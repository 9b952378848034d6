#pragma once

#include <QString>

namespace TestSupport {
// Puts QStandardPaths into test mode and fixes the zone, so no test touches
// the user's real files.
void initTestEnvironment();
// A login token of the user "user-1" that stays valid until 2100 (its
// signature is not checked by the client).
QString longLivedToken();
}
