/*
 * Holds the text rules for prices, required fields and book codes, and a validator that applies
 * the price pattern while the user types. The validator only cuts the input back to what
 * pricePrefix keeps; priceError judges the whole text.
 */
#include "features/admin/utils/book_form_rules.h"

#include <QRegularExpression>

namespace BookFormRules {

QString pricePrefix(const QString &text)
{
    // "12.345" gives "12.34" and "12.x" gives "12.", while ".5" and "-3" give "" because a digit
    // must come first.
    static const QRegularExpression prefix(QStringLiteral("^\\d+\\.?\\d{0,2}"));
    const QRegularExpressionMatch m = prefix.match(text);
    return m.hasMatch() ? m.captured(0) : QString();
}

std::optional<QString> priceError(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Price required");
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok)
        return QStringLiteral("Invalid number");
    if (value < 0)
        return QStringLiteral("Must be >= 0");
    return std::nullopt;
}

double priceValue(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

std::optional<QString> requiredError(const QString &text, const QString &message)
{
    if (text.trimmed().isEmpty())
        return message;
    return std::nullopt;
}

QString localBookCode(const QString &categoryCode, int currentSequence)
{
    // Sequence 8 ends in "-09", 9 in "-10" and 99 in "-100": two digits are the least width, not a
    // limit.
    return categoryCode + QLatin1Char('-') +
           QStringLiteral("%1").arg(currentSequence + 1, 2, 10, QLatin1Char('0'));
}

QString priceText(double price)
{
    return QString::number(price, 'f', 2);
}

} // namespace BookFormRules

QValidator::State PriceInputValidator::validate(QString &input, int &pos) const
{
    const QString kept = BookFormRules::pricePrefix(input);
    if (kept != input) {
        input = kept;
        // Draws the cursor back when the cut has left it past the end.
        pos = qMin(pos, int(input.size()));
    }
    // Invalid is not returned, since wrong characters are already cut; an empty field stays
    // Intermediate so that it can be cleared while typing.
    return input.isEmpty() ? Intermediate : Acceptable;
}

void PriceInputValidator::fixup(QString &input) const
{
    input = BookFormRules::pricePrefix(input);
}
