#pragma once

#include "features/admin/models/clearance_models.h"
#include "features/admin/services/file_saver_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <state/state.h>

struct BulkDownloadResult {
    bool success = false;
    int successCount = 0;
    int failedCount = 0;
    std::optional<QString> fileName;
    std::optional<QString> errorMessage;
};

class ClearanceBulkDownloadService {
public:
    using Progress = std::function<void(int processed, int total)>;
    virtual ~ClearanceBulkDownloadService() = default;
    // The certificates of the approved records in one ZIP in Downloads. Failures are results;
    // only an error while encoding the ZIP is raised.
    virtual QCoro::Task<BulkDownloadResult> downloadBulkCertificates(QList<ClearanceRecord> records,
                                                                     Progress onProgress) = 0;
};

class DefaultClearanceBulkDownloadService : public ClearanceBulkDownloadService {
public:
    struct ZipEntry {
        QString name;
        QByteArray bytes;
    };

    explicit DefaultClearanceBulkDownloadService(std::shared_ptr<FileSaverService> fileSaver);
    QCoro::Task<BulkDownloadResult> downloadBulkCertificates(QList<ClearanceRecord> records,
                                                             Progress onProgress) override;

    // Deflated entries with UTF-8 names, each stamped `modified` (DOS time and the extended
    // timestamp, which keeps the exact second). Raises pagora::Exception on a libzip error.
    static QByteArray encodeZip(const QList<ZipEntry> &entries, const QDateTime &modified);

    const std::shared_ptr<FileSaverService> fileSaver;
};

inline const auto clearanceBulkDownloadServiceProvider =
    pagora::state::Provider<std::shared_ptr<ClearanceBulkDownloadService>>(
        [](const pagora::state::Ref &ref) -> std::shared_ptr<ClearanceBulkDownloadService> {
            return std::make_shared<DefaultClearanceBulkDownloadService>(ref.watch(fileSaverServiceProvider));
        });
