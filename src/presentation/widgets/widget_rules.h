#pragma once

#include <QObject>
#include <QVariant>
#include <QtQmlIntegration>

// The size and placement rules of the shared controls, kept out of QML.
class WidgetRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // The dropdown menu's estimated height: 48 per item plus 12, within 0..250.
    Q_INVOKABLE static double dropdownMenuHeight(int itemCount);
    // Whether the menu opens above the box: less room below than the estimate plus 20.
    Q_INVOKABLE static bool dropdownOpensUpward(double windowHeight, double boxTop, double boxHeight, int itemCount);
    // The chosen row: the first item whose value equals `value`, else -1
    // (the box then shows the first item and no row is highlighted).
    Q_INVOKABLE static int dropdownChosenIndex(const QVariantList &values, const QVariant &value);
    // A mouse-wheel step on a horizontal strip: offset + delta within 0..maxOffset;
    // a zero delta leaves the offset.
    Q_INVOKABLE static double wheelScrollOffset(double offset, double delta, double maxOffset);
    // The contentX of a horizontal Flickable `strip` after a wheel step of
    // `delta` pixels: wheelScrollOffset over its whole range, margins at both
    // ends included.
    Q_INVOKABLE static double wheelScrolledContentX(QObject *strip, double delta);
    // The contentY that keeps a caret rectangle (`caretY`, `caretHeight`, in
    // content coordinates) in a view `viewHeight` high now scrolled to
    // `contentY`: unchanged while the caret is in view, else just far enough.
    Q_INVOKABLE static double caretFollowingContentY(double contentY, double viewHeight, double caretY,
                                                     double caretHeight);
    // The pixel distance of a vertical wheel turn (positive scrolls forward).
    Q_INVOKABLE static double wheelDelta(double angleDeltaY, double pixelDeltaY);
    // How far a one-line field's text (a TextInput without autoScroll, moved
    // left by the answer inside a clip `viewportWidth` wide) is scrolled: the
    // caret stays in view, no room is left after the text while some is
    // hidden before it, and the first character shown starts at the left
    // edge, never cut by it. `scroll` is the field's current scroll.
    Q_INVOKABLE static double fieldScroll(QObject *input, double viewportWidth, double scroll);
    // How two texts share one line `available` wide with `spacing` between
    // them, given the widths they take at full size: [first, second]. While
    // both fit, the second keeps its width and the first takes the rest;
    // otherwise the room is split in the ratio of their full widths, so that
    // texts shrunk to fit their part shrink by one factor.
    Q_INVOKABLE static QVariantList sharedWidths(double available, double spacing, double first, double second);
    // How two texts `first` and `second` wide at full size stand in a line
    // `available` wide: side by side, split by sharedWidths, while the one
    // factor they then shrink by keeps the smaller of their full sizes
    // (`size`) at `smallest` or more; else one above the other, each given
    // its full width times the one factor, at most 1, at which both fit the
    // line. {stacked: bool, widths: [first, second]}; a line not laid out
    // yet (width 0) stands side by side.
    Q_INVOKABLE static QVariantMap figureLine(double available, double spacing, double first, double second,
                                              double size, double smallest);
    // figureLine(...).stacked: whether the two stand one above the other.
    Q_INVOKABLE static bool figuresStack(double available, double spacing, double first, double second, double size,
                                         double smallest);
    // The one scale, at most 1, at which texts `widths` wide at full size all
    // fit `room`.
    Q_INVOKABLE static double fitScale(double room, const QVariantList &widths);
    // Whether a text `width` wide at its full pixel size `size`, shrunk to
    // fit `room`, comes out below `smallest` pixels: where a line puts a
    // figure beside something else or under it.
    Q_INVOKABLE static bool shrinksBelow(double room, double width, double size, double smallest);
    // How two figures `widths` wide at size `largest` stand in a row `width`
    // wide: side by side in halves `gap` apart, each half losing `lead` to
    // what stands before its figure, at the largest whole size down to
    // `smallest` at which both fit; where not even `smallest` fits, one above
    // the other, each as wide as the row, at the largest size from `largest`
    // down to `smallest` that fits there. {stacked: bool, size: real}; a row
    // not laid out yet (width 0) stands side by side.
    Q_INVOKABLE static QVariantMap pairedFigures(double width, double gap, double lead, const QVariantList &widths,
                                                 double largest, double smallest);
    // Whether a sheet dragged down by `distance` of `height` closes on release.
    Q_INVOKABLE static bool sheetDismissesAt(double distance, double height, double velocity);
    // Whether anything listens to `object`'s signal `signature` ("tapped()"):
    // a QML handler, a connect() or a C++ connection.
    Q_INVOKABLE static bool hasListener(QObject *object, const QString &signature);
};
