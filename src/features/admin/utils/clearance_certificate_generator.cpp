/*
 * Draws a one-page A4 certificate for a library clearance record and hands it over as a document,
 * as bytes or as a saved file. Each route runs layOut on a fresh PdfDocument; the byte and
 * download coroutines first call requireApproved, then go through certificateBytes. layOut places
 * the upper blocks from the top down and the signature row and footer from the bottom up, and the
 * remarks get the space left between them. The printed approval date and the date in the file name
 * both come from certificateDate, so they agree.
 */
#include "features/admin/utils/clearance_certificate_generator.h"

#include "async/exception.h"
#include "features/admin/utils/pdf_document.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// Palette for layOut, where emerald marks the value of the status row alone.
const PdfColor ink = PdfColor::hex(0x0F172A);
const PdfColor slate600 = PdfColor::hex(0x475569);
const PdfColor slate700 = PdfColor::hex(0x334155);
const PdfColor slate500 = PdfColor::hex(0x64748B);
const PdfColor slate400 = PdfColor::hex(0x94A3B8);
const PdfColor slate300 = PdfColor::hex(0xCBD5E1);
const PdfColor slate200 = PdfColor::hex(0xE2E8F0);
const PdfColor slate100 = PdfColor::hex(0xF1F5F9);
const PdfColor slate50 = PdfColor::hex(0xF8FAFC);
const PdfColor emerald = PdfColor::hex(0x047857);

const QString statement = QStringLiteral(
    "This is to officially certify that the member identified below has returned all books and materials "
    "borrowed from the Campus Central Library, settled all outstanding charges, dues, or penalties, and "
    "currently holds no pending liabilities against the library archives.");

// Throws unless the status is approved; `what` completes "Cannot ..." in the message, so callers
// pass a verb phrase such as "download clearance certificate".
void requireApproved(const ClearanceRecord &record, const QString &what)
{
    if (record.status != ClearanceStatus::approved)
        throw pagora::Exception(QStringLiteral("Cannot ") + what + QStringLiteral(": record status is ") +
                                ClearanceStatuses::label(record.status) +
                                QStringLiteral(". Only APPROVED clearances are certifiable."));
}

// Treats a missing value and an empty string alike. Text made only of blanks still counts as
// present.
bool present(const std::optional<QString> &v)
{
    return v && !v->isEmpty();
}

} // namespace

// Turns free text into one file name part. " LIB/2024: 07 " is trimmed, becomes "LIB_2024_ 07",
// then "LIB_2024__07", and ends as "LIB_2024_07". Empty or blank input gives "document", while
// input of forbidden characters only gives "_".
QString ClearanceCertificateGenerator::sanitizeFilename(const QString &text)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression underscores(QStringLiteral("_{2,}"));
    QString s = text.trimmed();
    s.replace(forbidden, QStringLiteral("_"));
    s.replace(blanks, QStringLiteral("_"));
    // Must run last, since the two replacements above can leave underscores side by side.
    s.replace(underscores, QStringLiteral("_"));
    return s.isEmpty() ? QStringLiteral("document") : s;
}

// Completion time, or the start time when none is set. The conversion to local time can move the
// calendar day for times near midnight.
QDateTime ClearanceCertificateGenerator::certificateDate(const ClearanceRecord &record)
{
    return record.completedAt.value_or(record.startedAt).toLocalTime();
}

QString ClearanceCertificateGenerator::certificateDateText(const ClearanceRecord &record)
{
    // A fixed US English locale keeps the month name independent of the system language, as in
    // "March 5, 2024".
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(certificateDate(record).date(), QStringLiteral("MMMM d, yyyy"));
}

// The library ID wins when it is not empty, otherwise the record's own id is used; either one is
// sanitized.
QString ClearanceCertificateGenerator::fileNameStem(const ClearanceRecord &record)
{
    return sanitizeFilename(present(record.userLibraryId) ? *record.userLibraryId : record.id);
}

// Library ID "LIB 7" with a certificate date of 5 March 2024 gives
// "Vesko_Clearance_LIB_7_20240305.pdf".
QString ClearanceCertificateGenerator::generateCertificateFileName(const ClearanceRecord &record)
{
    return QStringLiteral("Vesko_Clearance_") + fileNameStem(record) + QLatin1Char('_') +
           certificateDate(record).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".pdf");
}

// Returns five to seven label and value pairs in print order: department and batch are left out
// when missing or empty, the others are always there. A missing name or library ID shows a dash,
// but one that is set and empty stays empty.
QList<std::pair<QString, QString>> ClearanceCertificateGenerator::detailRows(const ClearanceRecord &record)
{
    const QString dash = QStringLiteral("\u2014");
    QList<std::pair<QString, QString>> rows;
    rows.append({QStringLiteral("Full Name"), record.userFullName.value_or(dash)});
    rows.append(
        {QStringLiteral("Library ID"), record.userLibraryId ? record.userLibraryId->toUpper() : dash});
    rows.append({QStringLiteral("Member Role"),
                 record.userRole ? record.userRole->toUpper() : QStringLiteral("STUDENT")});
    if (present(record.userDepartment))
        rows.append({QStringLiteral("Department"), *record.userDepartment});
    if (present(record.userBatchYear))
        rows.append({QStringLiteral("Batch / Class"), *record.userBatchYear});
    // Fixed text, not read from record.status. layOut compares this label literally to colour the
    // value, so both places must change together.
    rows.append({QStringLiteral("Clearance Status"), QStringLiteral("APPROVED & CLEARED")});
    rows.append({QStringLiteral("Approval Date"), certificateDateText(record)});
    return rows;
}

// Expects a new document, as it adds the page itself. `y` is the top edge of the next block and
// grows downward; text is drawn at a baseline, hence the ascent added to each top.
void ClearanceCertificateGenerator::layOut(PdfDocument &doc, const ClearanceRecord &record)
{
    doc.addPage();
    const double margin = 36, border = 2.5, padding = 24;
    const double frameX = margin, frameY = margin;
    const double frameW = PdfDocument::a4Width - 2 * margin, frameH = PdfDocument::a4Height - 2 * margin;
    // A stroke straddles its path, so the path is moved in by half the border to keep the outer
    // edge on the margin. The other boxes do the same with 0.5 for their 1-wide strokes.
    doc.strokeRoundedRect(frameX + border / 2, frameY + border / 2, frameW - border, frameH - border, 4,
                          border, ink);
    const double left = frameX + border + padding;
    const double right = frameX + frameW - border - padding;
    const double width = right - left;
    const double top = frameY + border + padding;
    const double bottom = frameY + frameH - border - padding;
    const double centre = (left + right) / 2;

    // Centres one line whose top is at `y` and returns its height for the caller to add. The same
    // spacing goes into measuring and drawing, or the line would sit off centre.
    auto centred = [&](PdfFont font, double size, PdfColor colour, double y, const QString &text,
                       double spacing = 0) {
        const double w = doc.textWidth(font, size, text, spacing);
        doc.drawText(font, size, colour, centre - w / 2, y + doc.ascent(font, size), text, spacing);
        return doc.lineHeight(font, size);
    };

    // Header block with its rule.
    double y = top + 8;
    const QString library = QStringLiteral("CAMPUS CENTRAL LIBRARY");
    const QString office = QStringLiteral("OFFICE OF THE CHIEF LIBRARIAN & CLEARANCE DIVISION");
    // The rule below the header is as long as the wider of the two lines.
    const double headerW = std::max(doc.textWidth(PdfFont::bold, 20, library, 1.5),
                                    doc.textWidth(PdfFont::bold, 9, office, 1.2));
    y += centred(PdfFont::bold, 20, ink, y, library, 1.5);
    y += 4;
    y += centred(PdfFont::bold, 9, slate600, y, office, 1.2);
    y += 8;
    doc.line(centre - headerW / 2, y + 0.75, centre + headerW / 2, y + 0.75, 1.5, slate200);
    y += 1.5 + 24;

    // Title box.
    const QString title = QStringLiteral("LIBRARY NO DUES CLEARANCE CERTIFICATE");
    // The extras are 24 padding and 1 border on each side, and in the height 8 padding and 1
    // border, which is why the title starts at y + 9.
    const double titleW = doc.textWidth(PdfFont::bold, 14, title, 1.1) + 48 + 2;
    const double titleH = doc.lineHeight(PdfFont::bold, 14) + 16 + 2;
    doc.fillRoundedRect(centre - titleW / 2, y, titleW, titleH, 6, slate50);
    doc.strokeRoundedRect(centre - titleW / 2 + 0.5, y + 0.5, titleW - 1, titleH - 1, 6, 1, slate300);
    centred(PdfFont::bold, 14, ink, y + 9, title, 1.1);
    y += titleH + 30;

    y += centred(PdfFont::bold, 11, slate600, y, QStringLiteral("TO WHOM IT MAY CONCERN"), 1.0);
    y += 14;
    for (const QString &line : doc.wrap(PdfFont::regular, 11, statement, width - 40))
        y += centred(PdfFont::regular, 11, slate700, y, line) + 2.2;
    // Takes back the 2.2 line gap added after the last line, leaving exactly 28 before the panel.
    y += 28 - 2.2;

    // Details panel: one line per row, values cut to the column.
    const QList<std::pair<QString, QString>> rows = detailRows(record);
    const double rowH = doc.lineHeight(PdfFont::bold, 10.5);
    // 16 padding and 1 border at top and bottom, plus gaps of 8 between rows. Seven rows have six
    // gaps, so the height is 34 + 7 * rowH + 48. The loop's start at y + 17 and its step of rowH +
    // 8 must match this sum.
    const double panelH = 32 + 2 + rows.size() * rowH + (rows.size() - 1) * 8;
    doc.fillRoundedRect(left, y, width, panelH, 8, slate50);
    doc.strokeRoundedRect(left + 0.5, y + 0.5, width - 1, panelH - 1, 8, 1, slate200);
    double rowY = y + 17;
    const QString separator = QStringLiteral(":   ");
    const double valueX = left + 17 + 130 + doc.textWidth(PdfFont::regular, 10, separator);
    const double valueW = right - 17 - valueX;
    for (const auto &[label, value] : rows) {
        // Label, separator and value share the baseline of the larger 10.5 font, so the mixed
        // sizes line up.
        const double baseline = rowY + doc.ascent(PdfFont::bold, 10.5);
        doc.drawText(PdfFont::bold, 10, slate500, left + 17, baseline,
                     doc.elide(PdfFont::bold, 10, label, 130));
        doc.drawText(PdfFont::regular, 10, slate500, left + 17 + 130, baseline, separator);
        const bool highlight = label == QLatin1String("Clearance Status");
        doc.drawText(PdfFont::bold, 10.5, highlight ? emerald : ink, valueX, baseline,
                     doc.elide(PdfFont::bold, 10.5, value, valueW));
        rowY += rowH + 8;
    }
    y += panelH;

    // The bottom part, from the frame's bottom up: footer, divider, signature row.
    const double footerH = doc.lineHeight(PdfFont::regular, 8);
    const QString signatory = present(record.approvedByName) ? *record.approvedByName : fallbackSignatory;
    // Must equal what is drawn below: 36 for signing, a gap of 6 and three text lines. Otherwise
    // the column would not end at the bottom of the row.
    const double signatureColumnH = 36 + 6 + doc.lineHeight(PdfFont::bold, 11) +
                                    doc.lineHeight(PdfFont::regular, 9.5) +
                                    doc.lineHeight(PdfFont::regular, 9);
    // At least 80, the height of the seal box.
    const double signatureRowH = std::max(80.0, signatureColumnH);
    const double footerY = bottom - footerH;
    const double dividerY = footerY - 4 - 16;
    const double signatureY = dividerY - 12 - signatureRowH;

    // Remarks, cut to the lines that fit above the signature row.
    if (present(record.notes)) {
        const double lineH = doc.lineHeight(PdfFont::oblique, 9.5);
        const double boxTop = y + 14;
        const double room = signatureY - boxTop - 20;
        // At least one line is kept however little room there is. With room 50 and a line height
        // of 11, 50 / 11 is cut to 4 lines.
        const int maxLines = std::max(1, static_cast<int>(room / lineH));
        QStringList lines =
            doc.wrap(PdfFont::oblique, 9.5, QStringLiteral("Official Remarks: ") + *record.notes, width - 20);
        // Keeps the label visible and the box at least one line high when wrapping yields nothing.
        if (lines.isEmpty())
            lines << QStringLiteral("Official Remarks:");
        if (lines.size() > maxLines) {
            lines = lines.mid(0, maxLines);
            // The ellipsis is added before fitting to the width, so a cut is marked even when the
            // last kept line was short. The check after it adds one if the fitted text does not
            // end with it.
            lines.last() =
                doc.elide(PdfFont::oblique, 9.5, lines.last() + QStringLiteral(" \u2026"), width - 20);
            if (!lines.last().endsWith(QStringLiteral("\u2026")))
                lines.last() += QStringLiteral("\u2026");
        }
        // `y` is not advanced past this box, because everything below is already placed from the
        // bottom.
        const double boxH = 20 + lines.size() * lineH;
        doc.fillRoundedRect(left, boxTop, width, boxH, 6, slate100);
        double lineY = boxTop + 10;
        for (const QString &line : lines) {
            doc.drawText(PdfFont::oblique, 9.5, slate600, left + 10,
                         lineY + doc.ascent(PdfFont::oblique, 9.5), line);
            lineY += lineH;
        }
    }

    // Signature row, aligned at the bottom.
    const double rowBottom = signatureY + signatureRowH;
    doc.strokeRoundedRect(left + 0.5, rowBottom - 80 + 0.5, 119, 79, 8, 1, slate400, 3);
    {
        const QString seal = QStringLiteral("OFFICIAL SEAL");
        const double w = doc.textWidth(PdfFont::bold, 9, seal);
        const double lh = doc.lineHeight(PdfFont::bold, 9);
        doc.drawText(PdfFont::bold, 9, slate400, left + 60 - w / 2,
                     rowBottom - 40 - lh / 2 + doc.ascent(PdfFont::bold, 9), seal);
    }
    // The 140 held back covers the 120-wide seal box and a gap of 20, so a long name cannot run
    // into the seal.
    const QString name = doc.elide(PdfFont::bold, 11, signatory, width - 140);
    // The minimum of 180 matches the signature line, drawn 90 to each side of the column's centre.
    const double columnW =
        std::max({180.0, doc.textWidth(PdfFont::bold, 11, name),
                  doc.textWidth(PdfFont::regular, 9.5, QStringLiteral("Authorised Signatory"))});
    const double columnX = right - columnW;
    const double columnCentre = columnX + columnW / 2;
    double sy = rowBottom - signatureColumnH;
    doc.line(columnCentre - 90, sy + 36 - 0.75, columnCentre + 90, sy + 36 - 0.75, 1.5, ink);
    sy += 36 + 6;
    // Each call moves `sy` down by one line, so the order of the calls is the order on the page.
    auto columnText = [&](PdfFont font, double size, PdfColor colour, const QString &text) {
        const double w = doc.textWidth(font, size, text);
        doc.drawText(font, size, colour, columnCentre - w / 2, sy + doc.ascent(font, size), text);
        sy += doc.lineHeight(font, size);
    };
    columnText(PdfFont::bold, 11, ink, name);
    columnText(PdfFont::regular, 9.5, slate500, QStringLiteral("Authorised Signatory"));
    columnText(PdfFont::regular, 9, slate500, QStringLiteral("Campus Central Library"));

    doc.line(left, dividerY + 8, right, dividerY + 8, 1, slate200);

    const double footerBaseline = footerY + doc.ascent(PdfFont::regular, 8);
    doc.drawText(PdfFont::regular, 8, slate400, left, footerBaseline,
                 QStringLiteral("Generated via Pagora Institutional Archive System"));
    // Capped at half the width, then measured after the cut so that it ends flush with the right
    // edge.
    const QString ref = doc.elide(PdfFont::regular, 8, QStringLiteral("Record Ref: ") + record.id, width / 2);
    doc.drawText(PdfFont::regular, 8, slate400, right - doc.textWidth(PdfFont::regular, 8, ref),
                 footerBaseline, ref);
}

// Renders synchronously and does not look at the status; both callers here check it beforehand.
QByteArray ClearanceCertificateGenerator::certificateBytes(const ClearanceRecord &record)
{
    PdfDocument doc;
    layOut(doc, record);
    return doc.serialize();
}

QCoro::Task<std::shared_ptr<PdfDocument>>
ClearanceCertificateGenerator::generateCertificatePdf(ClearanceRecord record)
{
    auto doc = std::make_shared<PdfDocument>();
    layOut(*doc, record);
    co_return doc;
}

// The check runs inside the coroutine, so a refusal reaches the caller as an exception when the
// task is awaited.
QCoro::Task<QByteArray> ClearanceCertificateGenerator::generateCertificateBytes(ClearanceRecord record)
{
    requireApproved(record, QStringLiteral("generate certificate bytes"));
    QByteArray bytes = certificateBytes(record);
    co_return bytes;
}

// The saver and the record are taken by value, so the coroutine keeps both alive while the save is
// suspended. A record that is not approved throws before anything is rendered or saved; otherwise
// the saver's result is passed on unchanged.
QCoro::Task<FileSaveResult>
ClearanceCertificateGenerator::downloadCertificate(std::shared_ptr<FileSaverService> saver,
                                                   ClearanceRecord record)
{
    requireApproved(record, QStringLiteral("download clearance certificate"));
    const QByteArray bytes = certificateBytes(record);
    FileSaveResult result = co_await saver->saveBytesToDownloads(generateCertificateFileName(record), bytes,
                                                                 QStringLiteral("pdf"));
    co_return result;
}
