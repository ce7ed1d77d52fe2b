#pragma once

#include <QString>
#include <QValidator>

#include <optional>

// Rules shared by the catalogue's edit and register forms.
namespace BookFormRules {

// The part of `text` that matches ^\d+\.?\d{0,2} from its start ("" when none).
QString pricePrefix(const QString &text);
// "Price required", "Invalid number", "Must be >= 0", or none when the price text passes.
std::optional<QString> priceError(const QString &text);
// The trimmed price text as a number, 0 when it does not parse.
double priceValue(const QString &text);
// "Title is required" style rule of a required text.
std::optional<QString> requiredError(const QString &text, const QString &message);
// The next code of a category: its code, "-", the sequence plus one with at least two digits.
QString localBookCode(const QString &categoryCode, int currentSequence);
// The price with exactly two decimals ("250.00").
QString priceText(double price);

} // namespace BookFormRules

// Keeps only the matching prefix of a price field's text while it is typed.
class PriceInputValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};
