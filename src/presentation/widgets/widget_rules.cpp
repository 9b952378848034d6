/*
 * Works out layout, scrolling and gesture decisions for widgets from the values or objects passed
 * in, keeping no state between calls. The wheel rules chain: wheelDelta() gives a signed distance
 * that wheelScrollOffset() adds and clamps, and wheelScrolledContentX() applies that to a strip's
 * properties. fitScale() is the base of the figure rules, which compare the shrunken text size
 * with a smallest size to choose between side by side and stacked.
 */
#include "presentation/widgets/widget_rules.h"

#include <QMetaMethod>
#include <QRectF>
#include <QtMath>

#include <cmath>

namespace {
// QObject::isSignalConnected is protected; a pointer to it taken through a
// subclass may be called on any object.
struct SignalPeek : QObject
{
    static constexpr auto isConnected = &SignalPeek::isSignalConnected;
};
} // namespace

bool WidgetRules::hasListener(QObject *object, const QString &signature)
{
    if (!object)
        return false;
    const QMetaObject *meta = object->metaObject();
    // The signature is the plain form, such as "clicked()"; normalizing removes spacing
    // differences that would make the lookup miss. An unknown signal counts as having no listener.
    const int index =
        meta->indexOfSignal(QMetaObject::normalizedSignature(signature.toLatin1().constData()).constData());
    if (index < 0)
        return false;
    return (object->*SignalPeek::isConnected)(meta->method(index));
}

double WidgetRules::dropdownMenuHeight(int itemCount)
{
    // One item gives 60 and four give 204; five would need 252 and are held at 250.
    return qBound(0.0, itemCount * 48.0 + 12.0, 250.0);
}

bool WidgetRules::dropdownOpensUpward(double windowHeight, double boxTop, double boxHeight, int itemCount)
{
    // With a window of 600 and a box at 400 that is 48 high, 152 remain below. Two items need 128
    // and open downwards; three need 176 and open upwards.
    const double roomBelow = windowHeight - boxTop - boxHeight;
    return roomBelow < dropdownMenuHeight(itemCount) + 20.0;
}

int WidgetRules::dropdownChosenIndex(const QVariantList &values, const QVariant &value)
{
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i) == value)
            return i;
    }
    return -1;
}

double WidgetRules::wheelScrollOffset(double offset, double delta, double maxOffset)
{
    if (delta == 0)
        return offset;
    return qBound(0.0, offset + delta, qMax(0.0, maxOffset));
}

double WidgetRules::wheelScrolledContentX(QObject *strip, double delta)
{
    if (!strip)
        return 0;
    const auto number = [strip](const char *name) { return strip->property(name).toDouble(); };
    // Scroll positions start at originX minus the left margin, not at 0. With origin 0, margins of
    // 16, content 500 and width 300, the start is -16 and the largest offset 232, so contentX
    // stays within -16 to 216.
    const double start = number("originX") - number("leftMargin");
    const double maxOffset =
        qMax(0.0, number("contentWidth") + number("leftMargin") + number("rightMargin") - number("width"));
    return start + wheelScrollOffset(number("contentX") - start, delta, maxOffset);
}

double WidgetRules::caretFollowingContentY(double contentY, double viewHeight, double caretY, double caretHeight)
{
    if (contentY >= caretY)
        return caretY;
    // Scrolls just far enough to put the caret's bottom on the view's lower edge: a view of 100 at
    // 0 with a caret 20 high at 95 moves to 15.
    if (contentY + viewHeight <= caretY + caretHeight)
        return caretY + caretHeight - viewHeight;
    return contentY;
}

double WidgetRules::fieldScroll(QObject *input, double viewportWidth, double scroll)
{
    if (!input || viewportWidth <= 0)
        return 0;
    const int length = input->property("length").toInt();
    // Where the caret stands before character `position`, in the field's own coordinates.
    const auto edge = [input](int position) {
        QRectF r;
        QMetaObject::invokeMethod(input, "positionToRectangle", Q_RETURN_ARG(QRectF, r), Q_ARG(int, position));
        return r.x();
    };
    // The first character edge at or after `x` (the end of the text when
    // there is none); the edges grow from left to right.
    const auto edgeFrom = [&](double x) {
        if (x <= edge(0))
            return edge(0);
        // Binary search, because each edge costs a call into the field. Edges before low are known
        // to lie left of x; if no edge qualifies, low ends at length.
        int low = 0;
        int high = length;
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (edge(mid) < x)
                low = mid + 1;
            else
                high = mid;
        }
        return edge(low);
    };
    const double caretWidth = qMax(1.0, input->property("cursorRectangle").toRectF().width());
    const double caret = edge(input->property("cursorPosition").toInt());
    const double end = edge(length) + caretWidth;

    // Snapping to a character edge keeps the first visible character whole. With edges every 10 up
    // to 200, a caret of width 1 at the end and a viewport of 95, the scroll must be at least 106
    // and becomes 110.
    double s = edgeFrom(scroll);
    if (caret < s)
        s = caret;
    else if (caret + caretWidth > s + viewportWidth)
        s = edgeFrom(caret + caretWidth - viewportWidth);
    // After a deletion the remaining text may no longer fill the viewport, so the scroll moves
    // back. Text shorter than the viewport gives a negative position and thus the first edge.
    if (end - s < viewportWidth)
        s = edgeFrom(end - viewportWidth);
    return qMax(0.0, s);
}

double WidgetRules::wheelDelta(double angleDeltaY, double pixelDeltaY)
{
    // Touchpads report pixels; a mouse notch is 120 eighths of a degree and
    // moves 40 pixels, as the wheel does elsewhere on this desktop.
    if (pixelDeltaY != 0)
        return -pixelDeltaY;
    // Negated because a positive Qt delta points towards the start, while wheelScrollOffset() adds
    // its delta.
    return -angleDeltaY / 3.0;
}

QVariantList WidgetRules::sharedWidths(double available, double spacing, double first, double second)
{
    first = qMax(0.0, first);
    second = qMax(0.0, second);
    const double room = qMax(0.0, available - spacing);
    // When both fit, the second keeps its exact width and the first takes the rest: 300 with
    // spacing 10 and widths 100 and 120 gives 170 and 120.
    if (first + second <= room)
        return {room - second, second};
    if (first + second <= 0)
        return {room / 2, room / 2};
    // Shrinks both in proportion: a room of 200 for 300 and 100 gives 150 and 50. Subtracting for
    // the second part keeps the sum equal to the room.
    const double firstPart = room * first / (first + second);
    return {firstPart, room - firstPart};
}

QVariantMap WidgetRules::figureLine(double available, double spacing, double first, double second, double size,
                                    double smallest)
{
    first = qMax(0.0, first);
    second = qMax(0.0, second);
    // A width of 0 or less, as before the first layout, never stacks. Otherwise 210 with spacing
    // 10, widths 300 and 100 and size 20 scales to 10; if the smallest is 12, the figures stack.
    if (available <= 0 || !shrinksBelow(available - spacing, first + second, size, smallest))
        return {{QStringLiteral("stacked"), false},
                {QStringLiteral("widths"), sharedWidths(available, spacing, first, second)}};
    // One scale serves both lines, so they keep the same text size: 300 and 100 in 210 scale by
    // 0.7 to 210 and 70.
    const double scale = fitScale(available, {first, second});
    const double firstWidth = scale < 1 ? first * scale : available;
    const double secondWidth = scale < 1 ? second * scale : available;
    return {{QStringLiteral("stacked"), true}, {QStringLiteral("widths"), QVariantList{firstWidth, secondWidth}}};
}

bool WidgetRules::figuresStack(double available, double spacing, double first, double second, double size,
                               double smallest)
{
    return figureLine(available, spacing, first, second, size, smallest).value(QStringLiteral("stacked")).toBool();
}

double WidgetRules::fitScale(double room, const QVariantList &widths)
{
    double scale = 1;
    for (const QVariant &w : widths) {
        const double full = w.toDouble();
        // Skipping empty widths avoids a division by zero. An empty list gives 1, and a negative
        // room counts as 0.
        if (full > 0)
            scale = qMin(scale, qMax(0.0, room) / full);
    }
    return scale;
}

bool WidgetRules::shrinksBelow(double room, double width, double size, double smallest)
{
    return fitScale(room, {width}) * size < smallest;
}

QVariantMap WidgetRules::pairedFigures(double width, double gap, double lead, const QVariantList &widths,
                                       double largest, double smallest)
{
    // The narrower half's room: a layout rounds the halves to whole pixels.
    const double halfRoom = std::floor((width - gap) / 2) - lead;
    // With width 300, gap 10 and lead 20, half the room is 125. A figure 200 wide at size 24 would
    // shrink to 15, so a smallest of 16 stacks the pair; the full room of 280 then allows 24
    // again.
    const bool stacked = width > 0 && largest * fitScale(halfRoom, widths) < smallest;
    const double room = stacked ? width - lead : halfRoom;
    const double size = qMax(smallest, std::floor(largest * fitScale(room, widths)));
    return {{QStringLiteral("stacked"), stacked}, {QStringLiteral("size"), size}};
}

bool WidgetRules::sheetDismissesAt(double distance, double height, double velocity)
{
    // A fling downwards closes at any distance; a slow drag past a third of
    // the sheet (at least 80 pixels for short sheets) closes too.
    if (velocity > 700)
        return distance > 0;
    // A sheet 600 high closes past 200; one of 180 needs more than 80 instead of 60.
    return distance > qMax(80.0, height / 3.0);
}
