/*
 * Drives PbClient against a mocked network and checks both directions: the address, headers and
 * body of what is sent, and the result, exception or stored login that comes of the answer. A test
 * queues its answers on the mock first, then runs the client's coroutine through
 * TestSupport::wait, and last inspects the requests the mock recorded. Client, login store and
 * mock are built anew for each test function and data row, so neither recorded requests nor a
 * saved login carry over. Failures are expected as ClientResponseError, with status 0 when no HTTP
 * answer came.
 */
#include "core/clock.h"
#include "data/services/pocketbase/auth_store.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/pb_filter.h"

#include "mock_network_access_manager.h"
#include "coro_wait.h"
#include "test_main_support.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
const QString kId = QStringLiteral("abc123def456ghi");

// Sign-in and refresh answers share this shape, a token beside the record it belongs to. The
// record's id is what AuthStore::userId() is later compared with.
QJsonObject authAnswer(const QString &token)
{
    return QJsonObject{{QStringLiteral("token"), token},
                       {QStringLiteral("record"),
                        QJsonObject{{QStringLiteral("id"), kId}, {QStringLiteral("email"), QStringLiteral("a@b.co")}}}};
}

// Builds one list answer whose ids continue from offset: page(500, 20, 1000) holds r1000 to r1019.
// Both totals are -1, so a caller cannot learn from them when to stop and has to judge by the
// number of items. The page number stays 1 whichever page was asked for.
QJsonObject page(int perPage, int count, int offset = 0)
{
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("r%1").arg(offset + i)}});
    return QJsonObject{{QStringLiteral("page"), 1},
                       {QStringLiteral("perPage"), perPage},
                       {QStringLiteral("totalItems"), -1},
                       {QStringLiteral("totalPages"), -1},
                       {QStringLiteral("items"), items}};
}
} // namespace

class TestPbClient : public QObject
{
    Q_OBJECT
    MockNetworkAccessManager *m_nam = nullptr;
    AuthStore *m_store = nullptr;
    PbClient *m_client = nullptr;

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    void init()
    {
        // Qt Test calls init() before each test function and each data row. The client is built
        // last because it takes the store and the mock as arguments. The base address ends in a
        // slash on purpose, while the paths passed to send() begin with one.
        m_nam = new MockNetworkAccessManager(this);
        m_store = new AuthStore(this);
        m_client = new PbClient(QUrl(QStringLiteral("http://127.0.0.1:8090/")), m_store, m_nam, this);
    }
    void cleanup()
    {
        // The client goes first, since it was given the other two. Deleting a child also takes it
        // off its parent's list, so the test object does not delete it again. One test has already
        // deleted the client and left a null pointer, for which delete does nothing.
        delete m_client;
        delete m_store;
        delete m_nam;
        Clock::setNowForTesting({});
    }

    void headersAndTokenOnlyWhileValid_data()
    {
        QTest::addColumn<qint64>("expOffset");
        QTest::addColumn<bool>("sent");
        QTest::addRow("valid token sent") << qint64(3600) << true;
        QTest::addRow("expired token not sent") << qint64(-10) << false;
    }
    void headersAndTokenOnlyWhileValid()
    {
        QFETCH(qint64, expOffset);
        QFETCH(bool, sent);
        // The expiry is relative to the present second: +3600 gives a token good for an hour, -10
        // one that ran out ten seconds ago. The store accepts both, so the choice to send or
        // withhold the token is made when the request is built.
        const QString token = makeTestToken(QDateTime::currentSecsSinceEpoch() + expOffset);
        m_store->save(token, QJsonObject{{QStringLiteral("id"), kId}});
        m_nam->enqueueJson(200, {});
        TestSupport::wait(m_client->send("GET", QStringLiteral("/api/fenvaro/app-config")));
        const auto &req = m_nam->requests().first();
        // The base ends in "/" and the path starts with "/", yet the result must have a single
        // slash between port and "api".
        QCOMPARE(req.url.toString(), QStringLiteral("http://127.0.0.1:8090/api/fenvaro/app-config"));
        QCOMPARE(req.header("Accept-Language"), QByteArray("en-US"));
        QCOMPARE(req.hasHeader("Authorization"), sent);
        if (sent)
            QCOMPARE(req.header("Authorization"), token.toUtf8()); // raw JWT, no "Bearer"
        // With this policy Qt follows a redirect only to the same scheme, host and port, so the
        // Authorization header is not carried on to another server.
        QCOMPARE(req.request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::SameOriginRedirectPolicy));
    }

    void queryValuesKeepReservedCharacters()
    {
        m_nam->enqueueJson(200, page(30, 0));
        Pb::ListOptions o;
        // The placeholder {:n} is replaced by the value in double quotes. The value is made of
        // characters with a meaning in an address: "&" would start a new parameter, "#" would cut
        // the query off, and "%f" looks like a broken escape.
        o.filter =
            PbFilter::build(QStringLiteral("note = {:n}"), {{QStringLiteral("n"), QStringLiteral("a+b&c=d#e%f")}});
        TestSupport::wait(m_client->collection(QStringLiteral("transactions_sync")).getList(2, 50, o));
        const QUrlQuery q(m_nam->requests().first().url);
        // Decoding must give the filter back unchanged. QUrlQuery leaves a bare "+" as a plus, so
        // this comparison would pass even if the plus had gone out unencoded. That is why the
        // encoded address is checked separately.
        QCOMPARE(q.queryItemValue(QStringLiteral("filter"), QUrl::FullyDecoded),
                 QStringLiteral("note = \"a+b&c=d#e%f\""));
        // "+" must travel encoded, or the server reads it as a blank.
        QVERIFY(!m_nam->requests().first().url.toEncoded().contains('+'));
        QCOMPARE(q.queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(q.queryItemValue(QStringLiteral("perPage")), QStringLiteral("50"));
    }

    void errors_data()
    {
        // answerStatus, body and netError describe what the mock delivers; status and contains
        // describe the exception expected from it. A netError of 0 means no transport error.
        QTest::addColumn<int>("answerStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("netError");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("contains");
        QTest::addRow("bad credentials") << 400
                                         << QByteArray(
                                                R"({"status":400,"message":"Failed to authenticate.","data":{}})")
                                         << 0 << 400 << "Failed to authenticate.";
        QTest::addRow("too many requests")
            << 429 << QByteArray(R"({"status":429,"message":"Too Many Requests.","data":{}})") << 0 << 429
            << "too many";
        // The reason sits in data.email.code, below the general message. The error text has to
        // join field and code as "email: validation_not_unique", so the failing field can be told
        // from it.
        QTest::addRow("field errors named")
            << 400
            << QByteArray(
                   R"({"status":400,"message":"Failed to create record.","data":{"email":{"code":"validation_not_unique","message":"Value must be unique."}}})")
            << 0 << 400 << "email: validation_not_unique";
        // A gateway may answer with HTML. The status is kept, but the text is a general one as
        // there is no JSON message to quote.
        QTest::addRow("non json error body")
            << 502 << QByteArray("<html>bad gateway</html>") << 0 << 502 << "Something went wrong";
        // These three rows have no HTTP status at all, so the exception reports 0. Refused
        // connection and unknown host share one kind of text, while a time-out gets its own.
        QTest::addRow("refused connection")
            << 0 << QByteArray() << int(QNetworkReply::ConnectionRefusedError) << 0 << "connection";
        QTest::addRow("host not found") << 0 << QByteArray() << int(QNetworkReply::HostNotFoundError) << 0
                                        << "connection";
        QTest::addRow("socket time-out") << 0 << QByteArray() << int(QNetworkReply::TimeoutError) << 0 << "timeout";
        // A redirect that reaches the client as the final answer must count as an error, although
        // 302 is below 400.
        QTest::addRow("redirect left over") << 302 << QByteArray() << 0 << 302 << "redirect";
    }
    void errors()
    {
        QFETCH(int, answerStatus);
        QFETCH(QByteArray, body);
        QFETCH(int, netError);
        QFETCH(int, status);
        QFETCH(QString, contains);
        MockNetworkAccessManager::Answer a;
        a.status = answerStatus;
        a.body = body;
        a.error = QNetworkReply::NetworkError(netError);
        m_nam->enqueue(a);
        try {
            TestSupport::wait(m_client->send("GET", QStringLiteral("/api/x")));
            // Reached only if send() returned normally. QFAIL records the failure and returns from
            // the function; it does not throw, so the handler below cannot catch it.
            QFAIL("no error");
        } catch (const ClientResponseError &e) {
            QCOMPARE(e.status(), status);
            // Compared without regard to case: "too many" matches the server's "Too Many
            // Requests."
            QVERIFY2(e.message().contains(contains, Qt::CaseInsensitive), qPrintable(e.message()));
            // The server's address must stay out of the text, also for transport errors, where
            // Qt's own error strings often name the host.
            QVERIFY(!e.message().contains(QStringLiteral("127.0.0.1")));
            // The parsed body stays available to callers. Rows with HTML or no body are left out,
            // since they have no status field to read.
            if (status >= 400 && body.startsWith('{'))
                QCOMPARE(e.response().value(QStringLiteral("status")).toInt(), status);
        }
    }

    void stalledRequestTimesOut()
    {
        MockNetworkAccessManager::Answer a;
        // The mock leaves this reply open, so the request can end only through the 100 ms limit
        // set below. The limit belongs to this one call and keeps the test short.
        a.hang = true;
        m_nam->enqueue(a);
        Pb::SendOptions o;
        o.timeout = 100ms;
        try {
            TestSupport::wait(m_client->send("GET", QStringLiteral("/api/x"), o));
            QFAIL("no error");
        } catch (const ClientResponseError &e) {
            QCOMPARE(e.status(), 0);
            QVERIFY(e.message().contains(QStringLiteral("timeout")));
        }
    }

    // A request still out when its client goes (the program ends) fails at
    // once as cancelled, without the event loop: its caller unwinds instead
    // of staying suspended with everything it holds, and quietly: the
    // cancelled reply is closed, so its body is never read.
    void requestOutWhenTheClientGoesEnds()
    {
        // Any warning logged from here on fails the test. This checks the "quietly" part, as
        // reading from a closed reply makes Qt log one.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        MockNetworkAccessManager::Answer a;
        a.hang = true;
        m_nam->enqueue(a);
        bool ended = false;
        int status = -1;
        // The lambda takes the locals by reference. Its closure object has to live as long as the
        // coroutine, so it is kept in a variable and not called as a temporary.
        auto caller = [&]() -> QCoro::Task<> {
            try {
                co_await m_client->send("GET", QStringLiteral("/api/x"));
            } catch (const ClientResponseError &e) {
                status = e.status();
            }
            ended = true;
        };
        // A QCoro task starts running at the call and goes on to its first real suspension. The
        // request is therefore already out here, and ended is still false because the coroutine
        // waits inside send().
        QCoro::Task<> running = caller();
        QVERIFY(!ended);
        // No event loop runs between this line and the next check, so the coroutine must be
        // resumed from within the destructor. exchange() empties m_client first, which lets
        // cleanup() delete it again without harm.
        delete std::exchange(m_client, nullptr);
        QVERIFY(ended);
        // Cancelled counts as "no HTTP answer", so it has to be 0. The starting value -1 would
        // remain if the exception had not arrived.
        QCOMPARE(status, 0);
    }

    void secretsNeverInErrorText()
    {
        // The mocked answer does not repeat the password. The check is therefore that the client
        // itself does not put the request body into the error text.
        m_nam->enqueueJson(400, QJsonObject{{QStringLiteral("message"), QStringLiteral("Failed to authenticate.")}});
        try {
            TestSupport::wait(m_client->collection(QStringLiteral("users"))
                                  .authWithPassword(QStringLiteral("a@b.co"), QStringLiteral("s3cret-pass")));
            QFAIL("no error");
        } catch (const ClientResponseError &e) {
            QVERIFY(!e.message().contains(QStringLiteral("s3cret-pass")));
        }
        // A stale token never travels with a new sign-in.
        QVERIFY(!m_nam->requests().first().hasHeader("Authorization"));
    }

    void badIdsRefusedBeforeSending_data()
    {
        QTest::addColumn<QString>("id");
        // Each row breaks the id in a different way: extra path segments, the start of a query, no
        // id at all, and a quote. The last one has 15 characters, just like kId, so a check of the
        // length alone would let it through.
        QTest::addRow("path traversal") << "../../_superusers";
        QTest::addRow("query injection") << "abc?filter=1";
        QTest::addRow("empty") << "";
        QTest::addRow("quote") << "abc123def456gh\"";
    }
    void badIdsRefusedBeforeSending()
    {
        QFETCH(QString, id);
        auto records = m_client->collection(QStringLiteral("goals"));
        // No answer is queued for these calls. The refusal arrives as ClientResponseError, the
        // same type as a server error, so callers need a single handler.
        QVERIFY_THROWS_EXCEPTION(ClientResponseError, TestSupport::wait(records.update(id, {})));
        QVERIFY_THROWS_EXCEPTION(ClientResponseError, TestSupport::wait(records.remove(id)));
        QVERIFY_THROWS_EXCEPTION(ClientResponseError, TestSupport::wait(records.getOne(id)));
        // Here the id travels in the body, not in the path, and must be held to the same rule.
        QVERIFY_THROWS_EXCEPTION(ClientResponseError,
                                 TestSupport::wait(records.create(QJsonObject{{QStringLiteral("id"), id}})));
        // In a batch too, where the id lands in a sub-request's address or
        // decides what an upsert touches; a good request beside it is not sent.
        const Pb::BatchRequest good{Pb::BatchRequest::Kind::Update, QStringLiteral("goals"), kId, {}, {}};
        for (auto kind : {Pb::BatchRequest::Kind::Update, Pb::BatchRequest::Kind::Delete,
                          Pb::BatchRequest::Kind::Upsert, Pb::BatchRequest::Kind::Create}) {
            // The bad id is put in both the id field and the body, so one object fits all four
            // kinds, whichever of the two places a kind takes its id from.
            const Pb::BatchRequest bad{kind, QStringLiteral("goals"), id, QJsonObject{{QStringLiteral("id"), id}}, {}};
            // The valid request comes first in the list. If checking and sending went hand in
            // hand, it might already be out when the bad one is found, so the whole list has to be
            // checked beforehand.
            QVERIFY_THROWS_EXCEPTION(ClientResponseError, TestSupport::wait(m_client->sendBatch({good, bad})));
        }
        // Covers the four single calls and the four batches together, since the mock keeps
        // recording throughout the function.
        QVERIFY(m_nam->requests().isEmpty());
    }

    void crudPathsAndBodies()
    {
        auto records = m_client->collection(QStringLiteral("goals"));
        // Each answer is queued just before the call that uses it, and the recorded requests are
        // examined together at the end in the order of sending.
        m_nam->enqueueJson(200, QJsonObject{{QStringLiteral("id"), kId}});
        TestSupport::wait(
            records.create(QJsonObject{{QStringLiteral("id"), kId}, {QStringLiteral("name"), QStringLiteral("x")}}));
        m_nam->enqueueJson(200, QJsonObject{{QStringLiteral("id"), kId}});
        TestSupport::wait(records.update(kId, QJsonObject{{QStringLiteral("name"), QStringLiteral("y")}}));
        // A deletion is answered with 204 and no body. remove() must take that as success and not
        // try to parse it as JSON.
        m_nam->enqueueEmpty(204);
        TestSupport::wait(records.remove(kId));
        const auto &r = m_nam->requests();
        QCOMPARE(r.size(), 3);
        QCOMPARE(r[0].verb, QByteArray("POST"));
        // On create the id goes in the body and the path ends at "records". Update and delete
        // append the id to the path.
        QCOMPARE(r[0].url.path(), QStringLiteral("/api/collections/goals/records"));
        QCOMPARE(QJsonDocument::fromJson(r[0].body).object().value(QStringLiteral("id")).toString(), kId);
        QCOMPARE(r[0].request.header(QNetworkRequest::ContentTypeHeader).toString(),
                 QStringLiteral("application/json"));
        QCOMPARE(r[1].verb, QByteArray("PATCH"));
        QCOMPARE(r[1].url.path(), QStringLiteral("/api/collections/goals/records/") + kId);
        QCOMPARE(r[2].verb, QByteArray("DELETE"));
    }

    void batchRequestsAndAnswers()
    {
        // Query parameters given with a batch entry become part of that entry's own url, not of
        // the outer /api/batch address.
        const Pb::QueryParams idOnly{{QStringLiteral("fields"), QStringLiteral("id")}};
        const QList<Pb::BatchRequest> requests{
            {Pb::BatchRequest::Kind::Upsert,
             QStringLiteral("goals"),
             {},
             QJsonObject{{QStringLiteral("id"), kId}},
             idOnly},
            {Pb::BatchRequest::Kind::Delete, QStringLiteral("goals"), kId, {}, {}},
        };
        // Results are matched by position: the first belongs to the upsert, the second to the
        // delete. The second has a null body, which is valid next to its 204.
        m_nam->enqueue({.status = 200,
                        .body = QByteArrayLiteral(R"([{"status":200,"body":{"id":"x"}},{"status":204,"body":null}])")});
        const QList<Pb::BatchResult> results = TestSupport::wait(m_client->sendBatch(requests));
        QCOMPARE(results.size(), 2);
        QCOMPARE(results[0].status, 200);
        QCOMPARE(results[1].status, 204);
        const auto &r = m_nam->requests();
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].verb, QByteArray("POST"));
        QCOMPARE(r[0].url.path(), QStringLiteral("/api/batch"));
        const QJsonArray sent = QJsonDocument::fromJson(r[0].body).object().value(QStringLiteral("requests")).toArray();
        QCOMPARE(sent.size(), 2);
        // An upsert is written as PUT on the collection address without an id in the path. The id
        // in its body decides which record is touched.
        QCOMPARE(sent[0].toObject().value(QStringLiteral("method")).toString(), QStringLiteral("PUT"));
        QCOMPARE(sent[0].toObject().value(QStringLiteral("url")).toString(),
                 QStringLiteral("/api/collections/goals/records?fields=id"));
        QCOMPARE(sent[0].toObject().value(QStringLiteral("body")).toObject().value(QStringLiteral("id")).toString(),
                 kId);
        QCOMPARE(sent[1].toObject().value(QStringLiteral("method")).toString(), QStringLiteral("DELETE"));
        QCOMPARE(sent[1].toObject().value(QStringLiteral("url")).toString(),
                 QStringLiteral("/api/collections/goals/records/") + kId);
        // The key has to be left out altogether; an empty object under "body" would fail here.
        QVERIFY(!sent[1].toObject().contains(QStringLiteral("body")));

        // An answer that does not hold one result per request is not taken
        // for success.
        m_nam->enqueue({.status = 200, .body = QByteArrayLiteral(R"([{"status":200,"body":{}}])")});
        // Two requests but one result. HTTP status 200 and the inner 200 do not help, because the
        // caller could not tell what became of the second request.
        QVERIFY_THROWS_EXCEPTION(ClientResponseError, TestSupport::wait(m_client->sendBatch(requests)));
    }

    void multipartUpdateCarriesOneFile()
    {
        m_nam->enqueueJson(200, QJsonObject{{QStringLiteral("id"), kId}});
        Pb::FilePart file;
        file.field = QStringLiteral("avatar");
        // The name contains a quote, which would end the filename value early in the part's
        // header. It is dropped, so me".png arrives as me.png.
        file.fileName = QStringLiteral("me\".png");
        file.data = QByteArray("PNGDATA");
        // The field object is empty, so the form should consist of the file part alone. That is
        // what the last check on the body confirms.
        TestSupport::wait(m_client->collection(QStringLiteral("users")).update(kId, {}, {file}));
        const auto &req = m_nam->requests().first();
        QCOMPARE(req.verb, QByteArray("PATCH"));
        QVERIFY(req.request.header(QNetworkRequest::ContentTypeHeader)
                    .toString()
                    .startsWith(QStringLiteral("multipart/form-data")));
        QVERIFY(req.body.contains("name=\"avatar\"; filename=\"me.png\""));
        QVERIFY(req.body.contains("PNGDATA"));
        QVERIFY(!req.body.contains("@jsonPayload")); // no other field
    }

    void fullListPagesWithStableOrder_data()
    {
        // answerPerPage is the page size the server claims to have used, and pageSizes the number
        // of items in each queued answer. A page holding fewer items than the claimed size is the
        // last one.
        QTest::addColumn<int>("answerPerPage");
        QTest::addColumn<QList<int>>("pageSizes");
        QTest::addColumn<int>("expectedRequests");
        QTest::addRow("short second page") << 1000 << QList<int>{1000, 3} << 2;
        // A list that ends exactly on a page boundary costs one more request: 1000 of 1000 items
        // does not show the end, the following 0 does.
        QTest::addRow("empty second page") << 1000 << QList<int>{1000, 0} << 2;
        QTest::addRow("single short page") << 1000 << QList<int>{7} << 1;
        // The size in the answer has to count, not the one asked for. A client expecting 1000
        // would see 500 items, take them for a short last page and lose the other 520.
        QTest::addRow("server clamps to 500") << 500 << QList<int>{500, 500, 20} << 3;
    }
    void fullListPagesWithStableOrder()
    {
        QFETCH(int, answerPerPage);
        QFETCH(QList<int>, pageSizes);
        QFETCH(int, expectedRequests);
        int offset = 0;
        int total = 0;
        // Ids run on across the answers. For 500, 500 and 20 the offsets are 0, 500 and 1000, so
        // the full list should hold 1020 records.
        for (int n : pageSizes) {
            m_nam->enqueueJson(200, page(answerPerPage, n, offset));
            offset += n;
            total += n;
        }
        Pb::ListOptions o;
        o.filter = QStringLiteral("user = \"abc123def456ghi\"");
        const auto all = TestSupport::wait(m_client->collection(QStringLiteral("budgets")).getFullList(o));
        QCOMPARE(all.size(), total);
        // Catches both mistakes: stopping too early, and asking for one page more after a short
        // one.
        QCOMPARE(m_nam->requests().size(), expectedRequests);
        for (int i = 0; i < expectedRequests; ++i) {
            const QUrlQuery q(m_nam->requests().at(i).url);
            QCOMPARE(q.queryItemValue(QStringLiteral("page")), QString::number(i + 1));
            // The test sets no sort, so the client adds it. Pages are fetched by separate
            // requests, and without a fixed order a record could show up on two of them or on
            // none.
            QCOMPARE(q.queryItemValue(QStringLiteral("sort")), QStringLiteral("id"));
            QCOMPARE(q.queryItemValue(QStringLiteral("skipTotal")), QStringLiteral("1"));
        }
    }

    void signInSavesLogin()
    {
        const QString token = makeTestToken(QDateTime::currentSecsSinceEpoch() + 3600);
        m_nam->enqueueJson(200, authAnswer(token));
        // Created before the sign-in so that it hears the signal. Exactly one change is expected:
        // token and record are stored in one step, and a listener does not see one without the
        // other.
        QSignalSpy changed(m_store, &AuthStore::changed);
        const auto result =
            TestSupport::wait(m_client->collection(QStringLiteral("users"))
                                  .authWithPassword(QStringLiteral("a@b.co"), QStringLiteral("pw123456")));
        QCOMPARE(result.record.value(QStringLiteral("id")).toString(), kId);
        QCOMPARE(m_store->token(), token);
        QCOMPARE(m_store->userId(), kId);
        QCOMPARE(changed.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(m_nam->requests().first().body).object();
        // The server expects the e-mail address under "identity", not under "email".
        QCOMPARE(body.value(QStringLiteral("identity")).toString(), QStringLiteral("a@b.co"));
        QCOMPARE(m_nam->requests().first().url.path(), QStringLiteral("/api/collections/users/auth-with-password"));
    }

    void answerAfterLogoutIsNotSaved()
    {
        const QString old = makeTestToken(QDateTime::currentSecsSinceEpoch() + 3600);
        m_store->save(old, QJsonObject{{QStringLiteral("id"), kId}});
        MockNetworkAccessManager::Answer a;
        a.hang = true;
        m_nam->enqueue(a);
        // The task is kept and not awaited yet, because the logout has to happen while the request
        // is open. QTRY_COMPARE waits until the mock has recorded it.
        auto task = m_client->collection(QStringLiteral("users")).authRefresh();
        QTRY_COMPARE(m_nam->requests().size(), 1);
        m_store->clear(); // logout while the refresh is on its way
        // The answer carries a fresh token, good for two hours. Saving it would sign the user in
        // again after they had logged out.
        m_nam->requests().first().reply->respond(
            200, QJsonDocument(authAnswer(makeTestToken(QDateTime::currentSecsSinceEpoch() + 7200))).toJson());
        // The late answer is dropped without an exception; one thrown here would fail the test.
        // The task has to be moved because QCoro tasks cannot be copied.
        TestSupport::wait(std::move(task));
        QVERIFY(m_store->token().isEmpty());
        QVERIFY(!m_store->record());
    }
};

QTEST_GUILESS_MAIN(TestPbClient)
#include "test_pb_client.moc"
