/*
 * Walks the item tree of a window and turns what looks broken on it into Fault records. audit(),
 * layoutOf() and shownTexts() each build a fresh Walk, which starts at the items roots() picks and
 * hands the clip rectangle and the holding card or page down from parent to child. Amounts and
 * items outside their holder are checked during the walk, while overlaps need the complete list of
 * texts and so come after it. The layout functions use the same walk to write one line per item,
 * and compareLayouts() matches those lines by path, so the naming helpers must give the same path
 * to the same item in two builds of a screen.
 */
#include "screen_audit.h"

#include <QColor>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

namespace ScreenAudit {

QString Fault::toString() const
{
    QString out = QStringLiteral("[%1] %2: %3").arg(check, screen, path);
    if (!text.isEmpty())
        out += QStringLiteral(" \"%1\"").arg(text);
    return out + QStringLiteral(" ") + detail;
}

namespace {

// Pixels of tolerance for fractional layout results: in a box 100 wide, content of 100.4 passes
// and 100.6 is reported.
constexpr double kSlack = 0.5;

QString typeName(const QObject *o)
{
    QString name = QString::fromLatin1(o->metaObject()->className());
    // A QML type's class is named "<Type>_QMLTYPE_<n>" (or "_QML_<n>").
    const qsizetype generated = name.indexOf(QLatin1String("_QML"));
    // The number in the suffix is handed out at run time, so leaving it in would make paths differ
    // between runs. A name that begins with the marker is kept, since cutting at 0 would leave
    // nothing.
    if (generated > 0)
        name.truncate(generated);
    // Drops the six letters of the prefix: QQuickRectangle becomes Rectangle.
    if (name.startsWith(QLatin1String("QQuick")))
        name = name.mid(6);
    return name;
}

QString ownName(const QQuickItem *i)
{
    return i->objectName().isEmpty() ? typeName(i) : i->objectName();
}

// The item's name among its siblings, numbered when several share it, so
// that two builds of one screen name their items alike.
QString element(const QQuickItem *i)
{
    const QString name = ownName(i);
    const QQuickItem *parent = i->parentItem();
    if (!parent)
        return name;
    // A view's delegate by its row: the view may keep a row's old delegate
    // a while beside the new one, or make them in another order.
    const QVariant row = i->property("index");
    // A Flickable puts its rows under its content item, so the view is the row's grandparent. Row
    // 3 named "card" gives "card[3]"; an item with an index property anywhere else falls through
    // to the count among its siblings.
    if (row.isValid() && parent->parentItem() && parent->parentItem()->inherits("QQuickFlickable"))
        return QStringLiteral("%1[%2]").arg(name).arg(row.toInt());
    int index = 0;
    int same = 0;
    // For siblings a, b, a the names become "a#0", "b" and "a#1": the loop has to run to the end
    // even after finding the item, because only the total tells whether a number is needed.
    for (const QQuickItem *sibling : parent->childItems()) {
        if (ownName(sibling) != name)
            continue;
        if (sibling == i)
            index = same;
        ++same;
    }
    return same > 1 ? QStringLiteral("%1#%2").arg(name).arg(index) : name;
}

QString pathOf(const QQuickItem *i)
{
    QStringList parts;
    // Stops before the item that has no parent, so the window's content item is in no path and
    // gets an empty one itself.
    for (const QQuickItem *p = i; p && p->parentItem(); p = p->parentItem())
        parts.prepend(element(p));
    return parts.join(QLatin1Char('/'));
}

// The path as a fault names it: the last few steps, named ones first.
QString shortPath(const QQuickItem *i)
{
    QStringList parts;
    int named = 0;
    for (const QQuickItem *p = i; p && p->parentItem() && parts.size() < 8; p = p->parentItem()) {
        parts.prepend(element(p));
        // Only steps with an objectName count here, and the third ends the path. Unnamed steps in
        // between are kept, up to eight steps in all.
        if (!p->objectName().isEmpty() && ++named == 3)
            break;
    }
    return parts.join(QLatin1Char('/'));
}

bool isText(const QQuickItem *i)
{
    return i->inherits("QQuickText") || i->inherits("QQuickTextInput") || i->inherits("QQuickTextEdit");
}

QString textOf(const QQuickItem *i)
{
    return i->property("text").toString();
}

bool showsAmount(const QString &text)
{
    // Three shapes count as an amount: "Rp" before a digit anywhere in the text, a whole text of
    // digits grouped by dots, and a whole text ending in a short unit. So "Total Rp 500",
    // "-1.250.000" and "2,5 jt" match, while a bare "1250" does not.
    static const QRegularExpression amount(
        QStringLiteral("Rp\\s?\\d|^[+\\-\u2212]?\\s?\\d{1,3}(\\.\\d{3})+(,\\d+)?$|^\\d+(,\\d+)?\\s?(rb|jt|M|T)$"));
    return amount.match(text.trimmed()).hasMatch();
}

bool isNavEntry(const QQuickItem *i)
{
    return i->property("isNavEntry").toBool();
}

// A drawn box with rounded corners: a card, a tile, a button, a pill. What
// it holds is meant to lie inside its corners.
bool isCard(const QQuickItem *i)
{
    if (!i->inherits("QQuickRectangle") || i->property("radius").toDouble() <= 0 || i->width() < 16 || i->height() < 16)
        return false;
    // A rectangle with a clear fill and no visible border draws nothing, so nobody could see an
    // item leave it, and it must not become a holder.
    const bool filled = i->property("color").value<QColor>().alpha() > 0;
    const auto *border = i->property("border").value<QObject *>();
    const bool edged =
        border && border->property("width").toDouble() > 0 && border->property("color").value<QColor>().alpha() > 0;
    return filled || edged;
}

// A page: an open entry's content, or a tab of the main layout.
bool isPage(const QQuickItem *i)
{
    if (i->objectName().startsWith(QLatin1String("main_tab_")))
        return true;
    // The nearest entry above decides: an item deeper inside the entry's content is no page, and
    // entries further up are not asked.
    for (const QQuickItem *p = i->parentItem(); p; p = p->parentItem())
        if (isNavEntry(p))
            return p->property("content").value<QQuickItem *>() == i;
    return false;
}

bool isFlickable(const QQuickItem *i)
{
    return i->inherits("QQuickFlickable");
}

bool isScrolledContent(const QQuickItem *i)
{
    const QQuickItem *p = i->parentItem();
    // A Flickable scrolls by moving this one item, so it has to be told apart from the view's
    // other children, which stand still.
    return p && isFlickable(p) && p->property("contentItem").value<QQuickItem *>() == i;
}

// The topmost open entry of the navigator, or nullptr.
void findEntries(QQuickItem *from, QList<QQuickItem *> &out)
{
    if (isNavEntry(from)) {
        // The search ends at an entry whether or not it is added, so an entry nested inside
        // another is never collected.
        if (!from->property("closing").toBool() && from->isVisible())
            out.append(from);
        return;
    }
    for (QQuickItem *child : from->childItems())
        findEntries(child, out);
}

QQuickItem *topEntry(QQuickWindow *w)
{
    QList<QQuickItem *> entries;
    findEntries(w->contentItem(), entries);
    // Entries are collected in tree order, where a later sibling is drawn over an earlier one of
    // equal z, so the last is taken as the topmost.
    return entries.isEmpty() ? nullptr : entries.last();
}

// What the walk covers: the topmost entry and what is drawn above it (the
// navigator's floating menus and toast, the popups), or the whole window.
QList<QQuickItem *> roots(QQuickWindow *w)
{
    QQuickItem *top = topEntry(w);
    if (!top)
        return {w->contentItem()};
    QList<QQuickItem *> out{top};
    // The layers stacked after the entries' own.
    const QQuickItem *stack = top->parentItem();
    if (stack && stack->parentItem()) {
        bool after = false;
        for (QQuickItem *sibling : stack->parentItem()->childItems()) {
            if (after)
                out.append(sibling);
            // Set after the test above so that the entries' own layer is left out: of the siblings
            // page, stack, menu and toast, only menu and toast are added.
            after = after || sibling == stack;
        }
    }
    // Qt Quick Controls shows its popups in an overlay directly under the content item, outside
    // the navigator's tree. Without an open entry the content item is the root and already
    // includes it.
    for (QQuickItem *child : w->contentItem()->childItems())
        if (child->inherits("QQuickOverlay"))
            out.append(child);
    return out;
}

bool isUnder(const QQuickItem *i, const QQuickItem *ancestor)
{
    for (const QQuickItem *p = i; p; p = p->parentItem())
        if (p == ancestor)
            return true;
    return false;
}

// Starts at the parent, so for a view's content item this answers an outer view, not its own.
// Returns nullptr for what does not scroll at all.
const QQuickItem *scrollingViewOf(const QQuickItem *i)
{
    for (const QQuickItem *p = i->parentItem(); p; p = p->parentItem())
        if (isScrolledContent(p))
            return p->parentItem();
    return nullptr;
}

// A text met by the walk, kept until every pair can be compared. The pointer is a bare one, so it
// must be used before the event loop can run and delete the item.
struct ShownText
{
    const QQuickItem *item;
    QRectF drawn; // in the scene, inside every clip above it
};

// The state of one pass over the tree. It holds references to the caller's set and fault list,
// which must outlive it, and the order of the first members matters because callers fill them by
// braces.
struct Walk
{
    QQuickWindow *window;
    QString screen;
    const QSet<const QQuickItem *> &hoverTexts;
    QList<Fault> &faults;
    QList<ShownText> texts;
    // Null for an audit; when set, visit() also writes a layout line for each shown item.
    QStringList *layout = nullptr;
    int items = 0;

    void fault(const QQuickItem *i, const QString &check, const QString &detail)
    {
        faults.append({screen, check, shortPath(i), isText(i) ? textOf(i) : QString(), detail});
    }

    // Goes depth first. `clip` is the visible area in scene coordinates, `holder` the nearest
    // card, page or scrolled content above, and `holderClips` tells whether something from the
    // holder down to here already cuts what sticks out.
    void visit(QQuickItem *i, QRectF clip, const QQuickItem *holder, bool holderClips)
    {
        // Both end the whole branch: children of an invisible item are invisible, and an opacity
        // of 0 multiplies down to them.
        if (!i->isVisible() || i->opacity() <= 0.0)
            return;
        // For a Text the bounding rectangle follows the laid-out text, not the item's width and
        // height, so text that spills out of its box is measured where it is drawn.
        const QRectF scene = i->mapRectToScene(i->boundingRect());
        const QRectF shown = scene & clip;
        if (layout && !shown.isEmpty()) {
            // Scrolling changes the content item's position, so writing it would make the same
            // screen differ by how far it is scrolled. Rounding to whole pixels hides fractional
            // differences as well.
            const QPointF at = isScrolledContent(i) ? QPointF() : i->position();
            layout->append(QStringLiteral("%1 %2,%3 %4x%5")
                               .arg(pathOf(i))
                               .arg(std::lround(at.x()))
                               .arg(std::lround(at.y()))
                               .arg(std::lround(i->width()))
                               .arg(std::lround(i->height())));
        }
        // A container with no shown area is left out of the count, but a leaf or a clipping item
        // counts even when nothing of it is shown.
        if (!shown.isEmpty() || i->clip() || i->childItems().isEmpty())
            ++items;
        if (!shown.isEmpty()) {
            // The checks measure the item's full geometry, while the list of texts keeps only the
            // part inside the clip, so hidden parts cannot overlap.
            checkItem(i, holder, holderClips);
            if (isText(i) && !textOf(i).trimmed().isEmpty())
                texts.append({i, shown});
        }
        // What a scrolling view holds is walked whole, also where it is
        // scrolled out of sight: the rows below the fold count too.
        if (isFlickable(i))
            clip = QRectF(-1e6, -1e6, 2e6, 2e6);
        else if (i->clip())
            clip &= scene;
        // This choice applies to the children only; the item itself was checked above against the
        // holder it was given. A card inside a scrolled view becomes the holder in turn, so the
        // check against its corners starts again there.
        if (isScrolledContent(i)) {
            // A scrolled view's content runs past its view by design.
            holder = i;
            holderClips = true;
        } else if (isCard(i) || isPage(i)) {
            holder = i;
            holderClips = i->clip();
        } else if (i->clip()) {
            // The holder stays, but a clip between it and the children cuts whatever would stick
            // out, so the outside check is switched off for them.
            holderClips = true;
        }
        for (QQuickItem *child : i->childItems())
            visit(child, clip, holder, holderClips);
    }

    void checkItem(QQuickItem *i, const QQuickItem *holder, bool holderClips)
    {
        if (isText(i) && showsAmount(textOf(i))) {
            if (i->property("truncated").toBool())
                fault(i, QStringLiteral("amount"), QStringLiteral("is cut with an ellipsis"));
            // A figure that takes 120 px in a box of 110 is reported as "needs 120.0 px of its
            // 110.0". Boxes of zero width are passed over.
            const double content = i->property("contentWidth").toDouble();
            if (i->width() > 0 && content > i->width() + kSlack)
                fault(i, QStringLiteral("amount"),
                      QStringLiteral("needs %1 px of its %2").arg(content, 0, 'f', 1).arg(i->width(), 0, 'f', 1));
        }
        // What lies beneath its holder (an outline ring, a shadow) is part of
        // the holder's own ground.
        // A view scrolled up and down only holds its content within its
        // sides: what runs past them can never be scrolled to.
        if (holder && isScrolledContent(holder) && !isScrolledContent(i) && i->width() > 0 && i->z() >= 0) {
            const QQuickItem *view = holder->parentItem();
            // Content wider than the view can be scrolled sideways to, so only views without that
            // are checked. An unset contentWidth of -1 also counts as no sideways scrolling.
            if (view->property("contentWidth").toDouble() <= view->width() + kSlack) {
                const QRectF inView = i->mapRectToItem(view, i->boundingRect());
                if (inView.left() < -kSlack || inView.right() > view->width() + kSlack)
                    fault(i, QStringLiteral("outside"),
                          QStringLiteral("runs from %1 to %2 across %3, %4 wide and scrolled only up and down")
                              .arg(inView.left(), 0, 'f', 1)
                              .arg(inView.right(), 0, 'f', 1)
                              .arg(ownName(view))
                              .arg(view->width(), 0, 'f', 1));
            }
        }
        // Items without an area are skipped, but their children are still visited and measured
        // against the same holder.
        if (holder && !holderClips && !isScrolledContent(holder) && i->width() > 0 && i->height() > 0 && i->z() >= 0) {
            const QRectF inHolder = i->mapRectToItem(holder, i->boundingRect());
            // The slack widens the holder on all sides: in a card of 100 x 40 an item may span
            // -0.5 to 100.5 across and -0.5 to 40.5 down.
            const QRectF inside =
                QRectF(0, 0, holder->width(), holder->height()).adjusted(-kSlack, -kSlack, kSlack, kSlack);
            if (!inside.contains(inHolder))
                fault(i, QStringLiteral("outside"),
                      QStringLiteral("is drawn at (%1, %2, %3 x %4), outside %5 (%6 x %7)")
                          .arg(inHolder.x(), 0, 'f', 1)
                          .arg(inHolder.y(), 0, 'f', 1)
                          .arg(inHolder.width(), 0, 'f', 1)
                          .arg(inHolder.height(), 0, 'f', 1)
                          .arg(ownName(holder))
                          .arg(holder->width(), 0, 'f', 1)
                          .arg(holder->height(), 0, 'f', 1));
        }
    }

    void checkOverlaps()
    {
        // Each pair is taken once, and the fault is filed under the text that comes first in the
        // walk. The work grows with the square of the number of texts.
        for (int a = 0; a < texts.size(); ++a) {
            for (int b = a + 1; b < texts.size(); ++b) {
                const ShownText &x = texts.at(a);
                const ShownText &y = texts.at(b);
                if (hoverTexts.contains(x.item) != hoverTexts.contains(y.item))
                    continue; // a hover text lies over what it explains
                // Content scrolled under what stands still over its view.
                if (scrollingViewOf(x.item) != scrollingViewOf(y.item))
                    continue;
                const QRectF common = x.drawn & y.drawn;
                // Both directions must exceed one pixel: neighbouring lines that share 40 x 0.8 px
                // pass, 40 x 3 px are reported.
                if (common.width() > 1 && common.height() > 1)
                    fault(x.item, QStringLiteral("overlap"),
                          QStringLiteral("is drawn over %1 \"%2\" (%3 x %4 px in common)")
                              .arg(shortPath(y.item), textOf(y.item))
                              .arg(common.width(), 0, 'f', 1)
                              .arg(common.height(), 0, 'f', 1));
            }
        }
    }

    void checkFocus(const QList<QQuickItem *> &walked)
    {
        QQuickItem *focus = window->activeFocusItem();
        // With no focus item, or only the window's content item, no control holds the keyboard and
        // there is nothing to judge.
        if (!focus || focus == window->contentItem())
            return;
        // isVisible() already takes the parents into account, but opacity() is the item's own
        // value, so the chain has to be climbed for it.
        bool shown = focus->isVisible();
        for (const QQuickItem *p = focus; p && shown; p = p->parentItem())
            shown = p->opacity() > 0.0;
        if (!shown) {
            fault(focus, QStringLiteral("focus"), QStringLiteral("holds the keyboard focus while hidden"));
            return;
        }
        // What holds a walked root (the navigator) may hold the focus; a
        // page below the topmost entry may not.
        for (const QQuickItem *root : walked)
            if (isUnder(focus, root) || isUnder(root, focus))
                return;
        fault(focus, QStringLiteral("focus"), QStringLiteral("holds the keyboard focus below the topmost entry"));
    }
};

// Each root is its own first holder and counts as not clipping, so what leaves a root is reported
// even when no card or page lies between. The window's rectangle is the first clip.
void walkAll(QQuickWindow *w, Walk &walk)
{
    const QRectF window(0, 0, w->width(), w->height());
    for (QQuickItem *root : roots(w))
        walk.visit(root, window, root, false);
}

} // namespace

int audit(QQuickWindow *window, const QString &screen, QList<Fault> &faults, const QSet<const QQuickItem *> &hoverTexts)
{
    Walk walk{window, screen, hoverTexts, faults};
    walkAll(window, walk);
    walk.checkOverlaps();
    walk.checkFocus(roots(window));
    return walk.items;
}

QStringList faultLines(QQuickWindow *window, const QString &screen)
{
    QList<Fault> faults;
    audit(window, screen, faults);
    QStringList out;
    for (const Fault &f : std::as_const(faults))
        out.append(f.toString());
    return out;
}

QStringList layoutOf(QQuickWindow *window)
{
    QList<Fault> ignored;
    QStringList lines;
    // Walk has no constructor, so the temporary empty set bound to its reference member lives as
    // long as `walk`. With a constructor added, that reference would dangle.
    Walk walk{window, QString(), {}, ignored};
    walk.layout = &lines;
    walkAll(window, walk);
    // Two items can share a path, such as the old and new delegate of one row; when their geometry
    // is equal too, they count as one line.
    lines.removeDuplicates();
    return lines;
}

QStringList stillLayoutOf(QQuickWindow *window)
{
    const QStringList first = layoutOf(window);
    QTest::qWait(60);
    const QStringList second = layoutOf(window);
    const QSet<QString> same(second.begin(), second.end());
    QSet<QString> moving;
    // An item whose line changed or vanished is dropped by its path, the part before the first
    // space, so its new position in the second sample goes as well. Object names therefore must
    // not contain spaces.
    for (const QString &line : first)
        if (!same.contains(line))
            moving.insert(line.section(QLatin1Char(' '), 0, 0));
    QStringList out;
    for (const QString &line : second)
        if (!moving.contains(line.section(QLatin1Char(' '), 0, 0)))
            out.append(line);
    return out;
}

void compareLayouts(const QString &screen, const QStringList &built, const QStringList &resized, QList<Fault> &faults)
{
    if (built == resized)
        return;
    const QSet<QString> a(built.begin(), built.end());
    const QSet<QString> b(resized.begin(), resized.end());
    // Shared by both loops, so one comparison adds at most three faults.
    int reported = 0;
    for (const QString &line : built) {
        if (b.contains(line))
            continue;
        const QString path = line.section(QLatin1Char(' '), 0, 0);
        // Stays "missing" unless the resized layout has a line with the same path; then the new
        // position and size take its place.
        QString after = QStringLiteral("missing");
        for (const QString &other : resized)
            if (other.section(QLatin1Char(' '), 0, 0) == path)
                after = other.section(QLatin1Char(' '), 1);
        faults.append({screen, QStringLiteral("layout"), path.section(QLatin1Char('/'), -6), QString(),
                       QStringLiteral("built at this width: %1; resized to it: %2")
                           .arg(line.section(QLatin1Char(' '), 1), after)});
        if (++reported == 3)
            return;
    }
    for (const QString &line : resized) {
        if (a.contains(line) || reported == 3)
            continue;
        faults.append({screen, QStringLiteral("layout"), line.section(QLatin1Char(' '), 0, 0).section('/', -6),
                       QString(), QStringLiteral("shown only after the resize: %1").arg(line.section(' ', 1))});
        ++reported;
    }
}

// The faults of the walk are thrown away. The set holds the same non-blank texts that
// checkOverlaps() would compare, by pointer, so it is of use only while those items exist.
QSet<const QQuickItem *> shownTexts(QQuickWindow *window)
{
    QList<Fault> ignored;
    Walk walk{window, QString(), {}, ignored};
    walkAll(window, walk);
    QSet<const QQuickItem *> out;
    for (const ShownText &t : std::as_const(walk.texts))
        out.insert(t.item);
    return out;
}

bool waitUntilTextsStill(QQuickWindow *window, int timeoutMs)
{
    auto words = [window] {
        QStringList out;
        for (const QQuickItem *t : shownTexts(window))
            out.append(textOf(t));
        // The set has no fixed order, so without sorting the same words could compare as
        // different.
        out.sort();
        return out;
    };
    QElapsedTimer clock;
    clock.start();
    QStringList before = words();
    // Texts that are already still return true after one 100 ms sample. With a timeout of 0 no
    // sample is taken and the answer is false.
    while (clock.elapsed() < timeoutMs) {
        QTest::qWait(100);
        const QStringList now = words();
        if (now == before)
            return true;
        before = now;
    }
    return false;
}

namespace {
const QObject *toolTipOf(const QQuickItem *item)
{
    // The attached object is a QObject child of its item, not an item, and is recognised by class
    // name.
    for (const QObject *child : item->children())
        if (child->inherits("QQuickToolTipAttached"))
            return child;
    return nullptr;
}
} // namespace

bool hasToolTip(const QQuickItem *item)
{
    return toolTipOf(item) != nullptr;
}

bool toolTipAsked(const QQuickItem *item)
{
    const QObject *tip = toolTipOf(item);
    return tip && tip->property("visible").toBool();
}

namespace {
void collectHoverTargets(QQuickItem *i, const QRectF &window, QList<QQuickItem *> &out)
{
    if (!i->isVisible() || i->opacity() <= 0.0)
        return;
    const bool shown = !(i->mapRectToScene(QRectF(0, 0, i->width(), i->height())) & window).isEmpty();
    bool target = hasToolTip(i);
    // A hover handler is no item either, so it shows up among children() and never in
    // childItems().
    for (const QObject *child : i->children())
        target = target || child->inherits("QQuickHoverHandler");
    if (target && shown && i->width() > 0 && i->height() > 0)
        out.append(i);
    for (QQuickItem *child : i->childItems())
        collectHoverTargets(child, window, out);
}
} // namespace

QList<QQuickItem *> hoverTargets(QQuickWindow *window)
{
    QList<QQuickItem *> out;
    const QRectF area(0, 0, window->width(), window->height());
    // Uses the same roots as audit(), so nothing on a page below the topmost entry is offered as a
    // target.
    for (QQuickItem *root : roots(window))
        collectHoverTargets(root, area, out);
    return out;
}

QString summaryLine(int screens, int items, int widths, int faults)
{
    return QStringLiteral("screen audit: %1 screens, %2 items, %3 widths: %4 faults")
        .arg(screens)
        .arg(items)
        .arg(widths)
        .arg(faults);
}

} // namespace ScreenAudit
