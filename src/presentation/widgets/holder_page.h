#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

#include <functional>

// What a page over one holder's list shares: the list's state with its error
// text and rows, and the page's writes with their toasts. A form's save runs
// one at a time (`saving`); the page goes with its screen, and an outcome
// arriving after the page closed (`shown` false) or went shows nothing.
class HolderPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of the pages over a holder")
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // A form's save is running (its push included): the form waits.
    Q_PROPERTY(bool saving READ isSaving NOTIFY savingChanged)
    // False once the page is closing: an outcome arriving later shows nothing.
    Q_PROPERTY(bool shown MEMBER m_shown NOTIFY shownChanged)
public:
    /// "loading", "error" or "data".
    QString state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    QVariantList rows() const { return m_rows; }
    bool isSaving() const { return m_saving; }

    /// One write through the holder; raises its failure.
    using Write = std::function<QCoro::Task<>()>;

Q_SIGNALS:
    void shownChanged();
    void changed();
    void savingChanged();

protected:
    using QObject::QObject;

    /// The form's save: ignored while another runs (logged after `page`),
    /// else `write` with `saving` set, then the toast of `done` or of
    /// "Gagal menyimpan: " and the failure. Never raises.
    QCoro::Task<> saveOnce(QString page, QString done, Write write);
    /// `write`, then the toast of `done` or of `failurePrefix` and the
    /// failure. Never raises.
    QCoro::Task<> runWrite(QString failurePrefix, QString done, Write write);
    bool isShown() const { return m_shown; }

    QString m_state = QStringLiteral("loading");
    QString m_errorText;
    QVariantList m_rows;

private:
    void setSaving(bool saving);

    bool m_shown = true;
    bool m_saving = false;
};
