#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <string>

// A sheet that cannot be read. what() is "FormatException: " + message, the text the import
// tabs show unchanged.
class SheetFormatError : public std::exception {
public:
    explicit SheetFormatError(QString message);
    const QString &message() const noexcept { return m_message; }
    QString toString() const { return QStringLiteral("FormatException: ") + m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

using SheetRows = QList<QStringList>;

// Reads CSV and XLSX sheets into rows of trimmed cell texts and writes XLSX templates. Stateless.
class BulkFileParser {
public:
    BulkFileParser() = delete;

    // Limits against hostile files: the file itself, one inflated archive part, and the cells
    // of the result (padding included).
    static constexpr qint64 maxFileBytes = 50LL * 1024 * 1024;
    static constexpr qint64 maxPartBytes = 100LL * 1024 * 1024;
    static constexpr qint64 maxCells = 10'000'000;
    static constexpr int maxColumnIndex = 16383; // XFD

    // By the lower-cased name's ending: ".csv" or ".xlsx"; anything else is a format error.
    static SheetRows parseFileBytes(const QByteArray &bytes, const QString &fileName);
    // Strict UTF-8, else ISO-8859-1; a leading byte-order mark is dropped.
    static SheetRows parseCsv(const QByteArray &bytes);
    static SheetRows parseCsvString(const QString &text);
    // The first worksheet (sheet1.xml, else the first worksheet entry) with its shared strings.
    static SheetRows parseXlsx(const QByteArray &bytes);
    // Digits dropped, letters read base 26 (A = 0, AA = 26); none gives 0. Values past the
    // last column saturate at maxColumnIndex + 1.
    static int columnLetterToIndex(const QString &reference);
    static int columnLetterToIndex(QStringView reference);

    // One named sheet: a bold white header on dark green, then the rows; a double value is a
    // number cell, anything else a text cell. Raises SheetFormatError when writing fails.
    static QByteArray createXlsxTemplate(const QStringList &headers, const QList<QVariantList> &rows,
                                         const QString &sheetName);

    // Full cell text after trimming white space and U+FEFF at both ends.
    static QString trimCell(const QString &text);
};
