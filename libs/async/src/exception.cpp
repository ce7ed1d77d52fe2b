/*
 * Turns caught exceptions into text; displayErrorText chains the other two functions.
 */
#include "async/exception.h"

namespace pagora {

QString errorText(const std::exception &e)
{
    if (auto *ex = dynamic_cast<const Exception *>(&e))
        return ex->toString();
    return QString::fromUtf8(e.what());
}

QString stripExceptionPrefix(const QString &text)
{
    static const QString prefix = QStringLiteral("Exception:");
    if (!text.startsWith(prefix))
        return text;
    // With "Exception: no", i moves from 10 to 11 and "no" is returned.
    qsizetype i = prefix.size();
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

QString displayErrorText(const std::exception &e)
{
    return stripExceptionPrefix(errorText(e));
}

} // namespace pagora
