// Runs the sheet fuzz entry over the templates and deterministic mutations of them, and feeds
// mutated worksheet XML through a real archive, so the plain build checks what the fuzzer explores.
#include "features/admin/repositories/bulk_operations_repository.h"
#include "xlsx_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Defined in fuzz_sheet.cpp, so linking that source into the test makes the replay run the same
// entry as the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

// A fixed, non-zero start gives the same inputs on each run. Zero must not be used: the shifts and
// XORs below would return zero for ever. The loops share this state, so one extra draw changes the
// inputs after it.
std::uint64_t g_state = 0x9E3779B97F4A7C15ull;
std::uint64_t next()
{
    g_state ^= g_state << 13;
    g_state ^= g_state >> 7;
    g_state ^= g_state << 17;
    return g_state;
}

QByteArray mutate(QByteArray s)
{
    const char special[] = "\",\r\n<>/&;=\"'\xef\xbb\xbf\xff";
    const int edits = 1 + static_cast<int>(next() % 4);
    for (int i = 0; i < edits; ++i) {
        // The extra one lets pos equal the size, which appends. Removing and overwriting need an
        // existing byte and skip that position.
        const qsizetype pos = s.isEmpty() ? 0 : static_cast<qsizetype>(next() % (s.size() + 1));
        switch (next() % 4) {
        case 0:
            // The minus one leaves out the terminating zero of the literal.
            s.insert(pos, special[next() % (sizeof special - 1)]);
            break;
        case 1:
            if (pos < s.size())
                s.remove(pos, static_cast<qsizetype>(1 + next() % 8));
            break;
        case 2:
            if (pos < s.size())
                s[pos] = static_cast<char>(next() & 0xff);
            break;
        default:
            // Repeats up to 31 bytes from the start of the data at another place, such as a piece
            // of a header.
            s.insert(pos, s.left(static_cast<qsizetype>(next() % 32)));
            break;
        }
    }
    return s;
}

void feed(char mode, const QByteArray &bytes)
{
    const QByteArray input = QByteArray(1, mode) + bytes;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()), input.size());
}

TEST(SheetFuzzReplay, TemplatesAndMutationsRunCleanly)
{
    const QList<Category> cats{{"c", "SCI", "Science", 0}};
    // The third seed, written by hand, has doubled quotes, a line break inside quotes, empty
    // cells, a lone carriage return and a quote left open.
    const std::vector<QByteArray> csv = {BulkOperationsRepository::generateBookCsvTemplate(cats).toUtf8(),
                                         BulkOperationsRepository::generateUserCsvTemplate().toUtf8(),
                                         "\"a\"\"b\",\"c\r\nd\"\r\n,,x\r\"open"};
    const std::vector<QByteArray> xlsx = {BulkOperationsRepository::generateBookExcelTemplate(cats),
                                          BulkOperationsRepository::generateUserExcelTemplate()};
    for (const QByteArray &seed : csv)
        feed(0, seed);
    for (const QByteArray &seed : xlsx)
        feed(1, seed);
    for (int i = 0; i < 20000; ++i)
        feed(0, mutate(csv[next() % csv.size()]));
    // Edits to the finished archive mostly damage the ZIP container, so few get as far as the XML.
    // The last loop therefore mutates the XML first and packs it afterwards.
    for (int i = 0; i < 3000; ++i)
        feed(1, mutate(xlsx[next() % xlsx.size()]));

    // Covers a shared string, an inline string, a plain number, a row without a number and a
    // two-letter column.
    const QByteArray sheet =
        sheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>x</t>)"
                 R"(</is></c><c r="C1"><v>5</v></c></row><row><c r="AB2"><v>1</v></c></row>)");
    const QByteArray shared = sharedXml("<si><r><t>a</t></r><r><t><![CDATA[b]]></t></r></si>");
    for (int i = 0; i < 300; ++i) {
        const QByteArray archive =
            zipOf({{"xl/sharedStrings.xml", mutate(shared)}, {"xl/worksheets/sheet1.xml", mutate(sheet)}});
        feed(1, archive);
    }
    SUCCEED();
}

} // namespace
