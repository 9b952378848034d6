#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The one rupiah format of the application ("Rp 1.500", "-Rp 1.500") and the
// short forms of the charts. Exact for every 64-bit amount: digits are
// grouped by hand and magnitudes are taken unsigned, so the most negative
// amount formats like any other.
class CurrencyFormat
{
public:
    CurrencyFormat() = delete;

    /// "Rp " and the amount grouped in threes by "."; a minus sign before "Rp ".
    static QString full(qint64 amount);
    /// The full form of a real amount rounded to the nearest rupiah (a half
    /// away from zero); a value that is not finite gives "Rp 0".
    static QString full(double amount);
    /// Millions and milliards with one decimal and " Juta"/" Miliar" (without
    /// sign), smaller amounts in the full form with their sign.
    static QString compact(qint64 amount);
    /// The centre text of a pie chart: the full form while it is at most 16
    /// characters and below a milliard, else the compact form.
    static QString chartCenter(qint64 amount);
    /// The label of a value axis: "M", "jt" or "rb" after the figure, no sign.
    static QString chartAxis(double value);
    /// A real number with at most one decimal and a decimal comma ("1,5", "2").
    static QString decimalId(double x);
};

// What QML sees of the rupiah format. QML numbers are reals, so every entry
// rounds to whole rupiah first.
class CurrencyFormatQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CurrencyFormat)
    QML_SINGLETON

public:
    explicit CurrencyFormatQml(QObject *parent = nullptr) : QObject(parent) {}

    /// `CurrencyFormat.full` of the amount rounded to whole rupiah.
    Q_INVOKABLE QString full(double amount) const;
    /// `CurrencyFormat.compact` of the amount rounded to whole rupiah.
    Q_INVOKABLE QString compact(double amount) const;
    /// `CurrencyFormat.chartCenter` of the amount rounded to whole rupiah.
    Q_INVOKABLE QString chartCenter(double amount) const;
    /// `CurrencyFormat.chartAxis` of the value.
    Q_INVOKABLE QString chartAxis(double value) const;
};
