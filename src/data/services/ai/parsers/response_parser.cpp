/*
 * Reads the model's answers and decides what counts as a transaction, a refusal or a failure. The
 * sentence and receipt parsers cut out the JSON object, check its fields and throw on trouble; the
 * refusal flag on the exception tells runExtraction whether to stop or ask the next service. The
 * chat parser shares the field helpers but answers with a map, turning unusable input into a
 * question the user can read.
 */
#include "data/services/ai/parsers/response_parser.h"

#include "core/clock.h"
#include "core/utils/amount_limit.h"
#include "core/utils/indonesian_amount_parser.h"
#include "data/services/ai/ai_errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

const QString kRefusalSentence = QStringLiteral("Kalimat tersebut bukan merupakan transaksi keuangan.");
const QString kNoAmountQuestion = QStringLiteral("Maaf, saya tidak bisa mendeteksi nominal transaksi.");
constexpr double kAmountLimit = AmountLimit::statedBelow;
constexpr qsizetype kMaxNoteLength = 200;

// A failure inside the sentence guard; replaced by the format error unless
// its text holds the refusal words.
struct ParseFailure
{
    QString message;
};

// Both failures are thrown as non-refusals, so another service may still be asked.
QJsonObject decodeObject(const QString &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw AiAnswerException(QStringLiteral("Respons AI bukan JSON yang valid: ") + error.errorString(), false);
    if (!doc.isObject())
        throw AiAnswerException(QStringLiteral("Respons AI bukan objek JSON."), false);
    return doc.object();
}

bool isMissing(const QJsonValue &v)
{
    return v.isUndefined() || v.isNull();
}

bool isMissingOrZero(const QJsonValue &v)
{
    return isMissing(v) || (v.isDouble() && v.toDouble() == 0);
}

// The model's number cut to whole rupiah when it is 1 or more, not yet held
// to the stated range (a number past 64 bits reads as the largest integer);
// anything else (text, negative, 0.5) is no amount.
std::optional<qint64> wholeAmount(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    // 25000.75 becomes 25000, while 0.5 becomes 0 and is turned down below.
    const double t = std::trunc(v.toDouble());
    if (!(t >= 1))
        return std::nullopt;
    // Casting a double of 2^63 or more to qint64 is undefined, so such numbers are capped first;
    // the range check then sees a huge amount.
    return t >= 0x1p63 ? std::numeric_limits<qint64>::max() : qint64(t);
}

bool inStatedRange(qint64 amount)
{
    return double(amount) < kAmountLimit;
}

// Accepts both spellings of the name, the second when the first is missing or null. Anything but a
// boolean counts as an expense.
bool readIsExpense(const QJsonObject &obj)
{
    QJsonValue v = obj.value(QStringLiteral("isExpense"));
    if (isMissing(v))
        v = obj.value(QStringLiteral("is_expense"));
    if (isMissing(v) || !v.isBool())
        return true;
    return v.toBool();
}

QString stripFences(QString text)
{
    // The longer mark has to go first: removing the bare fence first would leave the word "json"
    // in the text.
    text.remove(QStringLiteral("```json"));
    text.remove(QStringLiteral("```"));
    return text;
}

QString cleanNote(const QString &note)
{
    QString out;
    out.reserve(note.size());
    for (const QChar c : note) {
        // Drops control characters without putting a space in their place, line breaks and tabs
        // included.
        if (c.category() != QChar::Other_Control)
            out += c;
    }
    out = out.trimmed();
    // Trimmed again because the cut may fall just after a space.
    if (out.size() > kMaxNoteLength)
        out = out.left(kMaxNoteLength).trimmed();
    return out;
}

QVariantMap question(const QString &answer)
{
    return {{QStringLiteral("type"), QStringLiteral("question")}, {QStringLiteral("answer"), answer}};
}

std::optional<QDateTime> receiptDate(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return std::nullopt;
    QDateTime when;
    const QDate day = QDate::fromString(s, Qt::ISODate);
    // A plain date such as 2024-05-17 has exactly 10 characters and becomes local midnight; longer
    // text is read as a date with a time, so its time is not lost.
    if (day.isValid() && s.size() == 10)
        when = day.startOfDay();
    else
        when = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!when.isValid())
        return std::nullopt;
    const QDateTime now = Clock::now();
    // Drops years up to 2000 and moments more than 24 hours ahead; the caller then uses the
    // present time.
    if (when.date().year() <= 2000 || when > now.addSecs(24 * 3600))
        return std::nullopt;
    return when.toLocalTime();
}

} // namespace

QString AiResponseParser::sentenceRefusalWords()
{
    return QStringLiteral("bukan merupakan transaksi keuangan");
}

QString AiResponseParser::receiptRefusalWords()
{
    return QStringLiteral("Struk tidak valid");
}

const QStringList &AiResponseParser::modelCategories()
{
    static const QStringList names{
        QStringLiteral("Makanan"), QStringLiteral("Transportasi"), QStringLiteral("Belanja"), QStringLiteral("Hiburan"),
        QStringLiteral("Gaji"),    QStringLiteral("Investasi"),    QStringLiteral("Lainnya")};
    return names;
}

// Takes the text from the first opening to the last closing brace, so prose around the object does
// no harm. Whether the cut is valid JSON is left to decodeObject.
QString AiResponseParser::extractJsonObject(const QString &answer)
{
    const QString text = stripFences(answer).trimmed();
    const qsizetype open = text.indexOf(QLatin1Char('{'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('}'));
    if (open < 0 || close < 0 || close < open)
        throw AiAnswerException(QStringLiteral("Tidak ditemukan JSON dalam respons"), false);
    return text.mid(open, close - open + 1);
}

qint64 AiResponseParser::reconcileAmountWithText(qint64 modelAmount, const QString &sentence)
{
    const std::optional<AmountParseResult> best = IndonesianAmountParser::findBest(sentence);
    // Without a confident local reading of the sentence, the model's amount stands.
    if (!best || best->confidence < 0.88)
        return modelAmount;
    if (modelAmount == best->amount)
        return modelAmount;
    // The local reading is below 10^12, so best * 100 cannot overflow.
    const bool tooSmall = modelAmount < best->amount / 100;
    // With a local reading of 25000, a model amount of 249 is replaced and 250 is kept; 2500000 is
    // kept and 2500001 is replaced, the latter only at a confidence of 0.90 or more.
    const bool tooLarge = modelAmount > best->amount * 100 && best->confidence >= 0.90;
    return (tooSmall || tooLarge) ? best->amount : modelAmount;
}

// Failures inside the try block are gathered as text and judged once at the end, except an amount
// too large, which passes through with its own type.
Transaction AiResponseParser::parseTransactionResponse(const QString &answer, const QString &sentence)
{
    if (answer.isEmpty())
        throw AiAnswerException(QStringLiteral("Respons AI kosong"), false);

    QString failure;
    try {
        QJsonObject obj = decodeObject(extractJsonObject(answer));
        const QJsonValue list = obj.value(QStringLiteral("transactions"));
        // When the model answers with a list, its first entry alone is used; an empty list counts
        // as a refusal.
        if (list.isArray()) {
            const QJsonArray items = list.toArray();
            if (items.isEmpty())
                throw ParseFailure{kRefusalSentence};
            if (!items.first().isObject())
                throw ParseFailure{QStringLiteral("transaksi bukan objek")};
            obj = items.first().toObject();
        }
        // Matches the boolean true alone; the text "true" does not mark the answer invalid.
        if (obj.value(QStringLiteral("invalid")) == QJsonValue(true)) {
            const QJsonValue error = obj.value(QStringLiteral("error"));
            // The model's own error text is a refusal only if it holds the refusal words;
            // otherwise it ends as a format error and the next service is tried.
            throw ParseFailure{error.isString() ? error.toString() : kRefusalSentence};
        }
        const QJsonValue amountValue = obj.value(QStringLiteral("amount"));
        if (isMissingOrZero(amountValue))
            throw ParseFailure{kRefusalSentence};
        const std::optional<qint64> read = wholeAmount(amountValue);
        if (!read)
            throw ParseFailure{QStringLiteral("nominal tidak valid")};
        // The sentence's own reading first: it corrects a model that is far
        // off, also beyond the range; what stays there cannot be recorded.
        const qint64 amount = reconcileAmountWithText(*read, sentence);
        if (!inStatedRange(amount))
            throw AiAmountTooLargeException();

        const QJsonValue category = obj.value(QStringLiteral("category"));
        const QJsonValue note = obj.value(QStringLiteral("note"));
        // Missing or null is allowed and gets a default below; a value of another type fails the
        // answer.
        if ((!isMissing(category) && !category.isString()) || (!isMissing(note) && !note.isString()))
            throw ParseFailure{QStringLiteral("jenis field tidak sesuai")};

        Transaction t;
        t.amount = amount;
        t.isExpense = readIsExpense(obj);
        t.category = isMissing(category) ? QStringLiteral("Lainnya") : category.toString();
        t.note = isMissing(note) ? sentence : note.toString();
        t.date = Clock::now();
        return t;
    } catch (const ParseFailure &f) {
        failure = f.message;
    } catch (const AiAmountTooLargeException &) {
        // Has to stand before the AppException handler: handlers are tried in order, and the later
        // one could turn this into a format error.
        throw;
    } catch (const AppException &e) {
        failure = e.message();
    }
    // The words decide, not the place of the failure: broken JSON around a refusal sentence still
    // stops the operation.
    const QString words = sentenceRefusalWords();
    if (failure.contains(words))
        throw AiAnswerException(failure, true);
    const QString formatError = QStringLiteral("Format respons AI tidak dikenali: ") + answer;
    // Prose that itself holds the refusal words still counts as a refusal.
    throw AiAnswerException(formatError, formatError.contains(words));
}

Transaction AiResponseParser::parseReceiptResponse(const QString &answer)
{
    if (answer.trimmed().isEmpty())
        throw AiAnswerException(QStringLiteral("Respons AI kosong"), false);
    const QJsonObject obj = decodeObject(extractJsonObject(answer));

    // Raised as a refusal, so runExtraction does not ask Gemini after MiMo has said this.
    if (obj.value(QStringLiteral("invalid")) == QJsonValue(true))
        throw AiAnswerException(QStringLiteral("Struk tidak valid: tidak ada total yang terdeteksi."), true);
    const QString unreadable = QStringLiteral("Struk tidak valid: nominal total tidak terbaca.");
    const QJsonValue amountValue = obj.value(QStringLiteral("amount"));
    // An absent, null or zero total is a refusal; a total given as text or as a negative number
    // gets past here and is raised below as a plain failure.
    if (isMissingOrZero(amountValue))
        throw AiAnswerException(unreadable, true);
    // A total the model wrote wrongly is its fault, not the receipt's: the
    // next service may read it (also one too large to record).
    const std::optional<qint64> amount = wholeAmount(amountValue);
    if (amount && !inStatedRange(*amount))
        throw AiAmountTooLargeException();
    if (!amount)
        throw AiAnswerException(unreadable, false);

    const QJsonValue category = obj.value(QStringLiteral("category"));
    const QJsonValue note = obj.value(QStringLiteral("note"));
    if ((!isMissing(category) && !category.isString()) || (!isMissing(note) && !note.isString()))
        throw AiAnswerException(QStringLiteral("Respons struk AI tidak dikenali."), false);

    Transaction t;
    t.amount = *amount;
    t.isExpense = readIsExpense(obj);
    // toString() gives empty text for a missing or null value, so absent and empty both lead to
    // the default; the note works the same way.
    const QString categoryText = category.toString();
    t.category = categoryText.isEmpty() ? QStringLiteral("Belanja") : categoryText;
    const QString noteText = note.toString();
    t.note = noteText.isEmpty() ? QStringLiteral("Scan Struk") : noteText;
    t.date = receiptDate(obj.value(QStringLiteral("date"))).value_or(Clock::now());
    return t;
}

QVariantMap AiResponseParser::parseUnifiedResponse(const QString &answer)
{
    const QString t = stripFences(answer.trimmed()).trimmed();
    const qsizetype open = t.indexOf(QLatin1Char('{'));
    const qsizetype close = t.lastIndexOf(QLatin1Char('}'));
    // Without an object the whole answer is taken as prose and shown to the user.
    if (open < 0 || close < 0 || close < open)
        return question(t.isEmpty() ? QStringLiteral("Maaf, terjadi kesalahan.") : t);

    const QString j = t.mid(open, close - open + 1);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(j.toUtf8(), &error);
    // Text that only looks like JSON is shown as it stands instead of raising an error.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return question(j);
    QJsonObject obj = doc.object();

    const QJsonValue typeValue = obj.value(QStringLiteral("type"));
    if (!isMissing(typeValue) && !typeValue.isString())
        return question(j);
    const QString type = isMissing(typeValue) ? QStringLiteral("question") : typeValue.toString();
    const QJsonValue answerValue = obj.value(QStringLiteral("answer"));
    // The model's own answer text, its default when absent, or the object's
    // text when the answer is of another type.
    const auto answerOr = [&](const QString &fallback) {
        if (isMissing(answerValue))
            return question(fallback);
        return question(answerValue.isString() ? answerValue.toString() : j);
    };

    if (type == QStringLiteral("transaction")) {
        const QJsonValue amountValue = obj.value(QStringLiteral("amount"));
        // The model may use "answer" to ask for the amount; that text is preferred over the fixed
        // question.
        if (isMissingOrZero(amountValue))
            return answerOr(kNoAmountQuestion);
        // The chat records at once, so what it records is checked here.
        const std::optional<qint64> amount = wholeAmount(amountValue);
        if (amount && !inStatedRange(*amount))
            return question(AiAmountTooLargeException::text());
        const QJsonValue isExpense = obj.value(QStringLiteral("isExpense"));
        // Stricter than readIsExpense: a wrong type here asks the user again instead of counting
        // as an expense.
        if (!amount || (!isMissing(isExpense) && !isExpense.isBool()))
            return question(kNoAmountQuestion);
        // Starts from all members the model sent, then overwrites or removes the checked ones;
        // other members reach the caller unchanged.
        QVariantMap result = obj.toVariantMap();
        result.insert(QStringLiteral("amount"), *amount);
        // A null is removed so that the caller sees the member as absent.
        if (isMissing(isExpense))
            result.remove(QStringLiteral("isExpense"));
        const QString category = obj.value(QStringLiteral("category")).toString();
        // A name outside the fixed list, or none at all, becomes "Lainnya".
        result.insert(QStringLiteral("category"),
                      modelCategories().contains(category) ? category : QStringLiteral("Lainnya"));
        const QJsonValue note = obj.value(QStringLiteral("note"));
        if (note.isString())
            result.insert(QStringLiteral("note"), cleanNote(note.toString()));
        else
            result.remove(QStringLiteral("note"));
        return result;
    }
    // Every other type is handled as a question; without an "answer" the object's own text is
    // shown.
    return answerOr(j);
}
