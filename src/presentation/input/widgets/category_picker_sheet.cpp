/*
 * Supplies a category picker with its list, column count and closing guard. The list is looked up
 * in the app on each read and never stored, so a change of type or session only has to emit
 * categoriesChanged. The finished flag is never reset, so each opening needs a new controller.
 */
#include "category_picker_sheet.h"

#include "presentation/app/app.h"
#include "presentation/providers/list_model.h"

CategoryPickerController::CategoryPickerController(QObject *parent) : QObject(parent)
{
    // The holders behind the lists change with the session.
    if (App *app = App::instance())
        connect(app, &App::userHoldersChanged, this, &CategoryPickerController::categoriesChanged);
}

int CategoryPickerController::columnsFor(double windowWidth)
{
    // The bounds are exclusive: a width of 600 still gives 3 columns, and 350 gives 2.
    if (windowWidth > 600)
        return 5;
    if (windowWidth > 350)
        return 3;
    return 2;
}

void CategoryPickerController::setIsExpense(bool isExpense)
{
    if (m_isExpense == isExpense)
        return;
    m_isExpense = isExpense;
    Q_EMIT isExpenseChanged();
    Q_EMIT categoriesChanged();
}

void CategoryPickerController::setWindowWidth(double width)
{
    if (qFuzzyCompare(m_windowWidth, width))
        return;
    m_windowWidth = width;
    Q_EMIT windowWidthChanged();
}

ListModelBase *CategoryPickerController::categories() const
{
    App *app = App::instance();
    if (!app)
        return nullptr;
    return m_isExpense ? app->expenseCategoriesProvider() : app->incomeCategoriesProvider();
}

bool CategoryPickerController::finish()
{
    if (m_finished)
        return false;
    m_finished = true;
    Q_EMIT finishedChanged();
    return true;
}
