// The no-dues certificate: its name, the page's text and the file's fonts and information,
// read back with the poppler tools.
#include "async/exception.h"
#include "async/testing.h"
#include "features/admin/utils/clearance_certificate_generator.h"
#include "features/admin/utils/pdf_document.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The common starting point: an approved record with no department, batch or notes. Tests change
// only the fields they are about.
ClearanceRecord approved()
{
    ClearanceRecord r;
    r.id = QStringLiteral("6f1c2d3e-0000-4000-8000-000000000031");
    r.userFullName = QStringLiteral("Meera Nair");
    r.userLibraryId = QStringLiteral("2025lib31");
    r.userRole = QStringLiteral("student");
    r.status = ClearanceStatus::approved;
    r.startedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    r.completedAt = QDateTime(QDate(2026, 3, 5), QTime(15, 30));
    r.approvedByName = QStringLiteral("Desk Officer");
    return r;
}

// Puts the bytes in a temporary file and runs poppler tools on it. The file lives as long as this
// object, because the directory is removed with it.
class CertificateFile {
public:
    explicit CertificateFile(const QByteArray &bytes)
    {
        path = dir.filePath(QStringLiteral("c.pdf"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The QFile closes, and so flushes, when the constructor ends, before any tool can be run
        // on the path.
        f.write(bytes);
    }
    QString run(const QString &tool, QStringList args)
    {
        QProcess p;
        args << path;
        // pdftotext takes the output name after the input, and "-" sends the text to standard
        // output. Without it the text would go to a file beside the PDF and the result here would
        // be empty.
        if (tool == QLatin1String("pdftotext"))
            args << QStringLiteral("-");
        p.start(tool, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QTemporaryDir dir;
    QString path;
};

TEST(CertificateName, CleaningAndFileNames)
{
    struct Case {
        QString text;
        QString cleaned;
    };
    // Spaces, tabs, line breaks and the characters barred in file names turn into underscores, and
    // a run of them into one. Outer spaces are trimmed first, so "   " has nothing left and
    // becomes "document", while "/ /" keeps its slashes and becomes "_".
    const Case cases[] = {
        {"  two  words ", "two_words"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"x__y", "x_y"},
        {"tab\there\nline", "tab_here_line"},
        {"   ", "document"},
        {"/ /", "_"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClearanceCertificateGenerator::sanitizeFilename(c.text), c.cleaned) << c.text.toStdString();

    ClearanceRecord r = approved();
    EXPECT_EQ(ClearanceCertificateGenerator::generateCertificateFileName(r),
              "Vesko_Clearance_2025lib31_20260305.pdf");
    // Without a completion date the start date is used, both in the file name and in the printed
    // date, so March 5 turns into March 1.
    r.completedAt.reset();
    EXPECT_EQ(ClearanceCertificateGenerator::generateCertificateFileName(r),
              "Vesko_Clearance_2025lib31_20260301.pdf");
    EXPECT_EQ(ClearanceCertificateGenerator::certificateDateText(r), "March 1, 2026");
    // An empty and an absent library id both fall back to the record's id.
    r.userLibraryId = QString();
    EXPECT_EQ(ClearanceCertificateGenerator::generateCertificateFileName(r),
              "Vesko_Clearance_" + r.id + "_20260301.pdf");
    r.userLibraryId.reset();
    EXPECT_EQ(ClearanceCertificateGenerator::generateCertificateFileName(r),
              "Vesko_Clearance_" + r.id + "_20260301.pdf");
    // A blank id is not empty, so it is not replaced by the record's id. It goes through the
    // cleaning and comes out as "document".
    r.userLibraryId = QStringLiteral("   ");
    EXPECT_EQ(ClearanceCertificateGenerator::generateCertificateFileName(r),
              "Vesko_Clearance_document_20260301.pdf");
}

TEST(Certificate, OnlyApprovedRecordsAreCertified)
{
    pagora::testing::ensureApplication();
    // Covers the three statuses other than approved that this test names, with the rest of the
    // record left valid, so the status alone causes the refusal.
    for (const ClearanceStatus status :
         {ClearanceStatus::pending, ClearanceStatus::rejected, ClearanceStatus::notInitiated}) {
        ClearanceRecord r = approved();
        r.status = status;
        try {
            pagora::testing::runTask(ClearanceCertificateGenerator::generateCertificateBytes(r));
            // Reached only if no exception was thrown, so a missing refusal fails the test instead
            // of passing unnoticed.
            ADD_FAILURE() << "certified";
        } catch (const pagora::Exception &e) {
            EXPECT_EQ(e.message(), "Cannot generate certificate bytes: record status is " +
                                       ClearanceStatuses::label(status) +
                                       ". Only APPROVED clearances are certifiable.");
        }
        try {
            // The download has its own check and its own opening words in the message, though the
            // rest of the sentence is the same.
            pagora::testing::runTask(ClearanceCertificateGenerator::downloadCertificate(
                std::make_shared<DirectDownloadsFileSaverService>(), r));
            ADD_FAILURE() << "downloaded";
        } catch (const pagora::Exception &e) {
            EXPECT_EQ(e.message(), "Cannot download clearance certificate: record status is " +
                                       ClearanceStatuses::label(status) +
                                       ". Only APPROVED clearances are certifiable.");
        }
    }
}

TEST(Certificate, FontsPageAndNoInformationDictionary)
{
    ClearanceRecord r = approved();
    r.notes = QStringLiteral("Cleared after the audit of the reference section.");
    const QByteArray bytes = ClearanceCertificateGenerator::certificateBytes(r);
    // A certificate carries no information dictionary, so neither its key nor a producer may occur
    // anywhere in the bytes.
    EXPECT_FALSE(bytes.contains("/Producer"));
    EXPECT_FALSE(bytes.contains("/Info"));
    CertificateFile file(bytes);

    const QString fonts = file.run(QStringLiteral("pdffonts"), {});
    // The first two lines of pdffonts are the column headings and a row of dashes.
    QStringList rows = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QStringList names;
    for (const QString &row : rows) {
        const QStringList cols = row.simplified().split(QLatin1Char(' '));
        names << cols.value(0);
        EXPECT_TRUE(row.contains(QStringLiteral("WinAnsi"))) << row.toStdString();
        // The type "Type 1" contains a space, so columns are counted from the end. In "Helvetica
        // Type 1 WinAnsi no no no 7 0" there are nine parts, and index 4 is the embedded flag,
        // followed by two more flags and the two-part object number.
        EXPECT_EQ(cols.value(cols.size() - 5), "no") << "embedded: " << row.toStdString();
    }
    // Sorted so that the order in which the file lists its fonts does not matter.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Helvetica", "Helvetica-Bold", "Helvetica-Oblique"}))
        << fonts.toStdString();

    const QString info = file.run(QStringLiteral("pdfinfo"), {});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    // This is A4 in points.
    EXPECT_TRUE(info.contains(QStringLiteral("595.28 x 841.89 pts"))) << info.toStdString();
    for (const char *key : {"Producer:", "Title:", "Author:", "CreationDate:"})
        EXPECT_FALSE(info.contains(QLatin1String(key))) << key << "\n" << info.toStdString();
}

TEST(Certificate, TitledDocumentCarriesItsInformation)
{
    // Giving the document a title is what brings the information dictionary, in contrast to the
    // certificate above.
    PdfDocument doc(QStringLiteral("Library ID Card - 2025LIB31"));
    doc.addPage();
    doc.drawText(PdfFont::regular, 12, PdfColor::hex(0), 40, 60, QStringLiteral("card"));
    CertificateFile file(doc.serialize());
    // ISO dates can be parsed by Qt::ISODate whatever the machine's locale.
    const QString info = file.run(QStringLiteral("pdfinfo"), {QStringLiteral("-isodates")});
    EXPECT_TRUE(
        info.contains(QRegularExpression(QStringLiteral("Author:\\s+Orvianta Campus Central Library\\n"))))
        << info.toStdString();
    EXPECT_TRUE(
        info.contains(QRegularExpression(QStringLiteral("Title:\\s+Library ID Card - 2025LIB31\\n"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Producer:\\s+\\S"))));
    const QRegularExpressionMatch date =
        QRegularExpression(QStringLiteral("CreationDate:\\s+(\\S+)")).match(info);
    ASSERT_TRUE(date.hasMatch()) << info.toStdString();
    const QDateTime created = QDateTime::fromString(date.captured(1), Qt::ISODate);
    // secsTo compares moments in time, so the zone in which the date was printed makes no
    // difference. Two minutes leave room for a slow run.
    EXPECT_LT(std::abs(created.secsTo(QDateTime::currentDateTimeUtc())), 120)
        << date.captured(1).toStdString();
    QFile raw(file.path);
    raw.open(QIODevice::ReadOnly);
    // Only the first two characters of the formatted date are compared, so the check covers the
    // key and the start of the date string, not the time itself.
    EXPECT_TRUE(raw.readAll().contains("/CreationDate (" + PdfDocument::pdfDate(created).toLatin1().left(2)));
}

TEST(Certificate, PageTextWithFiveOrSevenRows)
{
    ClearanceRecord five = approved();
    // With no approver's name the signature falls back to "Authorised Library Officer", which is
    // in the list below.
    five.approvedByName.reset();
    const QString text5 = CertificateFile(ClearanceCertificateGenerator::certificateBytes(five))
                              .run(QStringLiteral("pdftotext"), {QStringLiteral("-layout")});
    for (const char *expected :
         {"CAMPUS CENTRAL LIBRARY", "LIBRARY NO DUES CLEARANCE CERTIFICATE", "TO WHOM IT MAY CONCERN",
          "Full Name", "Meera Nair", "2025LIB31", "STUDENT", "APPROVED & CLEARED", "March 5, 2026",
          "OFFICIAL SEAL", "Authorised Library Officer", "Authorised Signatory",
          "Generated via Pagora Institutional Archive System",
          "Record Ref: 6f1c2d3e-0000-4000-8000-000000000031"})
        EXPECT_TRUE(text5.contains(QLatin1String(expected))) << expected << "\n" << text5.toStdString();
    // A missing department, batch or note leaves out its label as well, rather than printing an
    // empty row.
    EXPECT_FALSE(text5.contains(QStringLiteral("Department")));
    EXPECT_FALSE(text5.contains(QStringLiteral("Batch / Class")));
    EXPECT_FALSE(text5.contains(QStringLiteral("Official Remarks")));
    EXPECT_EQ(ClearanceCertificateGenerator::detailRows(five).size(), 5);

    ClearanceRecord seven = approved();
    // Department and batch are the two optional rows that take the table from five to seven.
    seven.userDepartment = QStringLiteral("Physics");
    seven.userBatchYear = QStringLiteral("2025");
    // The name row stays even without a value and shows an em dash, so the row count is not
    // affected.
    seven.userFullName.reset();
    // Notes of spaces only still count as present, so the remarks heading is expected, unlike in
    // the first record where notes are unset.
    seven.notes = QStringLiteral("   ");
    const QString text7 = CertificateFile(ClearanceCertificateGenerator::certificateBytes(seven))
                              .run(QStringLiteral("pdftotext"), {QStringLiteral("-layout")});
    for (const char *expected :
         {"Department", "Physics", "Batch / Class", "2025", "\u2014", "Official Remarks:", "Desk Officer"})
        EXPECT_TRUE(text7.contains(QString::fromUtf8(expected))) << expected << "\n" << text7.toStdString();
    EXPECT_EQ(ClearanceCertificateGenerator::detailRows(seven).size(), 7);
}

TEST(Certificate, LongRemarksAndNamesStayOnThePage)
{
    ClearanceRecord r = approved();
    // "remark " is 7 characters, so 715 repeats make 5005, cut to 5000. That leaves 714 whole
    // words, and a count below 700 at the end shows that the remarks were shortened on the page.
    r.notes = QString(QStringLiteral("remark ")).repeated(715).left(5000);
    // The name is 300 characters and the officer's 240, far more than one line can hold.
    r.userFullName = QString(QStringLiteral("Very Long Name ")).repeated(20);
    r.approvedByName = QString(QStringLiteral("Officer ")).repeated(30);
    CertificateFile file(ClearanceCertificateGenerator::certificateBytes(r));
    const QString info = file.run(QStringLiteral("pdfinfo"), {});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    // Text that left the page would not be extracted from inside the crop box.
    const QString text = file.run(QStringLiteral("pdftotext"), {});
    // The reference and the signature line must survive even when the remarks take all the room
    // they can get.
    EXPECT_TRUE(text.contains(QStringLiteral("Record Ref: ") + r.id)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Authorised Signatory")));
    // The ellipsis marks where text was cut.
    EXPECT_TRUE(text.contains(QStringLiteral("\u2026")));
    EXPECT_LT(text.count(QStringLiteral("remark")), 700);
}

TEST(Certificate, TextOutsideWinAnsiPrintsAQuestionMark)
{
    // Each character becomes one byte: é is E9, the em dash 97 and the euro sign 80. The
    // Devanagari letter has no place in WinAnsi and becomes a question mark, so the length in
    // characters is kept.
    EXPECT_EQ(PdfDocument::toWinAnsi(QStringLiteral("Jos\u00e9 \u2014 \u0928 \u20AC")),
              QByteArray("Jos\xE9 \x97 ? \x80"));
}

} // namespace
