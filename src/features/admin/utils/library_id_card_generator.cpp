#include "features/admin/utils/library_id_card_generator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

namespace LibraryIdCardGenerator {

namespace {

// The year of four leading digits, when it lies in 2000..2100.
std::optional<int> leadingYear(const QString &text)
{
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
    if (month == 2 && day == 29 && !QDate::isLeapYear(year))
        day = 28;
    return QDate(year, month, day);
}

} // namespace

QString generateQrPayload(const QString &libraryId)
{
    const QJsonObject payload{{QStringLiteral("lib_id"), libraryId.trimmed()}};
    return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

QString roleLabel(UserRole role)
{
    return role == UserRole::student ? QStringLiteral("STUDENT") : QStringLiteral("FACULTY");
}

QDateTime getAuthoritativeRegistrationDate(const Profile &profile, const QDateTime &now)
{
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
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("dd MMM yyyy"));
}

QString generateIndividualFileName(const QString &libraryId)
{
    static const QRegularExpression unsafe(QStringLiteral("[^a-zA-Z0-9_-]"));
    QString id = libraryId;
    return QStringLiteral("Vesko_ID_Card_") + id.replace(unsafe, QStringLiteral("_")) +
           QStringLiteral(".pdf");
}

QString generateBulkFileName(const QDate &today)
{
    return QStringLiteral("Vesko_Bulk_ID_Cards_") + today.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".pdf");
}

} // namespace LibraryIdCardGenerator
