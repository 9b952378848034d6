#pragma once

#include "domain/entities/category.h"
#include "domain/entities/transaction.h"

#include <QColor>
#include <QList>
#include <QString>

// What one history row shows: the category's glyph and colour (or the
// type's), the title, the local day, the shortened note and the signed amount.
namespace TransactionCard {

struct Look
{
    int glyph = 0;     ///< code point of the icon font
    QColor color;      ///< the category's colour; invalid: use colorRole
    QString colorRole; ///< "expense" or "income" when no category matched
};

/// The first category of the same name and the same type gives glyph and
/// colour; none gives the type's arrow and the type's theme colour.
Look look(const Transaction &t, const QList<Category> &categories);
/// The category name, or "Transaksi" for an empty one.
QString title(const Transaction &t);
/// "-Rp 50.000" for an expense, "+Rp 50.000" for an income.
QString amountText(const Transaction &t);
/// More than three words: the first three single-spaced and "..."; else the
/// note unchanged, its own spacing kept.
QString truncateNote(const QString &note);

} // namespace TransactionCard
