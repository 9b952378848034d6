#pragma once

#include "domain/entities/transaction.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

class GeminiServiceProvider;
class Preferences;

// `aiInsightProvider`: the monthly insight the summary tab's card shows.
// Made once for the process; it follows the signed-in user's id and shows
// that user's stored text. A new text is made only on request: by the model
// services, or by the rule-based text when they fail. Each user's last text
// is kept in the preferences under keys suffixed with the user's id; with
// nobody signed in nothing is read or stored.
class AiInsightNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.aiInsightProvider")
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString text READ text NOTIFY stateChanged)
    Q_PROPERTY(bool isPlaceholder READ isPlaceholder NOTIFY stateChanged)
    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY generatingChanged)
public:
    enum class Status { Data, Loading, Error };

    static inline const QString placeholderText =
        QStringLiteral("Ketuk ikon refresh di kanan atas untuk membuat wawasan AI berdasarkan data keuangan terbaru.");
    static inline const QString noTransactionsText =
        QStringLiteral("Catat transaksi pertamamu agar AI bisa memberikan analisis keuangan pintar.");
    static inline const QString textKeyPrefix = QStringLiteral("ai_insight_text_");
    static inline const QString timestampKeyPrefix = QStringLiteral("ai_insight_timestamp_");
    // The one cache every user of a device once shared: removed when found.
    static inline const QString legacyTextKey = QStringLiteral("ai_insight_text");
    static inline const QString legacyTimestampKey = QStringLiteral("ai_insight_timestamp");

    /// A holder for the user `userId` ("" = nobody) over `prefs` and the model
    /// services of `ai` (either may be null: nothing stored, always the local text).
    /// Loads the user's stored text at once.
    AiInsightNotifier(const QString &userId, Preferences *prefs, GeminiServiceProvider *ai, QObject *parent = nullptr);
    ~AiInsightNotifier() override;

    QString status() const;
    Status state() const { return m_status; }
    QString text() const { return m_text; }
    bool isPlaceholder() const { return m_status == Status::Data && m_text == placeholderText; }
    bool isGenerating() const { return m_isGenerating; }
    QString userId() const { return m_userId; }
    quint64 loadGeneration() const { return m_loadGeneration; }
    quint64 generation() const { return m_generation; }

    /// The card's refresh: ignored while a generation runs or the state is loading.
    QCoro::Task<> refreshFromUser();
    /// Starts refreshFromUser without waiting (the card's control).
    Q_INVOKABLE void refresh();
    /// Cancels a running generation: its answer is neither stored nor shown.
    void disposeGeneration();

    /// The rule-based text on the expenses of `now`'s local month.
    static QString localInsight(const QList<Transaction> &transactions, const QDateTime &now);

public Q_SLOTS:
    /// The signed-in user's id changed ("" = nobody): a running generation is
    /// cancelled and the new user's text is loaded.
    void setUserId(const QString &userId);

Q_SIGNALS:
    void stateChanged();
    void generatingChanged();

private:
    void loadCachedInsight();
    QCoro::Task<> generateAndCache(quint64 generation, QString userId);
    // Stores `text` and its time for `userId`; raises when the file cannot be written.
    void store(const QString &userId, const QString &text);
    void removeLegacyEntries();
    void setData(const QString &text);
    void setLoading();
    void setError(const QString &error);
    void setGenerating(bool generating);

    QString m_userId;
    QPointer<Preferences> m_prefs;
    QPointer<GeminiServiceProvider> m_ai;
    Status m_status = Status::Data;
    QString m_text = placeholderText;
    QString m_error;
    quint64 m_loadGeneration = 0;
    quint64 m_generation = 0;
    bool m_isGenerating = false;
};
