#include "presentation/dashboard/local_day.h"

#include <QLocale>

namespace LocalDay {

QDate of(const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    // Local values need no conversion, which is also the fast path.
    if (dt.timeSpec() == Qt::LocalTime)
        return dt.date();
    return dt.toLocalTime().date();
}

QString text(const QDateTime &dt)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(of(dt), QStringLiteral("dd MMM yyyy"));
}

} // namespace LocalDay
