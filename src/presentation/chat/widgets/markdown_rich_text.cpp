#include "presentation/chat/widgets/markdown_rich_text.h"

namespace ChatText {

QString sanitize(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (c.isSurrogate())
            continue;
        if (u <= 0x08 || u == 0x0B || u == 0x0C || (u >= 0x0E && u <= 0x1F))
            continue;
        out.append(c);
    }
    return out;
}

QList<Run> runs(const QString &text)
{
    const QStringList pieces = text.split(QStringLiteral("**"));
    QList<Run> out;
    for (int i = 0; i < pieces.size(); ++i) {
        if (pieces[i].isEmpty() && i != 0 && i != pieces.size() - 1)
            continue;
        out.append(Run{pieces[i], i % 2 == 1});
    }
    return out;
}

namespace {
QString escaped(const QString &piece)
{
    QString out;
    out.reserve(piece.size() + 8);
    for (const QChar c : piece) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        case u'\n':
            out += QStringLiteral("<br>");
            break;
        case u'\r':
            break;
        default:
            out += c;
        }
    }
    return out;
}
} // namespace

QString styledText(const QString &text)
{
    QString out;
    for (const Run &run : runs(text)) {
        if (run.text.isEmpty())
            continue;
        if (run.bold)
            out += QStringLiteral("<b>") + escaped(run.text) + QStringLiteral("</b>");
        else
            out += escaped(run.text);
    }
    return out;
}

} // namespace ChatText
