#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <state/state.h>

// The outcome of one save; the saver reports failures here instead of raising.
struct FileSaveResult {
    bool success = false;
    std::optional<QString> filePath;
    std::optional<QString> fileName;
    std::optional<QString> errorMessage;

    static FileSaveResult succeeded(const QString &fileName, const QString &filePath)
    {
        return {true, filePath, fileName, std::nullopt};
    }
    static FileSaveResult failure(const QString &errorMessage) { return {false, {}, {}, errorMessage}; }
};

// Writes files for the user into the Downloads folder under a name that never replaces a file.
class FileSaverService {
public:
    virtual ~FileSaverService() = default;
    // `extension` without the point ("pdf"); a leading point is ignored, and a name that already
    // ends in it (any case) does not get it twice. Never raises.
    virtual QCoro::Task<FileSaveResult> saveBytesToDownloads(QString fileName, QByteArray bytes,
                                                             QString extension) = 0;
    // The text as UTF-8 without a byte-order mark, extension "csv". Never raises.
    virtual QCoro::Task<FileSaveResult> saveCsvToDownloads(QString fileName, QString text) = 0;
    // As saveCsvToDownloads, for secrets: the file is created readable and writable by its owner
    // only (mode 0600). Never raises.
    virtual QCoro::Task<FileSaveResult> saveOwnerOnlyCsvToDownloads(QString fileName, QString text)
    {
        return saveCsvToDownloads(std::move(fileName), std::move(text));
    }
};

class DirectDownloadsFileSaverService : public FileSaverService {
public:
    QCoro::Task<FileSaveResult> saveBytesToDownloads(QString fileName, QByteArray bytes,
                                                     QString extension) override;
    QCoro::Task<FileSaveResult> saveCsvToDownloads(QString fileName, QString text) override;
    QCoro::Task<FileSaveResult> saveOwnerOnlyCsvToDownloads(QString fileName, QString text) override;

    // The XDG Downloads folder when it exists, else "Downloads" in the home folder when it
    // exists, else the Documents folder (created when missing). Raises pagora::Exception
    // "Could not resolve or access Downloads folder: ..." when none can be used.
    static QString resolveDownloadsDirectory();
    // The first of base.ext, base_2.ext, base_3.ext ... that names no file in `folder`.
    static QString resolveUniqueFilename(const QString &fileName, const QString &folder,
                                         const QString &extension);

private:
    static FileSaveResult save(const QString &fileName, const QByteArray &bytes, QString extension,
                               bool ownerOnly = false);
};

inline const auto fileSaverServiceProvider = pagora::state::Provider<std::shared_ptr<FileSaverService>>(
    [](const pagora::state::Ref &) -> std::shared_ptr<FileSaverService> {
        static const auto service = std::make_shared<DirectDownloadsFileSaverService>();
        return service;
    });
