#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace pagora::backend {

// Writes text as a double-quoted value of the filter grammar: `"` and `\` get a backslash,
// so commas, dots, colons and parentheses in typed text never change an or(...) filter.
//   quoteFilterValue("a,b)") == "\"a,b)\""
QString quoteFilterValue(const QString &text);

// Escapes the pattern characters `\`, `%` and `_` with a backslash, for searches whose
// typed text must match literally. `*` cannot be escaped in the backend's grammar.
//   quoteFilterValue("%" + escapeLikePattern(q) + "%")   // "contains q, literally"
QString escapeLikePattern(const QString &text);

// Text form of a filter value: bool "true"/"false", QDateTime as UTC ISO with milliseconds
// and "Z", null as "null", everything else QVariant::toString().
QString filterValueText(const QVariant &value);

// A list as written after `in.`: each item double-quoted: ("a","b").
QString inListText(const QVariantList &values);
QString inListText(const QStringList &values);

// Removes white space outside double quotes from a select list.
QString cleanSelectList(const QString &columns);

} // namespace pagora::backend
