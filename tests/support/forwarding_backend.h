/*
 * Implements the SyncBackend interface by delegation, keeping no state but the pointer to the
 * inner backend. Plain queries return the inner value directly, while the asynchronous calls are
 * coroutines that await the inner task and hand on its result. Signals travel the other way, from
 * the inner backend out through this object. An exception thrown by an inner task leaves the
 * co_await and reaches the caller unchanged.
 */
#pragma once

#include "data/services/sync/sync_backend.h"

// A backend that hands every call to `inner` and passes its signals on: the
// base of a test's backend that counts, records or fails some calls of the
// real one. A subclass overrides what it watches and calls the same
// function here to go on to `inner`.
class ForwardingBackend : public SyncBackend
{
public:
    // The inner backend must not be null and must outlive this object, which neither owns it nor
    // notices its end.
    explicit ForwardingBackend(SyncBackend *inner) : m_inner(inner)
    {
        // Signal-to-signal connections: listeners attach to this object and need not know the
        // inner one. A new signal in SyncBackend needs its own line here, or it stops at the inner
        // backend.
        connect(inner, &SyncBackend::loginRefused, this, &SyncBackend::loginRefused);
        connect(inner, &SyncBackend::realtimeReconnected, this, &SyncBackend::realtimeReconnected);
    }

    bool isLoginValid() const override { return m_inner->isLoginValid(); }
    QString loginUserId() const override { return m_inner->loginUserId(); }
    quint64 loginEpoch() const override { return m_inner->loginEpoch(); }
    QCoro::Task<RecordPage> listPage(QString collection, int page, int perPage, QString filter, QString sort,
                                     QString fields) override
    {
        co_return co_await m_inner->listPage(collection, page, perPage, filter, sort, fields);
    }
    bool listsByKey() const override { return m_inner->listsByKey(); }
    QCoro::Task<RecordPage> listKeyPage(QString collection, int perPage, QString filter, QString fields) override
    {
        co_return co_await m_inner->listKeyPage(collection, perPage, filter, fields);
    }
    QCoro::Task<QJsonObject> createRecord(QString collection, QJsonObject body) override
    {
        co_return co_await m_inner->createRecord(collection, body);
    }
    QCoro::Task<QJsonObject> updateRecord(QString collection, QString id, QJsonObject body) override
    {
        co_return co_await m_inner->updateRecord(collection, id, body);
    }
    QCoro::Task<> deleteRecord(QString collection, QString id) override
    {
        co_await m_inner->deleteRecord(collection, id);
    }
    QCoro::Task<LoginCheck> checkLogin(QString *cause = nullptr) override
    {
        // The pointer is passed through as it is, so what it points to must live until the task
        // has finished.
        co_return co_await m_inner->checkLogin(cause);
    }
    QCoro::Task<LoginCheck> probeLogin(QString *cause = nullptr) override
    {
        co_return co_await m_inner->probeLogin(cause);
    }
    int batchLimit() const override { return m_inner->batchLimit(); }
    QCoro::Task<> writeBatch(QString collection, QList<RecordWrite> writes) override
    {
        // The list is this coroutine's own copy and is not used again, so it can be moved on.
        co_await m_inner->writeBatch(collection, std::move(writes));
    }
    bool realtimeConnected() const override { return m_inner->realtimeConnected(); }
    std::optional<std::chrono::steady_clock::time_point> realtimeHeardAt() const override
    {
        return m_inner->realtimeHeardAt();
    }
    QCoro::Task<> subscribe(QString collection, EventHandler handler) override
    {
        co_await m_inner->subscribe(collection, std::move(handler));
    }
    QCoro::Task<> unsubscribe(QString collection) override { co_await m_inner->unsubscribe(collection); }

private:
    // Not owned; every call goes through it without a null check.
    SyncBackend *m_inner;
};
