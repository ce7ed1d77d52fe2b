/*
 * Turns typed cells into CSV text: a cell is rendered, guarded against being read as a formula and
 * then quoted, and the results are joined into lines. The header row takes the same path as data
 * rows, so headers are guarded and quoted too. No state is kept between calls, so a long export
 * can start with generateCsv and go on with generateLines.
 */
#include "features/admin/utils/csv_exporter.h"

#include <QRegularExpression>
#include <charconv>

QString CsvValue::text() const
{
    if (const auto *t = std::get_if<QString>(&m_value))
        return *t;
    if (const auto *i = std::get_if<qint64>(&m_value))
        return QString::number(*i);
    if (const auto *d = std::get_if<double>(&m_value)) {
        char buffer[400];
        // Fixed format without a precision gives the shortest digits that read back to the same
        // double, with no exponent and regardless of locale.
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *d, std::chars_format::fixed);
        QString out =
            ec == std::errc() ? QString::fromLatin1(buffer, int(end - buffer)) : QString::number(*d);
        // 250 becomes "250.0", while "inf" and "nan" end in a letter and stay as they are.
        if (out.back().isDigit() && !out.contains(QLatin1Char('.')))
            out += QStringLiteral(".0");
        return out;
    }
    return {};
}

namespace {

bool looksLikeFormula(const QString &text)
{
    // Signed numbers kept as text, such as "-12.5" or "+3", match and stay unchanged; "-A1" and
    // "-1e5" do not match and get the apostrophe.
    static const QRegularExpression plainNumber(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (text.size() < 2)
        return false;
    const QChar first = text.front();
    const bool risky = first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
                       first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
    return risky && !plainNumber.match(text).hasMatch();
}

QString quoted(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString out = text;
    // Inner quotes are doubled before the outer pair is added, so a"b becomes "a""b".
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

} // namespace

QString CsvExporter::escape(const CsvValue &value)
{
    if (value.isAbsent())
        return {};
    QString text = value.text();
    // The apostrophe goes in before quoting so that it is the first character of the field's
    // content: =A1,B1 becomes "'=A1,B1".
    if (value.isText() && looksLikeFormula(text))
        text.prepend(QLatin1Char('\''));
    return quoted(text);
}

namespace {

void appendLine(QString &out, const QList<CsvValue> &fields)
{
    // An absent field leaves nothing between its commas, as in 1,,3; an empty row gives a bare LF.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += CsvExporter::escape(fields[i]);
    }
    out += QLatin1Char('\n');
}

} // namespace

QString CsvExporter::generateCsv(const QStringList &headers, const QList<CsvRow> &rows)
{
    QList<CsvValue> head;
    head.reserve(headers.size());
    for (const QString &h : headers)
        head << CsvValue(h);
    QString out;
    appendLine(out, head);
    return out + generateLines(rows);
}

QString CsvExporter::generateLines(const QList<CsvRow> &rows)
{
    QString out;
    for (const CsvRow &row : rows)
        appendLine(out, row);
    return out;
}
