/*
 * Builds small XLSX files in memory for the reader tests. The XML helpers wrap row or string
 * fragments in their root elements, workbook() names the parts, and zipOf() packs them with libzip
 * and returns the bytes. Fragments are inserted unescaped, so a caller can pass broken XML on
 * purpose but must escape ordinary text itself.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <zip.h>

// A ZIP archive of the given entries, in order, built in a temporary folder and read back.
inline QByteArray zipOf(const QList<QPair<QString, QByteArray>> &entries)
{
    // Removes the folder and the archive in it on return, also when an exception is thrown.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("f.zip")));
    int error = 0;
    zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("zip_open failed");
    for (const auto &entry : entries) {
        // The archive reads the bytes at close and frees its copy then.
        void *copy = std::malloc(std::max<size_t>(1, entry.second.size()));
        std::memcpy(copy, entry.second.constData(), entry.second.size());
        // The final 1 hands the malloc'd copy to libzip, which releases it with free(). The copy
        // must not be freed here or come from new.
        zip_source_t *source = zip_source_buffer(archive, copy, entry.second.size(), 1);
        zip_file_add(archive, entry.first.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    }
    // libzip writes the file only at this point, so the read below has to come after it.
    if (zip_close(archive) != 0)
        throw std::runtime_error("zip_close failed");
    QFile file(dir.filePath(QStringLiteral("f.zip")));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

inline QByteArray sheetXml(const QByteArray &rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

inline QByteArray sharedXml(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
           items + "</sst>";
}

// A workbook with a first worksheet and, when given, shared strings.
inline QByteArray workbook(const QByteArray &rows, const QByteArray &shared = {})
{
    QList<QPair<QString, QByteArray>> entries{{QStringLiteral("[Content_Types].xml"), "<Types/>"}};
    // Empty shared strings leave the whole part out, which gives a workbook without a string
    // table.
    if (!shared.isEmpty())
        entries.append({QStringLiteral("xl/sharedStrings.xml"), sharedXml(shared)});
    entries.append({QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml(rows)});
    return zipOf(entries);
}
