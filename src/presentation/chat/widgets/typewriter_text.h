#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQmlIntegration>

// Reveals a text one UTF-16 unit every 15 ms. A text of n units shows whole
// after n ticks and completes on tick n + 1; an empty text completes at once.
// A new text starts over; the same text goes on. Once destroyed it never
// completes.
class TypewriterController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
public:
    static constexpr int intervalMs = 15;

    explicit TypewriterController(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString shown() const { return m_shown; }
    bool isActive() const { return m_active; }
    /// Starts typing (with the timer) once set; the view sets it when it is built.
    void setActive(bool active);

    /// Starts over from the first unit; `withTimer` false leaves the ticks to the caller.
    void restart(bool withTimer = true);
    /// One step: the next unit, or the completion once all show.
    Q_INVOKABLE void tick();

Q_SIGNALS:
    void textChanged();
    void shownChanged();
    void activeChanged();
    /// One more unit shows.
    void ticked();
    /// The whole text shows.
    void completed();

private:
    QString m_text;
    QString m_shown;
    qsizetype m_index = 0;
    bool m_active = false;
    bool m_done = false;
    QTimer m_timer;
};
