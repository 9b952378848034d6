#pragma once

#include "domain/entities/transaction.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

// The edit page's logic: the stored transaction's amount, type, category and
// note, and the save through the holder's update, which keeps its id,
// owner, backend id and date. The page creates it and it goes with the page.
class EditTransactionController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The stored transaction as the history's rows hand it over (localId,
    // amount, isExpense, category, note, ...); the holder's own copy of that
    // id is edited when it has one.
    Q_PROPERTY(QVariantMap transaction READ transactionMap WRITE setTransaction NOTIFY loaded)
    Q_PROPERTY(QString amountText READ amountText NOTIFY amountChanged)
    Q_PROPERTY(QString amountDisplay READ amountDisplay NOTIFY amountChanged)
    Q_PROPERTY(bool isExpense READ isExpense NOTIFY categoryChanged)
    Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY categoryChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(int categoryGlyph READ categoryGlyph NOTIFY categoryChanged)
    Q_PROPERTY(QColor categoryColor READ categoryColor NOTIFY categoryChanged)
    Q_PROPERTY(QString categoryColorRole READ categoryColorRole NOTIFY categoryChanged)
    Q_PROPERTY(QColor circleColor READ circleColor NOTIFY categoryChanged)
    Q_PROPERTY(QString circleColorRole READ circleColorRole NOTIFY categoryChanged)
    Q_PROPERTY(bool saving READ isSaving NOTIFY savingChanged)
public:
    explicit EditTransactionController(QObject *parent = nullptr);

    QVariantMap transactionMap() const { return m_map; }
    void setTransaction(const QVariantMap &map);
    /// Starts from `t` (tests and C++ callers).
    void setStored(const Transaction &t);
    const Transaction &stored() const { return m_stored; }

    QString amountText() const { return m_amount; }
    QString amountDisplay() const;
    bool isExpense() const { return m_isExpense; }
    QString selectedCategory() const { return m_category; }
    QString note() const { return m_note; }
    void setNote(const QString &note);
    int categoryGlyph() const { return m_glyph; }
    QColor categoryColor() const { return m_color; }
    /// The theme role of the icon's colour, or empty for categoryColor.
    QString categoryColorRole() const { return m_colorRole; }
    /// The colour of the icon's circle (drawn at 12 %) when circleColorRole is empty.
    QColor circleColor() const { return m_circle; }
    QString circleColorRole() const { return m_circleRole; }
    bool isSaving() const { return m_saving; }

    Q_INVOKABLE void tapKey(const QString &key);
    Q_INVOKABLE void deleteKey();
    /// A tap on a segment of the type switch: the category becomes "Lainnya".
    Q_INVOKABLE void selectType(bool expense);
    Q_INVOKABLE void pickCategory(const QString &name);
    /// Reads the category holder's list again (it changed).
    Q_INVOKABLE void refreshCategory();
    /// The save of both save buttons; never raises.
    Q_INVOKABLE void save();
    /// The save, awaitable (tests). Never raises: failures become the error toast.
    QCoro::Task<> runSave();

Q_SIGNALS:
    void loaded();
    void amountChanged();
    void categoryChanged();
    void noteChanged();
    void savingChanged();
    /// The transaction is updated: close the page.
    void saved();

private:
    void setSaving(bool saving);

    QVariantMap m_map;
    Transaction m_stored;
    QString m_amount = QStringLiteral("0");
    bool m_isExpense = true;
    QString m_category;
    QString m_note;
    int m_glyph = 0;
    QColor m_color;
    QString m_colorRole;
    QColor m_circle;
    QString m_circleRole;
    bool m_saving = false;
};
