#pragma once

#include "domain/entities/category.h"
#include "domain/entities/text_limits.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

// The category management page's rules and its two writes through the
// category holder (add and delete), each ending in its toast. The page
// keeps no list of its own: QML shows the holder's models.
class CategoryManagementController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList colors READ colors CONSTANT)
    Q_PROPERTY(QStringList iconKeys READ iconKeys CONSTANT)
    Q_PROPERTY(QColor initialColor READ initialColor CONSTANT)
    Q_PROPERTY(QString initialIcon READ initialIcon CONSTANT)
    Q_PROPERTY(int maxNameLength MEMBER m_maxNameLength CONSTANT)
public:
    static constexpr int maxNameLength = int(TextLimits::categoryNameLength);

    explicit CategoryManagementController(QObject *parent = nullptr);

    /// The eight colours of the add sheet, in order.
    static QList<QColor> sheetColors();
    QVariantList colors() const;
    QStringList iconKeys() const;
    QColor initialColor() const { return QColor::fromRgba(0xFFCBDEB8); }
    QString initialIcon() const { return QStringLiteral("coffee"); }

    /// The first rule `name` breaks for a category of that type among
    /// `existing`, or an empty text when it is valid.
    static QString nameError(const QString &name, bool isExpense, const QList<Category> &existing);
    /// The same against the holder's current list (none while it loads or failed).
    Q_INVOKABLE QString validateName(const QString &name, bool isExpense) const;
    /// Icon-grid columns for an available width: floor((w + 12) / 52), 5 to 8.
    Q_INVOKABLE static int iconColumns(double width);
    /// Whether a category of this name is the system's own ("lainnya").
    Q_INVOKABLE static bool isLocked(const QString &name);

    /// Adds a valid category (the sheet has closed); the toast follows.
    Q_INVOKABLE void addCategory(const QString &name, bool isExpense, const QString &iconName, const QColor &color);
    QCoro::Task<> runAdd(QString name, bool isExpense, QString iconName, QColor color);
    /// Deletes a confirmed category; the toast follows.
    Q_INVOKABLE void deleteCategory(qint64 id, const QString &name);
    QCoro::Task<> runDelete(qint64 id, QString name);

private:
    const int m_maxNameLength = maxNameLength;
};
