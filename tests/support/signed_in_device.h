#pragma once

#include "no_task_services.h"
#include "presentation/app/app.h"
#include "presentation/app/user_session.h"
#include "sync_test_device.h"

// One device signed in to the test server, with the application's holders
// of that user over it (their services have no model behind them).
struct SignedInDevice
{
    SyncTestDevice device;
    App app{nullptr};
    UserSessionManager sessions;

    SignedInDevice(PbTestServer &server, const QString &email, const QString &password)
        : device(server.baseUrl()),
          sessions(UserDataServices{device.db.get(), device.sync.get(), device.realtime.get()},
                   std::make_unique<NoTaskServices>())
    {
        device.signIn(email, password);
        sessions.setUser(device.userId);
        app.setUserSessions(&sessions);
    }
    ~SignedInDevice() { app.setUserSessions(nullptr); }
    SignedInDevice(const SignedInDevice &) = delete;
    SignedInDevice &operator=(const SignedInDevice &) = delete;
};

// Waits until `pred` holds, or fails the test after 20 s: the server and the
// synchronisation answer in their own time.
#define WAIT_FOR_SERVER(pred) QVERIFY(QTest::qWaitFor([&] { return bool(pred); }, 20000))
