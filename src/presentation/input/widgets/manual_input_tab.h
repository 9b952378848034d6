#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

#include <optional>

struct Category;

// How a category name of one kind is drawn from the category holder's
// current list: the first category with that name and kind, if any.
namespace CategoryLookup {
/// The category holder's current match, none while it loads, failed or has none.
std::optional<Category> find(const QString &name, bool isExpense);
} // namespace CategoryLookup

// The "Manual" tab's logic: the amount typed on the keypad, the type, the
// category and the save. The tab creates it; when the hub discards the tab
// the controller goes too, and a save still running then touches nothing of it.
class ManualInputController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString amountText READ amountText NOTIFY amountChanged)
    Q_PROPERTY(QString amountDisplay READ amountDisplay NOTIFY amountChanged)
    Q_PROPERTY(int amountFontSize READ amountFontSize NOTIFY amountChanged)
    Q_PROPERTY(bool isExpense READ isExpense NOTIFY categoryChanged)
    Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY categoryChanged)
    Q_PROPERTY(QString chipLabel READ chipLabel NOTIFY categoryChanged)
    Q_PROPERTY(int chipGlyph READ chipGlyph NOTIFY categoryChanged)
    Q_PROPERTY(QColor chipColor READ chipColor NOTIFY categoryChanged)
    Q_PROPERTY(QString chipColorRole READ chipColorRole NOTIFY categoryChanged)
    Q_PROPERTY(bool saving READ isSaving NOTIFY savingChanged)
public:
    explicit ManualInputController(QObject *parent = nullptr);

    /// The category the hour `hour` (0 … 23) suggests.
    static QString categoryForHour(int hour);

    QString amountText() const { return m_amount; }
    QString amountDisplay() const;
    int amountFontSize() const;
    bool isExpense() const { return m_isExpense; }
    QString selectedCategory() const { return m_category; }
    /// "Pilih Kategori" while the choice is "Lainnya", else the name.
    QString chipLabel() const;
    int chipGlyph() const { return m_chipGlyph; }
    /// The chip icon's colour when chipColorRole is empty.
    QColor chipColor() const { return m_chipColor; }
    /// The theme role of the chip icon's colour, or empty for chipColor.
    QString chipColorRole() const { return m_chipRole; }
    bool isSaving() const { return m_saving; }

    Q_INVOKABLE void tapKey(const QString &key);
    Q_INVOKABLE void deleteKey();
    /// A tap on a segment of the type switch (also the selected one).
    Q_INVOKABLE void selectType(bool expense);
    /// The picker answered a category name.
    Q_INVOKABLE void pickCategory(const QString &name);
    /// Reads the category holder's list again for the chip.
    Q_INVOKABLE void refreshChip();
    /// The keypad's save; never raises.
    Q_INVOKABLE void save();
    /// The save, awaitable (tests). Never raises: failures become the error toast.
    QCoro::Task<> runSave();

Q_SIGNALS:
    void amountChanged();
    void categoryChanged();
    void savingChanged();
    /// The transaction is stored: close the hub that holds the tab.
    void saved();

private:
    void setCategory(const QString &name);
    void setSaving(bool saving);

    QString m_amount = QStringLiteral("0");
    bool m_isExpense = true;
    QString m_category;
    int m_chipGlyph = 0;
    QColor m_chipColor;
    QString m_chipRole;
    bool m_saving = false;
};
