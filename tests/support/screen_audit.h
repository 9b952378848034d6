#pragma once

// A walk over every item a window shows, finding what a person would see as
// broken whatever the screen: a money figure cut or wider than its box, two
// texts drawn over each other, an item drawn outside the card or page that
// holds it, and the keyboard focus on an item that is hidden or below the
// topmost page, sheet or dialog.
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

class QQuickItem;
class QQuickWindow;

namespace ScreenAudit {

struct Fault
{
    QString screen;
    QString check;  // "amount", "overlap", "outside", "focus" or "layout"
    QString path;   // the item's objectName (or type) chain from its screen
    QString text;   // what it shows, when it is a text
    QString detail; // how it is wrong
    QString toString() const;
};

// What the window shows now, walked as the screen `screen`: the topmost open
// navigator entry (or, without one, the whole window) and the popups above
// it. Texts whose item is in `hoverTexts` appeared while the pointer rests
// on something: they may lie over what they explain, and are checked for
// the rest. Adds the faults to `faults`; answers how many items it visited.
int audit(QQuickWindow *window, const QString &screen, QList<Fault> &faults,
          const QSet<const QQuickItem *> &hoverTexts = {});

// audit() of what the window shows now, one line per fault.
QStringList faultLines(QQuickWindow *window, const QString &screen);

// The layout choices of what the window shows now: one line per shown item,
// its path with its place and size in its parent (a scrolled view's content
// at its origin). The same screen at the same size gives the same lines
// however it came to that size.
QStringList layoutOf(QQuickWindow *window);
// layoutOf() without what moves by itself (a shimmer, a spinner): the
// items whose line changes over 60 ms are left out.
QStringList stillLayoutOf(QQuickWindow *window);
// A fault per line where two layouts of `screen` differ (at most a few, the
// first differences in tree order).
void compareLayouts(const QString &screen, const QStringList &built, const QStringList &resized, QList<Fault> &faults);

// The shown texts under what audit() walks, for telling what a hover added.
QSet<const QQuickItem *> shownTexts(QQuickWindow *window);

// Runs the event loop until the shown texts keep their words over two
// samples 100 ms apart (a text typed out letter by letter has ended); false
// when they still change after `timeoutMs`.
bool waitUntilTextsStill(QQuickWindow *window, int timeoutMs = 5000);

// The items the pointer can rest on for a hover text: those with a tooltip
// attached and those with a hover handler, in tree order, shown now.
QList<QQuickItem *> hoverTargets(QQuickWindow *window);
// Whether `item` carries an attached tooltip (shown after a delay).
bool hasToolTip(const QQuickItem *item);
// Whether the tooltip attached to `item` is asked for now (it shows once
// its delay is over).
bool toolTipAsked(const QQuickItem *item);

// The one line a program prints for its whole audit.
QString summaryLine(int screens, int items, int widths, int faults);

} // namespace ScreenAudit
