#include "test_main_support.h"

#include <QStandardPaths>

namespace TestSupport {
void initTestEnvironment()
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("TZ", "Asia/Jakarta");
}

QString longLivedToken()
{
    auto part = [](const QByteArray &json) {
        return json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(
        part(R"({"alg":"HS256","typ":"JWT"})") + '.'
        + part(R"({"id":"user-1","type":"auth","collectionId":"_pb_users_auth_","exp":4102444800})") + ".c2lnbmF0dXJl");
}
}
