/*
 * Keeps the history list, its pills and its counts in step with the transaction and category
 * holders, and runs the delete a card asks for. A new holder list goes through sourceChanged(),
 * which rebuilds the search texts, filters everything and hands the model a diff; a filter change
 * goes through refilter(), which reuses the texts and resets the model. The controller and the
 * model share one list, and the model's rows are pointers into it, so the list and the rows have
 * to be replaced together.
 */
#include "presentation/history/history_page.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/async.h"
#include "domain/entities/date_text.h"
#include "presentation/app/app.h"
#include "presentation/history/widgets/transaction_item_card.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/entity_models.h"
#include "presentation/providers/holder_follow.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/icons.h"
#include "presentation/widgets/toast_controller.h"

#include <utility>

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Transaction &t = *m_rows.at(index.row());
    if (role <= TransactionRows::IsSynced)
        return TransactionRows::data(t, role);
    switch (role) {
    case Title:
        return TransactionCard::title(t);
    case DateText:
        return DateText::localDayText(t.date);
    case NoteText:
        return t.note && !t.note->isEmpty() ? TransactionCard::truncateNote(*t.note) : QString();
    case AmountText:
        return TransactionCard::amountText(t);
    case GlyphRole:
        return TransactionCard::look(t, m_categories).glyph;
    case GlyphColor: {
        const QColor c = TransactionCard::look(t, m_categories).color;
        // An empty QVariant reaches QML as undefined, which a card can tell from a real colour.
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case ColorRole:
        return TransactionCard::look(t, m_categories).colorRole;
    }
    return {};
}

QHash<int, QByteArray> HistoryListModel::roleNames() const
{
    QHash<int, QByteArray> names = TransactionRows::roles();
    names.insert({{Title, "title"},
                  {DateText, "dateText"},
                  {NoteText, "noteText"},
                  {AmountText, "amountText"},
                  {GlyphRole, "glyph"},
                  {GlyphColor, "glyphColor"},
                  {ColorRole, "colorRole"}});
    return names;
}

// The pointers stay good only while the list data behind `source` lives, so callers pass m_source,
// never a list about to go away.
HistoryListModel::Rows HistoryListModel::rowsOf(const QList<Transaction> &source, const QList<int> &kept)
{
    Rows rows;
    rows.reserve(kept.size());
    for (int i : kept)
        rows.append(&source.at(i));
    return rows;
}

void HistoryListModel::resetTo(QList<Transaction> source, const QList<int> &kept)
{
    const qsizetype before = m_rows.size();
    // With nothing shown before or after, views need no reset, but the new list is still taken
    // over.
    if (before == 0 && kept.isEmpty()) {
        m_source = std::move(source);
        return;
    }
    beginResetModel();
    // Replacing the list may free the data the old rows point to, so both are swapped before
    // endResetModel() lets views read again.
    m_source = std::move(source);
    m_rows = rowsOf(m_source, kept);
    endResetModel();
    if (before != m_rows.size())
        Q_EMIT countChanged();
}

// Compares old and new rows by key, then replays the plan as removals, insertions and changes, in
// that order, so that views keep the rows that stay. The plan may ask for a full reset instead.
void HistoryListModel::diffTo(QList<Transaction> source, const QList<int> &kept)
{
    const qsizetype before = m_rows.size();
    // The rows shown so far point into the old list: it lives until the end.
    const QList<Transaction> old = std::exchange(m_source, std::move(source));
    Rows next = rowsOf(m_source, kept);
    if (before == 0 && next.isEmpty())
        return;
    if (before == 0) {
        // Every row is new: one insertion, no diff.
        beginInsertRows({}, 0, int(next.size()) - 1);
        m_rows = std::move(next);
        endInsertRows();
        Q_EMIT countChanged();
        return;
    }
    QList<qint64> oldKeys, newKeys;
    oldKeys.reserve(m_rows.size());
    newKeys.reserve(next.size());
    for (int i = 0; i < m_rows.size(); ++i)
        oldKeys.append(rowKey(m_rows.at(i)->id, i));
    for (int i = 0; i < next.size(); ++i)
        newKeys.append(rowKey(next.at(i)->id, i));
    // The comparison reads the old rows through m_rows, so the plan has to be made before m_rows
    // is touched.
    const ListDiff::Plan plan =
        ListDiff::compute(oldKeys, newKeys, [&](int i, int j) { return sameTransaction(*m_rows.at(i), *next.at(j)); });
    if (plan.reset) {
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
    } else {
        // Both ends belong to the range: 3 to 5 removes 5 - 3 + 1 = 3 rows, counted in m_rows as
        // it stands at that moment.
        for (const auto &[first, last] : plan.removals) {
            beginRemoveRows({}, first, last);
            m_rows.remove(first, last - first + 1);
            endRemoveRows();
        }
        // `j` is a place in m_rows and in `next` alike, so the ranges have to come in ascending
        // order: a later insertion further up would shift rows already placed.
        for (const auto &[first, last] : plan.insertions) {
            beginInsertRows({}, first, last);
            for (int j = first; j <= last; ++j)
                m_rows.insert(j, next.at(j));
            endInsertRows();
        }
        // Rows that stayed still point into the old list. They are exchanged for the new pointers
        // before dataChanged makes views read them and before `old` is freed.
        m_rows = std::move(next);
        for (const auto &[first, last] : plan.changes)
            Q_EMIT dataChanged(index(first), index(last));
    }
    if (before != m_rows.size())
        Q_EMIT countChanged();
}

void HistoryListModel::setCategories(QList<Category> categories)
{
    m_categories = std::move(categories);
    // Only these three roles are taken from the categories, so views need not read the others
    // again.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {GlyphRole, GlyphColor, ColorRole});
}

HistoryController::HistoryController(QObject *parent) : QObject(parent)
{
    connect(&m_model, &ListModelBase::countChanged, this, &HistoryController::countChanged);
    if (App *app = App::instance()) {
        connect(app, &App::transactionProviderChanged, this, &HistoryController::follow);
        connect(app, &App::userHoldersChanged, this, &HistoryController::follow);
    }
    follow();
}

// Each half is refreshed only when its own follow() returns true, so a replaced category holder
// does not by itself filter the transactions again.
void HistoryController::follow()
{
    App *app = App::instance();
    TransactionNotifier *holder = app ? app->transactionProvider() : nullptr;
    CategoryNotifier *categories = app ? app->categoryProvider() : nullptr;
    if (HolderFollow::follow(m_holder, holder, this, &HistoryController::sourceChanged))
        sourceChanged();
    if (HolderFollow::follow(m_categoryHolder, categories, this, &HistoryController::categoriesChanged))
        categoriesChanged();
}

void HistoryController::sourceChanged()
{
    // The order matters: the texts are made from the new list, and the filter needs both. The
    // positions kept so far belong to the old list, so this is a full pass and never
    // filterWithin().
    m_source = m_holder ? m_holder->state().valueOrEmpty() : QList<Transaction>();
    m_texts = HistoryFilter::SearchTexts(m_source);
    m_kept = HistoryFilter::filter(m_source, m_texts, m_criteria);
    m_keptFor = m_criteria;
    m_model.diffTo(m_source, m_kept);
    Q_EMIT holderStateChanged();
}

void HistoryController::categoriesChanged()
{
    // Loading or failed: no pills and the cards' type looks.
    m_categories = m_categoryHolder ? m_categoryHolder->state().valueOrEmpty() : QList<Category>();
    m_model.setCategories(m_categories);
    refreshPills();
}

void HistoryController::refilter()
{
    // If "k" kept 40 of 1000 rows, typing on to "ko" looks at those 40 only. This holds as long as
    // m_keptFor names the criteria m_kept was made with, so the two are updated together.
    m_kept = HistoryFilter::narrows(m_keptFor, m_criteria)
                 ? HistoryFilter::filterWithin(m_source, m_texts, m_criteria, m_kept)
                 : HistoryFilter::filter(m_source, m_texts, m_criteria);
    m_keptFor = m_criteria;
    m_model.resetTo(m_source, m_kept);
    Q_EMIT filtersChanged();
}

// The pills depend on the categories and the type filter alone; a new query or a chosen category
// does not call for this.
void HistoryController::refreshPills()
{
    QVariantList pills;
    for (const Category &c : HistoryFilter::pills(m_categories, m_criteria.type)) {
        pills.append(QVariantMap{{QStringLiteral("name"), c.name},
                                 {QStringLiteral("glyph"), int(CategoryIcons::codePoint(c.iconName))},
                                 {QStringLiteral("color"), c.color()}});
    }
    m_pills = pills;
    Q_EMIT pillsChanged();
}

void HistoryController::setSearchQuery(const QString &query)
{
    // Setting the same text again stops here, so a text field bound both ways causes no second
    // reset.
    if (query == m_criteria.query)
        return;
    m_criteria.query = query;
    refilter();
}

void HistoryController::selectType(int type)
{
    if (type < HistoryFilter::allTypes || type > HistoryFilter::incomesOnly)
        return;
    const bool typeChanged = type != m_criteria.type;
    m_criteria.type = type;
    // The chosen category may have no pill under the new type, so it is dropped. This also happens
    // when the current type is tapped again, which is why refilter() runs either way.
    m_criteria.category.reset();
    refilter();
    if (typeChanged)
        refreshPills();
}

void HistoryController::clearCategory()
{
    if (!m_criteria.category)
        return;
    m_criteria.category.reset();
    refilter();
}

void HistoryController::tapCategory(const QString &name)
{
    // An unset category equals no name, not even an empty one, so the first tap always chooses.
    if (m_criteria.category == name)
        m_criteria.category.reset();
    else
        m_criteria.category = name;
    refilter();
}

void HistoryController::resetFilters()
{
    // Read before the criteria are cleared, as the old type is lost afterwards.
    const bool typeChanged = m_criteria.type != HistoryFilter::allTypes;
    m_criteria = {};
    refilter();
    if (typeChanged)
        refreshPills();
}

QString HistoryController::countText() const
{
    return QStringLiteral("%1 transaksi ditemukan").arg(count());
}

bool HistoryController::loading() const
{
    // Having no holder counts as loading, while hasError() is false and errorText() empty in that
    // case.
    return !m_holder || m_holder->isLoading();
}

bool HistoryController::hasError() const
{
    return m_holder && m_holder->hasError();
}

QString HistoryController::errorText() const
{
    return m_holder ? m_holder->errorText() : QString();
}

void HistoryController::deleteTransaction(qint64 id)
{
    App *app = App::instance();
    Async::detach(runDelete(app ? app->transactionProvider() : nullptr, id), lcUi(), QStringLiteral("HistoryPage: "));
}

// Static and with its arguments by value, so the coroutine owns what it needs and can finish after
// the controller is destroyed. The QPointer turns null if the holder is deleted before the check
// below.
QCoro::Task<> HistoryController::runDelete(QPointer<TransactionNotifier> holder, qint64 id)
{
    // Nothing of the page is touched: the toasts stand for the holder's answer.
    std::optional<QString> failure;
    try {
        // Thrown inside the try so that a missing holder ends in the same error toast as a failed
        // delete.
        if (!holder)
            throw UserException(QStringLiteral("Sesi tidak aktif. Silakan login ulang."));
        co_await holder->deleteTransaction(id);
    } catch (const std::exception &e) {
        failure = Errors::displayText(e);
    }
    if (failure)
        ToastController::instance()->error(QStringLiteral("Gagal menghapus: ") + *failure);
    else
        ToastController::instance()->success(QStringLiteral("Transaksi dihapus"));
}
