#pragma once

#include "domain/entities/transaction.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration>

class TransactionNotifier;

// What the home tab shows besides its cards: the layout for the tab body's
// width, the all-time balance card and the five newest transactions, all
// read from the transaction holder in force (followed when it is replaced).
// It keeps nothing of its own and writes nothing.
class DashboardController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(bool twoColumns READ twoColumns NOTIFY twoColumnsChanged)
    Q_PROPERTY(bool surplus READ surplus NOTIFY totalsChanged)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY totalsChanged)
    Q_PROPERTY(QString incomeText READ incomeText NOTIFY totalsChanged)
    Q_PROPERTY(QString expenseText READ expenseText NOTIFY totalsChanged)
    Q_PROPERTY(bool recentLoading READ recentLoading NOTIFY recentChanged)
    Q_PROPERTY(QVariantList recent READ recent NOTIFY recentChanged)
public:
    static constexpr double twoColumnMinWidth = 720; ///< two columns strictly above
    static constexpr int recentCount = 5;

    explicit DashboardController(QObject *parent = nullptr);

    double width() const { return m_width; }
    void setWidth(double width);
    bool twoColumns() const { return m_width > twoColumnMinWidth; }

    qint64 balance() const;
    bool surplus() const { return balance() >= 0; }
    QString balanceText() const;
    QString incomeText() const;
    QString expenseText() const;

    bool recentLoading() const { return m_recentLoading; }
    QVariantList recent() const { return m_recent; }

    /// The balance card's main and secondary text colours on a card of `card`.
    Q_INVOKABLE static QColor mainTextOn(const QColor &card);
    Q_INVOKABLE static QColor secondaryTextOn(const QColor &card);

    /// One recent row: title, dateText, amountText and isExpense.
    static QVariantMap recentRow(const Transaction &t);
    /// The rows of the first `recentCount` transactions of `list`, in its order.
    static QVariantList recentRows(const QList<Transaction> &list);

Q_SIGNALS:
    void widthChanged();
    void twoColumnsChanged();
    void totalsChanged();
    void recentChanged();

private:
    void follow();
    void refreshRecent();

    double m_width = 0;
    QPointer<TransactionNotifier> m_holder;
    bool m_recentLoading = true;
    QVariantList m_recent;
};
