#pragma once

#include "core/errors.h"
#include "core/platform/share_sheet.h"

#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorosignal.h>

// A share layer that records what it was handed (with the file's content and
// permissions at that moment) and answers from `failWith` (none: shared). With `hold` set
// each share waits until the test calls release(), as an open dialog.
class FakeShareSheet : public QObject, public ShareSheet
{
    Q_OBJECT
public:
    struct Call
    {
        QString path;
        QString subject;
        QString text;
        QByteArray content;
        QFileDevice::Permissions permissions;
    };
    QList<Call> calls;
    QString failWith;
    bool hold = false;

    void release() { Q_EMIT released(); }

    QCoro::Task<> shareFile(QString path, QString subject, QString text) override
    {
        QPointer self(this);
        QFile f(path);
        QByteArray content;
        if (f.open(QIODevice::ReadOnly))
            content = f.readAll();
        calls.append({path, subject, text, content, f.permissions()});
        if (hold) {
            co_await qCoro(this, &FakeShareSheet::released);
            if (!self)
                co_return;
        }
        if (!failWith.isEmpty())
            throw AppException(failWith);
    }

Q_SIGNALS:
    void released();
};
