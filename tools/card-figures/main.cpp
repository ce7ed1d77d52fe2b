// pagora-card-figures [--pdf <file>]
// Prints the build times of card documents and of a flip frame; --pdf also writes a combined
// document of three members.
#include "core/config/app_assets.h"
#include "features/admin/utils/library_id_card_generator.h"
#include "features/admin/widgets/library_id_card_preview_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace Card = LibraryIdCardGenerator;

namespace {

// Members differ only in their numbers: sample(3) has the id "id3" and the library ID "2026lib03",
// padded to two digits. All else is fixed, creation date included, so timings compare like with
// like.
Profile sample(int n)
{
    Profile p;
    p.id = QStringLiteral("id%1").arg(n);
    p.libraryId = QStringLiteral("2026lib%1").arg(n, 2, 10, QLatin1Char('0'));
    p.fullName = QStringLiteral("Ayesha Khan Siddiqui");
    p.role = UserRole::student;
    p.department = QStringLiteral("Computer Science");
    p.batchYear = QStringLiteral("2026");
    p.createdAt = QDateTime(QDate(2025, 8, 15), QTime(10, 0));
    return p;
}

// Works on its own copy, so the caller's order is kept. An odd count gives the true middle (61
// values, index 30); an even one gives the upper of the two middle values (50 values, index 25).
// An empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform when the application object is built, so this must come first. A
    // platform already set in the environment is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // An asset path that is already set wins; the path compiled in is only the fallback.
    if (AppAssets::path().isEmpty())
        AppAssets::setPath(QStringLiteral(PAGORA_SOURCE_ASSETS));
    const QStringList args = app.arguments();
    const qsizetype pdf = args.indexOf(QStringLiteral("--pdf"));
    // indexOf gives -1 when the option is absent, and index 0 is the program name. With a file
    // name after it, the document is written and the program ends here without timing anything;
    // without one, the timings run.
    if (pdf > 0 && pdf + 1 < args.size()) {
        QFile f(args[pdf + 1]);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(QCoro::waitFor(Card::generateBulkCardBytes({sample(1), sample(2), sample(3)})));
        return 0;
    }

    // The median of 50 builds keeps a slow first one from deciding the figure.
    std::vector<double> single;
    qsizetype bytes = 0;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        bytes = QCoro::waitFor(Card::generateIndividualCardBytes(sample(1))).size();
        single.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("one card document built and serialised: median %.1f ms of 50 (%lld bytes)\n", median(single),
                static_cast<long long>(bytes));

    QList<Profile> members;
    for (int i = 0; i < 15; ++i)
        members << sample(i);
    QElapsedTimer bulk;
    bulk.start();
    bytes = QCoro::waitFor(Card::generateBulkCardBytes(members)).size();
    std::printf("combined document of 15 members: %.1f ms (%lld bytes)\n", bulk.nsecsElapsed() / 1e6,
                static_cast<long long>(bytes));

    LibraryIdCardView view(LibraryIdCardPreviewDialog::faceData(sample(1), QDateTime::currentDateTime()));
    view.resize(520, view.heightForWidth(520));
    QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);
    // A 480 px card with 20 px on either side fills the 520 px view; dividing by the aspect gives
    // its height.
    const QRectF card(20, 60, 480, 480 / LibraryIdCardView::aspect);
    std::vector<double> frames;
    // Both ends are included, so 61 frames run from 0 through 0.5 at frame 30 to 1.
    for (int i = 0; i <= 60; ++i) {
        view.setValue(i / 60.0);
        target.fill(Qt::white);
        QElapsedTimer t;
        t.start();
        QPainter p(&target);
        view.paintCard(p, card);
        // Ended inside the timed span, and before the next frame fills and paints the same image.
        p.end();
        frames.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf(
        "one 480 px flip frame painted offscreen: median %.2f ms of 61, slowest %.2f ms (the two face "
        "renders)\n",
        median(frames), *std::max_element(frames.begin(), frames.end()));
    return 0;
}
