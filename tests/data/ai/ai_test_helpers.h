/*
 * Supplies the AI tests with a process-wide recorder of Qt log messages and with builders for the
 * JSON bodies of successful MiMo and Gemini answers. The recorder works for as long as its object
 * lives and keeps its state in statics, since a Qt message handler is a plain function without an
 * object.
 */
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

// Captures every log line written while it lives (on any category), so a test
// can prove that no key or token ever reaches the log.
class LogCapture
{
public:
    LogCapture() { s_previous = qInstallMessageHandler(&LogCapture::handler); }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    static QStringList lines()
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }
    static void clear()
    {
        QMutexLocker lock(&s_mutex);
        s_lines.clear();
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            // Covers only the append and is released before the previous handler is called, so
            // foreign code never runs while s_mutex is held.
            QMutexLocker lock(&s_mutex);
            s_lines.append(message);
        }
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
    static inline QMutex s_mutex;
};

inline QByteArray mimoAnswer(const QString &content)
{
    // Serialising a one-element array and cutting off its brackets leaves one escaped JSON string:
    // a"b becomes ["a\"b"] and then "a\"b".
    return QByteArrayLiteral("{\"choices\":[{\"message\":{\"role\":\"assistant\",\"content\":")
        + QJsonDocument(QJsonArray{content}).toJson(QJsonDocument::Compact).mid(1).chopped(1)
        + QByteArrayLiteral("},\"finish_reason\":\"stop\"}]}");
}

inline QByteArray geminiAnswer(const QString &text)
{
    return QByteArrayLiteral("{\"candidates\":[{\"content\":{\"parts\":[{\"text\":")
        + QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1)
        + QByteArrayLiteral("}]},\"finishReason\":\"STOP\"}]}");
}
