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
// Qt's styled text folds every run of white space into one space and drops
// a space at the start or the end of the text, so the spaces that would be
// lost are written as non-breaking ones. Of a run of spaces between two
// words only the last stays an ordinary space, where the line may still
// break; a tab shows as four spaces.
const QString kNbsp = QStringLiteral("&nbsp;");
constexpr int kTabWidth = 4;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar::Nbsp;
}
bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Whether the blank run that ends just before `end` follows the currency
// sign of an amount: "Rp" or "Rp." standing as a word of its own.
bool followsCurrency(const QString &text, qsizetype end)
{
    qsizetype at = end;
    while (at > 0 && isBlank(text[at - 1]))
        --at;
    if (at > 0 && text[at - 1] == u'.')
        --at;
    if (at < 2 || text[at - 2] != u'R' || text[at - 1] != u'p')
        return false;
    return at == 2 || !text[at - 3].isLetterOrNumber();
}

// The characters of `text` from `begin` to `end` as styled text; the
// neighbours outside that range decide how its spaces are written.
QString escaped(const QString &text, qsizetype begin, qsizetype end)
{
    QString out;
    out.reserve(end - begin + 8);
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = text[i];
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
        case u'\t':
            for (int k = 0; k < kTabWidth; ++k)
                out += kNbsp;
            break;
        case u' ': {
            qsizetype runStart = i;
            while (runStart > 0 && isBlank(text[runStart - 1]))
                --runStart;
            const bool lastOfRun = i + 1 < text.size() && !isBlank(text[i + 1]);
            const bool betweenWords =
                lastOfRun && runStart > 0 && !isLineBreak(text[runStart - 1]) && !isLineBreak(text[i + 1]);
            const bool amount = lastOfRun && text[i + 1].isDigit() && followsCurrency(text, i + 1);
            out += betweenWords && !amount ? QStringLiteral(" ") : kNbsp;
            break;
        }
        default:
            if (c == QChar::Nbsp)
                out += kNbsp;
            else
                out += c;
        }
    }
    return out;
}
} // namespace

QString styledText(const QString &text)
{
    const QList<Run> pieces = runs(text);
    // The text as shown, without its markers: a run of spaces may cross the
    // edge of a bold piece.
    QString shown;
    shown.reserve(text.size());
    for (const Run &run : pieces)
        shown += run.text;
    QString out;
    qsizetype at = 0;
    for (const Run &run : pieces) {
        if (run.text.isEmpty())
            continue;
        const QString piece = escaped(shown, at, at + run.text.size());
        at += run.text.size();
        if (run.bold)
            out += QStringLiteral("<b>") + piece + QStringLiteral("</b>");
        else
            out += piece;
    }
    return out;
}

} // namespace ChatText
