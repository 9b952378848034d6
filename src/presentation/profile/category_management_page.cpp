/*
 * Checks category names, supplies the fixed colours and icon keys, and carries out adding and
 * deleting. The naming rules sit in one function over a plain list, which validateName feeds with
 * the current holder's categories. A write starts as a detached coroutine that awaits the
 * CategoryNotifier and then reports by toast, unless the controller was destroyed meanwhile.
 * Adding trims the name but applies no rule itself, so the caller must validate first.
 */
#include "presentation/profile/category_management_page.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"
#include "presentation/app/app.h"
#include "presentation/providers/category_provider.h"
#include "presentation/widgets/icons.h"
#include "presentation/widgets/toast_controller.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {
// Must stay in lower case: both comparisons lower-case the other side only, so a capital here
// would never match.
const QString reserved = QStringLiteral("lainnya");
} // namespace

CategoryManagementController::CategoryManagementController(QObject *parent) : QObject(parent) {}

QList<QColor> CategoryManagementController::sheetColors()
{
    // Alpha comes first in each value. The header's initialColor repeats the third entry, so
    // changing that entry means changing both.
    static const QRgb values[] = {0xFFFFA394, 0xFF92C8AC, 0xFFCBDEB8, 0xFFFEDDCC,
                                  0xFFFFEACE, 0xFFAED9E0, 0xFFD0BCFF, 0xFFFFD8E4};
    QList<QColor> out;
    for (QRgb v : values)
        out.append(QColor::fromRgba(v));
    return out;
}

QVariantList CategoryManagementController::colors() const
{
    QVariantList out;
    for (const QColor &c : sheetColors())
        out.append(c);
    return out;
}

QStringList CategoryManagementController::iconKeys() const
{
    return Icons::categoryKeys();
}

QString CategoryManagementController::nameError(const QString &name, bool isExpense, const QList<Category> &existing)
{
    // The first broken rule wins, so the reserved name gets its own message even if the list
    // already holds it. With "Kopi" stored as an expense, " kopi " is refused as an expense but
    // accepted as an income.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Nama kategori tidak boleh kosong");
    const QString lower = trimmed.toLower();
    if (lower == reserved)
        return QStringLiteral("Nama \"Lainnya\" adalah cadangan sistem");
    const bool taken = std::any_of(existing.begin(), existing.end(), [&](const Category &c) {
        return c.isExpense == isExpense && c.name.toLower() == lower;
    });
    if (taken)
        return QStringLiteral("Kategori ini sudah ada");
    return {};
}

QString CategoryManagementController::validateName(const QString &name, bool isExpense) const
{
    // Without an app or a holder the list is empty, which leaves just the empty-name and
    // reserved-name rules in force.
    CategoryNotifier *holder = App::instance() ? App::instance()->categoryProvider() : nullptr;
    const QList<Category> current = holder ? holder->state().valueOrEmpty() : QList<Category>();
    return nameError(name, isExpense, current);
}

int CategoryManagementController::iconColumns(double width)
{
    // A width of 360 gives 372 / 52 = 7.15, so 7 columns; 200 gives 4, raised to 5; 600 gives 11,
    // lowered to 8. A negative width counts as 0.
    const int columns = int(std::floor((std::max(width, 0.0) + 12) / 52));
    return std::clamp(columns, 5, 8);
}

bool CategoryManagementController::isLocked(const QString &name)
{
    return name.toLower() == reserved;
}

void CategoryManagementController::addCategory(const QString &name, bool isExpense, const QString &iconName,
                                               const QColor &color)
{
    Async::detach(runAdd(name, isExpense, iconName, color), lcUi(),
                  QStringLiteral("CategoryManagementController: add:"));
}

QCoro::Task<> CategoryManagementController::runAdd(QString name, bool isExpense, QString iconName, QColor color)
{
    // The controller can be destroyed while the write is awaited, so the pointer is taken before
    // the first suspension. The parameters are by value because the caller's references may end
    // before the coroutine does.
    QPointer self(this);
    const QString trimmed = name.trimmed();
    try {
        CategoryNotifier *holder = App::instance() ? App::instance()->categoryProvider() : nullptr;
        if (holder)
            co_await holder->addCategory(trimmed, isExpense, iconName, color);
        if (!self)
            co_return;
        ToastController::instance()->success(QStringLiteral("Kategori \"%1\" berhasil ditambahkan").arg(trimmed));
    } catch (const std::exception &e) {
        if (self)
            ToastController::instance()->error(QStringLiteral("Gagal menyimpan: ") + Errors::displayText(e));
    }
}

void CategoryManagementController::deleteCategory(qint64 id, const QString &name)
{
    Async::detach(runDelete(id, name), lcUi(), QStringLiteral("CategoryManagementController: delete:"));
}

// The id alone selects what is deleted; the name serves the toast text.
QCoro::Task<> CategoryManagementController::runDelete(qint64 id, QString name)
{
    QPointer self(this);
    try {
        CategoryNotifier *holder = App::instance() ? App::instance()->categoryProvider() : nullptr;
        if (holder)
            co_await holder->deleteCategory(id);
        if (!self)
            co_return;
        ToastController::instance()->success(QStringLiteral("Kategori \"%1\" berhasil dihapus").arg(name));
    } catch (const std::exception &e) {
        if (self)
            ToastController::instance()->error(QStringLiteral("Gagal menghapus: ") + Errors::displayText(e));
    }
}
