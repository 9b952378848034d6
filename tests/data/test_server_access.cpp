// Integration test against the real backend server: sign-in over plain
// HTTP, owner-only access on every synced collection, the app-config route
// and the server's local-use switches.

#include "closed_port.h"
#include "domain/entities/text_limits.h"
#include "pb_test_server.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace {
// All accounts created by these tests share this password, except the demo account, whose password
// the server makes itself.
const QString kPassword = QStringLiteral("rahasia-12345");
const QString kOwnerEmail = QStringLiteral("pemilik@test.local");
const QString kOtherEmail = QStringLiteral("lain@test.local");
const QString kUnverifiedEmail = QStringLiteral("belum@test.local");
// An address nothing answers on, taken once the application exists.
QString deadBase()
{
    // The static local is set by the first call and then stays the same. The addresses given to
    // the server at the start and the ones expected later in appConfig and
    // googleProviderFollowsEnv must agree.
    static const QString base = TestSupport::deadAddress();
    return base;
}
QString fakeGoogleAuth()
{
    return deadBase() + QStringLiteral("/fake-google/auth");
}
// The collections that cleanup empties. The users collection is not listed, so accounts and their
// tokens last across tests.
const QStringList kCollections{"transactions_sync", "budgets", "goals", "categories"};

// Without an id this is the address for listing and creating, such as
// /api/collections/budgets/records. With an id, "/" and the id follow, for reading, changing and
// deleting one record.
QString recordsPath(const QString &collection, const QString &id = QString())
{
    QString path = QStringLiteral("/api/collections/%1/records").arg(collection);
    if (!id.isEmpty())
        path += QLatin1Char('/') + id;
    return path;
}

// Asks for one user's records by name, in a single page of up to 1000. The filter holds blanks and
// quotes, so the query is written out fully percent-encoded.
QString listPath(const QString &collection, const QString &userId)
{
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("filter"), QStringLiteral("user = \"%1\"").arg(userId));
    q.addQueryItem(QStringLiteral("perPage"), QStringLiteral("1000"));
    return recordsPath(collection) + QLatin1Char('?') + q.toString(QUrl::FullyEncoded);
}

// Dates come back in the server's own form ("2024-05-01 03:04:05.000Z").
QDateTime asInstant(const QString &text)
{
    // Turns "2024-05-01 03:04:05.000Z" into "2024-05-01T03:04:05.000Z" before it is parsed. Text
    // that already has the T passes through unchanged.
    QString iso = text;
    iso.replace(QLatin1Char(' '), QLatin1Char('T'));
    return QDateTime::fromString(iso, Qt::ISODateWithMs);
}

// Checks that every field sent came back unchanged.
void verifyFields(const QJsonObject &sent, const QJsonObject &got)
{
    // Walks over the sent fields only, so what the server adds by itself, such as the id, is not
    // compared. The same helper can therefore check a full body or a change of one field.
    for (auto it = sent.constBegin(); it != sent.constEnd(); ++it) {
        // A field missing from the answer gives an undefined value, which differs from anything
        // that was sent and so fails the check.
        const QJsonValue back = got.value(it.key());
        // Dates are compared as moments, since the server writes a blank where the request had a T
        // and the plain texts would differ.
        if (it.key() == "date" || it.key() == "deadline") {
            QCOMPARE(asInstant(back.toString()), asInstant(it.value().toString()));
        } else {
            // A JSON document needs an array or an object at its top, so each value is wrapped in
            // an array just to print it in the message.
            QVERIFY2(back == it.value(),
                     qPrintable(QStringLiteral("field %1: sent %2, got %3")
                                    .arg(it.key(), QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact),
                                         QJsonDocument(QJsonArray{back}).toJson(QJsonDocument::Compact))));
        }
    }
}

// The body is taken by value, so the caller's copy stays without a user or keeps the one it had. A
// user already in the body is replaced.
QJsonObject withUser(QJsonObject body, const QString &userId)
{
    body.insert("user", userId);
    return body;
}
}

// Runs its cases against one server started in initTestCase, with a verified owner, a second
// verified user and an unverified one. Their tokens are used throughout, while cleanup removes the
// synced records after each data row. QtTest calls the slots in the order declared here, and that
// order matters: mailLogWritesVerificationToken verifies the third account, so signIn and
// appConfig, which need it unverified, must stand before it. The demo account cases use a server
// or a data folder of their own.
class TestServerAccess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void signIn_data();
    void signIn();
    void ownerOnlyAccess_data();
    void ownerOnlyAccess();
    void zeroAndFalseAccepted_data();
    void zeroAndFalseAccepted();
    void textLimits_data();
    void textLimits();
    void userRecordsArePrivate();
    void batchUpsertKeepsOwnerRules_data();
    void batchUpsertKeepsOwnerRules();
    void unverifiedAccountLockedOut_data();
    void unverifiedAccountLockedOut();
    void appConfig_data();
    void appConfig();
    void mailLogWritesVerificationToken();
    void devMailLogRefusedOffLoopback_data();
    void devMailLogRefusedOffLoopback();
    void demoAccountCreatedOnce();
    void newDemoPasswordRefusedElsewhere_data();
    void newDemoPasswordRefusedElsewhere();
    void googleProviderFollowsEnv();

private:
    PbTestServer m_server;
    QString m_ownerId;
    QString m_otherId;
    QString m_ownerToken;
    QString m_otherToken;
    QString m_unverifiedToken;
    // Counts the accounts made by unverifiedAccountLockedOut so that each gets its own address.
    // The accounts outlast cleanup, so an address cannot be used twice.
    int m_lockedOutUsers = 0;
};

void TestServerAccess::initTestCase()
{
    // All settings are made before start(), because a process receives its environment when it is
    // launched. The two keys are made-up values that appConfig expects back unchanged.
    m_server.setEnv("FENVARO_GEMINI_API_KEY", "gemini-test-key");
    m_server.setEnv("FENVARO_MIMO_API_KEY", "mimo-test-key");
    // The service addresses lead to a port on which nothing answers, so no test can reach a real
    // service by accident.
    m_server.setEnv("FENVARO_MIMO_BASE_URL", deadBase() + "/mimo");
    m_server.setEnv("FENVARO_GOOGLE_CLIENT_ID", "test-client-id");
    m_server.setEnv("FENVARO_GOOGLE_CLIENT_SECRET", "test-client-secret");
    m_server.setEnv("FENVARO_GOOGLE_AUTH_URL", fakeGoogleAuth());
    m_server.setEnv("FENVARO_GOOGLE_TOKEN_URL", deadBase() + "/fake-google/token");
    m_server.setEnv("FENVARO_GOOGLE_USERINFO_URL", deadBase() + "/fake-google/userinfo");
    // With this switch the server writes its mails to its output, where
    // mailLogWritesVerificationToken looks for them.
    m_server.setServeArgs({"--dev-mail-log"});
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));

    m_ownerId = m_server.createUser(kOwnerEmail, kPassword, "Pemilik", true);
    m_otherId = m_server.createUser(kOtherEmail, kPassword, "Orang Lain", true);
    // The id of this account is not kept, as later tests reach it by address or token. It is still
    // checked, so a failed creation shows up here and not in a later test.
    QVERIFY(!m_server.createUser(kUnverifiedEmail, kPassword, "Belum", false).isEmpty());
    QVERIFY(!m_ownerId.isEmpty());
    QVERIFY(!m_otherId.isEmpty());
    m_ownerToken = m_server.authToken(kOwnerEmail, kPassword);
    m_otherToken = m_server.authToken(kOtherEmail, kPassword);
    // Signing in works for an account that is not yet verified, so a token is expected for it as
    // well.
    m_unverifiedToken = m_server.authToken(kUnverifiedEmail, kPassword);
    QVERIFY(!m_ownerToken.isEmpty());
    QVERIFY(!m_otherToken.isEmpty());
    QVERIFY(!m_unverifiedToken.isEmpty());
}

// Each access case starts from empty collections, even after a failure.
void TestServerAccess::cleanup()
{
    // The records can be removed only through the server, so there is nothing to do when it is
    // down.
    if (!m_server.isRunning())
        return;
    for (const QString &collection : kCollections) {
        int status = 0;
        // The superuser sees the records of every user, so one list per collection finds them all,
        // up to 1000. A user's token would leave the others' records behind.
        const QJsonObject list =
            m_server.request("GET", recordsPath(collection) + "?perPage=1000", {}, m_server.superuserToken(), &status);
        for (const QJsonValue &item : list.value("items").toArray())
            m_server.request("DELETE", recordsPath(collection, item.toObject().value("id").toString()), {},
                             m_server.superuserToken());
    }
}

void TestServerAccess::signIn_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("verified");

    QTest::addRow("verified user") << kOwnerEmail << kPassword << 200 << true;
    // The server lets an unverified account sign in; the client reads
    // "verified" from the answer and refuses it there.
    QTest::addRow("unverified user") << kUnverifiedEmail << kPassword << 200 << false;
    // A wrong password and an unknown address get the same status, so the status does not tell a
    // caller which addresses have an account.
    QTest::addRow("wrong password") << kOwnerEmail << QStringLiteral("salah-sekali") << 400 << false;
    QTest::addRow("unknown e-mail") << QStringLiteral("siapa@test.local") << kPassword << 400 << false;
}

void TestServerAccess::signIn()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(bool, verified);

    int got = 0;
    const QJsonObject answer = m_server.request("POST", "/api/collections/users/auth-with-password",
                                                {{"identity", email}, {"password", password}}, {}, &got);
    QCOMPARE(got, status);
    // A refused sign-in has no token or record to look at, so its row ends here and its "verified"
    // value is not used.
    if (status != 200)
        return;
    QVERIFY(!answer.value("token").toString().isEmpty());
    const QJsonObject record = answer.value("record").toObject();
    QCOMPARE(record.value("email").toString(), email);
    QCOMPARE(record.value("verified").toBool(), verified);

    // The token works for a request of that user.
    int listStatus = 0;
    // An unverified account gets 200 here too: a list hides records by leaving them out and does
    // not answer with an error.
    m_server.request("GET", listPath("transactions_sync", record.value("id").toString()), {},
                     answer.value("token").toString(), &listStatus);
    QCOMPARE(listStatus, 200);
}

void TestServerAccess::ownerOnlyAccess_data()
{
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QJsonObject>("change");
    QTest::addColumn<bool>("anonymous");

    // Each case holds a full body and a small change whose value differs from the body's. If a
    // forbidden change got through, the later comparison with the body would notice it.
    const struct
    {
        const char *collection;
        QJsonObject body;
        QJsonObject change;
    } cases[] = {
        {"transactions_sync",
         {{"amount", 50000},
          {"is_expense", true},
          {"category", "Makanan"},
          {"date", "2024-05-01T03:04:05.000Z"},
          {"note", "beli kopi"},
          {"local_id", 7}},
         {{"note", "beli teh"}}},
        {"budgets",
         {{"category", "Makanan"},
          {"amount", 1500000},
          {"period", "monthly"},
          {"warning_threshold", 0.75},
          {"local_id", 3}},
         {{"amount", 2000000}}},
        {"goals",
         {{"name", "Liburan"},
          {"target_amount", 5000000},
          {"current_amount", 250000},
          {"deadline", "2025-12-31T17:00:00.000Z"},
          {"icon_name", "plane"},
          {"color_value", 4288585374.0},
          {"local_id", 2}},
         {{"current_amount", 300000}}},
        {"categories",
         {{"name", "Makanan"},
          {"is_expense", true},
          {"icon_name", "utensils"},
          {"color_value", 4288585374.0},
          {"local_id", 1}},
         {{"name", "Makan"}}},
    };
    // Each case gives two rows, one for another signed-in user and one for a caller without a
    // token, so four collections make eight rows.
    for (const auto &c : cases) {
        QTest::addRow("%s, other user", c.collection)
            << QString::fromLatin1(c.collection) << c.body << c.change << false;
        QTest::addRow("%s, anonymous", c.collection) << QString::fromLatin1(c.collection) << c.body << c.change << true;
    }
}

void TestServerAccess::ownerOnlyAccess()
{
    QFETCH(QString, collection);
    QFETCH(QJsonObject, body);
    QFETCH(QJsonObject, change);
    QFETCH(bool, anonymous);
    // An empty token stands for a caller who is not signed in. Such a caller has no id either, so
    // the steps that need one are skipped below.
    const QString intruderToken = anonymous ? QString() : m_otherToken;
    const QString intruderId = anonymous ? QString() : m_otherId;
    int status = 0;

    // The owner starts with an empty list.
    QJsonObject list = m_server.request("GET", listPath(collection, m_ownerId), {}, m_ownerToken, &status);
    QCOMPARE(status, 200);
    // Relies on cleanup after the row before. A record left over would also spoil the counts of
    // one further down.
    QCOMPARE(list.value("items").toArray().size(), 0);

    const QJsonObject created =
        m_server.request("POST", recordsPath(collection), withUser(body, m_ownerId), m_ownerToken, &status);
    QCOMPARE(status, 200);
    const QString id = created.value("id").toString();
    QVERIFY(!id.isEmpty());
    // The answer must name the owner and hold each field as it was sent, so the later checks start
    // from a known state.
    QCOMPARE(created.value("user").toString(), m_ownerId);
    verifyFields(body, created);

    list = m_server.request("GET", listPath(collection, m_ownerId), {}, m_ownerToken, &status);
    QCOMPARE(status, 200);
    QCOMPARE(list.value("items").toArray().size(), 1);

    // The intruder sees nothing, even when asking for the owner's records
    // by name or without any filter.
    list = m_server.request("GET", listPath(collection, m_ownerId), {}, intruderToken, &status);
    QCOMPARE(status, 200);
    QCOMPARE(list.value("items").toArray().size(), 0);
    list = m_server.request("GET", recordsPath(collection), {}, intruderToken, &status);
    QCOMPARE(status, 200);
    QCOMPARE(list.value("items").toArray().size(), 0);

    // Reading, changing and deleting a foreign record all give 404, just as for an id that does
    // not exist. The answer thus does not reveal that the record is there.
    m_server.request("GET", recordsPath(collection, id), {}, intruderToken, &status);
    QCOMPARE(status, 404);
    m_server.request("PATCH", recordsPath(collection, id), change, intruderToken, &status);
    QCOMPARE(status, 404);
    if (!anonymous) {
        // Taking the record over by naming oneself as its owner.
        m_server.request("PATCH", recordsPath(collection, id), withUser(change, intruderId), intruderToken, &status);
        QCOMPARE(status, 404);
    }
    m_server.request("DELETE", recordsPath(collection, id), {}, intruderToken, &status);
    QCOMPARE(status, 404);
    // Creating in the owner's name is refused with 400 and not 404, because here there is no
    // existing record to hide.
    m_server.request("POST", recordsPath(collection), withUser(body, m_ownerId), intruderToken, &status);
    QCOMPARE(status, 400);

    // Nothing of that reached the owner's record.
    const QJsonObject unchanged = m_server.request("GET", recordsPath(collection, id), {}, m_ownerToken, &status);
    QCOMPARE(status, 200);
    QCOMPARE(unchanged.value("user").toString(), m_ownerId);
    verifyFields(body, unchanged);
    list = m_server.request("GET", listPath(collection, m_ownerId), {}, m_ownerToken, &status);
    QCOMPARE(list.value("items").toArray().size(), 1);

    if (!anonymous) {
        // The same body in the intruder's own name is fine, and stays theirs.
        m_server.request("POST", recordsPath(collection), withUser(body, intruderId), intruderToken, &status);
        QCOMPARE(status, 200);
        // Two records now exist, one for each user. The owner's list without a filter must still
        // hold one, so the server itself does the separating.
        list = m_server.request("GET", recordsPath(collection), {}, m_ownerToken, &status);
        QCOMPARE(list.value("items").toArray().size(), 1);
    }

    // The owner cannot hand the record to someone else either.
    m_server.request("PATCH", recordsPath(collection, id), withUser(change, m_otherId), m_ownerToken, &status);
    QCOMPARE(status, 404);
    const QJsonObject updated = m_server.request("PATCH", recordsPath(collection, id), change, m_ownerToken, &status);
    QCOMPARE(status, 200);
    verifyFields(change, updated);
    m_server.request("PATCH", recordsPath(collection, id), withUser(change, m_ownerId), m_ownerToken, &status);
    QCOMPARE(status, 200);

    // 204 means deleted with no content to return. The read after it must give 404 for the owner
    // as well.
    m_server.request("DELETE", recordsPath(collection, id), {}, m_ownerToken, &status);
    QCOMPARE(status, 204);
    m_server.request("GET", recordsPath(collection, id), {}, m_ownerToken, &status);
    QCOMPARE(status, 404);
}

// PocketBase counts 0, false and empty text as blank when a field is marked as required. These
// bodies hold such values, so the test fails if one of these fields is made required.
void TestServerAccess::zeroAndFalseAccepted_data()
{
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QJsonObject>("body");

    // The transaction has no date, and the goal below has no deadline, so both fields may also be
    // left out altogether.
    QTest::addRow("transactions_sync")
        << "transactions_sync"
        << QJsonObject{{"amount", 0}, {"is_expense", false}, {"category", "Gaji"}, {"note", ""}, {"local_id", 0}};
    QTest::addRow("budgets") << "budgets"
                             << QJsonObject{{"category", "Makanan"},
                                            {"amount", 0},
                                            {"period", "monthly"},
                                            {"warning_threshold", 0},
                                            {"local_id", 0}};
    QTest::addRow("goals") << "goals"
                           << QJsonObject{{"name", "Dana darurat"}, {"target_amount", 0}, {"current_amount", 0},
                                          {"icon_name", ""},        {"color_value", 0},   {"local_id", 0}};
    QTest::addRow("categories")
        << "categories"
        << QJsonObject{{"name", "Gaji"}, {"is_expense", false}, {"icon_name", ""}, {"color_value", 0}, {"local_id", 0}};
}

void TestServerAccess::zeroAndFalseAccepted()
{
    QFETCH(QString, collection);
    QFETCH(QJsonObject, body);

    int status = 0;
    const QJsonObject created =
        m_server.request("POST", recordsPath(collection), withUser(body, m_ownerId), m_ownerToken, &status);
    // On failure the server's own answer is printed, which names the refused field.
    QVERIFY2(status == 200, QJsonDocument(created).toJson(QJsonDocument::Compact).constData());
    verifyFields(body, created);
}

void TestServerAccess::textLimits_data()
{
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QJsonObject>("body");

    // The four bodies are valid as they stand, so a refusal in the test can come only from the one
    // field that is made too long.
    const QJsonObject transaction{{"amount", 1000}, {"category", "Makanan"}, {"note", ""}, {"local_id", 1}};
    const QJsonObject budget{{"category", "Makanan"}, {"amount", 5000}, {"period", "monthly"}, {"local_id", 1}};
    const QJsonObject goal{{"name", "Rumah"}, {"target_amount", 9000}, {"icon_name", "home"}, {"local_id", 1}};
    const QJsonObject category{{"name", "Kopi"}, {"is_expense", true}, {"icon_name", "coffee"}, {"local_id", 1}};
    // The limits come from the client's TextLimits, not from numbers written here, so a change on
    // one side alone makes the test fail. The cast matches the int column, since QtTest needs the
    // exact type.
    QTest::addRow("transaction note") << "transactions_sync"
                                      << "note" << int(TextLimits::noteLength) << transaction;
    QTest::addRow("transaction category") << "transactions_sync"
                                          << "category" << int(TextLimits::categoryLength) << transaction;
    QTest::addRow("budget category") << "budgets"
                                     << "category" << int(TextLimits::categoryLength) << budget;
    // The period is held to a length and not to fixed words: the test fills it with a run of x and
    // expects it to be stored.
    QTest::addRow("budget period") << "budgets"
                                   << "period" << int(TextLimits::keyLength) << budget;
    QTest::addRow("goal name") << "goals"
                               << "name" << int(TextLimits::goalNameLength) << goal;
    QTest::addRow("goal icon") << "goals"
                               << "icon_name" << int(TextLimits::keyLength) << goal;
    QTest::addRow("category name") << "categories"
                                   << "name" << int(TextLimits::categoryNameLength) << category;
    QTest::addRow("category icon") << "categories"
                                   << "icon_name" << int(TextLimits::keyLength) << category;
}

// The server holds each synced text to the client's own limit: one
// character more is refused, so what the client cuts to always syncs.
void TestServerAccess::textLimits()
{
    QFETCH(QString, collection);
    QFETCH(QString, field);
    QFETCH(int, limit);
    QFETCH(QJsonObject, body);

    // Replaces one text in an otherwise valid body and posts it as the owner. Both the refused and
    // the accepted attempt go through here, so they differ in the text alone.
    auto post = [&](const QString &text, int *status) {
        QJsonObject b = withUser(body, m_ownerId);
        b.insert(field, text);
        return m_server.request("POST", recordsPath(collection), b, m_ownerToken, status);
    };
    // One character too many is the smallest breach. With a limit of 50, for example, this makes
    // 51 characters.
    const QString overLong = QString(limit + 1, QLatin1Char('x'));
    int status = 0;
    QJsonObject answer = post(overLong, &status);
    QCOMPARE(status, 400);
    // The status alone could have another cause. The error code under this field's name shows that
    // the length of this very text was refused.
    QCOMPARE(answer.value("data").toObject().value(field).toObject().value("code").toString(),
             QStringLiteral("validation_max_text_constraint"));

    // Uses the client's own cutting function and not a string built to the right length, so the
    // client's result is what the server has to accept and return whole.
    const QString cut = TextLimits::cut(overLong, limit);
    answer = post(cut, &status);
    QVERIFY2(status == 200, QJsonDocument(answer).toJson(QJsonDocument::Compact).constData());
    QCOMPARE(answer.value(field).toString(), cut);
}

void TestServerAccess::userRecordsArePrivate()
{
    int status = 0;
    const QJsonObject own = m_server.request("GET", recordsPath("users", m_ownerId), {}, m_ownerToken, &status);
    QCOMPARE(status, 200);
    QCOMPARE(own.value("name").toString(), QStringLiteral("Pemilik"));
    // The owner's own record must carry the avatar field. The check is for its presence, so the
    // value may be blank.
    QVERIFY(own.contains("avatar"));

    // A verified user and an anonymous caller get the same 404, so neither can tell whether an
    // account with this id exists.
    m_server.request("GET", recordsPath("users", m_ownerId), {}, m_otherToken, &status);
    QCOMPARE(status, 404);
    m_server.request("GET", recordsPath("users", m_ownerId), {}, {}, &status);
    QCOMPARE(status, 404);
    m_server.request("PATCH", recordsPath("users", m_ownerId), {{"name", "Diambil alih"}}, m_otherToken, &status);
    QCOMPARE(status, 404);
    m_server.request("DELETE", recordsPath("users", m_ownerId), {}, m_otherToken, &status);
    QCOMPARE(status, 404);

    // The list has no filter and several accounts exist by now, yet it must hold just the caller's
    // own record.
    const QJsonObject list = m_server.request("GET", recordsPath("users"), {}, m_otherToken, &status);
    QCOMPARE(status, 200);
    const QJsonArray items = list.value("items").toArray();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().toObject().value("id").toString(), m_otherId);

    // Registration stays open to anyone.
    m_server.request("POST", recordsPath("users"),
                     {{"email", "baru@test.local"},
                      {"password", kPassword},
                      {"passwordConfirm", kPassword},
                      {"name", "Baru"},
                      {"emailVisibility", true}},
                     {}, &status);
    QCOMPARE(status, 200);
}

void TestServerAccess::batchUpsertKeepsOwnerRules_data()
{
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QJsonObject>("body");
    QTest::addRow("transactions_sync") << "transactions_sync"
                                       << QJsonObject{{"amount", 1000}, {"category", "Makanan"}, {"local_id", 4}};
    QTest::addRow("budgets") << "budgets" << QJsonObject{{"category", "Makanan"}, {"amount", 5000}, {"local_id", 4}};
    QTest::addRow("goals") << "goals" << QJsonObject{{"name", "Rumah"}, {"target_amount", 9000}, {"local_id", 4}};
    QTest::addRow("categories") << "categories" << QJsonObject{{"name", "Kopi"}, {"is_expense", true}, {"local_id", 4}};
}

// A batch upsert ("PUT") creates under the given id or updates the record of
// that id: each sub-request passes the create or the update rule, and one
// refused sub-request leaves the whole batch unapplied.
void TestServerAccess::batchUpsertKeepsOwnerRules()
{
    QFETCH(QString, collection);
    QFETCH(QJsonObject, body);
    // Turns each body into a PUT on the collection's address; the record id is in the body, not in
    // the address. The raw request is used because the answer to a batch is a JSON array. If the
    // answer is something else, an empty array comes back, so a refusal is judged by its status.
    auto batch = [&](const QList<QJsonObject> &bodies, const QString &token, int *status) {
        QJsonArray requests;
        for (const QJsonObject &b : bodies)
            requests.append(QJsonObject{{"method", "PUT"}, {"url", recordsPath(collection)}, {"body", b}});
        const QByteArray raw = m_server.requestRaw(
            "POST", "/api/batch", QJsonDocument(QJsonObject{{"requests", requests}}).toJson(), token, status);
        return QJsonDocument::fromJson(raw).array();
    };
    // With an empty user the field is left out altogether. This makes the case in which someone
    // changes a record without saying whose it is.
    auto withId = [&](const QString &id, const QString &user, QJsonObject b) {
        b.insert("id", id);
        if (!user.isEmpty())
            b.insert("user", user);
        return b;
    };
    // The client chooses these ids itself, each fifteen characters long. A PUT under a new id
    // creates the record, and one under a known id updates it.
    const QString ownId = "ownerrecord0001";
    const QString secondId = "ownerrecord0002";
    int status = 0;

    // The owner creates two records, then updates one of them the same way.
    QJsonArray answer =
        batch({withId(ownId, m_ownerId, body), withId(secondId, m_ownerId, body)}, m_ownerToken, &status);
    QCOMPARE(status, 200);
    QCOMPARE(answer.size(), 2);
    // Each part of the batch reports its own status, in addition to the status of the whole
    // request.
    QCOMPARE(answer.at(0).toObject().value("status").toInt(), 200);
    QJsonObject changed = body;
    // Raising local_id from 4 to 5 shows that the second PUT took effect. It also sets a mark for
    // later, since the refused bodies all carry 4.
    changed.insert("local_id", 5);
    answer = batch({withId(ownId, m_ownerId, changed)}, m_ownerToken, &status);
    QCOMPARE(status, 200);
    QJsonObject record = m_server.request("GET", recordsPath(collection, ownId), {}, m_ownerToken, &status);
    QCOMPARE(record.value("local_id").toInt(), 5);

    // Another user can neither take the record over nor change it, nor
    // create one in the owner's name; anonymous batches fare no better. A
    // valid write in the same batch is not applied either.
    const QString freshId = "intruderrec0001";
    // The four cases are: claiming the owner's record, changing it without naming a user, creating
    // a record in the owner's name, and an upsert without a token. The first three begin with a
    // write that would be valid alone, to show that it falls with the rest.
    const struct
    {
        QString token;
        QList<QJsonObject> bodies;
    } refused[] = {
        {m_otherToken, {withId(freshId, m_otherId, body), withId(ownId, m_otherId, body)}},
        {m_otherToken, {withId(freshId, m_otherId, body), withId(ownId, QString(), body)}},
        {m_otherToken, {withId(freshId, m_otherId, body), withId("intruderrec0002", m_ownerId, body)}},
        {QString(), {withId(ownId, m_ownerId, body)}},
    };
    for (const auto &r : refused) {
        batch(r.bodies, r.token, &status);
        // Any error status will do here. What counts is the state of the records, which is checked
        // after the loop.
        QVERIFY2(status >= 400, qPrintable(QString::number(status)));
    }
    record = m_server.request("GET", recordsPath(collection, ownId), {}, m_ownerToken, &status);
    QCOMPARE(record.value("user").toString(), m_ownerId);
    // Still 5, so none of the refused bodies was written, not even for a short time before a later
    // batch.
    QCOMPARE(record.value("local_id").toInt(), 5);
    // Asked as superuser, who sees all records. A 404 therefore means that the record does not
    // exist, while for a user it could also mean that it is hidden.
    m_server.request("GET", recordsPath(collection, freshId), {}, m_server.superuserToken(), &status);
    QCOMPARE(status, 404);
    m_server.request("GET", recordsPath(collection, "intruderrec0002"), {}, m_server.superuserToken(), &status);
    QCOMPARE(status, 404);
}

void TestServerAccess::unverifiedAccountLockedOut_data()
{
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QJsonObject>("body");
    QTest::addRow("transactions_sync") << "transactions_sync"
                                       << QJsonObject{{"amount", 1000}, {"category", "Makanan"}, {"local_id", 8}};
    QTest::addRow("budgets") << "budgets" << QJsonObject{{"category", "Makanan"}, {"amount", 5000}, {"local_id", 8}};
    QTest::addRow("goals") << "goals" << QJsonObject{{"name", "Rumah"}, {"target_amount", 9000}, {"local_id", 8}};
    QTest::addRow("categories") << "categories" << QJsonObject{{"name", "Kopi"}, {"is_expense", true}, {"local_id", 8}};
}

// Anyone can register and sign in before confirming the address: such an
// account must not reach even its own records until it is verified, and
// from then on its same token works as any owner's.
void TestServerAccess::unverifiedAccountLockedOut()
{
    QFETCH(QString, collection);
    QFETCH(QJsonObject, body);
    // The counter is raised first, so the addresses run belum1, belum2 and so on, one new account
    // for each data row. The row verifies its account at the end, so the next row could not use it
    // again.
    const QString email = QStringLiteral("belum%1@test.local").arg(++m_lockedOutUsers);
    const QString userId = m_server.createUser(email, kPassword, "Belum", false);
    QVERIFY(!userId.isEmpty());
    const QString token = m_server.authToken(email, kPassword);
    QVERIFY(!token.isEmpty());
    int status = 0;
    // The superuser creates the record in the account's name, because the account may not do so
    // itself. Without it the empty list and the 404 answers below would prove nothing.
    const QString id =
        m_server.request("POST", recordsPath(collection), withUser(body, userId), m_server.superuserToken(), &status)
            .value("id")
            .toString();
    QCOMPARE(status, 200);
    QJsonObject change = body;
    // The stored record has local_id 8 and the attempted change 9, so the value read later tells
    // whether the change got through.
    change.insert("local_id", 9);

    // The same pattern as for a stranger: an empty list with 200, then 404 for a single record and
    // 400 for creating one, though the record is the account's own.
    QJsonObject list = m_server.request("GET", listPath(collection, userId), {}, token, &status);
    QCOMPARE(status, 200);
    QCOMPARE(list.value("items").toArray().size(), 0);
    m_server.request("GET", recordsPath(collection, id), {}, token, &status);
    QCOMPARE(status, 404);
    m_server.request("PATCH", recordsPath(collection, id), change, token, &status);
    QCOMPARE(status, 404);
    m_server.request("DELETE", recordsPath(collection, id), {}, token, &status);
    QCOMPARE(status, 404);
    m_server.request("POST", recordsPath(collection), withUser(body, userId), token, &status);
    QCOMPARE(status, 400);
    QJsonObject upsertBody = withUser(body, userId);
    // The id is not in use, so this upsert would create a record. The batch route must not offer a
    // way round the refusal given just above.
    upsertBody.insert("id", "unverifiedrec01");
    const QJsonObject upsert{{"method", "PUT"}, {"url", recordsPath(collection)}, {"body", upsertBody}};
    m_server.requestRaw("POST", "/api/batch", QJsonDocument(QJsonObject{{"requests", QJsonArray{upsert}}}).toJson(),
                        token, &status);
    QVERIFY2(status >= 400, qPrintable(QString::number(status)));
    list = m_server.request("GET", recordsPath(collection) + "?perPage=1000", {}, m_server.superuserToken(), &status);
    // One record with local_id 8 means that the plain create, the upsert, the change and the
    // deletion all failed. The count of one also relies on cleanup having emptied the collection
    // after the row before.
    QCOMPARE(list.value("items").toArray().size(), 1);
    QCOMPARE(list.value("items").toArray().first().toObject().value("local_id").toInt(), 8);

    // From here on the same token is used without a new sign-in, so the rules must look at the
    // account's present state and not at the state when the token was issued.
    m_server.request("PATCH", recordsPath("users", userId), {{"verified", true}}, m_server.superuserToken(), &status);
    QCOMPARE(status, 200);
    list = m_server.request("GET", listPath(collection, userId), {}, token, &status);
    QCOMPARE(status, 200);
    QCOMPARE(list.value("items").toArray().size(), 1);
    m_server.request("PATCH", recordsPath(collection, id), change, token, &status);
    QCOMPARE(status, 200);
    // The very request that was refused with 400 above now succeeds, so the refusal was due to the
    // missing verification and not to the body.
    m_server.request("POST", recordsPath(collection), withUser(body, userId), token, &status);
    QCOMPARE(status, 200);
    m_server.request("DELETE", recordsPath(collection, id), {}, token, &status);
    QCOMPARE(status, 204);
}

// A caller the server cannot identify gets 401, and one it knows but does not admit gets 403. The
// superuser is among the latter: the route serves verified users, not administrators.
void TestServerAccess::appConfig_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<int>("status");

    QTest::addRow("signed-in user") << "user" << 200;
    QTest::addRow("unverified user") << "unverified" << 403;
    QTest::addRow("anonymous") << "none" << 401;
    QTest::addRow("invalid token") << "garbage" << 401;
    QTest::addRow("superuser") << "superuser" << 403;
}

void TestServerAccess::appConfig()
{
    QFETCH(QString, caller);
    QFETCH(int, status);

    // The caller "none" matches no branch, so its token stays empty and the request goes out
    // without a sign-in.
    QString token;
    if (caller == "user")
        token = m_ownerToken;
    else if (caller == "unverified")
        token = m_unverifiedToken;
    else if (caller == "garbage")
        token = QStringLiteral("not-a-token");
    else if (caller == "superuser")
        token = m_server.superuserToken();

    int got = 0;
    const QJsonObject answer = m_server.request("GET", "/api/fenvaro/app-config", {}, token, &got);
    QCOMPARE(got, status);
    if (status == 200) {
        // The whole object is compared, so an additional key in the answer would fail the test
        // too. The outer parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(answer, (QJsonObject{{"gemini_api_key", "gemini-test-key"},
                                      {"mimo_api_key", "mimo-test-key"},
                                      {"mimo_base_url", deadBase() + "/mimo"}}));
    } else {
        // A refusal must not carry the keys along with its error.
        QVERIFY(!answer.contains("gemini_api_key"));
    }
}

void TestServerAccess::mailLogWritesVerificationToken()
{
    int status = 0;
    // Sent without a token, as someone who has just registered would do it.
    m_server.request("POST", "/api/collections/users/request-verification", {{"email", kUnverifiedEmail}}, {}, &status);
    QCOMPARE(status, 204);
    // The answer to the request and the server's output arrive separately, so the test waits for
    // the address to appear before it reads the log.
    QVERIFY2(m_server.waitForOutput(kUnverifiedEmail.toUtf8()), m_server.output().constData());

    const QString out = QString::fromUtf8(m_server.output());
    // The dot does not match a line break, so kind, address and token must all stand on one line
    // and belong to the same mail. The address is escaped because its own dot would otherwise
    // match any character. The token is the first captured group and ends at the next blank.
    const QRegularExpression line(QStringLiteral("outgoing mail \\(not sent\\).*kind=verification.*to=%1.*token=(\\S+)")
                                      .arg(QRegularExpression::escape(kUnverifiedEmail)));
    const QRegularExpressionMatch m = line.match(out);
    QVERIFY2(m.hasMatch(), qPrintable(out));
    // Its link leads to the address this server serves, not to PocketBase's default host.
    QVERIFY2(m.captured(0).contains(QStringLiteral("links=%1/").arg(m_server.baseUrl())), qPrintable(m.captured(0)));

    // The logged token really verifies the account.
    m_server.request("POST", "/api/collections/users/confirm-verification", {{"token", m.captured(1)}}, {}, &status);
    QCOMPARE(status, 204);
    const QJsonObject auth = m_server.request("POST", "/api/collections/users/auth-with-password",
                                              {{"identity", kUnverifiedEmail}, {"password", kPassword}}, {}, &status);
    QCOMPARE(status, 200);
    QCOMPARE(auth.value("record").toObject().value("verified").toBool(), true);
}

void TestServerAccess::devMailLogRefusedOffLoopback_data()
{
    QTest::addColumn<QStringList>("args");

    QTest::addRow("all IPv4 interfaces") << QStringList{"--http=0.0.0.0:0"};
    QTest::addRow("empty host") << QStringList{"--http=:0"};
    QTest::addRow("all IPv6 interfaces") << QStringList{"--http=[::]:0"};
    QTest::addRow("non-loopback address") << QStringList{"--http=192.0.2.1:0"};
    // The domain is a plain argument without --http, so the check must not look at that option
    // alone.
    QTest::addRow("serving a domain") << QStringList{"fenvaro.example"};
}

void TestServerAccess::devMailLogRefusedOffLoopback()
{
    QFETCH(QStringList, args);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray out;
    // Starts a second process with a data folder of its own, so the shared server keeps running
    // beside it.
    const int code =
        m_server.runCommand(QStringList{"serve", "--dev-mail-log", "--dir=" + dir.path()} + args, &out, 20000);
    // An exit code above 0 could also come from an address that cannot be opened. The message
    // shows that the switch itself was the reason.
    QVERIFY2(code > 0, out.constData());
    QVERIFY2(out.contains("--dev-mail-log is refused"), out.constData());
}

// Uses its own server, because the test stops and restarts it several times. The data folder stays
// the same throughout, and so the account must last from one start to the next.
void TestServerAccess::demoAccountCreatedOnce()
{
    PbTestServer demo;
    demo.setServeArgs({"--demo-account"});
    QVERIFY2(demo.start(), qPrintable(demo.errorString()));
    QVERIFY(demo.waitForOutput("Demo account"));

    // The password is printed in this one line and captured up to the next blank. It is the only
    // way for the test to learn it.
    const QRegularExpression created(QStringLiteral("Demo account created: e-mail demo@fenvaro.test password (\\S+)"));
    const QRegularExpressionMatch m = created.match(QString::fromUtf8(demo.output()));
    QVERIFY2(m.hasMatch(), demo.output().constData());
    const QString password = m.captured(1);
    QVERIFY(password.size() >= 16);

    int status = 0;
    const QJsonObject auth = demo.request("POST", "/api/collections/users/auth-with-password",
                                          {{"identity", "demo@fenvaro.test"}, {"password", password}}, {}, &status);
    QCOMPARE(status, 200);
    const QJsonObject record = auth.value("record").toObject();
    // The demo account must be usable at once, without a confirmation mail, so it is created as
    // verified.
    QCOMPARE(record.value("verified").toBool(), true);
    QCOMPARE(record.value("name").toString(), QStringLiteral("Demo"));

    // A later start keeps the account and never prints a password again.
    demo.stop();
    QVERIFY2(demo.start(), qPrintable(demo.errorString()));
    QVERIFY(demo.waitForOutput("Demo account"));
    QVERIFY2(demo.output().contains("Demo account demo@fenvaro.test exists"), demo.output().constData());
    // This needs output() to hold the text of the second run alone, since the first run did print
    // the password. The sign-in below then shows that the old password is still valid.
    QVERIFY(!demo.output().contains(password.toUtf8()));
    demo.request("POST", "/api/collections/users/auth-with-password",
                 {{"identity", "demo@fenvaro.test"}, {"password", password}}, {}, &status);
    QCOMPARE(status, 200);

    // A missed password is replaced by the command that note prints, run as
    // printed from another folder; the old one no longer signs in.
    const QRegularExpressionMatch hint = QRegularExpression(QStringLiteral("For a new password, run: ([^\\n]+)"))
                                             .match(QString::fromUtf8(demo.output()));
    QVERIFY2(hint.hasMatch(), demo.output().constData());
    QVERIFY2(hint.captured(1).contains(QFileInfo(PbTestServer::serverBinary()).canonicalFilePath()),
             qPrintable(hint.captured(1)));
    QVERIFY2(hint.captured(1).contains("--dir=" + demo.dataDir()), qPrintable(hint.captured(1)));
    // The server is stopped before the command changes the password in the same data folder, and
    // started again afterwards.
    demo.stop();
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    QProcess shell;
    shell.setWorkingDirectory(elsewhere.path());
    // Both output streams are joined, so the failure messages below also show what the command
    // wrote as errors.
    shell.setProcessChannelMode(QProcess::MergedChannels);
    // The line goes to a shell exactly as printed, so its quoting is tested too. Splitting it into
    // arguments here would hide a mistake in it.
    shell.start("/bin/sh", {"-c", hint.captured(1)});
    QVERIFY(shell.waitForFinished(30000));
    const QByteArray renewed = shell.readAll();
    QVERIFY2(shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0, renewed.constData());
    // The folder from which the command ran must stay empty. A data folder appearing here would
    // mean that --dir was not followed.
    QVERIFY2(QDir(elsewhere.path()).isEmpty(), renewed.constData());
    const QRegularExpressionMatch n =
        QRegularExpression(QStringLiteral("Demo account has a new password: e-mail demo@fenvaro.test password (\\S+)"))
            .match(QString::fromUtf8(renewed));
    QVERIFY2(n.hasMatch(), renewed.constData());
    QVERIFY(n.captured(1) != password);
    QVERIFY2(demo.start(), qPrintable(demo.errorString()));
    demo.request("POST", "/api/collections/users/auth-with-password",
                 {{"identity", "demo@fenvaro.test"}, {"password", password}}, {}, &status);
    // The old password now gets 400 and the new one 200, so it was replaced and not merely joined
    // by a second one.
    QCOMPARE(status, 400);
    const QJsonObject again =
        demo.request("POST", "/api/collections/users/auth-with-password",
                     {{"identity", "demo@fenvaro.test"}, {"password", n.captured(1)}}, {}, &status);
    QCOMPARE(status, 200);
    // Changing the password must leave the account verified, or the demo user could sign in but
    // not reach any records.
    QCOMPARE(again.value("record").toObject().value("verified").toBool(), true);
}

// A new password is given only where the demo account lives: a folder that
// is not the server's (run from the wrong place, a mistyped --dir) is left
// as it was, with no new data folder or database.
void TestServerAccess::newDemoPasswordRefusedElsewhere_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("withData");
    QTest::addColumn<QString>("message");

    // This folder is only named and never created, while the next row uses an existing folder
    // without content. Both must give the same message.
    QTest::addRow("no folder") << "pb_data" << false << "holds no server data";
    QTest::addRow("empty folder") << "" << false << "holds no server data";
    QTest::addRow("data without the demo account") << "" << true << "has no demo account";
}

void TestServerAccess::newDemoPasswordRefusedElsewhere()
{
    QFETCH(QString, folder);
    QFETCH(bool, withData);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString dataDir = folder.isEmpty() ? dir.path() : dir.filePath(folder);
    // Creating a superuser sets up a real database in the folder, but no demo account. This makes
    // the case in which the data is there and the account is not.
    if (withData)
        QCOMPARE(m_server.runCommand({"superuser", "upsert", "admin@test.local", kPassword, "--dir=" + dataDir}), 0);
    // Taken after the preparation, so the files made by the superuser command count as the state
    // before. The names come sorted, which lets the two lists be compared directly.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QByteArray out;
    const int code = m_server.runCommand({"demo-account", "--new-password", "--dir=" + dataDir}, &out);
    QVERIFY2(code > 0, out.constData());
    QVERIFY2(out.contains(message.toUtf8()), out.constData());
    // Rules out an account that was created or changed although the command ended with an error.
    QVERIFY2(!out.contains("Demo account has a new password") && !out.contains("Demo account created"),
             out.constData());
    // Compares the names in the temporary folder, so a new data folder or database left by the
    // refused command would be found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    if (withData) {
        // Still no demo account there: the plain command creates it now.
        QCOMPARE(m_server.runCommand({"demo-account", "--dir=" + dataDir}, &out), 0);
        QVERIFY2(out.contains("Demo account created"), out.constData());
    }
}

// Runs last: it restarts the shared server without the Google settings.
void TestServerAccess::googleProviderFollowsEnv()
{
    int status = 0;
    // Sent without a token, as a sign-in page would need it. The query limits the answer to its
    // oauth2 part.
    QJsonObject methods = m_server.request("GET", "/api/collections/users/auth-methods?fields=oauth2", {}, {}, &status);
    QCOMPARE(status, 200);
    QJsonArray providers = methods.value("oauth2").toObject().value("providers").toArray();
    QCOMPARE(providers.size(), 1);
    const QJsonObject google = providers.first().toObject();
    QCOMPARE(google.value("name").toString(), QStringLiteral("google"));
    const QUrl authUrl(google.value("authURL").toString());
    // The address is compared without its query, which the server adds to it. The client id within
    // the query is checked by itself.
    QCOMPARE(authUrl.adjusted(QUrl::RemoveQuery).toString(), fakeGoogleAuth());
    QCOMPARE(QUrlQuery(authUrl).queryItemValue("client_id"), QStringLiteral("test-client-id"));
    // The address is handed to anyone who asks, so it may hold the client id but not the secret.
    QVERIFY(!google.value("authURL").toString().contains("test-client-secret"));

    m_server.stop();
    // The settings are removed between stop and start, because a running process keeps the
    // environment it was given. The three Google addresses stay set, so it is the missing id and
    // secret that must switch the provider off.
    m_server.unsetEnv("FENVARO_GOOGLE_CLIENT_ID");
    m_server.unsetEnv("FENVARO_GOOGLE_CLIENT_SECRET");
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    methods = m_server.request("GET", "/api/collections/users/auth-methods?fields=oauth2", {}, {}, &status);
    QCOMPARE(status, 200);
    providers = methods.value("oauth2").toObject().value("providers").toArray();
    // Without its settings the provider must vanish from the list, so that the client is not
    // offered a sign-in that cannot work.
    QCOMPARE(providers.size(), 0);
}

// Builds the main function around an application object without a GUI. The generated file included
// after it is needed because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestServerAccess)
#include "test_server_access.moc"
