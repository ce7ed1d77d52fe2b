/*
 * Checks how uploaded CSV and XLSX bytes become rows of trimmed text cells, and that the generated
 * templates survive the same path. Tables of cases feed the CSV scanner and the XLSX cell reader,
 * while single tests cover decoding, choice by extension, column letters and archive faults. XLSX
 * input is built in memory by the fixture helpers, so no sample files are needed. Refusals arrive
 * as SheetFormatError and are compared as text through one helper. The template tests join both
 * halves: what the repository generates is parsed again and compared cell by cell.
 */
#include "features/admin/repositories/bulk_operations_repository.h"
#include "features/admin/utils/bulk_file_parser.h"
#include "qt_print.h"
#include "xlsx_fixture.h"

#include <gtest/gtest.h>

namespace {

// Returns the error's text, or a marker when nothing was thrown, so a missing error shows up as a
// failed text comparison. Exceptions of other types are not caught here and fail the test by
// themselves.
QString formatErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const SheetFormatError &e) {
        return e.toString();
    }
    return QStringLiteral("<no error>");
}

// The name becomes the suffix of the generated test, so it must be unique and made of letters,
// digits or underscores.
struct ScanCase {
    const char *name;
    QString text;
    SheetRows rows;
};

class CsvScanner : public testing::TestWithParam<ScanCase> {};

TEST_P(CsvScanner, GivesRows)
{
    EXPECT_EQ(BulkFileParser::parseCsvString(GetParam().text), GetParam().rows);
}

const QString q = QStringLiteral("\"");

// Cells are trimmed after unquoting, so the quoted Frank cell loses its outer spaces but keeps its
// inner quotes. A row whose cells are all blank is dropped, yet ",,a" keeps its two empty cells
// because the third has text. A quote in mid-field switches quoting on or off: in ab"c,d"e,f the
// first comma is inside quotes, giving "abc,de" and "f". An open quote at the end of the input
// takes in the remaining commas and line ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvScanner,
    testing::Values(
        ScanCase{"QuotedCommaAndDoubledQuotes",
                 QStringLiteral("Title,Author\r\n\"Dune, Part 1\",\" \"\"Frank\"\" \"\n"),
                 {{"Title", "Author"}, {"Dune, Part 1", q + "Frank" + q}}},
        ScanCase{"BlankLinesGiveNoRow", QStringLiteral(",,,\n   ,  \n\n\r\n"), {}},
        ScanCase{"TwoCommasAndALetter", QStringLiteral(",,a"), {{"", "", "a"}}},
        ScanCase{"LastRowWithoutLineEnd", QStringLiteral("a\nb"), {{"a"}, {"b"}}},
        ScanCase{"OneFinalLineEndAddsNoRow", QStringLiteral("a\n"), {{"a"}}},
        ScanCase{"MixedLineEnds", QStringLiteral("a\r\nb\nc\rd"), {{"a"}, {"b"}, {"c"}, {"d"}}},
        ScanCase{"QuotedLineBreakStays", QStringLiteral("\"x\ny\",z\n\"\nw\n\""), {{"x\ny", "z"}, {"w"}}},
        ScanCase{"QuoteInMidFieldFlipsQuoting", QStringLiteral("ab\"c,d\"e,f"), {{"abc,de", "f"}}},
        ScanCase{"DoubledQuoteOutsideAddsNothing", QStringLiteral("a\"\"b,c"), {{"ab", "c"}}},
        ScanCase{"UnterminatedQuoteTakesTheRest", QStringLiteral("a,\"b,c\nd"), {{"a", "b,c\nd"}}},
        ScanCase{"QuoteAsLastCharacter", QStringLiteral("a\""), {{"a"}}},
        ScanCase{"Rfc4180Escapes", QStringLiteral("\"aaa\",\"b\"\"bb\",\"ccc\""), {{"aaa", "b\"bb", "ccc"}}},
        ScanCase{"Rfc4180LineBreakInField",
                 QStringLiteral("\"aaa\",\"b\r\nbb\",\"ccc\"\r\nzzz,yyy,xxx\r\n"),
                 {{"aaa", "b\r\nbb", "ccc"}, {"zzz", "yyy", "xxx"}}},
        ScanCase{"SpacesAndByteOrderMarkTrimmed",
                 QString(QChar(0xFEFF)) + QStringLiteral(" a \t, b"),
                 {{"a", "b"}}}),
    [](const testing::TestParamInfo<ScanCase> &info) { return std::string(info.param.name); });

TEST(CsvDecoding, DropsByteOrderMarkAndFallsBackToLatin1)
{
    EXPECT_EQ(BulkFileParser::parseCsv(QByteArray("\xEF\xBB\xBFTitle,x\n")), (SheetRows{{"Title", "x"}}));
    // The lone E9 byte is not valid UTF-8, so the whole input is read as Latin-1. That is why the
    // second cell becomes two characters, although C3 A9 alone would have been a valid "é".
    EXPECT_EQ(BulkFileParser::parseCsv(QByteArray("caf\xE9,\xC3\xA9")),
              (SheetRows{{QStringLiteral("caf") + QChar(0xE9), QStringLiteral("\u00C3\u00A9")}}));
    // UTF-16 is not recognised: read as ISO-8859-1, no crash.
    const SheetRows utf16 = BulkFileParser::parseCsv(QByteArray("\xFF\xFE"
                                                                "a\0,\0b\0",
                                                                8));
    // The explicit length of 8 keeps the zero bytes, at which a plain C string would stop. The
    // first cell then begins with the FF byte, read as one character.
    ASSERT_EQ(utf16.size(), 1);
    EXPECT_TRUE(utf16.first().first().startsWith(QChar(0xFF)));
}

TEST(FileChoice, ByExtensionInAnyCase)
{
    EXPECT_EQ(BulkFileParser::parseFileBytes("a,b", QStringLiteral("BOOKS.CSV")), (SheetRows{{"a", "b"}}));
    // The old .xls format is refused just like .txt, with one message that names the two accepted
    // extensions.
    const QString unsupported = QStringLiteral(
        "FormatException: Unsupported file extension. Only .xlsx and .csv files are supported.");
    EXPECT_EQ(formatErrorOf([] { BulkFileParser::parseFileBytes("a", QStringLiteral("list.xls")); }),
              unsupported);
    EXPECT_EQ(formatErrorOf([] { BulkFileParser::parseFileBytes("a", QStringLiteral("list.txt")); }),
              unsupported);
}

TEST(FileChoice, FileOverTheSizeLimitIsRefused)
{
    // One byte over the limit. This content is no archive either, so the "50 MB" text from
    // parseXlsx shows that the size is checked before the archive is opened.
    const QByteArray big(BulkFileParser::maxFileBytes + 1, 'a');
    EXPECT_TRUE(formatErrorOf([&] { BulkFileParser::parseCsv(big); }).contains(QLatin1String("50 MB")));
    EXPECT_TRUE(formatErrorOf([&] { BulkFileParser::parseXlsx(big); }).contains(QLatin1String("50 MB")));
}

TEST(ColumnLetters, Base26FromA)
{
    // Letters count in base 26 with A as 1, then one is subtracted: AB is 1*26 + 2 - 1 = 27, and
    // XFD is 24*676 + 6*26 + 4 - 1 = 16383, the last Excel column. Anything beyond gives 16384, so
    // a long run of letters cannot overflow. A reference without letters gives 0.
    const QList<QPair<QString, int>> cases = {{"A1", 0},       {"Z9", 25},      {"AA3", 26},
                                              {"AB10", 27},    {"", 0},         {"123", 0},
                                              {"xfd7", 16383}, {"XFE1", 16384}, {"ZZZZZZZZZZZZZZ1", 16384}};
    for (const auto &[reference, index] : cases)
        EXPECT_EQ(BulkFileParser::columnLetterToIndex(reference), index) << reference.toStdString();
}

// The rows and shared fields hold raw XML fragments, which workbook() turns into the archive bytes
// that the parser reads.
struct XlsxCase {
    const char *name;
    QByteArray rows;
    QByteArray shared;
    SheetRows expected;
};

class XlsxCells : public testing::TestWithParam<XlsxCase> {};

TEST_P(XlsxCells, GivesRows)
{
    EXPECT_EQ(BulkFileParser::parseXlsx(workbook(GetParam().rows, GetParam().shared)), GetParam().expected);
}

// The column letters place a cell: C1 after A1 leaves an empty cell between, and B7 alone gets one
// before it. The row number is ignored, so row 7 directly follows row 1. Shared index 1 joins its
// runs, phonetic text included, into "Abcph", while index 9 has no entry and stays "9". Formulas
// give their stored result, and numbers are not turned into dates. A row with no cell elements
// disappears, but an empty B1 still gives two empty cells.
INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxCells,
    testing::Values(
        XlsxCase{"GapsArePaddedAndRowNumbersIgnored",
                 R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c><c r="C1"><v>3</v></c></row>)"
                 R"(<row r="7"><c r="B7"><v>b</v></c></row>)",
                 {},
                 {{"a", "", "3"}, {"", "b"}}},
        XlsxCase{
            "SharedStringsWithRichAndPhoneticRuns",
            R"(<row><c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>0</v></c><c r="C1" t="s"><v>9</v></c></row>)",
            R"(<si><t> plain </t></si><si><r><t>Ab</t></r><r><t>c</t></r><rPh><t>ph</t></rPh></si>)",
            {{"Abcph", "plain", "9"}}},
        XlsxCase{
            "NumbersBooleansAndFormulasAsStored",
            R"(<row><c r="A1"><v>5</v></c><c r="B1" t="b"><v>1</v></c><c r="C1"><f>A1*2</f><v>10</v></c>)"
            R"(<c r="D1"/><c r="E1"><v>45292</v></c></row>)",
            {},
            {{"5", "1", "10", "", "45292"}}},
        XlsxCase{
            "WithoutSharedStringsTheIndexStays", R"(<row><c r="A1" t="s"><v>0</v></c></row>)", {}, {{"0"}}},
        XlsxCase{"CdataAndCellWithoutReference",
                 R"(<row><c t="inlineStr"><is><t><![CDATA[x<y]]></t></is></c></row>)",
                 {},
                 {{"x<y"}}},
        XlsxCase{"RowWithoutCellsSkippedEmptyRowKept", R"(<row/><row><c r="B1"/></row>)", {}, {{"", ""}}},
        XlsxCase{
            "PrefixedElementsAreNotMatched", R"(<x:row><x:c r="A1"><x:v>1</x:v></x:c></x:row>)", {}, {}}),
    [](const testing::TestParamInfo<XlsxCase> &info) { return std::string(info.param.name); });

TEST(XlsxArchive, WorksheetChoice)
{
    // With no sheet1 in the archive, the worksheet that is there gets read.
    const QByteArray third =
        zipOf({{"xl/worksheets/sheet3.xml", sheetXml(R"(<row><c r="A1"><v>3</v></c></row>)")}});
    EXPECT_EQ(BulkFileParser::parseXlsx(third), (SheetRows{{"3"}}));

    // Data on the second sheet only: sheet1 is read and is empty.
    const QByteArray wrong =
        zipOf({{"xl/worksheets/sheet2.xml", sheetXml(R"(<row><c r="A1"><v>2</v></c></row>)")},
               {"xl/worksheets/sheet1.xml", sheetXml("")}});
    // The choice goes by name, not by position: sheet2 stands first in the archive and is still
    // passed over.
    EXPECT_EQ(BulkFileParser::parseXlsx(wrong), SheetRows{});

    // The inner error is wrapped by the outer one, which is why the "FormatException:" prefix
    // appears twice.
    EXPECT_EQ(
        formatErrorOf([] {
            BulkFileParser::parseXlsx(zipOf({{"xl/workbook.xml", "<workbook/>"}}));
        }),
        QStringLiteral("FormatException: Failed to parse Excel (.xlsx) file: FormatException: No worksheet "
                       "found in XLSX archive."));
}

TEST(XlsxArchive, HostileFilesGiveClearErrors)
{
    const QString prefix = QStringLiteral("FormatException: Failed to parse Excel (.xlsx) file: ");
    const QString notZip = formatErrorOf([] { BulkFileParser::parseXlsx("Title,Author\n"); });
    EXPECT_TRUE(notZip.startsWith(prefix)) << notZip.toStdString();
    // The message must go on after the prefix and say what went wrong.
    EXPECT_GT(notZip.size(), prefix.size());

    // Unlike CSV, a worksheet has no Latin-1 fallback: a stray E9 byte is an error.
    const QString badUtf8 =
        formatErrorOf([] { BulkFileParser::parseXlsx(workbook("<row><c><v>\xE9</v></c></row>")); });
    EXPECT_TRUE(badUtf8.startsWith(prefix) && badUtf8.contains(QLatin1String("UTF-8")))
        << badUtf8.toStdString();

    const QString badXml = formatErrorOf([] { BulkFileParser::parseXlsx(workbook("<row><c></row>")); });
    EXPECT_TRUE(badXml.startsWith(prefix) && badXml.contains(QLatin1String("XML"))) << badXml.toStdString();

    // Twenty letters point far beyond column XFD. The cell is refused, since padding the row up to
    // it would need a huge list.
    const QString huge = formatErrorOf([] {
        BulkFileParser::parseXlsx(workbook(R"(<row><c r="AAAAAAAAAAAAAAAAAAAA1"><v>1</v></c></row>)"));
    });
    EXPECT_TRUE(huge.startsWith(prefix) && huge.contains(QLatin1String("XFD"))) << huge.toStdString();

    // A part that inflates past the limit, whatever its header says.
    const QByteArray bomb =
        zipOf({{"xl/worksheets/sheet1.xml", QByteArray(BulkFileParser::maxPartBytes + 1, ' ')}});
    // Spaces compress so well that the archive stays under 1 MB. The 50 MB file limit therefore
    // cannot catch it, and the refusal must come from the inflated size.
    ASSERT_LT(bomb.size(), 1024 * 1024);
    const QString inflated = formatErrorOf([&] { BulkFileParser::parseXlsx(bomb); });
    EXPECT_TRUE(inflated.startsWith(prefix) && inflated.contains(QLatin1String("100 MB")))
        << inflated.toStdString();
}

TEST(XlsxArchive, PartsAreReadAsUtf8WhateverTheyDeclare)
{
    // The "é" is stored as the two bytes C3 A9. If the declared Latin-1 were believed, it would
    // come out as two characters; if UTF-16 were believed, the markup itself would be unreadable.
    const QByteArray body =
        "<worksheet><sheetData><row><c r=\"A1\" t=\"inlineStr\"><is><t>Caf\xC3\xA9</t></is></c>"
        "</row></sheetData></worksheet>";
    const struct {
        const char *name;
        QByteArray prolog;
    } cases[] = {
        {"no declaration", ""},
        {"byte order mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
        {"Latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"},
        {"UTF-16 declared", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>"},
    };
    for (const auto &c : cases) {
        const QByteArray file = zipOf({{QStringLiteral("xl/worksheets/sheet1.xml"), c.prolog + body}});
        EXPECT_EQ(BulkFileParser::parseXlsx(file), (SheetRows{{QStringLiteral("Caf\u00E9")}})) << c.name;
    }
}

TEST(XlsxArchive, ManyPaddedCellsAreRefusedNotAllocated)
{
    QByteArray rows;
    // XFD is an allowed column, so each row passes alone but is padded to 16,384 cells. Together
    // that is 700 * 16,384 = 11,468,800 cells from about 25 KB of XML, so the total has to be
    // limited across rows.
    for (int i = 0; i < 700; ++i)
        rows += R"(<row><c r="XFD1"><v>1</v></c></row>)";
    const QString error = formatErrorOf([&] { BulkFileParser::parseXlsx(workbook(rows)); });
    EXPECT_TRUE(error.contains(QLatin1String("cells"))) << error.toStdString();
}

TEST(Templates, CsvTemplatesReadBackAsWritten)
{
    const QList<Category> none;
    const QString book = BulkOperationsRepository::generateBookCsvTemplate(none);
    // Without a final line end, an editor shows no empty last line.
    EXPECT_FALSE(book.endsWith(QLatin1Char('\n')));
    const SheetRows rows = BulkFileParser::parseCsv(book.toUtf8());
    ASSERT_EQ(rows.size(), 3);
    // A header and two samples, each with 11 cells. A sample value with an unquoted comma would
    // make its row longer.
    for (const QStringList &row : rows)
        EXPECT_EQ(row.size(), 11);
    // With no categories to draw from, both samples fall back to the code "A".
    EXPECT_EQ(rows.at(1).at(2), QStringLiteral("A"));
    EXPECT_EQ(rows.at(2).at(2), QStringLiteral("A"));
    EXPECT_EQ(rows.at(1).at(8), QStringLiteral("Self-Help / Psychology"));
    EXPECT_EQ(rows.at(1).at(4), QStringLiteral("499.00"));

    const SheetRows users =
        BulkFileParser::parseCsv(BulkOperationsRepository::generateUserCsvTemplate().toUtf8());
    ASSERT_EQ(users.size(), 3);
    EXPECT_EQ(users.at(0), (QStringList{"Full Name", "Role", "Library ID", "Department", "Batch Year"}));
    // mid(1) skips the sample name. The Library ID is empty in both samples.
    EXPECT_EQ(users.at(1).mid(1), (QStringList{"STUDENT", "", "Islamic Studies", "2026"}));
    EXPECT_EQ(users.at(2).mid(1), (QStringList{"FACULTY", "", "", ""}));
}

TEST(Templates, SampleCodesFollowTheCategoryList)
{
    const QList<Category> one{{"c1", "LAW", "Law", 0}};
    // The list is deliberately out of alphabetical order: the samples take the first two codes as
    // they come, SCI and LAW, and the third is not used.
    const QList<Category> three{
        {"c1", "SCI", "Science", 0}, {"c2", "LAW", "Law", 0}, {"c3", "ART", "Art", 0}};
    const SheetRows a =
        BulkFileParser::parseCsv(BulkOperationsRepository::generateBookCsvTemplate(one).toUtf8());
    EXPECT_EQ(a.at(1).at(2), QStringLiteral("LAW"));
    EXPECT_EQ(a.at(2).at(2), QStringLiteral("LAW"));
    const SheetRows b =
        BulkFileParser::parseCsv(BulkOperationsRepository::generateBookCsvTemplate(three).toUtf8());
    EXPECT_EQ(b.at(1).at(2), QStringLiteral("SCI"));
    EXPECT_EQ(b.at(2).at(2), QStringLiteral("LAW"));
}

TEST(Templates, XlsxTemplatesReadBackWithNumbers)
{
    const QList<Category> cats{{"c1", "SCI", "Science", 0}, {"c2", "LAW", "Law", 0}};
    const SheetRows xlsx =
        BulkFileParser::parseXlsx(BulkOperationsRepository::generateBookExcelTemplate(cats));
    // Not const, because the two price cells are changed below before the comparison.
    SheetRows csv =
        BulkFileParser::parseCsv(BulkOperationsRepository::generateBookCsvTemplate(cats).toUtf8());
    ASSERT_EQ(xlsx.size(), 3);
    // The number cells read as the numbers stored; the empty cover cell is a text cell.
    csv[1][4] = QStringLiteral("499");
    // The CSV text keeps its decimals, such as "499.00", while the workbook stores the number 499.
    // With both prices adjusted, all the other cells must be identical.
    csv[2][4] = QStringLiteral("650");
    EXPECT_EQ(xlsx, csv);

    // The user template needs no such adjustment: both forms must read back the same.
    const SheetRows users = BulkFileParser::parseXlsx(BulkOperationsRepository::generateUserExcelTemplate());
    EXPECT_EQ(users, BulkFileParser::parseCsv(BulkOperationsRepository::generateUserCsvTemplate().toUtf8()));
}

} // namespace
