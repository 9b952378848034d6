#pragma once

#include <QString>

// The installed application's version and build number, and the maker's
// addresses, as the build set them.
struct PackageInfo
{
    QString version;     ///< e.g. "1.0.0"
    QString buildNumber; ///< e.g. "1"

    /// This build's information.
    static PackageInfo current();
    /// The maker's web site ("https://…", no trailing slash).
    static QString websiteUrl();
    /// The support e-mail address.
    static QString supportEmail();
};
