// The holders' list model: a change of list reaches views as the row
// insertions, removals and changes it amounts to, and a view that follows
// only those signals ends with the new list.
#include "presentation/providers/list_model.h"
#include "test_main_support.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {
struct Row
{
    // Empty for a row that has no id yet, written "_" in the test texts.
    std::optional<qint64> id;
    int value = 0;
};
struct RowTraits
{
    // A row without an id gets its key from its position, so index 0 gives -1 and index 2 gives
    // -3. These stay below zero and cannot meet the ids used here, but such a row's key changes
    // when the row moves.
    static qint64 key(const Row &r, int i) { return r.id ? *r.id : -1 - qint64(i); }
    // The id counts as content, so "_:9" and "3:9" differ although both show the value 9.
    static bool same(const Row &a, const Row &b) { return a.id == b.id && a.value == b.value; }
    static QHash<int, QByteArray> roles() { return {{Qt::UserRole + 1, "value"}}; }
    static QVariant data(const Row &r, int role) { return role == Qt::UserRole + 1 ? QVariant(r.value) : QVariant(); }
};
using RowModel = EntityListModel<Row, RowTraits>;

// "1:10 2:20 _:5": rows with id 1 value 10, id 2 value 20, no id value 5.
QList<Row> rows(const QString &text)
{
    QList<Row> out;
    // Skipping empty parts makes "" an empty list. Otherwise the split would give one empty part,
    // and kv[1] below would be out of range.
    for (const QString &part : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(u':');
        out.append(Row{kv[0] == u"_" ? std::nullopt : std::optional<qint64>(kv[0].toLongLong()), kv[1].toInt()});
    }
    return out;
}
QList<int> values(const QList<Row> &list)
{
    QList<int> out;
    for (const Row &r : list)
        out.append(r.value);
    return out;
}

// A view's copy of the values, kept only from the model's signals.
struct Mirror
{
    QList<int> values;
    int resets = 0;
    // Reads the starting rows directly and after that follows signals only, so build it once the
    // model holds its first list. The connections capture this and last as long as the model, so a
    // Mirror must stay where it was built.
    explicit Mirror(RowModel &m)
    {
        const auto read = [&m](int row) { return m.data(m.index(row), Qt::UserRole + 1).toInt(); };
        for (int i = 0; i < m.rowCount(); ++i)
            values.append(read(i));
        // Both ends are included, and going upwards puts each row at its final index. With {1, 4}
        // and a signal for 1 to 2, the list becomes {1, 2, 4} and then {1, 2, 3, 4}. The values
        // are read during the signal, so the model must already hold the new rows.
        QObject::connect(&m, &QAbstractItemModel::rowsInserted, &m, [this, read](const QModelIndex &, int a, int b) {
            for (int i = a; i <= b; ++i)
                values.insert(i, read(i));
        });
        QObject::connect(&m, &QAbstractItemModel::rowsRemoved, &m,
                         [this](const QModelIndex &, int a, int b) { values.remove(a, b - a + 1); });
        QObject::connect(&m, &QAbstractItemModel::dataChanged, &m,
                         [this, read](const QModelIndex &a, const QModelIndex &b) {
            for (int i = a.row(); i <= b.row(); ++i)
                values[i] = read(i);
        });
        // A reset also ends with the right values, so it is counted to let the tests tell it from
        // row signals.
        QObject::connect(&m, &QAbstractItemModel::modelReset, &m, [this, &m, read] {
            ++resets;
            values.clear();
            for (int i = 0; i < m.rowCount(); ++i)
                values.append(read(i));
        });
    }
};
} // namespace

class TestListModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void setItems_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("reset");
        QTest::addRow("from empty") << ""
                                    << "1:1 2:2" << false;
        QTest::addRow("to empty") << "1:1 2:2"
                                  << "" << false;
        QTest::addRow("unstored row in front") << "1:1 2:2"
                                               << "_:9 1:1 2:2" << false;
        // The front row's key goes from -1 to 3 while its value and its neighbours stay.
        QTest::addRow("unstored row stored") << "_:9 1:1 2:2"
                                             << "3:9 1:1 2:2" << false;
        QTest::addRow("middle removed") << "1:1 2:2 3:3 4:4"
                                        << "1:1 4:4" << false;
        QTest::addRow("scattered removals") << "1:1 2:2 3:3 4:4 5:5"
                                            << "2:2 4:4" << false;
        QTest::addRow("inserted between") << "1:1 4:4"
                                          << "1:1 2:2 3:3 4:4" << false;
        QTest::addRow("value changed") << "1:1 2:2 3:3"
                                       << "1:1 2:7 3:3" << false;
        // One call drops 2, puts 5 in front and 6 in the middle, and changes the value of 3 to 8.
        QTest::addRow("removal, insertion and change") << "1:1 2:2 3:3 4:4"
                                                       << "5:5 1:1 3:8 6:6 4:4" << false;
        QTest::addRow("kept rows reordered") << "1:1 2:2 3:3"
                                             << "3:3 1:1 2:2" << true;
        // Key 3 stands twice in the new list; a reset is expected and both rows must arrive.
        QTest::addRow("duplicate key") << "1:1 2:2"
                                       << "3:3 3:4 2:2" << true;
    }
    void setItems()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, reset);
        RowModel model;
        // Attached before the first list is set, so it checks the model's signals during both
        // setItems calls and reports a breach as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems(rows(before));
        Mirror mirror(model);
        QSignalSpy count(&model, &ListModelBase::countChanged);
        model.setItems(rows(after));
        QCOMPARE(mirror.values, values(rows(after)));
        QCOMPARE(values(model.items()), values(rows(after)));
        QCOMPARE(mirror.resets > 0, reset);
        // One countChanged for a changed size, however many row signals it took: 5 rows to 2 gives
        // one, 3 rows to 3 gives none.
        QCOMPARE(count.count(), rows(before).size() == rows(after).size() ? 0 : 1);
    }

    // Putting a row in front of the model's own list: one insertion, and
    // the caller's list and the model agree; a list that is not the
    // model's falls back to the diff and ends the same.
    void prependTo()
    {
        RowModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<Row> list = rows("1:1 2:2");
        model.setItems(list);
        const QList<Row> kept = list;
        Mirror mirror(model);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.prependTo(list, Row{std::nullopt, 9});
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(mirror.values, (QList<int>{9, 1, 2}));
        QCOMPARE(values(list), (QList<int>{9, 1, 2}));
        QCOMPARE(values(kept), (QList<int>{1, 2})); // an earlier copy keeps its rows

        // Equal to the list the model started with, but the model now holds 9, 1, 2. Old and new
        // front rows both have key -1, so 9 can turn into 8 without a reset.
        QList<Row> other = rows("1:1 2:2");
        model.prependTo(other, Row{std::nullopt, 8});
        QCOMPARE(values(other), (QList<int>{8, 1, 2}));
        QCOMPARE(mirror.values, values(other));
        QCOMPARE(mirror.resets, 0);
    }
};

QTEST_GUILESS_MAIN(TestListModel)
#include "test_list_model.moc"
