/*
 * Reads CSV and XLSX bytes into rows of trimmed text cells, and writes an XLSX template.
 * parseFileBytes picks the reader by the file name's ending. CSV bytes are decoded and then split
 * character by character; XLSX bytes are opened as a zip archive in memory, where the shared
 * strings are read before the one worksheet whose cells refer to them by index. Limits on file
 * size, inflated part size, column and cell count are checked during the read, and passing one
 * raises SheetFormatError. parseXlsx gives the exceptions of its reader a common opening text.
 */
#include "features/admin/utils/bulk_file_parser.h"

#include "core/theme/app_theme.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <memory>
#include <xlsxwriter.h>
#include <zip.h>

// toString runs while the object is still being built. Members are set in the order of their
// declaration, so toString can rely on m_message only if that is declared before m_what.
SheetFormatError::SheetFormatError(QString message)
    : m_message(std::move(message)), m_what(toString().toStdString())
{
}

namespace {

const QString csvLimitMessage = QStringLiteral("The file is larger than the 50 MB limit.");

bool isTrimmable(QChar c)
{
    // Qt does not count the byte-order mark U+FEFF as a space, so it is named here; left in a
    // cell, it would make a title differ from the same title without it.
    return c.isSpace() || c == QChar(0xFEFF);
}

// Counts the cells handed out so that a hostile file cannot exhaust memory.
class CellBudget {
public:
    void take(qint64 cells)
    {
        // Adds first and tests afterwards: exactly maxCells cells still pass, and the call that
        // goes beyond raises.
        m_used += cells;
        if (m_used > BulkFileParser::maxCells)
            throw SheetFormatError(QStringLiteral("The sheet holds more than 10,000,000 cells."));
    }

private:
    qint64 m_used = 0;
};

void endRow(QStringList &row, SheetRows &rows, CellBudget &budget)
{
    // One cell with text is enough to keep the whole row, which is then charged and added once. A
    // row of empty cells, such as the line ",,", is dropped and costs nothing. The row is cleared
    // either way, so the caller can fill it again.
    for (const QString &cell : std::as_const(row)) {
        if (!cell.isEmpty()) {
            budget.take(row.size());
            rows.append(row);
            break;
        }
    }
    row.clear();
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    // None tells parseCsv that the bytes are not UTF-8 and that it has to fall back to Latin-1.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// --- XLSX -------------------------------------------------------------------------------------

struct ZipArchive {
    zip_t *archive = nullptr;
    ~ZipArchive()
    {
        // Frees the archive without writing anything, also when a raise leaves the scope.
        if (archive)
            zip_discard(archive);
    }
};

QString zipErrorText(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// The entry inflated, counted as it inflates (the header's size is not trusted).
QByteArray readEntry(zip_t *archive, zip_uint64_t index, const QString &name)
{
    // No guard object owns the opened entry, so each exit below has to close it.
    zip_file_t *file = zip_fopen_index(archive, index, 0);
    if (!file)
        throw SheetFormatError(
            QStringLiteral("Cannot open %1: %2").arg(name, QString::fromUtf8(zip_strerror(archive))));
    QByteArray out;
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            // The reason is copied before zip_fclose, which frees the entry that holds it.
            const QString reason = QString::fromUtf8(zip_file_strerror(file));
            zip_fclose(file);
            throw SheetFormatError(QStringLiteral("Cannot read %1: %2").arg(name, reason));
        }
        if (n == 0)
            break;
        // Tested before the append, so out never grows past maxPartBytes; at most one buffer of
        // 65536 bytes is inflated beyond it.
        if (out.size() + n > BulkFileParser::maxPartBytes) {
            zip_fclose(file);
            throw SheetFormatError(
                QStringLiteral("The archive part %1 inflates past the 100 MB limit.").arg(name));
        }
        out.append(buffer, static_cast<qsizetype>(n));
    }
    zip_fclose(file);
    return out;
}

// A part's text for the XML reader. The reader takes UTF-8 bytes as they are (handing it a QString
// makes it encode the whole text back to UTF-8); a part that declares another encoding goes in as
// decoded text, so that it is read as UTF-8 whatever it declares.
struct PartText {
    // decodePart fills one of the two: bytes for a part read as it is, text for one that declares
    // another encoding. readerOf tells them apart by whether text is null.
    QByteArray bytes;
    QString text;
};

bool declaresOtherEncoding(const QByteArray &bytes)
{
    // The declaration stands at the very start of a part, so the first 512 bytes are enough and a
    // large part is not searched through.
    const QByteArrayView head = QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 512));
    const qsizetype open = head.indexOf("<?xml");
    // An offset of up to 3 leaves room for the three bytes of a UTF-8 byte-order mark.
    if (open < 0 || open > 3)
        return false;
    qsizetype close = head.indexOf("?>");
    if (close < 0)
        close = head.size();
    const QByteArray declaration = head.sliced(open, close - open).toByteArray().toLower();
    const qsizetype at = declaration.indexOf("encoding");
    // A declaration that names no encoding means UTF-8 by the XML standard.
    if (at < 0)
        return false;
    // 8 is the length of "encoding". From encoding="UTF-8" this leaves ="utf-8", since the
    // declaration was turned to lower case above.
    const QByteArray rest = declaration.mid(at + 8);
    return !rest.contains("utf-8") && !rest.contains("utf8");
}

PartText decodePart(QByteArray bytes, const QString &name)
{
    // The bytes are checked whatever the part declares. A UTF-16 part with its byte-order mark is
    // refused here, because the byte FF cannot occur in UTF-8.
    if (!bytes.isValidUtf8())
        throw SheetFormatError(QStringLiteral("%1 is not valid UTF-8.").arg(name));
    PartText part;
    if (declaresOtherEncoding(bytes))
        part.text = QString::fromUtf8(bytes);
    else
        part.bytes = std::move(bytes);
    return part;
}

std::unique_ptr<QXmlStreamReader> readerOf(const PartText &part)
{
    auto xml = part.text.isNull() ? std::make_unique<QXmlStreamReader>(part.bytes)
                                  : std::make_unique<QXmlStreamReader>(part.text);
    // With namespaces off, element names are compared as written, prefix included.
    xml->setNamespaceProcessing(false);
    return xml;
}

void checkXml(const QXmlStreamReader &xml, const QString &name)
{
    // An XML error also makes atEnd true, so the reading loops stop as if the part were complete.
    // This call after them is what keeps a broken part from passing as a short one.
    if (xml.hasError())
        throw SheetFormatError(QStringLiteral("%1: XML error at line %2, column %3: %4")
                                   .arg(name)
                                   .arg(xml.lineNumber())
                                   .arg(xml.columnNumber())
                                   .arg(xml.errorString()));
}

// Text and CDATA of every `t` element below the current element, which ends the read.
QString collectT(QXmlStreamReader &xml)
{
    QString out;
    // Depth 1 stands for the current element, and its end tag brings the count to 0. For an si
    // with two r elements holding the t texts "a" and "b", the depth goes 1, 2, 1, 2, 1, 0 and the
    // result is "ab".
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.qualifiedName() == QLatin1String("t")) {
                out += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                continue; // the read stopped on t's end element
            }
            ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return out;
}

QStringList readSharedStrings(const PartText &text)
{
    QStringList strings;
    const std::unique_ptr<QXmlStreamReader> reader = readerOf(text);
    QXmlStreamReader &xml = *reader;
    while (!xml.atEnd()) {
        xml.readNext();
        // Each si adds one string, even an empty one, because cells refer to the strings by
        // position; leaving one out would shift all that follow.
        if (xml.isStartElement() && xml.qualifiedName() == QLatin1String("si"))
            strings.append(collectT(xml));
    }
    checkXml(xml, QStringLiteral("xl/sharedStrings.xml"));
    return strings;
}

struct Cell {
    // Counted from 0, so A is 0. A negative value means that the reference gave no usable column,
    // and readWorksheet then leaves the cell out.
    int column = 0;
    QString value;
};

Cell readCell(QXmlStreamReader &xml, const QStringList &shared)
{
    enum class Kind { plain, shared, inlineText };
    Kind kind = Kind::plain;
    int column = 0;
    {
        // Scoped: a copy held past the next token would make the reader copy its attribute list.
        const QXmlStreamAttributes attributes = xml.attributes();
        const QStringView reference = attributes.value(QLatin1String("r"));
        column = BulkFileParser::columnLetterToIndex(reference);
        // Raised before readWorksheet sees the column: it widens the row up to the cell, so one
        // far cell would create all the columns before it.
        if (column > BulkFileParser::maxColumnIndex)
            throw SheetFormatError(QStringLiteral("Cell reference \"%1\" lies past the last column XFD.")
                                       .arg(reference.left(40)));
        if (attributes.hasAttribute(QLatin1String("t"))) {
            const QStringView type = attributes.value(QLatin1String("t"));
            if (type == QLatin1String("s"))
                kind = Kind::shared;
            else if (type == QLatin1String("inlineStr"))
                kind = Kind::inlineText;
        }
    }

    // Optional, so that an empty v that was read differs from no v yet; only the first v counts.
    std::optional<QString> raw;
    QString inlineText;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.qualifiedName();
            // A v counts only directly below the cell. The t texts are joined from any depth and
            // collected for each kind of cell, but they are used only for inlineStr.
            if (depth == 1 && !raw && name == QLatin1String("v")) {
                raw = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                continue;
            }
            if (name == QLatin1String("t")) {
                inlineText += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                continue;
            }
            ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }

    QString value = raw.value_or(QString());
    if (kind == Kind::shared) {
        // The value of a shared cell is a position counted from 0: "3" stands for the fourth
        // shared string. A value that is no number or lies outside the list stays as the raw text.
        bool ok = false;
        const qlonglong index = value.toLongLong(&ok);
        if (ok && index >= 0 && index < shared.size())
            value = shared.at(static_cast<qsizetype>(index));
    } else if (kind == Kind::inlineText) {
        value = inlineText;
    }
    return {column, BulkFileParser::trimCell(value)};
}

SheetRows readWorksheet(const PartText &text, const QStringList &shared, const QString &name)
{
    SheetRows rows;
    CellBudget budget;
    const std::unique_ptr<QXmlStreamReader> reader = readerOf(text);
    QXmlStreamReader &xml = *reader;
    while (!xml.atEnd()) {
        xml.readNext();
        // Rows are taken in the order in which they appear and their own number is not read, so a
        // gap in the numbering leaves no empty row in the result.
        if (!xml.isStartElement() || xml.qualifiedName() != QLatin1String("row"))
            continue;
        QStringList row;
        bool anyCell = false;
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.qualifiedName() == QLatin1String("c")) {
                    Cell cell = readCell(xml, shared);
                    anyCell = true;
                    if (cell.column >= 0) {
                        // The row grows just far enough to hold the cell. If the first cell is C1,
                        // its column is 2: three cells are charged and A and B stay empty. The
                        // charge comes before the resize, so the limit stops the growth before
                        // memory is used. A second cell for the same column replaces the first at
                        // no charge.
                        if (cell.column >= row.size()) {
                            budget.take(cell.column + 1 - row.size());
                            row.resize(cell.column + 1);
                        }
                        row[cell.column] = std::move(cell.value);
                    }
                    continue;
                }
                ++depth;
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        // A row without any c element is dropped. A row whose cells are all empty is kept, unlike
        // in CSV, where endRow drops it.
        if (!anyCell)
            continue;
        // The row had cells, but none with a usable column; it is kept as one empty cell.
        if (row.isEmpty()) {
            budget.take(1);
            row.append(QString());
        }
        rows.append(std::move(row));
    }
    checkXml(xml, name);
    return rows;
}

SheetRows readXlsx(const QByteArray &bytes)
{
    if (bytes.size() > BulkFileParser::maxFileBytes)
        throw SheetFormatError(QStringLiteral("The file is larger than the 50 MB limit."));
    zip_error_t error;
    zip_error_init(&error);
    // The last 0 tells libzip not to free the buffer. It reads the caller's bytes in place, so
    // they must outlive the archive, which ends with this function.
    zip_source_t *source =
        zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    if (!source) {
        const QString reason = zipErrorText(&error);
        zip_error_fini(&error);
        throw SheetFormatError(reason);
    }
    ZipArchive zip;
    zip.archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!zip.archive) {
        // The archive takes over the source only when the open succeeds, so after a failure the
        // source has to be freed here.
        zip_source_free(source);
        const QString reason = zipErrorText(&error);
        zip_error_fini(&error);
        throw SheetFormatError(reason);
    }
    zip_error_fini(&error);

    // Entry names in archive order; the first of a repeated name wins.
    const zip_int64_t count = zip_get_num_entries(zip.archive, 0);
    QList<QPair<QString, zip_uint64_t>> entries;
    for (zip_int64_t i = 0; i < count; ++i) {
        // The archive index is stored with the name, so an entry without a name can be passed over
        // without shifting the others.
        const char *name = zip_get_name(zip.archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (name)
            entries.append({QString::fromUtf8(name), static_cast<zip_uint64_t>(i)});
    }
    auto find = [&entries](const QString &name) -> std::optional<zip_uint64_t> {
        for (const auto &entry : std::as_const(entries))
            if (entry.first == name)
                return entry.second;
        return std::nullopt;
    };

    QStringList shared;
    const QString sharedName = QStringLiteral("xl/sharedStrings.xml");
    // This part is optional: a workbook with only numbers or inline text can do without it, and
    // the list then stays empty.
    if (const auto index = find(sharedName))
        shared = readSharedStrings(decodePart(readEntry(zip.archive, *index, sharedName), sharedName));

    QString sheetName = QStringLiteral("xl/worksheets/sheet1.xml");
    std::optional<zip_uint64_t> sheet = find(sheetName);
    if (!sheet) {
        // Without sheet1.xml, the first entry in archive order that fits the pattern is taken, for
        // example sheet2.xml. No further worksheet is read.
        for (const auto &entry : std::as_const(entries)) {
            if (entry.first.startsWith(QLatin1String("xl/worksheets/sheet")) &&
                entry.first.endsWith(QLatin1String(".xml"))) {
                sheetName = entry.first;
                sheet = entry.second;
                break;
            }
        }
    }
    if (!sheet)
        throw SheetFormatError(QStringLiteral("No worksheet found in XLSX archive."));
    return readWorksheet(decodePart(readEntry(zip.archive, *sheet, sheetName), sheetName), shared, sheetName);
}

} // namespace

QString BulkFileParser::trimCell(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmable(text.at(start)))
        ++start;
    while (end > start && isTrimmable(text.at(end - 1)))
        --end;
    // Returning the text itself shares its data, so a cell with nothing to trim costs no copy.
    if (start == 0 && end == text.size())
        return text;
    return text.mid(start, end - start);
}

SheetRows BulkFileParser::parseFileBytes(const QByteArray &bytes, const QString &fileName)
{
    // Only the ending decides, in any case: "Books.XLSX" goes to parseXlsx. The content is not
    // looked at here.
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".csv")))
        return parseCsv(bytes);
    if (lower.endsWith(QLatin1String(".xlsx")))
        return parseXlsx(bytes);
    throw SheetFormatError(
        QStringLiteral("Unsupported file extension. Only .xlsx and .csv files are supported."));
}

SheetRows BulkFileParser::parseCsv(const QByteArray &bytes)
{
    if (bytes.size() > maxFileBytes)
        throw SheetFormatError(csvLimitMessage);
    QString text;
    if (std::optional<QString> utf8 = decodeUtf8(bytes)) {
        text = std::move(*utf8);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    } else {
        // Latin-1 gives each byte its own character and so cannot fail: a lone byte E9, which is
        // not valid UTF-8, becomes "é".
        text = QString::fromLatin1(bytes);
    }
    return parseCsvString(text);
}

SheetRows BulkFileParser::parseCsvString(const QString &text)
{
    SheetRows rows;
    CellBudget budget;
    QStringList row;
    QString field;
    bool quoted = false;
    const qsizetype n = text.size();
    // Trims quoted text too. The open row is measured here because endRow charges the budget only
    // at the row's end; one very long line of commas would otherwise grow without a limit.
    auto endField = [&] {
        row.append(trimCell(field));
        field.clear();
        if (row.size() > maxCells)
            throw SheetFormatError(QStringLiteral("The sheet holds more than 10,000,000 cells."));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            // Inside quotes, a doubled quote is one literal quote; any other quote switches the
            // quoted state. The input "a ""b"", c" with its outer quotes gives the single cell a
            // "b", c, since the comma is read while quoted.
            if (quoted && i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                field.append(c);
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == QLatin1Char(',') && !quoted) {
            endField();
        } else if ((c == QLatin1Char('\n') || c == QLatin1Char('\r')) && !quoted) {
            // CR, LF and CRLF each end one row; the index steps over the LF of a pair.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endField();
            endRow(row, rows, budget);
        } else {
            field.append(c);
        }
    }
    // Adds a last line that has no line break. After a final break both are empty and nothing is
    // added; a last line "a," leaves the field empty but the row filled, and still gets its second
    // cell.
    if (!field.isEmpty() || !row.isEmpty()) {
        endField();
        endRow(row, rows, budget);
    }
    return rows;
}

SheetRows BulkFileParser::parseXlsx(const QByteArray &bytes)
{
    try {
        return readXlsx(bytes);
    } catch (const std::exception &e) {
        throw SheetFormatError(QStringLiteral("Failed to parse Excel (.xlsx) file: ") +
                               QString::fromUtf8(e.what()));
    }
}

int BulkFileParser::columnLetterToIndex(const QString &reference)
{
    return columnLetterToIndex(QStringView(reference));
}

int BulkFileParser::columnLetterToIndex(QStringView reference)
{
    // Reads the letters as a number in base 26 with A as 1 and Z as 26, then takes 1 off: "AB12"
    // gives 1 * 26 + 2 = 28, so index 27. Digits are skipped wherever they stand.
    qint64 value = 0;
    bool any = false;
    for (const QChar c : reference) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            continue;
        any = true;
        // 64 is the code just before "A". Other characters are not refused; those below "A" count
        // as zero or less and can end in a negative index, as "@" does with -1.
        value = value * 26 + (c.toUpper().unicode() - 64);
        // Past the last column (or far below the first) nothing can bring it back in range.
        if (value > maxColumnIndex + 1)
            return maxColumnIndex + 1;
        // Leaving early on either side also keeps a very long reference from overflowing the
        // value.
        if (value < -(maxColumnIndex + 1))
            return -(maxColumnIndex + 1);
    }
    if (!any)
        return 0;
    return static_cast<int>(value - 1);
}

QByteArray BulkFileParser::createXlsxTemplate(const QStringList &headers, const QList<QVariantList> &rows,
                                              const QString &sheetName)
{
    // The workbook is written to a path and read back. The folder removes itself with its content
    // when the function ends, also after a raise.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw SheetFormatError(QStringLiteral("Cannot create a temporary folder: ") + dir.errorString());
    const QString path = dir.filePath(QStringLiteral("template.xlsx"));
    const QByteArray nativePath = QFile::encodeName(path);

    lxw_workbook *workbook = workbook_new(nativePath.constData());
    if (!workbook)
        throw SheetFormatError(QStringLiteral("Cannot create the workbook."));
    const QByteArray sheetUtf8 = sheetName.toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetUtf8.constData());
    lxw_format *header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_font_color(header, 0xFFFFFF);
    format_set_pattern(header, LXW_PATTERN_SOLID);
    // rgb() carries the alpha value in its top byte; the mask leaves the RRGGBB number that
    // libxlsxwriter takes.
    format_set_bg_color(header, AppColors::brandGreen.rgb() & 0xFFFFFF);
    // The writer stores an empty text as a blank cell (and drops it without a format): the cell
    // gets the text number format, so what is typed into it stays text.
    lxw_format *plain = workbook_add_format(workbook);
    format_set_num_format(plain, "@");

    // Holds the longest text of each header column in characters. At the end, 10 characters give a
    // width of (10 + 3) * 1.1 = 14.3, and the cap of 80 gives at most 88.
    QList<int> widths(headers.size(), 0);
    auto widen = [&widths](int column, const QString &text) {
        // Cells to the right of the last header are still written, but they set no width.
        if (column < widths.size())
            widths[column] = std::max(widths[column], static_cast<int>(text.size()));
    };
    for (int col = 0; col < headers.size(); ++col) {
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(col), headers.at(col).toUtf8().constData(),
                               header);
        widen(col, headers.at(col));
    }
    for (int r = 0; r < rows.size(); ++r) {
        const QVariantList &row = rows.at(r);
        for (int col = 0; col < row.size(); ++col) {
            const QVariant &value = row.at(col);
            // Row 0 of the sheet holds the headers, so the first data row goes to row 1.
            const auto rowIndex = static_cast<lxw_row_t>(r + 1);
            const auto colIndex = static_cast<lxw_col_t>(col);
            // Only a double becomes a number cell; an int goes in as text, because the test is for
            // the exact type.
            if (value.typeId() == QMetaType::Double) {
                worksheet_write_number(sheet, rowIndex, colIndex, value.toDouble(), nullptr);
                widen(col, QString::number(value.toDouble()));
            } else {
                const QString text = value.toString();
                worksheet_write_string(sheet, rowIndex, colIndex, text.toUtf8().constData(),
                                       text.isEmpty() ? plain : nullptr);
                widen(col, text);
            }
        }
    }
    // Auto-fit by the longest text of each column (the writer here has no auto-fit).
    for (int col = 0; col < widths.size(); ++col)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col),
                             std::min(widths[col] + 3, 80) * 1.1, nullptr);

    // Writes the file and frees the workbook with its sheets and formats, so none of those
    // pointers may be used afterwards, and the file can be read only from here on.
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR)
        throw SheetFormatError(QStringLiteral("Cannot write the workbook: ") +
                               QString::fromUtf8(lxw_strerror(result)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SheetFormatError(QStringLiteral("Cannot read the workbook back: ") + file.errorString());
    return file.readAll();
}
