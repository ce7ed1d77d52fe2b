/*
 * Turns approved clearance records into certificates, packs them into one ZIP in memory and hands
 * the bytes to the file saver. downloadBulkCertificates filters the records, generates the
 * certificates one after another under unique entry names, and encodeZip builds the archive in a
 * libzip buffer and reads it back. A certificate that throws is counted and skipped, whereas a
 * libzip error ends the whole download with an exception.
 */
#include "features/admin/services/clearance_bulk_download_service.h"

#include "async/exception.h"
#include "features/admin/utils/clearance_certificate_generator.h"

#include <QCoroTimer>
#include <QSet>
#include <zip.h>

namespace {

// For errors before an archive exists. The text is copied first because zip_error_fini may free
// the string that zip_error_strerror returned.
[[noreturn]] void zipFailure(const QString &step, zip_error_t *error)
{
    const QString text = QString::fromUtf8(zip_error_strerror(error));
    zip_error_fini(error);
    throw pagora::Exception(QStringLiteral("ZIP ") + step + QStringLiteral(" failed: ") + text);
}

} // namespace

DefaultClearanceBulkDownloadService::DefaultClearanceBulkDownloadService(
    std::shared_ptr<FileSaverService> saver)
    : fileSaver(std::move(saver))
{
}

QByteArray DefaultClearanceBulkDownloadService::encodeZip(const QList<ZipEntry> &entries,
                                                          const QDateTime &modified)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        zipFailure(QStringLiteral("buffer"), &error);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        // A failed open has not taken over the buffer, so it is still freed here.
        zip_source_free(buffer);
        zipFailure(QStringLiteral("open"), &error);
    }
    zip_source_keep(buffer); // read back after the archive is closed

    const time_t stamp = static_cast<time_t>(modified.toSecsSinceEpoch());
    // The low 32 bits of the time, stored below with the lowest byte first: 0x01020304 becomes 04
    // 03 02 01 after the flag byte.
    const quint32 seconds = static_cast<quint32>(stamp);
    // Extended timestamp: flags (modification time present) and the time, little-endian.
    const zip_uint8_t extra[5] = {
        1, static_cast<zip_uint8_t>(seconds & 0xFF), static_cast<zip_uint8_t>((seconds >> 8) & 0xFF),
        static_cast<zip_uint8_t>((seconds >> 16) & 0xFF), static_cast<zip_uint8_t>((seconds >> 24) & 0xFF)};
    // For errors once the archive is open. The text is copied before zip_discard destroys the
    // archive and its error. zip_discard drops the archive's reference to the buffer,
    // zip_source_free the one kept above.
    auto fail = [&](const QString &step) {
        zip_error_t *e = zip_get_error(archive);
        const QString text = QString::fromUtf8(zip_error_strerror(e));
        zip_discard(archive);
        zip_source_free(buffer);
        zip_error_fini(&error);
        throw pagora::Exception(QStringLiteral("ZIP ") + step + QStringLiteral(" failed: ") + text);
    };
    for (const ZipEntry &entry : entries) {
        // The bytes stay owned by `entries` until zip_close has read them.
        zip_source_t *data = zip_source_buffer(archive, entry.bytes.constData(),
                                               static_cast<zip_uint64_t>(entry.bytes.size()), 0);
        if (!data)
            fail(QStringLiteral("entry"));
        const QByteArray name = entry.name.toUtf8();
        const zip_int64_t index = zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8);
        // After a successful add the archive owns `data`, so it is freed here for a failed add
        // alone. A name already in the archive makes the add fail, which is why the entries need
        // unique names.
        if (index < 0) {
            zip_source_free(data);
            fail(QStringLiteral("entry"));
        }
        const auto i = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, 0) != 0 ||
            zip_file_set_mtime(archive, i, stamp, 0) != 0 ||
            zip_file_extra_field_set(archive, i, 0x5455, ZIP_EXTRA_FIELD_NEW, extra, sizeof extra,
                                     ZIP_FL_LOCAL | ZIP_FL_CENTRAL) != 0)
            fail(QStringLiteral("entry"));
    }
    // A failed zip_close leaves the archive open, so fail() can still discard it.
    if (zip_close(archive) != 0)
        fail(QStringLiteral("write"));

    QByteArray bytes;
    if (zip_source_open(buffer) != 0) {
        zip_source_free(buffer);
        throw pagora::Exception(QStringLiteral("ZIP read failed"));
    }
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    if (size > 0) {
        bytes.resize(static_cast<qsizetype>(size));
        const zip_int64_t read = zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(size));
        // A short read trims the array and a failed one empties it; downloadBulkCertificates
        // reports an empty array as a compression failure.
        bytes.resize(read > 0 ? static_cast<qsizetype>(read) : 0);
    }
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

QCoro::Task<BulkDownloadResult>
DefaultClearanceBulkDownloadService::downloadBulkCertificates(QList<ClearanceRecord> records,
                                                              Progress onProgress)
{
    QList<ClearanceRecord> approved;
    for (const ClearanceRecord &r : records) {
        if (r.status == ClearanceStatus::approved)
            approved.append(r);
    }
    BulkDownloadResult result;
    if (approved.isEmpty()) {
        // With nothing approved, the whole input counts as failed; an empty list gives 0 and the
        // same message.
        result.failedCount = static_cast<int>(records.size());
        result.errorMessage = QStringLiteral("No approved clearance records provided for bulk download.");
        co_return result;
    }

    // Records that are not approved start the failed count. Of 5 records with 3 approved and one
    // of those throwing, 3 end up failed and 2 succeeded.
    int failed = static_cast<int>(records.size() - approved.size());
    int succeeded = 0;
    QSet<QString> used;
    QList<ZipEntry> entries;
    const int total = static_cast<int>(approved.size());
    for (int i = 0; i < total; ++i) {
        const ClearanceRecord &record = approved[i];
        try {
            QByteArray bytes = co_await ClearanceCertificateGenerator::generateCertificateBytes(record);
            QString name = ClearanceCertificateGenerator::generateCertificateFileName(record);
            // The archive refuses duplicate names, so a repeated one is rebuilt with a number,
            // starting at 2 and counting up until it is free: the third certificate of the same
            // name ends in "_3.pdf".
            if (used.contains(name)) {
                const QString stem = QStringLiteral("Vesko_Clearance_") +
                                     ClearanceCertificateGenerator::fileNameStem(record) + QLatin1Char('_') +
                                     ClearanceCertificateGenerator::certificateDate(record).toString(
                                         QStringLiteral("yyyyMMdd"));
                for (int n = 2;; ++n) {
                    name = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".pdf");
                    if (!used.contains(name))
                        break;
                }
            }
            used.insert(name);
            entries.append({name, bytes});
            ++succeeded;
        } catch (const std::exception &) {
            ++failed;
        }
        // Failures are reported too, so the progress reaches `total`, the number of approved
        // records. onProgress is called without a test and must hold a function.
        onProgress(i + 1, total);
        // Lets the progress text repaint between certificates.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }

    result.failedCount = failed;
    if (succeeded == 0) {
        result.errorMessage = QStringLiteral("Failed to generate any clearance certificates.");
        co_return result;
    }
    const QByteArray zip = encodeZip(entries, QDateTime::currentDateTime());
    if (zip.isEmpty()) {
        result.errorMessage = QStringLiteral("Failed to compress clearance certificates into ZIP.");
        co_return result;
    }
    const QString zipName = QStringLiteral("Vesko_Clearance_Certificates_") +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const FileSaveResult saved =
        co_await fileSaver->saveBytesToDownloads(zipName, zip, QStringLiteral("zip"));
    // Set before the save is judged: after a failed save it still tells how many certificates were
    // made, and `success` tells whether the file was saved.
    result.successCount = succeeded;
    if (saved.success) {
        result.success = true;
        result.fileName = saved.fileName;
    } else {
        result.errorMessage =
            saved.errorMessage.value_or(QStringLiteral("Failed to save ZIP file to Downloads folder."));
    }
    co_return result;
}
