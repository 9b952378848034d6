#pragma once

#include "domain/entities/category.h"
#include "domain/entities/transaction.h"
#include "presentation/profile/export_files.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

class CategoryNotifier;
class TransactionNotifier;

// "Ekspor Lanjutan": the format, period, type and category choices, the live
// summary of what they select, and the export that writes the file and hands
// it to the share layer. It reads the holders in force and changes no data.
class ExportDataController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString format READ format WRITE setFormat NOTIFY choicesChanged)
    Q_PROPERTY(QString period READ period WRITE setPeriod NOTIFY choicesChanged)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY choicesChanged)
    Q_PROPERTY(bool hasCustomRange READ hasCustomRange NOTIFY choicesChanged)
    // The range's days as "yyyy-MM-dd" texts ("" until chosen), for the picker.
    Q_PROPERTY(QString customStartDay READ customStartDay NOTIFY choicesChanged)
    Q_PROPERTY(QString customEndDay READ customEndDay NOTIFY choicesChanged)
    Q_PROPERTY(QString customRangeText READ customRangeText NOTIFY choicesChanged)
    Q_PROPERTY(QStringList categoryOptions READ categoryOptions NOTIFY optionsChanged)
    Q_PROPERTY(QStringList selectedCategories READ selectedCategories NOTIFY choicesChanged)
    Q_PROPERTY(int count READ count NOTIFY summaryChanged)
    Q_PROPERTY(QString incomeText READ incomeText NOTIFY summaryChanged)
    Q_PROPERTY(QString expenseText READ expenseText NOTIFY summaryChanged)
    Q_PROPERTY(bool exporting READ isExporting NOTIFY exportingChanged)
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
public:
    explicit ExportDataController(QObject *parent = nullptr);

    QString format() const { return m_format; }
    void setFormat(const QString &format);
    QString period() const { return m_filter.period; }
    void setPeriod(const QString &period);
    QString type() const { return m_filter.type; }
    void setType(const QString &type);
    bool hasCustomRange() const { return m_filter.customStart && m_filter.customEnd; }
    QDate customStart() const { return m_filter.customStart.value_or(QDate()); }
    QDate customEnd() const { return m_filter.customEnd.value_or(QDate()); }
    QString customStartDay() const;
    QString customEndDay() const;
    /// "dd/MM/yyyy - dd/MM/yyyy", or the prompt until both days are chosen.
    QString customRangeText() const;
    QStringList categoryOptions() const { return m_options; }
    QStringList selectedCategories() const;
    const ExportFiles::Filter &filter() const { return m_filter; }

    int count() const { return int(m_filtered.size()); }
    QString incomeText() const;
    QString expenseText() const;
    bool isExporting() const { return m_exporting; }
    /// Where the files are written (the application's own export folder).
    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);

    /// A picked range: its first and last local day, as "yyyy-MM-dd" texts.
    Q_INVOKABLE void setCustomRange(const QString &start, const QString &end);
    Q_INVOKABLE void toggleCategory(const QString &name);
    Q_INVOKABLE bool isSelected(const QString &name) const { return m_filter.categories.contains(name); }
    /// The picker's bounds as "yyyy-MM-dd" texts: 1 January 2020 and the
    /// day of now plus 365 days.
    Q_INVOKABLE QString firstPickableDate() const;
    Q_INVOKABLE QString lastPickableDate() const;
    /// The button: writes and shares the selected transactions. Never raises.
    Q_INVOKABLE void exportAndShare();
    /// The export, awaitable (tests). Never raises: failures become the error toast.
    QCoro::Task<> runExport();
    /// The transactions the choices keep now.
    const QList<Transaction> &filtered() const { return m_filtered; }

Q_SIGNALS:
    void choicesChanged();
    void optionsChanged();
    void summaryChanged();
    void exportingChanged();
    void folderChanged();

private:
    void follow();
    void refreshOptions();
    void refilter();
    void setExporting(bool exporting);

    QPointer<TransactionNotifier> m_holder;
    QPointer<CategoryNotifier> m_categoryHolder;
    QString m_format = QStringLiteral("CSV");
    ExportFiles::Filter m_filter;
    QStringList m_options;
    QList<Transaction> m_filtered;
    qint64 m_income = 0;
    qint64 m_expense = 0;
    bool m_exporting = false;
    QString m_folder;
};
