#pragma once

#include "features/admin/models/clearance_models.h"
#include "features/admin/services/file_saver_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <memory>

class PdfDocument;

// The one-page A4 no-dues certificate of an approved clearance.
class ClearanceCertificateGenerator {
public:
    static inline const QString fallbackSignatory = QStringLiteral("Authorised Library Officer");

    // Lays the page out; does not look at the status. Untitled: no information dictionary.
    static QCoro::Task<std::shared_ptr<PdfDocument>> generateCertificatePdf(ClearanceRecord record);
    // Raises pagora::Exception for a record that is not approved.
    static QCoro::Task<QByteArray> generateCertificateBytes(ClearanceRecord record);
    // Raises pagora::Exception for a record that is not approved; a failed save is the result.
    static QCoro::Task<FileSaveResult> downloadCertificate(std::shared_ptr<FileSaverService> saver,
                                                           ClearanceRecord record);

    // The synchronous core of the three above.
    static QByteArray certificateBytes(const ClearanceRecord &record);
    // "Vesko_Clearance_" + cleaned Library ID (else id) + "_" + yyyyMMdd + ".pdf".
    static QString generateCertificateFileName(const ClearanceRecord &record);
    // The cleaned Library ID (else id) that the file name is built from.
    static QString fileNameStem(const ClearanceRecord &record);
    static QString sanitizeFilename(const QString &text);
    // completedAt, else startedAt.
    static QDateTime certificateDate(const ClearanceRecord &record);
    // "MMMM d, yyyy" in English.
    static QString certificateDateText(const ClearanceRecord &record);
    // The detail rows the page shows, label and value.
    static QList<std::pair<QString, QString>> detailRows(const ClearanceRecord &record);

private:
    static void layOut(PdfDocument &doc, const ClearanceRecord &record);
};
