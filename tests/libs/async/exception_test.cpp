/*
 * Checks how error text is built and trimmed for display. The first test fixes the text an
 * exception reports, the second the prefix stripping on plain strings, and the third the two
 * combined on caught exceptions. Each table row names its input and the exact text expected.
 */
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
    // Non-ASCII text has to survive the trip through the char pointer of what(), which is read
    // back here as UTF-8.
    const pagora::Exception unicode(QStringLiteral("Überfällig – 3 €"));
    EXPECT_EQ(QString::fromUtf8(unicode.what()), "Exception: Überfällig – 3 €");
}

TEST(ExceptionTest, StripRemovesOneLeadingPrefix)
{
    struct Case {
        QString in;
        QString out;
    };
    // Matching is case-sensitive, anchored at the first character and done once; the whole run of
    // blanks after the colon goes too.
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

TEST(ExceptionTest, DisplayTextDropsOnlyTheGenericPrefix)
{
    struct Case {
        const char *name;
        // An exception_ptr lets one table hold different exception types; rethrowing it gives
        // displayErrorText the original object.
        std::exception_ptr error;
        QString shown;
    };
    const Case cases[] = {
        {"module exception", std::make_exception_ptr(pagora::Exception("Copy is on loan")),
         "Copy is on loan"},
        {"prefixed what()", std::make_exception_ptr(std::runtime_error("Exception: offline")), "offline"},
        {"other exception kind keeps its name",
         std::make_exception_ptr(std::runtime_error("NetworkException: Connection refused")),
         "NetworkException: Connection refused"},
        {"prefix inside the text stays",
         std::make_exception_ptr(pagora::Exception("Step 4 failed: Exception: empty file")),
         "Step 4 failed: Exception: empty file"},
        {"plain what()", std::make_exception_ptr(std::runtime_error("plain")), "plain"},
    };
    for (const Case &k : cases) {
        try {
            std::rethrow_exception(k.error);
        } catch (const std::exception &e) {
            EXPECT_EQ(pagora::displayErrorText(e), k.shown) << k.name;
        }
    }
}

} // namespace
