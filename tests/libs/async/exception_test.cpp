#include "async/exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ExceptionTest, DisplayTextIsPrefixedMessage)
{
    const pagora::Exception e(QStringLiteral("Book not found"));
    EXPECT_EQ(e.message(), "Book not found");
    EXPECT_EQ(e.toString(), "Exception: Book not found");
    EXPECT_STREQ(e.what(), "Exception: Book not found");
    EXPECT_EQ(pagora::errorText(e), "Exception: Book not found");
    EXPECT_EQ(pagora::errorText(std::runtime_error("plain")), "plain");
    const pagora::Exception unicode(QStringLiteral("Überfällig – 3 €"));
    EXPECT_EQ(QString::fromUtf8(unicode.what()), "Exception: Überfällig – 3 €");
}

TEST(ExceptionTest, StripRemovesOneLeadingPrefix)
{
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"Exception: Copy is on loan", "Copy is on loan"},
        {"Exception:Copy is on loan", "Copy is on loan"},
        {"Exception:   \tspaced", "spaced"},
        {"Exception: Exception: twice", "Exception: twice"},
        {"Exception:", ""},
        {"exception: lower case stays", "exception: lower case stays"},
        {"No prefix", "No prefix"},
        {" Exception: leading blank stays", " Exception: leading blank stays"},
        {"", ""},
    };
    for (const Case &k : cases)
        EXPECT_EQ(pagora::stripExceptionPrefix(k.in), k.out) << k.in.toStdString();
}

} // namespace
