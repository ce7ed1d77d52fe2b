#pragma once

#include "features/auth/models/profile.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The library ID card's rules, shared by the card document and its preview. Pure: the clock
// comes in as an argument.
namespace LibraryIdCardGenerator {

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

} // namespace LibraryIdCardGenerator
