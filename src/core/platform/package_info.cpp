/*
 * Turns build-time macros into the application's version and contact details, with a fallback for
 * each macro the build leaves undefined.
 */
#include "core/platform/package_info.h"

#ifndef FENVARO_VERSION
#define FENVARO_VERSION "0.0.0"
#endif
#ifndef FENVARO_BUILD_NUMBER
#define FENVARO_BUILD_NUMBER "0"
#endif
#ifndef FENVARO_WEBSITE_URL
#define FENVARO_WEBSITE_URL "https://fenvaro.id"
#endif
#ifndef FENVARO_SUPPORT_EMAIL
#define FENVARO_SUPPORT_EMAIL "support@fenvaro.id"
#endif

PackageInfo PackageInfo::current()
{
    return {QStringLiteral(FENVARO_VERSION), QStringLiteral(FENVARO_BUILD_NUMBER)};
}

QString PackageInfo::websiteUrl()
{
    QString site = QStringLiteral(FENVARO_WEBSITE_URL);
    // A loop, so several trailing slashes go as well: "site//" becomes "site".
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

QString PackageInfo::supportEmail()
{
    return QStringLiteral(FENVARO_SUPPORT_EMAIL);
}
