/*
 * Plays the provider's side of an OAuth2 code sign-in and points a backend test server at it. The
 * browser opens /auth and is sent back with a fixed code, /token answers with a fixed access
 * token, and /userinfo returns the account chosen when the fake was made. The fake has to be
 * listening before the backend is configured, because the backend is handed its address.
 */
#pragma once

#include "fake_http_server.h"
#include "pb_test_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace TestSupport {

// A small OAuth2 provider standing in for Google: its consent page answers
// at once by redirecting the browser back with a code, and its user-info
// route names the given account. Null when it cannot listen.
inline std::unique_ptr<FakeHttpServer> startFakeGoogle(const QString &googleId, const QString &email,
                                                       const QString &name)
{
    auto google = std::make_unique<FakeHttpServer>();
    if (!google->listen())
        return nullptr;
    // Built once and captured by value, since the handler runs after this function's arguments are
    // gone. The id and sub fields carry the same value, so a client reading either one finds the
    // same account.
    const QByteArray userInfo = QJsonDocument(QJsonObject{{QStringLiteral("id"), googleId},
                                                          {QStringLiteral("sub"), googleId},
                                                          {QStringLiteral("email"), email},
                                                          {QStringLiteral("email_verified"), true},
                                                          {QStringLiteral("name"), name},
                                                          {QStringLiteral("picture"), QString()}})
                                    .toJson(QJsonDocument::Compact);
    google->setHandler([userInfo](const FakeHttpRequest &req) {
        const QUrl url(QString::fromUtf8(req.target));
        if (url.path() == QStringLiteral("/auth")) {
            const QUrlQuery q(url);
            QUrl back(q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
            // The state stays percent-encoded because it is pasted into raw query text: a%26b
            // remains one value, while a decoded a&b would split into two parameters. setQuery
            // replaces any query the redirect address already had.
            back.setQuery(QStringLiteral("code=fake-code&state=") +
                          q.queryItemValue(QStringLiteral("state"), QUrl::FullyEncoded));
            FakeHttpResponse r;
            r.status = 302;
            r.contentType = "";
            r.headers = {{"Location", back.toEncoded()}};
            return r;
        }
        if (url.path() == QStringLiteral("/token"))
            return FakeHttpResponse::json(R"({"access_token":"fake-access","token_type":"Bearer","expires_in":3600})");
        if (url.path() == QStringLiteral("/userinfo"))
            return FakeHttpResponse::json(userInfo);
        return FakeHttpResponse::json(R"({})", 404);
    });
    return google;
}

// Points the server's "google" provider at `google`, and gives it the
// model-service settings the app-config route hands out; call before start().
inline void configureForSignInTests(PbTestServer &server, const FakeHttpServer &google)
{
    server.setServeArgs({QStringLiteral("--dev-mail-log")});
    server.setEnv(QStringLiteral("FENVARO_GEMINI_API_KEY"), QStringLiteral("gem-key"));
    server.setEnv(QStringLiteral("FENVARO_MIMO_API_KEY"), QStringLiteral("mimo-key"));
    server.setEnv(QStringLiteral("FENVARO_MIMO_BASE_URL"), QStringLiteral("http://mimo.local/v1"));
    server.setEnv(QStringLiteral("FENVARO_GOOGLE_CLIENT_ID"), QStringLiteral("cid"));
    server.setEnv(QStringLiteral("FENVARO_GOOGLE_CLIENT_SECRET"), QStringLiteral("csecret"));
    // These addresses contain the port, which is known only once google listens. They are copied
    // as text, so the caller must keep google alive while the backend may call it.
    server.setEnv(QStringLiteral("FENVARO_GOOGLE_AUTH_URL"), google.baseUrl() + QStringLiteral("/auth"));
    server.setEnv(QStringLiteral("FENVARO_GOOGLE_TOKEN_URL"), google.baseUrl() + QStringLiteral("/token"));
    server.setEnv(QStringLiteral("FENVARO_GOOGLE_USERINFO_URL"), google.baseUrl() + QStringLiteral("/userinfo"));
}

} // namespace TestSupport
