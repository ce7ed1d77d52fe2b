/*
 * Builds library ID cards as PDF pages and hands the bytes to a file saver. Small pure rules
 * derive the role, dates, payload and file names from a profile; addCardPages combines them with
 * the two template images and draws a front and a back page. The coroutines are layered: download
 * calls bytes, bytes calls the document builder, and the builder loads the templates before it
 * adds pages. Layout runs from top to bottom, with each text call returning the y where the next
 * item may start. Nothing is kept between calls, so the templates are read again for each
 * document.
 */
#include "features/admin/utils/library_id_card_generator.h"

#include "async/exception.h"
#include "core/config/app_assets.h"
#include "features/admin/utils/qr_code_matrix.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

namespace LibraryIdCardGenerator {

namespace {

// The year of four leading digits, when it lies in 2000..2100.
std::optional<int> leadingYear(const QString &text)
{
    // Only the first four digits count, so "2023-27" gives 2023, while "Batch 2023" gives none.
    static const QRegularExpression fourDigits(QStringLiteral("^([0-9]{4})"));
    const QRegularExpressionMatch m = fourDigits.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    if (year < 2000 || year > 2100)
        return std::nullopt;
    return year;
}

// The month and day in `year`; 29 February becomes 28 February where there is none.
QDate sameDayIn(int year, int month, int day)
{
    // QDate would be invalid for 29 February in a common year, and the card would then have no
    // expiry to print.
    if (month == 2 && day == 29 && !QDate::isLeapYear(year))
        day = 28;
    return QDate(year, month, day);
}

} // namespace

QString generateQrPayload(const QString &libraryId)
{
    // The JSON writer escapes quotes and backslashes in the ID. Case is kept here, whereas the
    // printed ID is in capitals.
    const QJsonObject payload{{QStringLiteral("lib_id"), libraryId.trimmed()}};
    return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

QString roleLabel(UserRole role)
{
    return role == UserRole::student ? QStringLiteral("STUDENT") : QStringLiteral("FACULTY");
}

QDateTime getAuthoritativeRegistrationDate(const Profile &profile, const QDateTime &now)
{
    // A batch year of "2022" with a profile created on 15 August 2023 gives 15 August 2022, so the
    // card expires on 15 August 2024. Without a creation date the day is 1 January. A batch year
    // that is absent or out of range falls through to the next source.
    if (profile.batchYear) {
        if (const std::optional<int> year = leadingYear(*profile.batchYear)) {
            const QDate created = profile.createdAt ? profile.createdAt->date() : QDate(*year, 1, 1);
            return QDateTime(sameDayIn(*year, created.month(), created.day()), QTime(0, 0), Qt::LocalTime);
        }
    }
    if (profile.createdAt)
        return *profile.createdAt;
    if (const std::optional<int> year = leadingYear(profile.libraryId))
        return QDateTime(QDate(*year, 1, 1), QTime(0, 0), Qt::LocalTime);
    return now;
}

QDate calculateExpiryDate(const QDate &date)
{
    return sameDayIn(date.year() + 2, date.month(), date.day());
}

QString formatExpiryDate(const QDate &date)
{
    // The locale is fixed so that month names do not change with the system language.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("dd MMM yyyy"));
}

QString generateIndividualFileName(const QString &libraryId)
{
    static const QRegularExpression unsafe(QStringLiteral("[^a-zA-Z0-9_-]"));
    // QString::replace edits in place, hence the copy. Each unsafe character becomes one
    // underscore, so "A/1" and "A 1" both give "A_1".
    QString id = libraryId;
    return QStringLiteral("Vesko_ID_Card_") + id.replace(unsafe, QStringLiteral("_")) +
           QStringLiteral(".pdf");
}

QString generateBulkFileName(const QDate &today)
{
    return QStringLiteral("Vesko_Bulk_ID_Cards_") + today.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".pdf");
}

QStringList cardTerms()
{
    return {QStringLiteral("- This card is the property of Orvianta Campus Central Library."),
            QStringLiteral("- Must be presented upon book borrowing and clearance."),
            QStringLiteral("- Report lost cards immediately to the Chief Librarian desk.")};
}

QByteArray readAsset(const QString &assetName)
{
    const QString root = AppAssets::path();
    QString name = assetName;
    // The asset names carry the folder prefix but the root is that folder already, so the 7
    // characters of "assets/" are cut off.
    if (name.startsWith(QLatin1String("assets/")))
        name = name.mid(7);
    QFile file(root.isEmpty() ? QString() : QDir(root).filePath(name));
    // An empty root is refused before open is tried, so an unset assets folder raises the same
    // error as a file that cannot be read.
    if (root.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw pagora::Exception(QStringLiteral("Could not read the card template ") + assetName);
    QByteArray bytes = file.readAll();
    // A zero-length file opens and reads without error, so it needs its own test before the bytes
    // reach the PNG drawing.
    if (bytes.isEmpty())
        throw pagora::Exception(QStringLiteral("The card template ") + assetName +
                                QStringLiteral(" is empty"));
    return bytes;
}

QCoro::Task<QByteArray> loadFrontTemplateBytes()
{
    // The read runs synchronously inside the coroutine; an exception from readAsset is stored in
    // the task and raised where the caller awaits it.
    QByteArray bytes = readAsset(frontTemplateAsset);
    co_return bytes;
}

QCoro::Task<QByteArray> loadBackTemplateBytes()
{
    QByteArray bytes = readAsset(backTemplateAsset);
    co_return bytes;
}

namespace {

const PdfColor white{1, 1, 1};
const PdfColor black{0, 0, 0};

// One line of text whose box starts at `top`; returns the box's bottom.
double textLine(PdfDocument &doc, PdfFont font, double size, PdfColor color, double x, double top,
                const QString &text, double spacing = 0)
{
    // drawText takes a baseline, so the ascent is added to the top of the box. The returned bottom
    // lets callers stack lines without knowing font metrics.
    doc.drawText(font, size, color, x, top + doc.ascent(font, size), text, spacing);
    return top + doc.lineHeight(font, size);
}

// The first line of the text's word wrap: what a one-line field shows.
QString firstLine(const PdfDocument &doc, PdfFont font, double size, const QString &text, double width)
{
    // Text beyond the first wrapped line is dropped without an ellipsis.
    const QStringList lines = doc.wrap(font, size, text, width);
    return lines.isEmpty() ? QString() : lines.first();
}

// The size of a label in a box with insets of 5 x 1.8.
struct Chip {
    double width, height;
};

Chip chipSize(const PdfDocument &doc, double size, const QString &text)
{
    // The 10 and 3.6 are the two insets on each axis. The letter spacing of 0.5 must equal the one
    // used when the label is drawn, or the box will not fit its text.
    return {doc.textWidth(PdfFont::bold, size, text, 0.5) + 10, doc.lineHeight(PdfFont::bold, size) + 3.6};
}

void frontPage(PdfDocument &doc, const Profile &profile, const QString &role, const QString &payload)
{
    const PdfFont bold = PdfFont::bold;
    // The text column is 243 - 16 - 87 = 140 wide and ends at x = 156, just left of the code block
    // at 160.5.
    const double left = 16, blockWidth = pageWidth - left - 87;
    double y = 56;

    QString name = profile.fullName.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Library Member");
    // A long name keeps its first two wrapped lines and loses the rest, which bounds how far it
    // can push down the fields below.
    const QStringList nameLines = doc.wrap(bold, 10.5, name, blockWidth).mid(0, 2);
    for (int i = 0; i < nameLines.size(); ++i) {
        if (i > 0)
            y += 1.1;
        y = textLine(doc, bold, 10.5, charcoal, left, y, nameLines[i]);
    }
    y += 4;

    const QString id = profile.libraryId.toUpper();
    const Chip badge = chipSize(doc, 5.5, role);
    const Chip idBox = chipSize(doc, 6.5, id);
    // The taller chip sets the row height and the other is centred in it: in a row 12 high, a chip
    // 10 high starts 1 lower.
    const double row = std::max(badge.height, idBox.height);
    const double badgeTop = y + (row - badge.height) / 2;
    doc.fillRoundedRect(left, badgeTop, badge.width, badge.height, 3, deepGreen);
    textLine(doc, bold, 5.5, white, left + 5, badgeTop + 1.8, role, 0.5);
    // The ID box starts 5 to the right of the badge, so its position follows the width of the role
    // label.
    const double idLeft = left + badge.width + 5, idTop = y + (row - idBox.height) / 2;
    doc.strokeRoundedRect(idLeft, idTop, idBox.width, idBox.height, 3, 0.8, lightBorder);
    textLine(doc, bold, 6.5, deepGreen, idLeft + 5, idTop + 1.8, id, 0.5);
    y += row + 5;

    // An absent department and a blank one are treated alike: the label is left out too, and the
    // batch moves up into its place.
    const QString department = profile.department.value_or(QString()).trimmed();
    if (!department.isEmpty()) {
        y = textLine(doc, bold, 4.2, mutedGrey, left, y, QStringLiteral("DEPARTMENT"), 0.5);
        y = textLine(doc, bold, 6.5, charcoal, left, y, firstLine(doc, bold, 6.5, department, blockWidth));
        y += 3;
    }
    const QString batch = profile.batchYear.value_or(QString()).trimmed();
    if (!batch.isEmpty()) {
        y = textLine(doc, bold, 4.2, mutedGrey, left, y, QStringLiteral("BATCH / YEAR"), 0.5);
        textLine(doc, bold, 6.2, charcoal, left, y, firstLine(doc, bold, 6.2, batch, blockWidth));
    }

    // The 74 x 78 block at (160.5, 34.5); the code fills the 64 pt square inside its 70 pt box.
    const QRectF square(160.5 + 2 + 3, 34.5 + 4 + 3, 64, 64);
    // The white square must be drawn before the dark modules, or it would cover them. It spans x
    // 165.5 to 229.5 and y 41.5 to 105.5 and gives the code a light ground over the template.
    doc.fillRects({square}, white);
    doc.fillRects(QrCodeMatrix::encode(payload).darkRects(square), black);
}

void backPage(PdfDocument &doc, const Profile &profile, const QString &expiry)
{
    const PdfFont bold = PdfFont::bold;
    const double left = 16, top = 52, width = 135;
    const QString id = profile.libraryId.toUpper();

    // Both groups are a caption, a gap of 1 and a value. They are measured before drawing because
    // the box, drawn first so that it lies under the text, needs the taller height.
    const double leftGroup = doc.lineHeight(bold, 4.5) + 1 + doc.lineHeight(bold, 8.5);
    const double rightGroup = doc.lineHeight(bold, 4.5) + 1 + doc.lineHeight(bold, 7.2);
    const double row = std::max(leftGroup, rightGroup);
    // The 9 is the inset of 4.5 above and below the row, the same 4.5 that is added to the top
    // when the groups are placed.
    const double boxHeight = row + 9;
    doc.fillRoundedRect(left, top, width, boxHeight, 4, white);
    doc.strokeRoundedRect(left, top, width, boxHeight, 4, 0.8, mint);
    double y = top + 4.5 + (row - leftGroup) / 2;
    y = textLine(doc, bold, 4.5, deepGreen, left + 7, y, QStringLiteral("MEMBERSHIP VALID UNTIL"), 0.5) + 1;
    textLine(doc, bold, 8.5, primaryGreen, left + 7, y, expiry, 0.5);
    // The right edge is 16 + 135 - 7 = 144. Caption and ID are right-aligned by subtracting their
    // measured width, each measured with the spacing it is drawn with.
    const double right = left + width - 7;
    const QString caption = QStringLiteral("MEMBER ID");
    y = top + 4.5 + (row - rightGroup) / 2;
    y = textLine(doc, bold, 4.5, mutedGrey, right - doc.textWidth(bold, 4.5, caption, 0.5), y, caption, 0.5) +
        1;
    textLine(doc, bold, 7.2, charcoal, right - doc.textWidth(bold, 7.2, id), y, id);

    QStringList lines;
    // Each term is wrapped on its own, so a new term starts on a new line. The width leaves 6 free
    // on either side.
    for (const QString &term : cardTerms())
        lines << doc.wrap(PdfFont::regular, 4.4, term, width - 12);
    const double lineHeight = doc.lineHeight(PdfFont::regular, 4.4);
    const double termsTop = top + boxHeight + 6;
    // Gaps of 1.05 lie between lines only, hence one fewer than the lines; the 8 is 4 of padding
    // above and below. Three lines take three line heights plus 2.1 plus 8.
    const double termsHeight = lines.size() * lineHeight + (lines.size() - 1) * 1.05 + 8;
    doc.strokeRoundedRect(left, termsTop, width, termsHeight, 3, 0.6, white);
    y = termsTop + 4;
    for (const QString &line : lines)
        y = textLine(doc, PdfFont::regular, 4.4, white, left + 6, y, line) + 1.05;
}

void templatePage(PdfDocument &doc, const QByteArray &image)
{
    // The image goes down first so that later drawing lands on top of it. The clip pushed here
    // stays open, and the caller must pop it once the page is finished.
    doc.addPage(pageWidth, pageHeight);
    doc.pushClip(0, 0, pageWidth, pageHeight);
    doc.drawPng(image, 0, 0, pageWidth, pageHeight);
}

QString saveName(const QString &fileName)
{
    // The extension is passed to the saver as a separate argument, so it is taken off the name
    // here.
    static const QRegularExpression pdf(QStringLiteral("\\.pdf$"), QRegularExpression::CaseInsensitiveOption);
    QString name = fileName;
    return name.remove(pdf);
}

} // namespace

void addCardPages(PdfDocument &doc, const Profile &profile, const QByteArray &frontTemplate,
                  const QByteArray &backTemplate, const QDateTime &now)
{
    const QString role = roleLabel(profile.role);
    const QString expiry =
        formatExpiryDate(calculateExpiryDate(getAuthoritativeRegistrationDate(profile, now).date()));
    const QString payload = generateQrPayload(profile.libraryId);

    // The order matters: each template call opens a new page, the content is drawn on that page,
    // and the clip is popped before the next page begins.
    templatePage(doc, frontTemplate);
    frontPage(doc, profile, role, payload);
    doc.popClip();
    templatePage(doc, backTemplate);
    backPage(doc, profile, expiry);
    doc.popClip();
}

// The profile is taken by value so that the coroutine owns it while it is suspended; a reference
// could outlive the caller's object.
QCoro::Task<std::shared_ptr<PdfDocument>> generateIndividualCardPdf(Profile profile)
{
    const QByteArray front = co_await loadFrontTemplateBytes();
    const QByteArray back = co_await loadBackTemplateBytes();
    auto doc = std::make_shared<PdfDocument>(QStringLiteral("Pagora ID Card - ") + profile.libraryId);
    addCardPages(*doc, profile, front, back, QDateTime::currentDateTime());
    co_return doc;
}

QCoro::Task<QByteArray> generateIndividualCardBytes(Profile profile)
{
    const std::shared_ptr<PdfDocument> doc = co_await generateIndividualCardPdf(std::move(profile));
    QByteArray bytes = doc->serialize();
    co_return bytes;
}

QCoro::Task<std::shared_ptr<PdfDocument>> generateBulkCardPdf(QList<Profile> profiles)
{
    const QByteArray front = co_await loadFrontTemplateBytes();
    const QByteArray back = co_await loadBackTemplateBytes();
    auto doc = std::make_shared<PdfDocument>(QStringLiteral("Pagora Bulk ID Cards"));
    // The clock is read once, so members whose expiry falls back to the current time get the same
    // date even if midnight passes during the run. The templates are likewise loaded once for the
    // whole batch.
    const QDateTime now = QDateTime::currentDateTime();
    for (const Profile &profile : profiles)
        addCardPages(*doc, profile, front, back, now);
    co_return doc;
}

QCoro::Task<QByteArray> generateBulkCardBytes(QList<Profile> profiles)
{
    const std::shared_ptr<PdfDocument> doc = co_await generateBulkCardPdf(std::move(profiles));
    QByteArray bytes = doc->serialize();
    co_return bytes;
}

QCoro::Task<FileSaveResult> downloadIndividualCard(std::shared_ptr<FileSaverService> saver, Profile profile)
{
    // The name has to be built before the profile is moved into the next call, since a moved-from
    // profile may no longer hold its ID.
    const QString name = saveName(generateIndividualFileName(profile.libraryId));
    const QByteArray bytes = co_await generateIndividualCardBytes(std::move(profile));
    FileSaveResult result = co_await saver->saveBytesToDownloads(name, bytes, QStringLiteral("pdf"));
    co_return result;
}

QCoro::Task<FileSaveResult> downloadBulkCards(std::shared_ptr<FileSaverService> saver,
                                              QList<Profile> profiles)
{
    // Tested first, so an empty selection neither reads templates nor reaches the saver.
    if (profiles.isEmpty())
        co_return FileSaveResult::failure(noMembersMessage);
    const QByteArray bytes = co_await generateBulkCardBytes(std::move(profiles));
    // The date in the name is read after the document is built, so it is the day of saving.
    FileSaveResult result = co_await saver->saveBytesToDownloads(
        saveName(generateBulkFileName(QDate::currentDate())), bytes, QStringLiteral("pdf"));
    co_return result;
}

} // namespace LibraryIdCardGenerator
