#include "test_main_support.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace TestSupport {
void initTestEnvironment()
{
    // Test mode keeps files under ~/.qttest, which every test program shares:
    // ctest runs them side by side, so each gets a home of its own.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/fenvaro-test-home-XXXXXX"));
    if (home.isValid()) {
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CACHE_HOME");
        qunsetenv("XDG_DATA_HOME");
    }
    QStandardPaths::setTestModeEnabled(true);
    // Asia/Jakarta unless a run asks for another zone (the same cases once
    // more west and far east of UTC, where a day can move).
    qputenv("TZ", qEnvironmentVariable("FENVARO_TEST_TZ", QStringLiteral("Asia/Jakarta")).toUtf8());
}

QString longLivedToken()
{
    auto part = [](const QByteArray &json) {
        return json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(
        part(R"({"alg":"HS256","typ":"JWT"})") + '.' +
        part(R"({"id":"user-1","type":"auth","collectionId":"_pb_users_auth_","exp":4102444800})") + ".c2lnbmF0dXJl");
}
}
