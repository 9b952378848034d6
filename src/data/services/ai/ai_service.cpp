/*
 * Turns sentences, receipt text, receipt photos, chat messages and monthly figures into model
 * requests, and the answers into transactions, chat maps or insight text. The two text extractions
 * fill an Extraction and share runExtraction, the insight goes through callForText, and the chat
 * runs its own MiMo-then-Gemini sequence; a photo goes to MiMo alone. Chat and insight prompts
 * carry the figures that buildFinancialContext computes. The operations are coroutines that take
 * their arguments by value and hold or hand on a copy of the client pointer before they first
 * suspend, so nothing after a co_await reads the AiService object.
 */
#include "data/services/ai/ai_service.h"

#include "core/clock.h"
#include "core/logging.h"
#include "core/utils/safe_sum.h"
#include "data/services/ai/ai_errors.h"
#include "data/services/ai/ordered_json.h"
#include "data/services/ai/parsers/response_parser.h"
#include "data/services/ai/prompts/insight_prompt.h"
#include "data/services/ai/prompts/receipt_prompt.h"
#include "data/services/ai/prompts/transaction_prompt.h"
#include "data/services/ai/prompts/unified_chat_prompt.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

const QString kConnectError = QStringLiteral("Gagal menghubungi AI. Pastikan terhubung ke internet.");

QString errorText(const std::exception &e)
{
    // An AppException carries its text as a QString, so it is taken from there; the what() of
    // other exceptions is read as UTF-8.
    if (const auto *app = dynamic_cast<const AppException *>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}

// What differs between the sentence and the receipt-text extraction. It is passed by value, so the
// strings and the parse closure live in the coroutine's frame across both requests.
struct Extraction
{
    QString prompt;
    double temperature = 0.1;
    int geminiMaxTokens = 512;
    // Goes to Gemini alone; the MiMo call gets just the prompt and the temperature.
    QByteArray geminiSchema;
    // Reports an unusable answer by throwing AiAnswerException; runExtraction lets exceptions of
    // unrelated types pass straight to the caller.
    std::function<Transaction(const QString &)> parse;
    QString mimoTag;   ///< log prefix of a MiMo failure
    QString geminiTag; ///< log prefix of a Gemini failure
    QString finalError;
};

// MiMo first, Gemini second. A failed request only moves on to the next
// service; only the answer parser can refuse, and a refusal ends the
// operation at once (the transaction prompt itself holds the refusal
// sentence, so an echoed request must never count as one). When no service
// gives a result and one of them read an amount too large to record, the
// user is told so rather than to try again.
QCoro::Task<Transaction> runExtraction(std::shared_ptr<const AiHttpClient> client, Extraction x)
{
    bool tooLarge = false;
    // Kept outside the try so that parsing happens after the request's handler is closed. A
    // request error is logged and passed over, while a parse error may have to end the operation,
    // so one handler must not catch both.
    std::optional<QString> answer;
    try {
        answer = co_await client->callMimo(x.prompt, x.temperature);
    } catch (const std::exception &e) {
        qCWarning(lcAi).noquote() << x.mimoTag + errorText(e);
    }
    if (answer) {
        try {
            co_return x.parse(*answer);
        } catch (const AiAnswerException &e) {
            qCWarning(lcAi).noquote() << x.mimoTag + e.message();
            // The bare throw keeps the exception's own type and message for the caller.
            if (e.isRefusal())
                throw;
            tooLarge = dynamic_cast<const AiAmountTooLargeException *>(&e) != nullptr;
        }
    }
    if (client->hasGeminiKey()) {
        // Drops the MiMo answer that failed to parse. Without this, a failing Gemini request would
        // leave it in place and it would be parsed a second time under Gemini's log tag.
        answer.reset();
        try {
            answer = co_await client->callGemini(x.prompt, x.temperature, x.geminiMaxTokens,
                                                 QStringLiteral("application/json"), x.geminiSchema);
        } catch (const std::exception &e) {
            qCWarning(lcAi).noquote() << x.geminiTag + errorText(e);
        }
        if (answer) {
            try {
                co_return x.parse(*answer);
            } catch (const AiAnswerException &e) {
                qCWarning(lcAi).noquote() << x.geminiTag + e.message();
                if (e.isRefusal())
                    throw;
                // Joined with the earlier value so that MiMo's finding is not lost: if MiMo read
                // an amount too large and Gemini then answers with broken JSON, the user still
                // hears about the amount.
                tooLarge = tooLarge || dynamic_cast<const AiAmountTooLargeException *>(&e) != nullptr;
            }
        }
    }
    // Both services have been tried by now, or Gemini has no key; a result or a refusal would have
    // left the coroutine earlier.
    if (tooLarge)
        throw AiAmountTooLargeException();
    throw AiServiceException(x.finalError);
}

// Gives the first non-empty text. An empty MiMo answer is not logged and moves on to Gemini just
// as an error does; when Gemini gives nothing usable either, or has no key, the caller gets the
// connection error.
QCoro::Task<QString> callForText(std::shared_ptr<const AiHttpClient> client, QString prompt)
{
    try {
        const QString text = co_await client->callMimo(prompt, 0.7);
        if (!text.isEmpty())
            co_return text;
    } catch (const std::exception &e) {
        qCWarning(lcAi).noquote() << QStringLiteral("MiMo text call error: ") + errorText(e);
    }
    if (client->hasGeminiKey()) {
        try {
            const QString text = co_await client->callGemini(prompt, 0.7, 512);
            // A blocked answer is no insight: it must never be cached as one.
            if (text == AiHttpClient::safetyBlockedText())
                qCWarning(lcAi) << "Gemini text call error: respons diblokir (SAFETY).";
            else if (!text.isEmpty())
                co_return text;
        } catch (const std::exception &e) {
            qCWarning(lcAi).noquote() << QStringLiteral("Gemini text call error: ") + errorText(e);
        }
    }
    throw AiServiceException(kConnectError);
}

// An invalid date belongs to no month. Example at UTC+7: a row stored as 31 January 18:00 UTC is 1
// February 01:00 local time, so it counts for February.
bool inMonthOf(const QDateTime &when, const QDateTime &now)
{
    // Rows merged from the backend hold UTC; the month is the local calendar's.
    const QDate day = when.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    return day.isValid() && day.year() == today.year() && day.month() == today.month();
}

// spent * 100 / limit, cut toward zero, without overflow or rounding.
qint64 percentOf(qint64 spent, qint64 limit)
{
    // The limit must not be zero, since each path divides by it; buildFinancialContext answers 0
    // itself for budgets below 1.
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    // The usual case: spent * 100 still fits in 64 bits, so 75000 of 200000 gives 7500000 / 200000
    // = 37.
    if (spent >= -kMax / 100 && spent <= kMax / 100)
        return spent * 100 / limit;
    // Splits spent into whole * limit + rest, so that the factor 100 is applied to smaller numbers
    // than spent itself.
    const qint64 whole = spent / limit;
    const qint64 rest = spent % limit;
    if (rest >= -kMax / 100 && rest <= kMax / 100)
        return whole * 100 + rest * 100 / limit;
    // Here rest * 100 would not fit in 64 bits, so it is computed in floating point; the cast back
    // cuts toward zero like the integer paths. With a positive limit, rest is smaller than limit,
    // so limit is above kMax / 100 as well and whole stays below 100.
    return whole * 100 + qint64((long double)rest * 100 / limit);
}

// One property of a response schema. Without a description the member is left out rather than
// written as null.
QByteArray typed(const char *type, const char *description = nullptr)
{
    QList<OrderedJson::Member> m{{QStringLiteral("type"), OrderedJson::value(QLatin1String(type))}};
    if (description)
        m.append({QStringLiteral("description"), OrderedJson::value(QString::fromUtf8(description))});
    return OrderedJson::object(m);
}

// The names come from the parser's own list, so the schema offers the same categories that the
// chat parser accepts.
QByteArray categoryEnum()
{
    QList<QByteArray> names;
    for (const QString &n : AiResponseParser::modelCategories())
        names.append(OrderedJson::value(n));
    return OrderedJson::object({{QStringLiteral("type"), OrderedJson::value(QStringLiteral("string"))},
                                {QStringLiteral("enum"), OrderedJson::array(names)}});
}

// Only "invalid" is required, so an answer may lack the other members; the parsers then use a
// default category and note, and treat a missing amount as a refusal.
QByteArray schemaOf(const QList<OrderedJson::Member> &properties)
{
    return OrderedJson::object(
        {{QStringLiteral("type"), OrderedJson::value(QStringLiteral("object"))},
         {QStringLiteral("properties"), OrderedJson::object(properties)},
         {QStringLiteral("required"), OrderedJson::array({OrderedJson::value(QStringLiteral("invalid"))})}});
}

// Empty bytes mean failure whatever mimeType says: readPicture sets image/jpeg even when the
// re-encoding gave nothing.
struct ImagePayload
{
    QByteArray bytes;
    QString mimeType;
};

// A large photo is scaled down and re-encoded so the request stays small;
// runs off the interface thread. Empty bytes mean the image could not be read.
QByteArray shrinkToJpeg(const QString &path, qint64 limit)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file while reading. The pixels are written out anew,
    // so without this a photo taken with the phone turned could reach the model lying on its side.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: what shows through is white paper, not black.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        // Painting has to end before the flat image is assigned, since a QImage with an active
        // painter cannot simply be shared.
        painter.end();
        image = flat;
    }
    int side = 3000;
    // The longest side goes 3000, 2000, 1333, 888, 592, 394 until the JPEG fits the limit. Each
    // attempt scales the full image again, not the last result, so the blur of repeated scaling
    // does not add up. An image already within the side is encoded at its own size. After six
    // misses the result is empty.
    for (int attempt = 0; attempt < 6; ++attempt, side = side * 2 / 3) {
        const QImage scaled = (image.width() > side || image.height() > side)
                                  ? image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                  : image;
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        if (!scaled.save(&buffer, "JPEG", 85))
            return {};
        if (out.size() <= limit)
            return out;
    }
    return {};
}

// The MIME type of an image format the reader named ("jpeg", "gif").
QString mimeTypeOf(const QByteArray &format)
{
    // Asks the installed image plugins which type covers the format; a format none of them lists
    // becomes "image/" plus its name.
    const QList<QByteArray> types = QImageReader::supportedMimeTypes();
    for (const QByteArray &type : types) {
        if (QImageReader::imageFormatsForMimeType(type).contains(format))
            return QString::fromLatin1(type);
    }
    return QStringLiteral("image/") + QString::fromLatin1(format);
}

// The formats the model services take as they are.
bool sentAsIs(const QByteArray &format)
{
    return format == "jpeg" || format == "jpg" || format == "png" || format == "webp";
}

// A photo within the size limit goes out as it is, once it is known to be a
// picture, with the type of what the reader found in it: neither a text file
// nor a PNG named ".jpg" may reach the model service as image/jpeg. It is
// decoded at a small size, so a large photo costs little and stays under the
// decoder's memory limit; runs off the interface thread. A picture in any
// other format (GIF, BMP, ICO, ...) is re-encoded as JPEG, which the
// services take. Empty bytes mean the file could not be read or is no picture.
ImagePayload readPicture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The bytes are read once and the check below decodes this same copy, so what is sent is what
    // was checked, even if the file changes meanwhile.
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return {};
    // Format and size must be asked for before read(), which moves the reader past the image.
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    // Example: 4000 x 3000 is decoded at 64 x 48. A strip of 10000 x 20 would come out as 64 x 0,
    // so each side is raised to at least 1. When the format cannot tell its size, the picture is
    // decoded in full.
    if (size.isValid() && (size.width() > 64 || size.height() > 64))
        reader.setScaledSize(size.scaled(64, 64, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    // canRead() judges by the start of the data; decoding also finds files whose header is fine
    // but whose picture data cannot be read.
    if (reader.read().isNull())
        return {};
    buffer.close();
    // Starts again from the path, because the picture decoded above is at most 64 pixels wide and
    // high.
    if (!sentAsIs(format))
        return {shrinkToJpeg(path, AiService::maxImageBytes), QStringLiteral("image/jpeg")};
    return {bytes, mimeTypeOf(format)};
}

} // namespace

// The client must not be null: client() and the operations use it without a check.
AiService::AiService(std::shared_ptr<const AiHttpClient> client) : m_client(std::move(client)) {}

// The "error" text matters to the parser: with "invalid" true it becomes the failure message, and
// it counts as a refusal when it holds the refusal words.
QByteArray AiService::transactionSchema()
{
    return schemaOf({
        {QStringLiteral("amount"), typed("integer", "Nominal Rupiah penuh.")},
        {QStringLiteral("isExpense"), typed("boolean", "True = pengeluaran.")},
        {QStringLiteral("category"), categoryEnum()},
        {QStringLiteral("note"), typed("string", "Ringkasan maks 100 kata.")},
        {QStringLiteral("invalid"), typed("boolean", "True jika bukan transaksi.")},
        {QStringLiteral("error"), typed("string", "Pesan error.")},
    });
}

// Differs from the sentence schema in having "date" and no "error": the receipt parser raises its
// own fixed text for an invalid receipt.
QByteArray AiService::receiptSchema()
{
    return schemaOf({
        {QStringLiteral("amount"), typed("integer", "Total akhir Rupiah.")},
        {QStringLiteral("isExpense"), typed("boolean")},
        {QStringLiteral("category"), categoryEnum()},
        {QStringLiteral("note"), typed("string", "Merchant + item utama.")},
        {QStringLiteral("date"), typed("string", "YYYY-MM-DD jika ada.")},
        {QStringLiteral("invalid"), typed("boolean")},
    });
}

QCoro::Task<Transaction> AiService::parseTextToTransaction(QString sentence) const
{
    Extraction x;
    x.prompt = buildTransactionExtractionPrompt(sentence);
    x.temperature = 0.1;
    x.geminiMaxTokens = 512;
    x.geminiSchema = transactionSchema();
    // Captures the sentence by copy because the closure runs after the request. The parser needs
    // it to check the model's amount and as the note when the model gives none.
    x.parse = [sentence](const QString &answer) {
        return AiResponseParser::parseTransactionResponse(answer, sentence);
    };
    x.mimoTag = QStringLiteral("MiMo parseText error: ");
    x.geminiTag = QStringLiteral("Gemini parseText error: ");
    x.finalError = QStringLiteral("Gagal memproses teks. Silakan coba lagi.");
    co_return co_await runExtraction(m_client, std::move(x));
}

QCoro::Task<Transaction> AiService::parseReceiptText(QString receiptText) const
{
    const QString trimmed = receiptText.trimmed();
    // Counts characters after trimming, so 7 are refused and 8 go on. The check comes before any
    // request is made.
    if (trimmed.size() <= 7)
        throw AiServiceException(QStringLiteral("Teks struk terlalu pendek untuk dianalisis."));
    Extraction x;
    x.prompt = buildReceiptExtractionPrompt(trimmed);
    x.temperature = 0.1;
    x.geminiMaxTokens = 1024;
    x.geminiSchema = receiptSchema();
    x.parse = [](const QString &answer) { return AiResponseParser::parseReceiptResponse(answer); };
    x.mimoTag = QStringLiteral("MiMo receipt error: ");
    x.geminiTag = QStringLiteral("Gemini receipt error: ");
    x.finalError = QStringLiteral("Gagal menganalisis struk. Periksa koneksi internet.");
    co_return co_await runExtraction(m_client, std::move(x));
}

QCoro::Task<Transaction> AiService::parseReceiptImage(QString imagePath) const
{
    // Holds the client across the image work and the request, during which this service may be
    // replaced.
    const std::shared_ptr<const AiHttpClient> client = m_client;
    const QFileInfo info(imagePath);
    if (!info.exists() || !info.isFile())
        throw AiServiceException(QStringLiteral("File gambar struk tidak ditemukan."));

    ImagePayload payload;
    // The limit is 15728640 bytes. A file of exactly that size still goes to readPicture; one byte
    // more and it is always re-encoded, even if it is a JPEG already.
    if (info.size() > maxImageBytes) {
        payload.bytes = co_await QtConcurrent::run(shrinkToJpeg, imagePath, maxImageBytes);
        payload.mimeType = QStringLiteral("image/jpeg");
    } else {
        payload = co_await QtConcurrent::run(readPicture, imagePath);
    }
    // Catches the failures of both helpers, which report by empty bytes rather than by throwing.
    if (payload.bytes.isEmpty())
        throw AiServiceException(QStringLiteral("File gambar struk tidak dapat dibaca."));

    // Base64 turns 3 bytes into 4 characters, so a payload at the 15 MiB limit becomes 20 MiB of
    // text.
    const QString answer = co_await client->callMimoVision(QString::fromLatin1(payload.bytes.toBase64()),
                                                           payload.mimeType, buildReceiptImageExtractionPrompt());
    co_return AiResponseParser::parseReceiptResponse(answer);
}

QCoro::Task<QVariantMap> AiService::handleUnifiedChat(QString message, QList<Transaction> transactions,
                                                      QList<Budget> budgets, QList<Goal> goals,
                                                      QList<ChatTurn> conversationHistory) const
{
    const std::shared_ptr<const AiHttpClient> client = m_client;
    const QString context = buildFinancialContext(transactions, budgets, goals, Clock::now());
    const QString prompt = buildUnifiedChatPrompt(message, context);
    try {
        // parseUnifiedResponse turns an answer it cannot use into a question map instead of
        // throwing, so it is a failed request that leads on to Gemini, not a badly formed answer.
        const QString answer = co_await client->callMimo(prompt, 0.2, conversationHistory);
        co_return AiResponseParser::parseUnifiedResponse(answer);
    } catch (const std::exception &e) {
        qCWarning(lcAi).noquote() << QStringLiteral("Unified chat MiMo error: ") + errorText(e);
    }
    if (client->hasGeminiKey()) {
        try {
            // Gemini gets the prompt without conversationHistory, so its answer rests on this
            // message and the figures alone.
            const QString answer = co_await client->callGemini(prompt, 0.2, 1024);
            co_return AiResponseParser::parseUnifiedResponse(answer);
        } catch (const std::exception &e) {
            qCWarning(lcAi).noquote() << QStringLiteral("Unified chat Gemini error: ") + errorText(e);
        }
    }
    throw AiServiceException(kConnectError);
}

QCoro::Task<QString> AiService::generateMonthlyInsight(QList<Transaction> transactions, QList<Budget> budgets,
                                                       QList<Goal> goals) const
{
    const std::shared_ptr<const AiHttpClient> client = m_client;
    // Read once, so the check below and the figures speak of the same month even when midnight
    // passes in between.
    const QDateTime now = Clock::now();
    const bool anyThisMonth = std::any_of(transactions.cbegin(), transactions.cend(),
                                          [&](const Transaction &t) { return inMonthOf(t.date, now); });
    // Returns without a request; a single income or expense row dated in the month is enough to go
    // on.
    if (!anyThisMonth)
        co_return QStringLiteral("Belum ada transaksi bulan ini. Mulai catat keuanganmu!");
    const QString context = buildFinancialContext(transactions, budgets, goals, now);
    co_return co_await callForText(client, buildMonthlyInsightPrompt(context));
}

QString AiService::buildFinancialContext(const QList<Transaction> &transactions, const QList<Budget> &budgets,
                                         const QList<Goal> &goals, const QDateTime &now)
{
    qint64 income = 0;
    qint64 expense = 0;
    // A list, not a map, so that the text shows the categories in the order of the transactions;
    // names are compared exactly, so a different spelling makes its own entry.
    QList<std::pair<QString, qint64>> perCategory; // in order of first mention
    for (const Transaction &t : transactions) {
        if (!inMonthOf(t.date, now))
            continue;
        // Sums stop at the 64-bit limit: an amount may have 19 digits.
        if (!t.isExpense) {
            income = SafeSum::add(income, t.amount);
            continue;
        }
        expense = SafeSum::add(expense, t.amount);
        // Two expenses of 20000 and 15000 under one category end as a single entry of 35000.
        auto it = std::find_if(perCategory.begin(), perCategory.end(),
                               [&](const auto &entry) { return entry.first == t.category; });
        if (it == perCategory.end())
            perCategory.append({t.category, t.amount});
        else
            it->second = SafeSum::add(it->second, t.amount);
    }
    // Looks up the sum of a budget's category; one without an expense this month gives 0, so its
    // budget line still appears.
    const auto spentOn = [&](const QString &category) -> qint64 {
        for (const auto &entry : perCategory) {
            if (entry.first == category)
                return entry.second;
        }
        return 0;
    };

    QStringList categoryEntries;
    for (const auto &entry : perCategory)
        categoryEntries.append(entry.first + QStringLiteral(": ") + QString::number(entry.second));

    QStringList budgetLines;
    for (const Budget &b : budgets) {
        const qint64 spent = spentOn(b.category);
        // Guards the division in percentOf: a budget of 0 or less is shown as 0 percent.
        const qint64 percent = b.amount < 1 ? 0 : percentOf(spent, b.amount);
        // The arg() call with several strings fills all places in one pass, so a category name
        // that itself contains "%2" is left as it is. The goal lines below rely on the same.
        budgetLines.append(
            QStringLiteral("- %1: Anggaran Rp %2, Terpakai Rp %3 (%4%)")
                .arg(b.category, QString::number(b.amount), QString::number(spent), QString::number(percent)));
    }

    // Counting from local midnight keeps the number of days steady through the day. A deadline
    // today at 18:00 gives 0, tomorrow at 00:00 gives 1, and yesterday at 00:00 gives -1; an
    // invalid deadline gives 0.
    const QDateTime startOfToday = now.toLocalTime().date().startOfDay();
    QStringList goalLines;
    for (const Goal &g : goals) {
        // Whole days from the start of today, cut toward zero.
        const qint64 days = g.deadline.isValid() ? startOfToday.msecsTo(g.deadline) / (24LL * 3600 * 1000) : 0;
        // The remainder goes below zero once more is saved than the target: 1200 saved of 1000
        // shows -200.
        goalLines.append(QStringLiteral("- \"%1\": Target Rp %2, Terkumpul Rp %3, Sisa Rp %4 (%5 hari)")
                             .arg(g.name, QString::number(g.targetAmount), QString::number(g.currentAmount),
                                  QString::number(g.targetAmount - g.currentAmount), QString::number(days)));
    }

    QString text;
    text += QStringLiteral("Data keuangan bulan ini:\n");
    text += QStringLiteral("- Pemasukan: Rp ") + QString::number(income) + QLatin1Char('\n');
    text += QStringLiteral("- Pengeluaran: Rp ") + QString::number(expense) + QLatin1Char('\n');
    // Negative when the month's expenses exceed its income.
    text += QStringLiteral("- Saldo: Rp ") + QString::number(SafeSum::sub(income, expense)) + QLatin1Char('\n');
    text += QStringLiteral("- Per Kategori: {") + categoryEntries.join(QStringLiteral(", ")) + QStringLiteral("}\n");
    if (!budgetLines.isEmpty())
        text += QStringLiteral("- Anggaran:\n") + budgetLines.join(QLatin1Char('\n'));
    // Ends the last budget line, since join() adds no break after it; without budgets it leaves a
    // blank line.
    text += QLatin1Char('\n');
    if (!goalLines.isEmpty())
        text += QStringLiteral("- Target Menabung:\n") + goalLines.join(QLatin1Char('\n'));
    text += QLatin1Char('\n');
    return text;
}
