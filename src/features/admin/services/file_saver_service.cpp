/*
 * Turns a file name and its content into a new file in the Downloads folder without replacing an
 * existing one. The coroutines all go through save, which does its work before they first return,
 * so the calling thread waits for the disk. save checks the name, finds the folder, tries numbered
 * names until one can be created, and turns exceptions into a failure result.
 */
#include "features/admin/services/file_saver_service.h"

#include "async/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace {

QString stemOf(const QString &fileName, const QString &extension)
{
    // Cuts the extension off so that a number can go before it: "List.CSV" with "csv" loses its
    // last 3 + 1 characters and gives "List", while "List" stays as it is.
    QString base = fileName.trimmed();
    if (base.toLower().endsWith(QLatin1Char('.') + extension))
        base.chop(extension.size() + 1);
    return base;
}

QString candidateName(const QString &base, const QString &extension, int n)
{
    // Number 1 is the plain name, so the series runs a.csv, a_2.csv, a_3.csv.
    if (n < 2)
        return base + QLatin1Char('.') + extension;
    return base + QLatin1Char('_') + QString::number(n) + QLatin1Char('.') + extension;
}

bool isDirectory(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString DirectDownloadsFileSaverService::resolveDownloadsDirectory()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (isDirectory(downloads))
        return downloads;
    const QString home = QDir::homePath();
    // Qt gives the root path when it knows no home folder, so the root does not count as one.
    if (!home.isEmpty() && home != QDir::rootPath() && isDirectory(home + QStringLiteral("/Downloads")))
        return home + QStringLiteral("/Downloads");
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        throw pagora::Exception(QStringLiteral("Could not resolve or access Downloads folder: ") +
                                QStringLiteral("no Documents folder is known"));
    if (!QDir().mkpath(documents))
        throw pagora::Exception(QStringLiteral("Could not resolve or access Downloads folder: ") +
                                QStringLiteral("cannot create ") + documents);
    return documents;
}

QString DirectDownloadsFileSaverService::resolveUniqueFilename(const QString &fileName, const QString &folder,
                                                               const QString &extension)
{
    const QString base = stemOf(fileName, extension);
    // The answer holds only for the moment of the test; save therefore runs its own search
    // together with the creation.
    for (int n = 1;; ++n) {
        const QString name = candidateName(base, extension, n);
        if (!QFileInfo::exists(folder + QLatin1Char('/') + name))
            return name;
    }
}

FileSaveResult DirectDownloadsFileSaverService::save(const QString &fileName, const QByteArray &bytes,
                                                     QString extension, bool ownerOnly)
{
    try {
        // A separator could lead the path out of the folder, so both kinds are refused.
        if (fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')))
            return FileSaveResult::failure(QStringLiteral("Invalid file name: ") + fileName);
        if (extension.startsWith(QLatin1Char('.')))
            extension.remove(0, 1);
        const QString folder = resolveDownloadsDirectory();
        const QString base = stemOf(fileName, extension);
        // The name test and the creation are one step (NewOnly): a save that lost the name to
        // another one meanwhile takes the next number.
        for (int n = 1;; ++n) {
            const QString name = candidateName(base, extension, n);
            const QString path = folder + QLatin1Char('/') + name;
            if (QFileInfo::exists(path))
                continue;
            QFile file(path);
            // The owner-only mode is given to open itself, so the file does not exist with wider
            // rights even for a moment.
            const bool opened = ownerOnly ? file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                                                      QFile::ReadOwner | QFile::WriteOwner)
                                          : file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
            if (!opened) {
                // If the name exists now, another writer took it and the next number is tried.
                // Otherwise the cause lies elsewhere, such as a folder without write access, and
                // going on would never end.
                if (QFileInfo::exists(path))
                    continue;
                return FileSaveResult::failure(file.errorString());
            }
            // flush has to come before fsync, which can only bring to disk what has left Qt's own
            // buffer.
            const bool written =
                file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
            // Taken before close, which resets the error text.
            const QString error = file.errorString();
            file.close();
            if (!written || file.error() != QFileDevice::NoError) {
                // A partly written file must not stay behind looking like a finished one.
                QFile::remove(path);
                return FileSaveResult::failure(error);
            }
            return FileSaveResult::succeeded(name, path);
        }
    } catch (const std::exception &e) {
        return FileSaveResult::failure(pagora::displayErrorText(e));
    }
}

QCoro::Task<FileSaveResult>
DirectDownloadsFileSaverService::saveBytesToDownloads(QString fileName, QByteArray bytes, QString extension)
{
    FileSaveResult result = save(fileName, bytes, extension);
    co_return result;
}

QCoro::Task<FileSaveResult> DirectDownloadsFileSaverService::saveCsvToDownloads(QString fileName,
                                                                                QString text)
{
    FileSaveResult result = save(fileName, text.toUtf8(), QStringLiteral("csv"));
    co_return result;
}

QCoro::Task<FileSaveResult> DirectDownloadsFileSaverService::saveOwnerOnlyCsvToDownloads(QString fileName,
                                                                                         QString text)
{
    FileSaveResult result = save(fileName, text.toUtf8(), QStringLiteral("csv"), true);
    co_return result;
}
