/*
 * Feeds the entity records to QML list views. For a record kind, one function tells whether two
 * copies hold the same fields, and a pair of role functions names the fields and hands one of them
 * out as a QVariant. The Rows structs pass these to EntityListModel together with a row key: the
 * key says which record a row is, the comparison whether it changed. Nothing here keeps state.
 */
#include "presentation/providers/entity_models.h"

#include "presentation/widgets/icons.h"

#include <QColor>

namespace {
// An absent value becomes an invalid QVariant, which QML reads as undefined and not as an empty
// string.
QVariant opt(const std::optional<QString> &v)
{
    return v ? QVariant(*v) : QVariant();
}
// A record not stored yet thus shows an undefined localId, while rowKey() still gives its row a
// negative key, such as -3 at index 2.
QVariant opt(const std::optional<qint64> &v)
{
    return v ? QVariant(*v) : QVariant();
}
} // namespace

// QDateTime's operator== converts local times to UTC, which dominates a
// diff over 100,000 rows; equal fields in the same time spec are the same
// instant, so compare those first.
bool sameInstant(const QDateTime &a, const QDateTime &b)
{
    // Those two specs are left out because the fields alone do not fix the instant: 10:00 at
    // +07:00 and 10:00 at +08:00 have equal fields but lie an hour apart.
    if (a.timeSpec() == b.timeSpec() && a.timeSpec() != Qt::OffsetFromUTC && a.timeSpec() != Qt::TimeZone)
        return a.date() == b.date() && a.time() == b.time();
    // Here the instants are compared, so 10:00 UTC equals 17:00 at +07:00.
    return a == b;
}

bool sameTransaction(const Transaction &a, const Transaction &b)
{
    // Numbers and flags are compared before dates and strings, so a differing row often ends the
    // test early. A field added to the record must be added here too, or a row changed only in
    // that field counts as the same.
    return a.id == b.id && a.amount == b.amount && a.isExpense == b.isExpense && a.isSynced == b.isSynced &&
           a.isDeleted == b.isDeleted && sameInstant(a.date, b.date) && a.category == b.category && a.note == b.note &&
           a.pbId == b.pbId && a.userId == b.userId;
}

bool sameBudget(const Budget &a, const Budget &b)
{
    return a.id == b.id && a.amount == b.amount && a.warningThreshold == b.warningThreshold &&
           a.isSynced == b.isSynced && a.isDeleted == b.isDeleted && a.category == b.category && a.period == b.period &&
           a.pbId == b.pbId && a.userId == b.userId;
}

bool sameGoal(const Goal &a, const Goal &b)
{
    return a.id == b.id && a.targetAmount == b.targetAmount && a.currentAmount == b.currentAmount &&
           a.colorValue == b.colorValue && a.isSynced == b.isSynced && a.isDeleted == b.isDeleted &&
           sameInstant(a.deadline, b.deadline) && a.name == b.name && a.iconName == b.iconName && a.pbId == b.pbId &&
           a.userId == b.userId;
}

// userId is compared although CategoryRows has no role for it, so a category that differs only in
// its user still counts as changed.
bool sameCategory(const Category &a, const Category &b)
{
    return a.id == b.id && a.isExpense == b.isExpense && a.colorValue == b.colorValue && a.name == b.name &&
           a.iconName == b.iconName && a.userId == b.userId;
}

bool sameChatMessage(const ChatMessage &a, const ChatMessage &b)
{
    return a.id == b.id && a.isUser == b.isUser && sameInstant(a.timestamp, b.timestamp) && a.text == b.text &&
           a.imagePath == b.imagePath && a.userId == b.userId;
}

QHash<int, QByteArray> TransactionRows::roles()
{
    // QML finds a field by these names, not by the enum: CategoryName is read as "category". A new
    // role needs an entry here and a case in data().
    return {{LocalId, "localId"},       {UserId, "userId"}, {Amount, "amount"}, {IsExpense, "isExpense"},
            {CategoryName, "category"}, {Date, "date"},     {Note, "note"},     {PbId, "pbId"},
            {IsSynced, "isSynced"}};
}

QVariant TransactionRows::data(const Transaction &t, int role)
{
    switch (role) {
    case LocalId:
        return opt(t.id);
    case UserId:
        return opt(t.userId);
    case Amount:
        return t.amount;
    case IsExpense:
        return t.isExpense;
    case CategoryName:
        return t.category;
    case Date:
        return t.date;
    case Note:
        return opt(t.note);
    case PbId:
        return opt(t.pbId);
    case IsSynced:
        return t.isSynced;
    }
    // A role outside the enum, such as Qt::DisplayRole, gets an invalid QVariant.
    return {};
}

QHash<int, QByteArray> BudgetRows::roles()
{
    return {{LocalId, "localId"},
            {CategoryName, "category"},
            {Amount, "amount"},
            {Period, "period"},
            {WarningThreshold, "warningThreshold"},
            {PbId, "pbId"},
            {IsSynced, "isSynced"}};
}

QVariant BudgetRows::data(const Budget &b, int role)
{
    switch (role) {
    case LocalId:
        return opt(b.id);
    case CategoryName:
        return b.category;
    case Amount:
        return b.amount;
    case Period:
        return b.period;
    case WarningThreshold:
        return b.warningThreshold;
    case PbId:
        return opt(b.pbId);
    case IsSynced:
        return b.isSynced;
    }
    return {};
}

QHash<int, QByteArray> GoalRows::roles()
{
    return {{LocalId, "localId"},
            {Name, "name"},
            {TargetAmount, "targetAmount"},
            {CurrentAmount, "currentAmount"},
            {Deadline, "deadline"},
            {IconName, "iconName"},
            {ColorValue, "colorValue"},
            {Color, "color"},
            {PbId, "pbId"},
            {IsSynced, "isSynced"}};
}

QVariant GoalRows::data(const Goal &g, int role)
{
    switch (role) {
    case LocalId:
        return opt(g.id);
    case Name:
        return g.name;
    case TargetAmount:
        return g.targetAmount;
    case CurrentAmount:
        return g.currentAmount;
    case Deadline:
        return g.deadline;
    case IconName:
        return g.iconName;
    case ColorValue:
        return g.colorValue;
    case Color:
        // The low 32 bits are read as 0xAARRGGBB: 4278190335 is 0xFF0000FF, an opaque blue.
        // fromRgba() keeps the alpha byte, which the QColor constructor taking a QRgb ignores.
        return QColor::fromRgba(QRgb(quint32(g.colorValue)));
    case PbId:
        return opt(g.pbId);
    case IsSynced:
        return g.isSynced;
    }
    return {};
}

QHash<int, QByteArray> CategoryRows::roles()
{
    return {{LocalId, "localId"},   {Name, "name"},           {IsExpense, "isExpense"},
            {IconName, "iconName"}, {IconGlyph, "iconGlyph"}, {ColorValue, "colorValue"},
            {Color, "color"}};
}

QVariant CategoryRows::data(const Category &c, int role)
{
    switch (role) {
    case LocalId:
        return opt(c.id);
    case Name:
        return c.name;
    case IsExpense:
        return c.isExpense;
    case IconName:
        return c.iconName;
    case IconGlyph:
        // Worked out from the icon name at each read, so comparing iconName in sameCategory() also
        // covers this role.
        return CategoryIcons::glyph(c.iconName);
    case ColorValue:
        return c.colorValue;
    case Color:
        return c.color();
    }
    return {};
}

QHash<int, QByteArray> ChatMessageRows::roles()
{
    return {
        {LocalId, "localId"}, {Text, "text"}, {IsUser, "isUser"}, {Timestamp, "timestamp"}, {ImagePath, "imagePath"}};
}

QVariant ChatMessageRows::data(const ChatMessage &m, int role)
{
    switch (role) {
    case LocalId:
        return opt(m.id);
    case Text:
        return m.text;
    case IsUser:
        return m.isUser;
    case Timestamp:
        return m.timestamp;
    case ImagePath:
        return opt(m.imagePath);
    }
    return {};
}
