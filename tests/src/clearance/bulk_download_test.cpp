// Bulk certificates: which records go in, entry names, progress, the saver's outcome, and the
// archive read back with unzip and zipinfo.
#include "async/testing.h"
#include "features/admin/services/clearance_bulk_download_service.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Stands in for the Downloads folder: it keeps what it was given and answers as failWith dictates.
class RecordingSaver : public FileSaverService {
public:
    QCoro::Task<FileSaveResult> saveBytesToDownloads(QString fileName, QByteArray bytes,
                                                     QString extension) override
    {
        names << fileName;
        extensions << extension;
        saved = bytes;
        // Success reports the given name plus ".zip", which is why the tests expect that suffix on
        // the result's fileName.
        FileSaveResult r =
            failWith ? FileSaveResult::failure(*failWith)
                     : FileSaveResult::succeeded(fileName + QStringLiteral(".zip"), QStringLiteral("/x"));
        // An empty failWith means a failure with no message at all, the case in which the service
        // must supply its own text.
        if (failWith && failWith->isEmpty())
            r.errorMessage.reset();
        co_return r;
    }
    QCoro::Task<FileSaveResult> saveCsvToDownloads(QString, QString) override { co_return FileSaveResult(); }

    QStringList names, extensions;
    QByteArray saved;
    // Unset means success, a text means failure with that message, and a set but empty string
    // means failure without one.
    std::optional<QString> failWith;
};

ClearanceRecord record(const QString &id, const QString &libraryId, ClearanceStatus status)
{
    ClearanceRecord r;
    r.id = id;
    r.userLibraryId = libraryId;
    r.userFullName = QStringLiteral("Member ") + id;
    r.status = status;
    r.startedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    // The completion date is what appears in the entry names, as 20260305.
    r.completedAt = QDateTime(QDate(2026, 3, 5), QTime(15, 30));
    return r;
}

QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // Waits at most 30 seconds. A tool that cannot be started leaves the text empty, so the checks
    // on its output fail rather than hang.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

class BulkDownloadTest : public ::testing::Test {
protected:
    void SetUp() override { pagora::testing::ensureApplication(); }
    BulkDownloadResult run(const QList<ClearanceRecord> &records)
    {
        return pagora::testing::runTask(
            service.downloadBulkCertificates(records, [this](int done, int total) {
                progress.append({done, total});
            }));
    }
    // Declared before the service, which is initialised from it. Both share the object, so a test
    // can set failWith before a run and read the recorded calls after it.
    std::shared_ptr<RecordingSaver> saver = std::make_shared<RecordingSaver>();
    DefaultClearanceBulkDownloadService service{saver};
    // Not cleared by run, so a second run in the same test would append to the first one's steps.
    QList<std::pair<int, int>> progress;
};

TEST_F(BulkDownloadTest, ApprovedRecordsOnlyWithNumberedRepeats)
{
    // Taken before the run to give a lower bound for the times in the archive's name and entries.
    const QDateTime before = QDateTime::currentDateTime();
    const BulkDownloadResult r = run({
        record("a", "2025lib31", ClearanceStatus::approved),
        record("p1", "2025lib40", ClearanceStatus::pending),
        record("b", "2025lib31", ClearanceStatus::approved),
        record("c", "2025lib31", ClearanceStatus::approved),
        record("p2", "2025lib41", ClearanceStatus::rejected),
        record("d", "2025lib32", ClearanceStatus::approved),
    });
    EXPECT_TRUE(r.success);
    // Four of the six records are approved. The pending and the rejected one count as failed, not
    // as skipped.
    EXPECT_EQ(r.successCount, 4);
    EXPECT_EQ(r.failedCount, 2);
    EXPECT_FALSE(r.errorMessage);
    // The total is the four approved records, not the six passed in, and one step is reported
    // after another up to 4 of 4.
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    ASSERT_EQ(saver->names.size(), 1);
    EXPECT_TRUE(saver->names[0].startsWith(QStringLiteral("Vesko_Clearance_Certificates_")));
    // The prefix "Vesko_Clearance_Certificates_" is 29 characters long, so the time starts at
    // index 29.
    const QDateTime named = QDateTime::fromString(saver->names[0].mid(29), QStringLiteral("yyyyMMdd_HHmmss"));
    EXPECT_GE(named.secsTo(QDateTime::currentDateTime()), 0);
    EXPECT_LE(before.secsTo(named), 1);
    EXPECT_EQ(saver->extensions[0], "zip");
    EXPECT_EQ(r.fileName, saver->names[0] + ".zip");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.zip"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(saver->saved);
    // Closing flushes the data, which must be on disk before the tools open the path.
    f.close();
    const QString test = tool(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    EXPECT_TRUE(test.contains(QStringLiteral("No errors detected"))) << test.toStdString();
    const QString listing = tool(QStringLiteral("zipinfo"), {QStringLiteral("-1"), path});
    // The option -1 prints bare names in archive order. Records a, b and c share a library id and
    // a date, so the second and third get _2 and _3, while d has its own id and stays unnumbered.
    EXPECT_EQ(
        listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        (QStringList{"Vesko_Clearance_2025lib31_20260305.pdf", "Vesko_Clearance_2025lib31_20260305_2.pdf",
                     "Vesko_Clearance_2025lib31_20260305_3.pdf", "Vesko_Clearance_2025lib32_20260305.pdf"}));
    const QString verbose = tool(QStringLiteral("zipinfo"), {QStringLiteral("-v"), path});
    // The verbose listing repeats these lines for each entry, so four matches mean all four
    // entries are deflated and carry the extended timestamp.
    EXPECT_EQ(verbose.count(QStringLiteral("compression method:                             deflated")), 4)
        << verbose.toStdString();
    EXPECT_EQ(verbose.count(QStringLiteral("ID 0x5455 (universal time)")), 4) << verbose.toStdString();
    // The extended timestamp keeps the exact second, which the DOS time may round to an even one.
    const QRegularExpression unixTime(
        QStringLiteral("UT extra field modtime\\):\\s*(\\d{4} \\w{3} +\\d+ \\d\\d:\\d\\d:\\d\\d) local"));
    // Only the first entry's time is read.
    const QRegularExpressionMatch m = unixTime.match(verbose);
    ASSERT_TRUE(m.hasMatch()) << verbose.toStdString();
    // simplified() joins the double space that can stand before a one-digit day, and the C locale
    // reads English month names whatever the machine's language.
    const QDateTime stamped =
        QLocale::c().toDateTime(m.captured(1).simplified(), QStringLiteral("yyyy MMM d HH:mm:ss"));
    ASSERT_TRUE(stamped.isValid()) << m.captured(1).toStdString();
    EXPECT_LE(std::abs(stamped.secsTo(named)), 1);
    EXPECT_LE(before.secsTo(stamped), 1);
    // secsTo drops fractions toward zero, so a whole-second stamp of 10:00:00 against a start of
    // 10:00:00.700 gives 0, not -1.
    EXPECT_GE(before.secsTo(stamped), 0);
}

TEST_F(BulkDownloadTest, NothingApprovedIsRefusedAtOnce)
{
    const BulkDownloadResult r =
        run({record("p", "x", ClearanceStatus::pending), record("n", "y", ClearanceStatus::notInitiated)});
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.successCount, 0);
    EXPECT_EQ(r.failedCount, 2);
    EXPECT_EQ(r.errorMessage, "No approved clearance records provided for bulk download.");
    // With nothing to certify, neither the progress callback nor the saver is called.
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(saver->names.isEmpty());
}

TEST_F(BulkDownloadTest, SaverFailureKeepsTheCounts)
{
    saver->failWith = QStringLiteral("Disk full");
    BulkDownloadResult r =
        run({record("a", "x", ClearanceStatus::approved), record("p", "y", ClearanceStatus::pending)});
    EXPECT_FALSE(r.success);
    // The certificate was made before the save failed, so it still counts as a success although
    // the whole run does not.
    EXPECT_EQ(r.successCount, 1);
    EXPECT_EQ(r.failedCount, 1);
    EXPECT_EQ(r.errorMessage, "Disk full");
    EXPECT_FALSE(r.fileName);

    // A set but empty string makes the saver drop its message, and the service's own wording is
    // expected instead.
    saver->failWith = QString();
    r = run({record("a", "x", ClearanceStatus::approved)});
    EXPECT_EQ(r.errorMessage, "Failed to save ZIP file to Downloads folder.");
}

} // namespace
