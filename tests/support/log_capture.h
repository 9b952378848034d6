#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records every log line written while it lives (on any category and of
// any level that is switched on), so a test can count a line or prove one
// absent. Messages still reach the handler before it (QTest's, so
// ignoreMessage keeps working). One at a time.
class LogCapture
{
public:
    LogCapture()
    {
        Q_ASSERT(!s_active);
        s_active = true;
        s_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(s_previous);
        QMutexLocker lock(&s_mutex);
        s_lines.clear();
        s_active = false;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }
    // How many lines contain `part`.
    int count(const QString &part) const
    {
        QMutexLocker lock(&s_mutex);
        int n = 0;
        for (const QString &line : std::as_const(s_lines))
            n += line.contains(part) ? 1 : 0;
        return n;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            QMutexLocker lock(&s_mutex);
            s_lines.append(message);
        }
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
    static inline QMutex s_mutex;
    static inline bool s_active = false;
};
