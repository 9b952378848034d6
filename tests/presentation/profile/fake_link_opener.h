#pragma once

#include "core/platform/link_opener.h"

#include <QList>
#include <QPair>

// A link opener that records what it was asked and answers as told.
class FakeLinkOpener : public LinkOpener
{
public:
    bool canOpenAnswer = true;
    bool openAnswer = true;
    QList<QUrl> asked;
    QList<QPair<QUrl, LinkMode>> opened;

    QCoro::Task<bool> canOpen(const QUrl &url) override
    {
        asked.append(url);
        co_return canOpenAnswer;
    }
    bool open(const QUrl &url, LinkMode mode) override
    {
        opened.append({url, mode});
        return openAnswer;
    }
};
