#pragma once

#include "pb_test_server.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QtTest>

// Names the journey and the step under way. When the test has failed by the
// time the step ends (a QVERIFY returned early), it says which journey and
// step failed and leaves a picture of the window at that moment and the
// server's output in the failure folder: FENVARO_FAILURE_DIR, else
// "journey-failures" in the working folder.
class JourneyStep
{
public:
    JourneyStep(QString journey, QString step, QQuickWindow *window, const PbTestServer *server)
        : m_journey(std::move(journey)),
          m_step(std::move(step)),
          m_window(window),
          m_server(server)
    {
        qInfo().noquote() << "journey" << m_journey << "step" << m_step;
    }
    ~JourneyStep()
    {
        if (!QTest::currentTestFailed())
            return;
        QString folder = qEnvironmentVariable("FENVARO_FAILURE_DIR");
        if (folder.isEmpty())
            folder = QDir::current().filePath(QStringLiteral("journey-failures"));
        QDir().mkpath(folder);
        const QString base = QDir(folder).filePath(slug(m_journey) + QLatin1Char('-') + slug(m_step));
        if (m_window)
            m_window->grabWindow().save(base + QStringLiteral(".png"));
        if (m_server) {
            QFile log(base + QStringLiteral("-server.log"));
            if (log.open(QIODevice::WriteOnly))
                log.write(m_server->output());
        }
        qWarning().noquote() << "FAILED: journey" << m_journey << "step" << m_step << "- picture and server output in"
                             << base + QStringLiteral(".*");
    }
    JourneyStep(const JourneyStep &) = delete;
    JourneyStep &operator=(const JourneyStep &) = delete;

private:
    static QString slug(const QString &text)
    {
        QString s;
        for (QChar c : text)
            s += c.isLetterOrNumber() ? c.toLower() : QLatin1Char('_');
        return s;
    }

    QString m_journey;
    QString m_step;
    QPointer<QQuickWindow> m_window;
    const PbTestServer *m_server;
};
