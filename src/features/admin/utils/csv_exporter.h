#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// One field of a CSV row: absent, text, an integer or a real number.
class CsvValue {
public:
    CsvValue() = default;
    CsvValue(std::nullopt_t) {}
    CsvValue(const QString &text) : m_value(text) {}
    CsvValue(const char *text) : m_value(QString::fromUtf8(text)) {}
    CsvValue(int number) : m_value(qint64(number)) {}
    CsvValue(qint64 number) : m_value(number) {}
    CsvValue(double number) : m_value(number) {}
    template <class T> CsvValue(const std::optional<T> &value)
    {
        if (value)
            *this = CsvValue(*value);
    }

    bool isAbsent() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isText() const { return std::holds_alternative<QString>(m_value); }
    // The field's text before quoting: integers in decimal digits, reals in their shortest
    // round-trip form with a fractional part (250.0, 12.5).
    QString text() const;

private:
    std::variant<std::monostate, QString, qint64, double> m_value;
};

using CsvRow = QList<CsvValue>;

// The CSV writer of every export: LF after every line, fields joined by ",", quoted only
// when they hold a comma, a double quote, LF or CR.
class CsvExporter {
public:
    static QString generateCsv(const QStringList &headers, const QList<CsvRow> &rows);
    // The lines of `rows` alone, each ended by LF (a header-less continuation of generateCsv).
    static QString generateLines(const QList<CsvRow> &rows);
    // A text that a spreadsheet would run as a formula (starting "=", "+", "-", "@", tab or CR,
    // longer than one character and no plain decimal number) gets a leading "'". Integers and
    // reals are never touched.
    static QString escape(const CsvValue &value);
};
