/*
 * Makes display text from free text or stored codes; the code variant only swaps underscores and
 * leaves the casing to the other function.
 */
#include "features/admin/utils/text_case.h"

#include <QStringList>

namespace text_case {

QString capitalizeWords(const QString &text)
{
    QStringList words = text.toLower().split(QLatin1Char(' '));
    for (QString &w : words) {
        // Doubled spaces give empty words, which have no first character to change.
        if (!w.isEmpty())
            w[0] = w[0].toUpper();
    }
    return words.join(QLatin1Char(' '));
}

QString codeWords(const QString &code)
{
    QString spaced = code;
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    return capitalizeWords(spaced);
}

} // namespace text_case
