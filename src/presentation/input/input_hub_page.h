#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration>

// The hub's tabs: which one is shown and which may be built. A hub opens on
// "Manual" with only that tab built; a tab is added once the view settles on
// it (not while a tap's slide runs) and stays allowed while the hub is open.
class InputHubController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool changing READ isChanging NOTIFY currentIndexChanged)
    Q_PROPERTY(QVariantList visited READ visited NOTIFY visitedChanged)
public:
    enum Tab { AiTextTab = 0, ScanReceiptTab = 1, ManualTab = 2 };
    Q_ENUM(Tab)
    static constexpr int tabCount = 3;

    explicit InputHubController(QObject *parent = nullptr);

    int currentIndex() const { return m_index; }
    /// Whether the view is sliding to a tab the user tapped.
    bool isChanging() const { return m_changing; }
    /// The indexes that may be built, in the order first shown.
    QVariantList visited() const;
    Q_INVOKABLE bool isVisited(int index) const { return m_visited.contains(index); }

    /// A tap on the tab bar: the view slides to `index`; nothing is built yet.
    Q_INVOKABLE void selectTab(int index);
    /// The view has come to rest on `index` (after a slide or a swipe).
    Q_INVOKABLE void settled(int index);

Q_SIGNALS:
    void currentIndexChanged();
    void visitedChanged();

private:
    int m_index = ManualTab;
    bool m_changing = false;
    QList<int> m_visited{ManualTab};
};
