/*
 * Formats a rupee amount as text through one shared Indian English locale.
 */
#include "features/member/models/member_money.h"

#include <QLocale>

QString formatMemberRupees(double amount)
{
    static const QLocale india(QLocale::English, QLocale::India);
    return india.toCurrencyString(amount, QStringLiteral("₹"), 2);
}
