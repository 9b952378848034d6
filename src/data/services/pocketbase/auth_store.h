#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The backend login: the token and the signed-in user's record. Every save
// and every clear is announced by `changed` and handed to the persistence
// callbacks (set by PbCore for the saved login "pb_auth").
//
// Each clear and each sign-in opens a new epoch. A request saves its answer
// through `saveIfCurrent` with the epoch it began in, so a late sign-in,
// refresh or OAuth2 answer never revives a logged-out login nor replaces
// the login of a sign-in begun after it.
class AuthStore : public QObject
{
    Q_OBJECT
public:
    using SaveCallback = std::function<void(const QString &serialized)>;
    using ClearCallback = std::function<void()>;

    explicit AuthStore(QObject *parent = nullptr);

    /// The token; empty when nobody is signed in.
    QString token() const { return m_token; }
    /// The user record, or none.
    const std::optional<QJsonObject> &record() const { return m_record; }
    /// The record's "id", or empty.
    QString userId() const;
    /// Whether the token is a JWT whose "exp" lies after Clock::now().
    bool isValid() const;
    /// Current epoch (incremented by every clear and every sign-in).
    quint64 epoch() const { return m_epoch; }
    /// Opens the epoch of a sign-in that starts now and gives it: answers of
    /// requests begun before it are no longer saved.
    quint64 beginSignIn() { return ++m_epoch; }

    /// Stores a login and persists it.
    void save(const QString &token, const std::optional<QJsonObject> &record);
    /// Stores a login only when no clear or sign-in began since `epoch`; gives
    /// whether it was stored.
    bool saveIfCurrent(quint64 epoch, const QString &token, const std::optional<QJsonObject> &record);
    /// Empties the login, opens a new epoch and removes the persisted text.
    void clear();

    /// Sets the persistence callbacks (called synchronously, in order).
    void setPersistence(SaveCallback save, ClearCallback clear);

    /// The persisted text: {"token": ..., "model": {...}}.
    QString serialize() const;
    /// Loads a persisted text: when it is a JSON object, the token is its
    /// "token" ("" when missing) and the record its "model" ({} when
    /// missing), and the login is saved back at once. Gives whether it loaded.
    bool loadSerialized(const QString &text);

    /// Whether `token` is a JWT of three parts whose "exp" lies ahead.
    static bool isTokenValid(const QString &token);
    /// The "exp" claim of a JWT in seconds since 1970, or 0.
    static qint64 tokenExpiry(const QString &token);

Q_SIGNALS:
    /// Sent on every save and every clear.
    void changed();

private:
    QString m_token;
    std::optional<QJsonObject> m_record;
    quint64 m_epoch = 0;
    SaveCallback m_onSave;
    ClearCallback m_onClear;
};
