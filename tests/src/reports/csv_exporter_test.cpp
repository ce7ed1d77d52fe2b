// The CSV writer: field text of each value kind, quoting, the formula guard and whole texts.
#include "features/admin/utils/csv_exporter.h"

#include "qt_print.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// The kind of value decides its text: reals carry a decimal part, while integers do not. Quotes
// are added just for a comma, a double quote, a line feed or a carriage return, so spaces alone
// stay bare.
TEST(CsvExporter, EscapeByValueKind)
{
    struct Case {
        const char *label;
        CsvValue value;
        QString field;
    };
    // Each inner double quote is written twice and the whole field is then wrapped: the two in say
    // "hi" become four, plus the outer pair. Reals avoid exponents, so 1e20 is written out with
    // all its digits.
    const Case cases[] = {
        {"absent", CsvValue(), ""},
        {"absent optional", CsvValue(std::optional<QString>()), ""},
        {"present optional", CsvValue(std::optional<QString>(QStringLiteral("x"))), "x"},
        {"plain text", CsvValue("Dune"), "Dune"},
        {"leading and trailing spaces kept bare", CsvValue("  two  "), "  two  "},
        {"comma quoted", CsvValue("Herbert, Frank"), "\"Herbert, Frank\""},
        {"quotes doubled", CsvValue("say \"hi\""), "\"say \"\"hi\"\"\""},
        {"line feed quoted", CsvValue("a\nb"), "\"a\nb\""},
        {"lone carriage return quoted", CsvValue("\r"), "\"\r\""},
        {"integer", CsvValue(42), "42"},
        {"negative integer", CsvValue(qint64(-7)), "-7"},
        {"whole real gets .0", CsvValue(250.0), "250.0"},
        {"real shortest form", CsvValue(12.5), "12.5"},
        {"real round trip", CsvValue(0.1), "0.1"},
        {"negative real untouched by the guard", CsvValue(-50.0), "-50.0"},
        {"large real in plain digits", CsvValue(1e20), "100000000000000000000.0"},
        {"small real", CsvValue(0.000125), "0.000125"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CsvExporter::escape(c.value), c.field) << c.label;
}

// Text that a spreadsheet could take for a formula gets a leading apostrophe. A lone sign and text
// that is just a signed number are left as they are, so "-12.5" stays while "-1+2" is changed.
TEST(CsvExporter, FormulaGuardOnTextOnly)
{
    struct Case {
        const char *label;
        const char *text;
        QString field;
    };
    // The apostrophe goes in before the quoting, so it ends up inside the quotes. A carriage
    // return followed by x first gains the apostrophe, and is then wrapped because it holds a
    // carriage return.
    const Case cases[] = {
        {"equals formula", "=SUM(A1:A2)", "'=SUM(A1:A2)"},
        {"plus formula", "+cmd", "'+cmd"},
        {"minus formula", "-1+2", "'-1+2"},
        {"at formula", "@SUM(1)", "'@SUM(1)"},
        {"tab lead", "\tx", "'\tx"},
        {"carriage return lead is guarded then quoted", "\rx", "\"'\rx\""},
        {"guarded and quoted for its comma", "=HYPERLINK(\"u\",\"t\")",
         "\"'=HYPERLINK(\"\"u\"\",\"\"t\"\")\""},
        {"lone minus stays", "-", "-"},
        {"lone equals stays", "=", "="},
        {"negative decimal text stays", "-12.5", "-12.5"},
        {"signed integer text stays", "+3", "+3"},
        {"date starts with a digit", "2025-03-15", "2025-03-15"},
        {"minus inside is fine", "A-1", "A-1"},
    };
    // The value is built from a C string, so "-12.5" reaches escape as text here, unlike the real
    // -50.0 in the test above.
    for (const Case &c : cases)
        EXPECT_EQ(CsvExporter::escape(CsvValue(c.text)), c.field) << c.label;
}

// Headers go through the same quoting as fields, and the last line also ends in a line feed. A row
// shorter than the header stays short.
TEST(CsvExporter, GenerateCsvLinesAndFields)
{
    // Two headers, one row whose second value holds a comma and two double quotes.
    EXPECT_EQ(CsvExporter::generateCsv({QStringLiteral("Name"), QStringLiteral("Note")},
                                       {{CsvValue("Asha"), CsvValue("a, \"b\" \"c\"")}}),
              QStringLiteral("Name,Note\nAsha,\"a, \"\"b\"\" \"\"c\"\"\"\n"));
    // No rows: the header line and its line feed.
    EXPECT_EQ(CsvExporter::generateCsv({QStringLiteral("A"), QStringLiteral("B,C")}, {}),
              QStringLiteral("A,\"B,C\"\n"));
    // An absent value in the middle leaves two adjacent commas; rows are not padded.
    EXPECT_EQ(CsvExporter::generateCsv({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                                       {{CsvValue(1), CsvValue(), CsvValue(2.0)}, {CsvValue("x")}}),
              QStringLiteral("A,B,C\n1,,2.0\nx\n"));
    // Lines end in a line feed alone; the cell holds no carriage return, so one found here could
    // only come from the line ending.
    EXPECT_FALSE(
        CsvExporter::generateCsv({QStringLiteral("A")}, {{CsvValue("x")}}).contains(QLatin1Char('\r')));
}

} // namespace
