/*
 * Wraps libharu so callers can lay out text, shapes and images in coordinates that start at the
 * page's top-left corner, while PDF itself counts y from the bottom. The handler given to libharu
 * stores the first error in the object, and check() later turns it into an exception; many drawing
 * methods do not check themselves, so their errors surface at a later check, at the latest in
 * serialize(). Drawing goes to the page made by the last addPage(), so that call must come first.
 * Measuring and drawing both pass text through toWinAnsi(), so widths match what is printed.
 */
#include "features/admin/utils/pdf_document.h"

#include "async/exception.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <hpdf.h>
#include <hpdf_doc.h>

// Called by libharu from inside its own C functions, so it only records the error; throwing here
// would unwind through C frames. The first error is kept, since later ones are often just its
// consequences. Zero in m_error means no error so far.
void pdfErrorHandler(HPDF_STATUS error, HPDF_STATUS detail, void *data)
{
    auto *doc = static_cast<PdfDocument *>(data);
    if (doc->m_error == 0) {
        doc->m_error = error;
        doc->m_detail = detail;
    }
}

namespace {

// Windows-1252 positions 0x80-0x9F; 0 where the code page has no character.
const char16_t winAnsiHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The header only forward-declares the struct, which keeps hpdf.h out of it; this turns the stored
// pointer back into the library's handle type.
HPDF_Doc docOf(_HPDF_Doc_Rec *d)
{
    return reinterpret_cast<HPDF_Doc>(d);
}

} // namespace

QByteArray PdfDocument::toWinAnsi(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    // Whole code points rather than UTF-16 units, so a character stored as a surrogate pair
    // becomes one "?" and not two.
    const QList<uint> codes = text.toUcs4();
    for (const uint c : codes) {
        // Printable ASCII and 0xA0-0xFF have the same number in Unicode and Windows-1252, so they
        // are copied as they are. 0x7F is left out and ends up as "?".
        if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) {
            out.append(static_cast<char>(c));
            continue;
        }
        char mapped = '?';
        if (c == '\t' || c == '\n' || c == '\r')
            mapped = ' ';
        // The table index is the distance from 0x80: U+2026 stands at index 5 and becomes byte
        // 0x85. Skipping the zero entries keeps a NUL character from matching an unassigned
        // position; it becomes "?", so the result holds no NUL that would end the C string early
        // in libharu.
        for (int i = 0; i < 32; ++i) {
            if (winAnsiHigh[i] != 0 && winAnsiHigh[i] == c)
                mapped = static_cast<char>(0x80 + i);
        }
        out.append(mapped);
    }
    return out;
}

QString PdfDocument::pdfDate(const QDateTime &instant)
{
    // The conversion to UTC must come before formatting, because the "Z" at the end declares the
    // digits to be UTC.
    return QStringLiteral("D:") + instant.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) +
           QLatin1Char('Z');
}

PdfDocument::PdfDocument(std::optional<QString> title)
{
    // libharu keeps this address as the handler's data, so the object must stay where it is for
    // the document's lifetime; the deleted copy operations see to that.
    m_doc = reinterpret_cast<_HPDF_Doc_Rec *>(HPDF_New(pdfErrorHandler, this));
    if (!m_doc)
        throw pagora::Exception(QStringLiteral("Could not start the PDF writer"));
    HPDF_SetCompressionMode(docOf(m_doc), HPDF_COMP_ALL);
    if (title) {
        // Remembered for serialize(), which strips the information dictionary from untitled
        // documents.
        m_titled = true;
        HPDF_SetInfoAttr(docOf(m_doc), HPDF_INFO_AUTHOR, toWinAnsi(author).constData());
        HPDF_SetInfoAttr(docOf(m_doc), HPDF_INFO_TITLE, toWinAnsi(*title).constData());
        // HPDF_SetInfoDateAttr writes an offset after the "Z"; the entry is set as plain text.
        HPDF_Doc pdf = docOf(m_doc);
        const QByteArray date = pdfDate(QDateTime::currentDateTimeUtc()).toLatin1();
        if (pdf->info) {
            // With no encoder the bytes are written as given. Once added, the string belongs to
            // the dictionary and is freed with the document.
            HPDF_String value = HPDF_String_New(pdf->mmgr, date.constData(), nullptr);
            if (value)
                HPDF_Dict_Add(pdf->info, "CreationDate", value);
        }
    }
    check();
}

PdfDocument::~PdfDocument()
{
    if (m_doc)
        HPDF_Free(docOf(m_doc));
}

// Does not clear the error, so after a failure each later check() raises it again. The status is
// shown in hexadecimal, the form libharu's error list uses, and the detail in decimal.
void PdfDocument::check() const
{
    if (m_error != 0)
        throw pagora::Exception(QStringLiteral("PDF writer error %1 (detail %2)")
                                    .arg(QString::number(m_error, 16), QString::number(m_detail)));
}

// libharu owns the font and hands back the same one when it is asked for again, so callers neither
// cache nor free it. The void pointer keeps the library's types out of the header.
void *PdfDocument::fontHandle(PdfFont font) const
{
    const char *name = font == PdfFont::bold      ? "Helvetica-Bold"
                       : font == PdfFont::oblique ? "Helvetica-Oblique"
                                                  : "Helvetica";
    return HPDF_GetFont(docOf(m_doc), name, "WinAnsiEncoding");
}

// Makes the new page the target of later drawing; there is no way back to an earlier page.
// m_pageHeight has to follow the page's real height, because each y is flipped with it.
void PdfDocument::addPage(double width, double height)
{
    m_page = HPDF_AddPage(docOf(m_doc));
    HPDF_Page_SetWidth(static_cast<HPDF_Page>(m_page), static_cast<HPDF_REAL>(width));
    HPDF_Page_SetHeight(static_cast<HPDF_Page>(m_page), static_cast<HPDF_REAL>(height));
    m_pageHeight = height;
    check();
}

// Font widths are in thousandths of the font size: 10 characters totalling 5000 units at size 12
// give 60 points, and a letter spacing of 0.5 adds 9 × 0.5 = 4.5.
double PdfDocument::textWidth(PdfFont font, double size, const QString &text, double letterSpacing) const
{
    const QByteArray bytes = toWinAnsi(text);
    // Besides saving a call, this keeps the formula below from a count of 0: numchars is unsigned,
    // so subtracting 1 would wrap to a huge number.
    if (bytes.isEmpty())
        return 0;
    const HPDF_TextWidth tw = HPDF_Font_TextWidth(static_cast<HPDF_Font>(fontHandle(font)),
                                                  reinterpret_cast<const HPDF_BYTE *>(bytes.constData()),
                                                  static_cast<HPDF_UINT>(bytes.size()));
    // Spacing follows every character; the last one's is not part of the visible width.
    return tw.width * size / 1000.0 + letterSpacing * (tw.numchars - 1);
}

// The font reports its metrics in thousandths of the size: 718 at size 10 gives 7.18 points.
double PdfDocument::ascent(PdfFont font, double size) const
{
    return HPDF_Font_GetAscent(static_cast<HPDF_Font>(fontHandle(font))) * size / 1000.0;
}

// Fonts give the descent as a negative number; the sign is turned so that lineHeight() can add it
// to the ascent.
double PdfDocument::descent(PdfFont font, double size) const
{
    return -HPDF_Font_GetDescent(static_cast<HPDF_Font>(fontHandle(font))) * size / 1000.0;
}

QString PdfDocument::elide(PdfFont font, double size, const QString &text, double maxWidth,
                           double letterSpacing) const
{
    if (textWidth(font, size, text, letterSpacing) <= maxWidth)
        return text;
    const QString ellipsis = QStringLiteral("\u2026");
    // The longest prefix that fits with the ellipsis (binary search over the length).
    qsizetype lo = 0, hi = text.size();
    // lo is the longest length known to fit and hi the longest still possible. mid is rounded up
    // so that the range shrinks each time: with lo 3 and hi 4 it is 4, whereas rounding down would
    // give 3 and loop forever.
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (textWidth(font, size, text.left(mid).trimmed() + ellipsis, letterSpacing) <= maxWidth)
            lo = mid;
        else
            hi = mid - 1;
    }
    // The same trimming as in the measurement, so the returned string is the one that was
    // measured, with no space before the ellipsis. If no prefix fits, lo is still 0 and only the
    // ellipsis remains.
    return text.left(lo).trimmed() + ellipsis;
}

// Fills lines greedily. With a width of 80, a space of 3 and words of 40, 30 and 50, the first two
// share a line (73) and the third would make 126, so it starts the next one. Text without words
// gives an empty list.
QStringList PdfDocument::wrap(PdfFont font, double size, const QString &text, double maxWidth) const
{
    QStringList lines;
    QString current;
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (QString word : words) {
        if (textWidth(font, size, word) > maxWidth)
            word = elide(font, size, word, maxWidth);
        const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        // The joined line is measured afresh, so the space between the words is counted too.
        if (textWidth(font, size, candidate) <= maxWidth) {
            current = candidate;
        } else {
            lines << current;
            current = word;
        }
    }
    // The loop stores a line only when the next word overflows it, so the last line is still
    // pending here.
    if (!current.isEmpty())
        lines << current;
    return lines;
}

// Errors are not checked here; they wait for the next check().
void PdfDocument::drawText(PdfFont font, double size, PdfColor color, double x, double baseline,
                           const QString &text, double letterSpacing)
{
    auto *page = static_cast<HPDF_Page>(m_page);
    const QByteArray bytes = toWinAnsi(text);
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, static_cast<HPDF_Font>(fontHandle(font)), static_cast<HPDF_REAL>(size));
    // Character spacing stays in the page's graphics state after the text ends, so it is set even
    // when it is 0; otherwise spacing from an earlier call would carry over.
    HPDF_Page_SetCharSpace(page, static_cast<HPDF_REAL>(letterSpacing));
    HPDF_Page_SetRGBFill(page, static_cast<HPDF_REAL>(color.r), static_cast<HPDF_REAL>(color.g),
                         static_cast<HPDF_REAL>(color.b));
    // A baseline 100 points below the top of an A4 page lands at 841.89 - 100 = 741.89 in PDF
    // space.
    HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(m_pageHeight - baseline),
                      bytes.constData());
    HPDF_Page_EndText(page);
}

// Only builds the path; the caller fills or strokes it. Colours, line width and dash must be set
// before the call, because libharu refuses such changes while a path is open.
void PdfDocument::roundedPath(double x, double y, double w, double h, double r)
{
    auto *page = static_cast<HPDF_Page>(m_page);
    // A radius over half the shorter side would make opposite corners overlap: 15 on a 100 × 20
    // box becomes 10.
    r = std::min({r, w / 2, h / 2});
    // Distance of the Bézier control points from the ends of each corner arc, which makes the
    // curve nearly a quarter circle: for r = 10 it is 5.523.
    const double k = 0.5523 * r;
    // PDF space: bottom-left origin.
    const double left = x, right = x + w, top = m_pageHeight - y, bottom = m_pageHeight - y - h;
    auto f = [](double v) { return static_cast<HPDF_REAL>(v); };
    // Runs counter-clockwise from the left end of the bottom edge, alternating a straight side and
    // a corner curve, and ends where it began.
    HPDF_Page_MoveTo(page, f(left + r), f(bottom));
    HPDF_Page_LineTo(page, f(right - r), f(bottom));
    HPDF_Page_CurveTo(page, f(right - r + k), f(bottom), f(right), f(bottom + r - k), f(right),
                      f(bottom + r));
    HPDF_Page_LineTo(page, f(right), f(top - r));
    HPDF_Page_CurveTo(page, f(right), f(top - r + k), f(right - r + k), f(top), f(right - r), f(top));
    HPDF_Page_LineTo(page, f(left + r), f(top));
    HPDF_Page_CurveTo(page, f(left + r - k), f(top), f(left), f(top - r + k), f(left), f(top - r));
    HPDF_Page_LineTo(page, f(left), f(bottom + r));
    HPDF_Page_CurveTo(page, f(left), f(bottom + r - k), f(left + r - k), f(bottom), f(left + r), f(bottom));
    HPDF_Page_ClosePath(page);
}

void PdfDocument::fillRoundedRect(double x, double y, double w, double h, double radius, PdfColor fill)
{
    auto *page = static_cast<HPDF_Page>(m_page);
    HPDF_Page_SetRGBFill(page, static_cast<HPDF_REAL>(fill.r), static_cast<HPDF_REAL>(fill.g),
                         static_cast<HPDF_REAL>(fill.b));
    roundedPath(x, y, w, h, radius);
    HPDF_Page_Fill(page);
}

void PdfDocument::strokeRoundedRect(double x, double y, double w, double h, double radius, double lineWidth,
                                    PdfColor color, double dash)
{
    auto *page = static_cast<HPDF_Page>(m_page);
    HPDF_Page_SetLineWidth(page, static_cast<HPDF_REAL>(lineWidth));
    HPDF_Page_SetRGBStroke(page, static_cast<HPDF_REAL>(color.r), static_cast<HPDF_REAL>(color.g),
                           static_cast<HPDF_REAL>(color.b));
    if (dash > 0) {
        // The pattern takes whole numbers, so the fraction is dropped: 2.9 draws dashes and gaps
        // of 2.
        const HPDF_UINT16 pattern[2] = {static_cast<HPDF_UINT16>(dash), static_cast<HPDF_UINT16>(dash)};
        HPDF_Page_SetDash(page, pattern, 2, 0);
    }
    roundedPath(x, y, w, h, radius);
    HPDF_Page_Stroke(page);
    // The dash pattern outlives the stroke. Without this reset the next line() or solid rectangle
    // on the page would be dashed too.
    if (dash > 0)
        HPDF_Page_SetDash(page, nullptr, 0, 0);
}

void PdfDocument::line(double x1, double y1, double x2, double y2, double lineWidth, PdfColor color)
{
    auto *page = static_cast<HPDF_Page>(m_page);
    HPDF_Page_SetLineWidth(page, static_cast<HPDF_REAL>(lineWidth));
    HPDF_Page_SetRGBStroke(page, static_cast<HPDF_REAL>(color.r), static_cast<HPDF_REAL>(color.g),
                           static_cast<HPDF_REAL>(color.b));
    HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(x1), static_cast<HPDF_REAL>(m_pageHeight - y1));
    HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(x2), static_cast<HPDF_REAL>(m_pageHeight - y2));
    HPDF_Page_Stroke(page);
}

void PdfDocument::fillRects(const QList<QRectF> &rects, PdfColor fill)
{
    // Filling with no path open is an error in libharu, so an empty list has to stop here.
    if (rects.isEmpty())
        return;
    auto *page = static_cast<HPDF_Page>(m_page);
    HPDF_Page_SetRGBFill(page, static_cast<HPDF_REAL>(fill.r), static_cast<HPDF_REAL>(fill.g),
                         static_cast<HPDF_REAL>(fill.b));
    for (const QRectF &r : rects)
        HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(r.x()),
                            static_cast<HPDF_REAL>(m_pageHeight - r.y() - r.height()),
                            static_cast<HPDF_REAL>(r.width()), static_cast<HPDF_REAL>(r.height()));
    HPDF_Page_Fill(page);
}

void PdfDocument::drawPng(const QByteArray &png, double x, double y, double w, double h)
{
    if (png.isEmpty())
        throw pagora::Exception(QStringLiteral("The PDF writer was given an empty image"));
    HPDF_Image image =
        HPDF_LoadPngImageFromMem(docOf(m_doc), reinterpret_cast<const HPDF_BYTE *>(png.constData()),
                                 static_cast<HPDF_UINT>(png.size()));
    // Checked before the null test so that libharu's own error code is reported when there is one;
    // the general message covers a null image without a code.
    check();
    if (!image)
        throw pagora::Exception(QStringLiteral("The PDF writer could not decode the image"));
    HPDF_Page_DrawImage(static_cast<HPDF_Page>(m_page), image, static_cast<HPDF_REAL>(x),
                        static_cast<HPDF_REAL>(m_pageHeight - y - h), static_cast<HPDF_REAL>(w),
                        static_cast<HPDF_REAL>(h));
    check();
}

// Saves the graphics state first, as a clip can only be undone by restoring. Each call needs its
// popClip() before the next addPage(), since the restore acts on the current page.
void PdfDocument::pushClip(double x, double y, double w, double h)
{
    auto *page = static_cast<HPDF_Page>(m_page);
    HPDF_Page_GSave(page);
    HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(m_pageHeight - y - h),
                        static_cast<HPDF_REAL>(w), static_cast<HPDF_REAL>(h));
    HPDF_Page_Clip(page);
    // Ends the path without painting it; the clip takes effect at this point.
    HPDF_Page_EndPath(page);
}

// Restores the whole saved graphics state, so colours, line width and character spacing set since
// pushClip() go back as well.
void PdfDocument::popClip()
{
    HPDF_Page_GRestore(static_cast<HPDF_Page>(m_page));
}

namespace {

// Overwrites [from, to) with spaces: no byte moves, so the cross-reference offsets stay right.
void blank(QByteArray &bytes, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i)
        bytes[i] = ' ';
}

// Takes the information dictionary out of a file libharu wrote: the trailer's /Info reference
// and the entries of the dictionary it pointed at become spaces.
void removeInfoDictionary(QByteArray &bytes)
{
    // Searched from the end, because the trailer follows the objects and the same word could occur
    // earlier in the file.
    const qsizetype trailer = bytes.lastIndexOf("trailer");
    if (trailer < 0)
        throw pagora::Exception(QStringLiteral("PDF writer produced no trailer"));
    const qsizetype info = bytes.indexOf("/Info ", trailer);
    if (info < 0)
        return;
    const qsizetype refEnd = bytes.indexOf(" R", info);
    if (refEnd < 0)
        throw pagora::Exception(QStringLiteral("PDF writer produced an unreadable trailer"));
    // For "/Info 2 0 R" this yields "2" and "0"; the 6 skips "/Info ". It has to be read before
    // the next line blanks it.
    const QList<QByteArray> ref = bytes.mid(info + 6, refEnd - info - 6).trimmed().split(' ');
    blank(bytes, info, refEnd + 2);
    if (ref.isEmpty())
        return;
    // The leading line break keeps object 2 from matching inside "12 0 obj".
    const QByteArray head = "\n" + ref.first() + " 0 obj";
    const qsizetype object = bytes.indexOf(head);
    if (object < 0)
        return;
    const qsizetype open = bytes.indexOf("<<", object);
    const qsizetype close = bytes.indexOf(">>", open);
    if (open < 0 || close < 0)
        throw pagora::Exception(QStringLiteral("PDF writer produced an unreadable information dictionary"));
    // The "<<" and ">>" stay, so the object remains a valid, empty dictionary.
    blank(bytes, open + 2, close);
}

} // namespace

QByteArray PdfDocument::serialize()
{
    // Raises what earlier drawing calls recorded, before a damaged document is written.
    check();
    HPDF_Doc pdf = docOf(m_doc);
    if (HPDF_SaveToStream(pdf) != HPDF_OK)
        check();
    HPDF_UINT32 size = HPDF_GetStreamSize(pdf);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    // In and out: the buffer's capacity going in, the number of bytes actually read coming out.
    HPDF_UINT32 read = size;
    HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE *>(bytes.data()), &read);
    // Reading the stream to its end reports the end as an error.
    if (m_error == HPDF_STREAM_EOF) {
        m_error = 0;
        // libharu keeps its own copy of the error, so both have to be cleared. Other errors are
        // left for the check that follows.
        HPDF_ResetError(pdf);
    }
    check();
    bytes.truncate(read);
    // libharu writes a producer entry by itself, so an untitled document has a dictionary to
    // remove too.
    if (!m_titled)
        removeInfoDictionary(bytes);
    return bytes;
}
