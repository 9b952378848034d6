/*
 * Turns a fixed filter expression and its bound values into one filter string. build finds the
 * placeholders and hands each bound value to literal, which picks the written form by the
 * variant's type; both kinds of text end in quote, where the escaping is done. There is no shared
 * state apart from the constant pattern. A refused value throws out of build, so a partly filled
 * expression is not returned.
 */
#include "data/services/pocketbase/pb_filter.h"

#include "data/services/pocketbase/pb_client_error.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace PbFilter {

bool isRecordId(const QString &id)
{
    if (id.size() != 15)
        return false;
    for (QChar c : id) {
        // The ranges are compared as code units because QChar's letter and digit tests would also
        // accept capitals and non-ASCII characters.
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')))
            return false;
    }
    return true;
}

QString quote(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            // A high surrogate must be followed by its low half. The pair is copied as two units
            // and the index moves past both, so a low surrogate met on its own below is unpaired.
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                throw ClientResponseError::refused(QStringLiteral("filter value is not valid text"));
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isLowSurrogate())
            throw ClientResponseError::refused(QStringLiteral("filter value is not valid text"));
        switch (c.unicode()) {
        case 0:
            // The filter scanner treats NUL as the end of input.
            throw ClientResponseError::refused(QStringLiteral("filter value holds a NUL character"));
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            out += c;
        }
    }
    out += u'"';
    return out;
}

QString quoteUtf8(const QByteArray &utf8)
{
    // Stateless makes a sequence cut off at the end of the bytes an error instead of input held
    // back for a next call. The error flag has a meaning only after decode has run.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(utf8);
    if (decoder.hasError())
        throw ClientResponseError::refused(QStringLiteral("filter value is not valid UTF-8"));
    return quote(text);
}

QString literal(const Value &value)
{
    struct Visitor
    {
        QString operator()(std::nullptr_t) const { return QStringLiteral("null"); }
        QString operator()(bool b) const { return b ? QStringLiteral("true") : QStringLiteral("false"); }
        QString operator()(qint64 n) const { return QString::number(n); }
        QString operator()(const QString &s) const { return quote(s); }
        QString operator()(const Utf8 &s) const { return quoteUtf8(s.value); }
        QString operator()(const Id &id) const
        {
            if (!isRecordId(id.value))
                throw ClientResponseError::refused(QStringLiteral("not a record id"));
            // No escaping is needed here, as the check leaves only lowercase letters and digits.
            return u'"' + id.value + u'"';
        }
    };
    return std::visit(Visitor{}, value);
}

// Copies the text between matches and puts a literal in place of each match. For "n>{:n}" with n =
// 5 the match spans 2 to 6: "n>" is copied, "5" appended, and the result is "n>5". Matching runs
// on the expression, not on the output, so a value that contains "{:x}" stays plain text. If a
// name is bound twice the first entry counts, and unused entries are ignored.
QString build(const QString &expression, const Params &params)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{:([A-Za-z0-9_]+)\\}"));
    QString out;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(expression);
    while (it.hasNext()) {
        const auto m = it.next();
        out += expression.mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        const Value *bound = nullptr;
        for (const auto &p : params) {
            if (p.first == name) {
                bound = &p.second;
                break;
            }
        }
        if (!bound)
            throw ClientResponseError::refused(QStringLiteral("filter placeholder without value: ") + name);
        out += literal(*bound);
        last = m.capturedEnd();
    }
    out += expression.mid(last);
    return out;
}

} // namespace PbFilter
