#pragma once

#include <QObject>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// The key-value preferences store (text, integer and boolean values, removal),
// kept in the application's settings file. Writes throw AppException when the
// file cannot be written.
class Preferences : public QObject
{
    Q_OBJECT
public:
    // A store on the application's own settings file.
    explicit Preferences(QObject *parent = nullptr);
    // A store on the given file (tests).
    explicit Preferences(const QString &filePath, QObject *parent = nullptr);
    ~Preferences() override;

    // The process-wide store; made on first use when main installed none.
    static Preferences *instance();
    // Makes `prefs` the process-wide store (not owned; nullptr resets).
    static void setInstance(Preferences *prefs);

    bool contains(const QString &key) const;
    // The text under `key`; none when absent or not a text.
    std::optional<QString> text(const QString &key) const;
    // The integer under `key`; none when absent or not an integer.
    std::optional<qint64> integer(const QString &key) const;
    // The boolean under `key`; none when absent or not a boolean.
    std::optional<bool> boolean(const QString &key) const;

    void setText(const QString &key, const QString &value);
    void setInteger(const QString &key, qint64 value);
    void setBoolean(const QString &key, bool value);
    void remove(const QString &key);

private:
    void write(const QString &key, const QVariant &value);
    void flush();
    void reopenAfterError();

    std::unique_ptr<QSettings> m_settings;
};
