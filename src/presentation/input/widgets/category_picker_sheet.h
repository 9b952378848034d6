#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

class ListModelBase;

// The category picker's logic: which list it watches, how many columns the
// window's width gives, and that each opening ends in exactly one outcome
// (a pick, a close, or the way to the category management page).
class CategoryPickerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isExpense READ isExpense WRITE setIsExpense NOTIFY isExpenseChanged)
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(int columns READ columns NOTIFY windowWidthChanged)
    Q_MOC_INCLUDE("presentation/providers/list_model.h")
    Q_PROPERTY(ListModelBase *categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(bool finished READ isFinished NOTIFY finishedChanged)
public:
    explicit CategoryPickerController(QObject *parent = nullptr);

    /// More than 600 gives 5 columns, more than 350 gives 3, else 2.
    static int columnsFor(double windowWidth);

    bool isExpense() const { return m_isExpense; }
    void setIsExpense(bool isExpense);
    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width);
    int columns() const { return columnsFor(m_windowWidth); }
    /// The watched expense or income list of the category holder (null without one).
    ListModelBase *categories() const;
    bool isFinished() const { return m_finished; }

    /// The first outcome of this opening wins: true for it, false for any later one.
    Q_INVOKABLE bool finish();

Q_SIGNALS:
    void isExpenseChanged();
    void windowWidthChanged();
    void categoriesChanged();
    void finishedChanged();

private:
    bool m_isExpense = true;
    double m_windowWidth = 0;
    bool m_finished = false;
};
