// pagora-certificate-figures [--pdf <file>] [--long-notes]
// Prints the build times of certificates and of a bulk ZIP; --pdf also writes one certificate.
#include "features/admin/services/clearance_bulk_download_service.h"
#include "features/admin/utils/clearance_certificate_generator.h"

#include "async/detach.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Builds an approved record whose id and library id depend on n, so a batch has distinct entries:
// 31 gives an id ending in 000000000031 and the library id 2025lib31.
ClearanceRecord sample(int n, bool longNotes)
{
    ClearanceRecord r;
    r.id = QStringLiteral("6f1c2d3e-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
    r.userFullName = QStringLiteral("Meera Nair");
    r.userLibraryId = QStringLiteral("2025lib%1").arg(n, 2, 10, QLatin1Char('0'));
    r.userRole = QStringLiteral("STUDENT");
    r.userDepartment = QStringLiteral("Physics");
    r.userBatchYear = QStringLiteral("2025");
    r.status = ClearanceStatus::approved;
    r.startedAt = QDateTime::currentDateTime().addDays(-3);
    r.completedAt = QDateTime::currentDateTime();
    r.approvedByName = QStringLiteral("Desk Officer");
    // 715 repeats of the seven-character "remark " make 5,005 characters, cut to exactly 5,000.
    r.notes = longNotes ? QString(QStringLiteral("remark ")).repeated(715).left(5000)
                        : QStringLiteral("Cleared after the audit of the reference section.");
    return r;
}

// Keeps the ZIP in memory instead of writing it.
class NullSaver : public FileSaverService {
public:
    // Only the byte count is kept, and success is reported so that the service sees a completed
    // save without any disk time in the figure.
    QCoro::Task<FileSaveResult> saveBytesToDownloads(QString name, QByteArray bytes, QString) override
    {
        size = bytes.size();
        co_return FileSaveResult::succeeded(name, QString());
    }
    QCoro::Task<FileSaveResult> saveCsvToDownloads(QString, QString) override { co_return FileSaveResult(); }
    qsizetype size = 0;
};

// The locals live in the coroutine's frame, so the progress callback can refer to them across the
// co_await.
QCoro::Task<> bulk()
{
    auto saver = std::make_shared<NullSaver>();
    DefaultClearanceBulkDownloadService service(saver);
    QList<ClearanceRecord> records;
    for (int i = 0; i < 500; ++i)
        records << sample(i, false);
    QElapsedTimer total, gap;
    qint64 largestGap = 0;
    total.start();
    gap.start();
    // restart() returns the time since the previous call and resets the clock. Calls at 5, 17 and
    // 20 ms would leave a largest gap of 12 ms; the stretch after the last call is not counted.
    const BulkDownloadResult r = co_await service.downloadBulkCertificates(
        records, [&](int, int) { largestGap = std::max(largestGap, gap.restart()); });
    std::printf("500-certificate ZIP: %lld ms in all, largest gap between progress calls %lld ms, "
                "%d entries, %lld bytes\n",
                static_cast<long long>(total.elapsed()), static_cast<long long>(largestGap), r.successCount,
                static_cast<long long>(saver->size));
    // Ends the app.exec() in main, which has nothing else to stop it.
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool longNotes = args.contains(QStringLiteral("--long-notes"));
    const qsizetype pdf = args.indexOf(QStringLiteral("--pdf"));
    // Index 0 is the program's own name and -1 means the option is absent. A --pdf with no file
    // after it falls through to the timings.
    if (pdf > 0 && pdf + 1 < args.size()) {
        QFile f(args[pdf + 1]);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(ClearanceCertificateGenerator::certificateBytes(sample(31, longNotes)));
        return 0;
    }
    QList<double> times;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        const QByteArray bytes = ClearanceCertificateGenerator::certificateBytes(sample(i, false));
        // The sample is taken before the emptiness check, so it covers the building alone.
        times << t.nsecsElapsed() / 1e6;
        if (bytes.isEmpty())
            return 1;
    }
    // Sorting puts the slowest last and makes times[100] the upper of the two middle values of
    // 200.
    std::sort(times.begin(), times.end());
    std::printf("one certificate built and serialised: median %.2f ms of 200 (max %.2f ms)\n", times[100],
                times.last());
    // Starting from a zero timer means bulk() runs inside the event loop; a quit() made before
    // exec() would have no effect and the program would not end.
    QTimer::singleShot(0, [] { pagora::detach(bulk()); });
    return app.exec();
}
