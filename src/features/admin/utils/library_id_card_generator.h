#pragma once

#include "features/admin/services/file_saver_service.h"
#include "features/admin/utils/pdf_document.h"
#include "features/auth/models/profile.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

// The library ID card: its rules, shared with the preview (pure: the clock comes in as an
// argument), and the CR80 document, two pages per member over the two template images.
namespace LibraryIdCardGenerator {

inline const PdfColor charcoal = PdfColor::hex(0x242C28);
inline const PdfColor mutedGrey = PdfColor::hex(0x6B7280);
inline const PdfColor primaryGreen = PdfColor::hex(0x015B3D);
inline const PdfColor deepGreen = PdfColor::hex(0x013B2A);
inline const PdfColor mint = PdfColor::hex(0xD9EFE4);
inline const PdfColor lightBorder = PdfColor::hex(0xE2E8F0);

// CR80 in points, landscape.
inline constexpr double pageWidth = 243;
inline constexpr double pageHeight = 153;

inline const QString frontTemplateAsset = QStringLiteral("assets/images/front.png");
inline const QString backTemplateAsset = QStringLiteral("assets/images/back.png");
inline const QString noMembersMessage = QStringLiteral("No members selected for bulk generation.");

// The three lines of the back page's terms box.
QStringList cardTerms();

// {"lib_id":"<the Library ID, trimmed, as stored>"}, compact.
QString generateQrPayload(const QString &libraryId);

// "STUDENT" for students, "FACULTY" for every other role.
QString roleLabel(UserRole role);

// From the batch year (2000..2100) with createdAt's month and day, else createdAt, else the
// Library ID's year, else `now`. A 29 February in a year without one becomes 28 February.
QDateTime getAuthoritativeRegistrationDate(const Profile &profile, const QDateTime &now);

// The same day two years on (29 February to 28 February when the year has none), at midnight.
QDate calculateExpiryDate(const QDate &date);

// "dd MMM yyyy" with English month abbreviations: "05 Mar 2028".
QString formatExpiryDate(const QDate &date);

// "Vesko_ID_Card_<id with [^a-zA-Z0-9_-] as _>.pdf".
QString generateIndividualFileName(const QString &libraryId);
// "Vesko_Bulk_ID_Cards_<yyyy-MM-dd>.pdf".
QString generateBulkFileName(const QDate &today);

// The bytes of an asset under the module's assets folder; raises pagora::Exception when it is
// missing or unreadable.
QByteArray readAsset(const QString &assetName);
QCoro::Task<QByteArray> loadFrontTemplateBytes();
QCoro::Task<QByteArray> loadBackTemplateBytes();

// Appends the member's front page and then back page; `now` decides the expiry when nothing
// else does. Each call embeds the templates anew.
void addCardPages(PdfDocument &doc, const Profile &profile, const QByteArray &frontTemplate,
                  const QByteArray &backTemplate, const QDateTime &now);

// Titled "Pagora ID Card - <Library ID>". Raise pagora::Exception on a template or writer failure.
QCoro::Task<std::shared_ptr<PdfDocument>> generateIndividualCardPdf(Profile profile);
QCoro::Task<QByteArray> generateIndividualCardBytes(Profile profile);
// Titled "Pagora Bulk ID Cards": member k on pages 2k-1 (front) and 2k (back).
QCoro::Task<std::shared_ptr<PdfDocument>> generateBulkCardPdf(QList<Profile> profiles);
QCoro::Task<QByteArray> generateBulkCardBytes(QList<Profile> profiles);

// Build and save into Downloads; a failed save is the result, a failed build raises. An empty
// list reads nothing and fails with noMembersMessage.
QCoro::Task<FileSaveResult> downloadIndividualCard(std::shared_ptr<FileSaverService> saver, Profile profile);
QCoro::Task<FileSaveResult> downloadBulkCards(std::shared_ptr<FileSaverService> saver,
                                              QList<Profile> profiles);

} // namespace LibraryIdCardGenerator
