/*
 * Keeps the export choices, recomputes what they select, and runs the export. Changes in the
 * holders pass through refreshOptions and then refilter, in that order, because a newly offered
 * name must be ticked before its transactions can pass the filter. Setters that affect the
 * selection announce the choice first and the new summary afterwards. The export filters once
 * more, writes a temporary file, awaits the share and removes the file. The exporting flag admits
 * one run at a time, and after the await the controller may no longer exist.
 */
#include "presentation/profile/export_data_page.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/platform/share_sheet.h"
#include "core/utils/currency_formatter.h"
#include "core/utils/safe_sum.h"
#include "presentation/app/app.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/holder_follow.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/date_selection.h"
#include "presentation/widgets/toast_controller.h"

#include <QFile>

ExportDataController::ExportDataController(QObject *parent) : QObject(parent), m_folder(ExportFiles::defaultFolder())
{
    // The app can replace its holders, so follow runs again on either signal. The direct call
    // below it covers the holders that are present already.
    if (App *app = App::instance()) {
        connect(app, &App::transactionProviderChanged, this, &ExportDataController::follow);
        connect(app, &App::userHoldersChanged, this, &ExportDataController::follow);
    }
    follow();
}

void ExportDataController::follow()
{
    App *app = App::instance();
    TransactionNotifier *holder = app ? app->transactionProvider() : nullptr;
    CategoryNotifier *categories = app ? app->categoryProvider() : nullptr;
    // Shared by both holders, since the option list is built from categories and transactions
    // together.
    const auto listsChanged = [this] {
        refreshOptions();
        refilter();
    };
    HolderFollow::follow(m_holder, holder, this, listsChanged);
    HolderFollow::follow(m_categoryHolder, categories, this, listsChanged);
    // A replaced holder may bring a different list, so both results are recomputed at once. With
    // no holder the lists are empty and the summary falls to zero.
    refreshOptions();
    refilter();
}

void ExportDataController::refreshOptions()
{
    const QList<Category> categories = m_categoryHolder ? m_categoryHolder->state().valueOrEmpty() : QList<Category>();
    const QList<Transaction> list = m_holder ? m_holder->state().valueOrEmpty() : QList<Transaction>();
    const QStringList next = ExportFiles::categoryOptions(categories, list);
    // An unchanged list ends here without signals, so a change in amounts alone does not make the
    // chips rebuild.
    if (next == m_options)
        return;
    // A name seen for the first time starts ticked; the user's unticks stay.
    const QSet<QString> known(m_options.cbegin(), m_options.cend());
    // With options A and B, B unticked, a new list A, B, C ticks just C; B stays unticked because
    // it is already known.
    for (const QString &name : next)
        if (!known.contains(name))
            m_filter.categories.insert(name);
    m_options = next;
    Q_EMIT optionsChanged();
    // selectedCategories is derived from the options but notifies through choicesChanged, so this
    // signal is needed as well.
    Q_EMIT choicesChanged();
}

void ExportDataController::refilter()
{
    const QList<Transaction> list = m_holder ? m_holder->state().valueOrEmpty() : QList<Transaction>();
    m_filtered = ExportFiles::filter(list, m_filter, Clock::now());
    // The totals are rebuilt from zero on each pass; the reference in the loop picks the one that
    // the transaction belongs to.
    m_income = 0;
    m_expense = 0;
    for (const Transaction &t : m_filtered) {
        qint64 &sum = t.isExpense ? m_expense : m_income;
        sum = SafeSum::add(sum, t.amount);
    }
    Q_EMIT summaryChanged();
}

void ExportDataController::setFormat(const QString &format)
{
    // Unknown formats are ignored. There is no refilter because the format does not affect which
    // transactions are selected.
    if (format == m_format || (format != QStringLiteral("CSV") && format != QStringLiteral("JSON")))
        return;
    m_format = format;
    Q_EMIT choicesChanged();
}

void ExportDataController::setPeriod(const QString &period)
{
    // The text is stored unchecked; a period that the filter does not recognise sets no date
    // limit.
    if (period == m_filter.period)
        return;
    m_filter.period = period;
    Q_EMIT choicesChanged();
    refilter();
}

void ExportDataController::setType(const QString &type)
{
    if (type == m_filter.type)
        return;
    m_filter.type = type;
    Q_EMIT choicesChanged();
    refilter();
}

void ExportDataController::setCustomRange(const QString &start, const QString &end)
{
    QDate first = DateSelection::dayOf(start);
    QDate last = DateSelection::dayOf(end);
    // One unreadable day rejects the whole pair and leaves the earlier range in place.
    if (!first.isValid() || !last.isValid())
        return;
    // Days picked in reverse are swapped, so the start is never after the end. The range takes
    // effect only while the period is CUSTOM.
    if (last < first)
        std::swap(first, last);
    m_filter.customStart = first;
    m_filter.customEnd = last;
    Q_EMIT choicesChanged();
    refilter();
}

QString ExportDataController::customStartDay() const
{
    return DateSelection::dayText(customStart());
}

QString ExportDataController::customEndDay() const
{
    return DateSelection::dayText(customEnd());
}

QString ExportDataController::customRangeText() const
{
    // Both days are known to be set past this check, which the dereferences below rely on.
    if (!hasCustomRange())
        return QStringLiteral("Pilih rentang tanggal kustom");
    const QString pattern = QStringLiteral("dd/MM/yyyy");
    return m_filter.customStart->toString(pattern) + QStringLiteral(" - ") + m_filter.customEnd->toString(pattern);
}

QStringList ExportDataController::selectedCategories() const
{
    // Walks the options rather than the set, because a QSet has no stable order. A ticked name
    // that is no longer offered is left out.
    QStringList names;
    for (const QString &name : m_options)
        if (m_filter.categories.contains(name))
            names.append(name);
    return names;
}

void ExportDataController::toggleCategory(const QString &name)
{
    // Unticking the last name selects nothing: an empty set means no category, not all of them.
    if (m_filter.categories.contains(name))
        m_filter.categories.remove(name);
    else
        m_filter.categories.insert(name);
    Q_EMIT choicesChanged();
    refilter();
}

QString ExportDataController::firstPickableDate() const
{
    return DateSelection::dayText(QDate(2020, 1, 1));
}

QString ExportDataController::lastPickableDate() const
{
    // Counts 365 days, not a calendar year, so across a 29 February it lands one day before the
    // same date next year.
    return DateSelection::dayText(Clock::now().toLocalTime().addDays(365).date());
}

QString ExportDataController::incomeText() const
{
    return CurrencyFormat::full(m_income);
}

QString ExportDataController::expenseText() const
{
    return CurrencyFormat::full(m_expense);
}

void ExportDataController::setFolder(const QString &folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    Q_EMIT folderChanged();
}

void ExportDataController::setExporting(bool exporting)
{
    if (exporting == m_exporting)
        return;
    m_exporting = exporting;
    Q_EMIT exportingChanged();
}

void ExportDataController::exportAndShare()
{
    Async::detach(runExport(), lcUi(), QStringLiteral("ExportDataPage: "));
}

QCoro::Task<> ExportDataController::runExport()
{
    // There is no suspension between this check and setExporting(true), so a second tap cannot
    // slip in between.
    if (m_exporting)
        co_return;
    refilter(); // "now" is the moment of the tap
    if (m_filtered.isEmpty()) {
        ToastController::instance()->info(QStringLiteral("Tidak ada transaksi yang cocok dengan filter"));
        co_return;
    }
    QPointer self(this);
    setExporting(true);
    // Read once so that the content, the file extension and the subject agree.
    const QString format = m_format;
    std::optional<QString> failure;
    // Stays empty if building or writing the file throws, which skips the removal below. If
    // sharing throws, it is set and the file is still removed.
    QString path;
    try {
        const QByteArray content =
            format == QStringLiteral("JSON") ? ExportFiles::json(m_filtered) : ExportFiles::csv(m_filtered);
        path = ExportFiles::write(m_folder, ExportFiles::fileName(format, Clock::now().toLocalTime().date()), content);
        const QString subject = QStringLiteral("Ekspor Data Fenvaro (") + format + QLatin1Char(')');
        const QString text = QStringLiteral("Data keuangan dari aplikasi Fenvaro terfilter.");
        QCoro::Task<> share = ShareSheet::instance()->shareFile(path, subject, text);
        co_await std::move(share);
    } catch (const std::exception &e) {
        failure = Errors::displayText(e);
    }
    // The save dialog has made its copy (or was cancelled): ours is not kept.
    if (!path.isEmpty())
        QFile::remove(path);
    // Between the await and this check only locals are touched, so the file is removed even when
    // the controller has gone. Members may be used again after it.
    if (!self)
        co_return;
    setExporting(false);
    if (failure)
        ToastController::instance()->error(QStringLiteral("Gagal mengekspor: ") + *failure);
}
