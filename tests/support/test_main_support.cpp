#include "test_main_support.h"

#include <QStandardPaths>

namespace TestSupport {
void initTestEnvironment()
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("TZ", "Asia/Jakarta");
}
}
