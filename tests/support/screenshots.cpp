#include "screenshots.h"

#include <QDir>
#include <QTest>

namespace Screenshots {

QString folder()
{
    const QString dir = qEnvironmentVariable("FENVARO_SHOTS_DIR");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return dir;
}

bool save(const QImage &image, const QString &name)
{
    const QString dir = folder();
    if (dir.isEmpty())
        return true;
    return !image.isNull() && image.save(QStringLiteral("%1/%2.png").arg(dir, name));
}

void addModeAndWidthRows()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("width");
    for (const char *mode : {"light", "dark"}) {
        QTest::addRow("%s phone", mode) << QString::fromLatin1(mode) << 390;
        QTest::addRow("%s desktop", mode) << QString::fromLatin1(mode) << 1280;
    }
}

} // namespace Screenshots
