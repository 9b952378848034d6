#pragma once

#include "presentation/summary/summary_figures.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration>

class TransactionNotifier;

// What the summary tab computes: the layout for the tab body's width, the
// month's cashflow and the seven-day expense trend, all from the figures of
// the transaction holder in force (followed when it is replaced) and the
// local day (recomputed at midnight). It writes nothing.
class SummaryController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(bool twoColumns READ twoColumns NOTIFY twoColumnsChanged)
    // cashflow
    Q_PROPERTY(QString incomeText READ incomeText NOTIFY changed)
    Q_PROPERTY(QString expenseText READ expenseText NOTIFY changed)
    Q_PROPERTY(QString netText READ netText NOTIFY changed)
    Q_PROPERTY(bool netNegative READ netNegative NOTIFY changed)
    // trend
    Q_PROPERTY(QString trendTotalText READ trendTotalText NOTIFY changed)
    Q_PROPERTY(QString trendAverageText READ trendAverageText NOTIFY changed)
    Q_PROPERTY(QVariantList trendPoints READ trendPoints NOTIFY changed)
    Q_PROPERTY(QStringList trendPointTexts READ trendPointTexts NOTIFY changed)
    Q_PROPERTY(QStringList trendWeekdays READ trendWeekdays NOTIFY changed)
    Q_PROPERTY(double trendTop READ trendTop NOTIFY changed)
    Q_PROPERTY(QVariantList trendGrid READ trendGrid NOTIFY changed)
    Q_PROPERTY(QVariantList trendAxisLabels READ trendAxisLabels NOTIFY changed)
    Q_PROPERTY(int trendLabelRoom READ trendLabelRoom NOTIFY changed)
public:
    static constexpr double twoColumnMinWidth = 720; ///< two columns strictly above

    explicit SummaryController(QObject *parent = nullptr);

    double width() const { return m_width; }
    void setWidth(double width);
    bool twoColumns() const { return m_width > twoColumnMinWidth; }

    QString incomeText() const;
    QString expenseText() const;
    QString netText() const;
    bool netNegative() const { return m_cashflow.negative(); }

    QString trendTotalText() const;
    QString trendAverageText() const;
    QVariantList trendPoints() const;
    QStringList trendPointTexts() const;
    QStringList trendWeekdays() const { return m_trend.weekdays; }
    double trendTop() const { return m_trend.topY; }
    QVariantList trendGrid() const;
    /// Rows of {value, text}, bottom to top.
    QVariantList trendAxisLabels() const;
    int trendLabelRoom() const { return m_trend.labelRoom; }

    const SummaryFigures::Cashflow &cashflow() const { return m_cashflow; }
    const SummaryFigures::Trend &trend() const { return m_trend; }

Q_SIGNALS:
    void widthChanged();
    void twoColumnsChanged();
    void changed();

private:
    void follow();
    void recompute();

    double m_width = 0;
    QPointer<TransactionNotifier> m_holder;
    SummaryFigures::Cashflow m_cashflow;
    SummaryFigures::Trend m_trend;
};
