// The card preview: the flip's side tracking, taps mid-turn, reversals, reduced motion, the
// download notices, and the painted front's QR code.
#include "async/exception.h"
#include "async/testing.h"
#include "core/config/app_assets.h"
#include "core/config/motion.h"
#include "core/services/vesko_notification.h"
#include "core/widgets/app_button.h"
#include "features/admin/widgets/library_id_card_preview_dialog.h"
#include "qr_decode.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTimer>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace {

using pagora::testing::runUntil;
using namespace std::chrono_literals;

// Carries just what the faces need: the batch year and the day of createdAt together give the
// expiry date checked at the end.
Profile member()
{
    Profile p;
    p.id = QStringLiteral("u1");
    p.libraryId = QStringLiteral("2026lib01");
    p.fullName = QStringLiteral("Ayesha Khan");
    p.role = UserRole::student;
    p.batchYear = QStringLiteral("2026");
    p.createdAt = QDateTime(QDate(2025, 8, 15), QTime(10, 0), Qt::LocalTime);
    return p;
}

// Script and record for fakeDownload. A set raise wins over a set answer; with neither, the call
// succeeds under the name at its index.
struct Downloads {
    int calls = 0;
    QStringList names = {QStringLiteral("Vesko_ID_Card_2026lib01.pdf"),
                         QStringLiteral("Vesko_ID_Card_2026lib01_2.pdf")};
    std::optional<FileSaveResult> answer;
    std::optional<QString> raise;
};

// Reads the script through a plain pointer after its pause, so the Downloads object must outlive
// every running call.
QCoro::Task<FileSaveResult> fakeDownload(Downloads *d, Profile)
{
    // The index is taken before the pause, so each call keeps its own name even if another starts
    // meanwhile.
    const int call = d->calls++;
    co_await QCoro::sleepFor(20ms);
    if (d->raise)
        throw pagora::Exception(*d->raise);
    if (d->answer) {
        FileSaveResult r = *d->answer;
        co_return r;
    }
    // value() gives an empty string past the end of the list, so a third call still succeeds,
    // without a name.
    co_return FileSaveResult::succeeded(d->names.value(call), QStringLiteral("/tmp/") + d->names.value(call));
}

struct Fixture {
    Downloads downloads;
    QWidget anchor;
    // A QPointer, as the dialog is deleted after closing; it then reads null, which a test can
    // wait for.
    QPointer<LibraryIdCardPreviewDialog> dialog;
    QList<VeskoNotificationItem> notices;
    QMetaObject::Connection listener;

    explicit Fixture(bool reduceMotion = false)
    {
        AppAssets::setPath(QStringLiteral(PAGORA_SOURCE_ASSETS));
        // Set before the dialog is created, so it is in force from the dialog's first moment.
        Motion::setReduceMotionForTesting(reduceMotion);
        VeskoNotificationService::instance().resetForTesting();
        listener =
            QObject::connect(&VeskoNotificationService::instance(), &VeskoNotificationService::itemEmitted,
                             [this](const VeskoNotificationItem &i) { notices << i; });
        anchor.resize(1000, 800);
        anchor.show();
        dialog = new LibraryIdCardPreviewDialog(
            &anchor, member(), [this](Profile p) { return fakeDownload(&downloads, std::move(p)); });
        dialog->open();
    }
    ~Fixture()
    {
        // The service outlives the fixture that the handler captures.
        QObject::disconnect(listener);
        // Removes the override, so the next test does not inherit this motion setting.
        Motion::setReduceMotionForTesting(std::nullopt);
    }
    // Holds the running turn at `ms` into it.
    void holdAt(int ms) const
    {
        // Pausing first stops the clock, so the position set next stays put however slow the
        // machine is.
        QVariantAnimation *a = dialog->flipController();
        a->pause();
        a->setCurrentTime(ms);
    }
};

TEST(CardPreviewFlip, SideFollowsTheCardEdgeOn)
{
    Fixture f;
    EXPECT_EQ(f.dialog->selectedSide(), 0);
    EXPECT_TRUE(f.dialog->segment(0)->isChecked());
    f.dialog->flipCard();
    ASSERT_EQ(f.dialog->flipController()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(f.dialog->flipController()->duration(), 900);
    // The side switches exactly where the eased value reaches 0.5.
    int switchedAt = -1;
    // Walks the turn in steps of 5 ms and stops at the first one showing the back. Until then the
    // eased value must lie below 0.5, and the check after the loop wants at least 0.5 there, so
    // the switch is pinned from both sides.
    for (int ms = 0; ms <= 900 && switchedAt < 0; ms += 5) {
        f.holdAt(ms);
        if (f.dialog->selectedSide() == 1)
            switchedAt = ms;
        else
            EXPECT_LT(f.dialog->flipValue(), 0.5) << ms;
    }
    ASSERT_GT(switchedAt, 0);
    EXPECT_GE(f.dialog->flipValue(), 0.5);
    EXPECT_TRUE(f.dialog->segment(1)->isChecked());
    EXPECT_FALSE(f.dialog->segment(0)->isChecked());
    // An even turn of 900 ms would be half done at 450 ms; this curve gets there sooner.
    EXPECT_LT(switchedAt, 450) << "emphasized easing: fast middle";
    // The easing's ends.
    const QEasingCurve curve = LibraryIdCardPreviewDialog::emphasizedCurve();
    EXPECT_DOUBLE_EQ(curve.valueForProgress(0), 0);
    EXPECT_DOUBLE_EQ(curve.valueForProgress(1), 1);
}

TEST(CardPreviewFlip, TapMidTurnIgnoredSegmentReverses)
{
    Fixture f;
    f.dialog->flipCard();
    // Early enough that the front is still the selected side.
    f.holdAt(120);
    const double held = f.dialog->controllerValue();
    f.dialog->flipController()->resume();
    f.dialog->flipCard(); // ignored while turning
    // An end value still at 1.0 shows that the second tap neither reversed nor restarted the turn.
    EXPECT_EQ(f.dialog->flipController()->endValue().toDouble(), 1.0);
    f.dialog->flipController()->pause();

    // Choosing the front again runs back from where the card is, for the remaining share.
    ASSERT_EQ(f.dialog->selectedSide(), 0);
    f.dialog->onSegmentChanged(0); // the shown side: nothing happens
    EXPECT_EQ(f.dialog->flipController()->endValue().toDouble(), 1.0);
    // Past the switch, so the back is showing and choosing the front is now a real change.
    f.holdAt(700);
    ASSERT_EQ(f.dialog->selectedSide(), 1);
    const double now = f.dialog->controllerValue();
    f.dialog->onSegmentChanged(0);
    EXPECT_EQ(f.dialog->flipController()->state(), QAbstractAnimation::Running);
    EXPECT_DOUBLE_EQ(f.dialog->flipController()->startValue().toDouble(), now);
    EXPECT_EQ(f.dialog->flipController()->endValue().toDouble(), 0.0);
    // The way back takes its share of the full time: from a controller value of 0.8 it would run
    // 900 * 0.8 = 720 ms. A full 900 ms would make a short return crawl.
    EXPECT_EQ(f.dialog->flipController()->duration(), static_cast<int>(std::lround(900 * now)));
    runUntil([&] { return f.dialog->flipController()->state() == QAbstractAnimation::Stopped; });
    EXPECT_EQ(f.dialog->selectedSide(), 0);
    EXPECT_DOUBLE_EQ(f.dialog->controllerValue(), 0);
    EXPECT_GT(held, 0);
}

// The checks follow the call with no event loop between them, so the side, the value and the
// segment must change within flipCard itself.
TEST(CardPreviewFlip, ReducedMotionJumps)
{
    Fixture f(true);
    f.dialog->flipCard();
    EXPECT_EQ(f.dialog->selectedSide(), 1);
    EXPECT_DOUBLE_EQ(f.dialog->controllerValue(), 1);
    EXPECT_TRUE(f.dialog->segment(1)->isChecked());
    EXPECT_NE(f.dialog->flipController()->state(), QAbstractAnimation::Running);
    // Goes through the button itself, which covers the link from the segments to the flip as well.
    f.dialog->segment(0)->click();
    EXPECT_EQ(f.dialog->selectedSide(), 0);
    EXPECT_DOUBLE_EQ(f.dialog->controllerValue(), 0);
    EXPECT_TRUE(f.dialog->segment(0)->isChecked());
}

TEST(CardPreviewDownload, NoticesForEachOutcome)
{
    struct Case {
        const char *name;
        std::optional<FileSaveResult> answer;
        std::optional<QString> raise;
        VeskoNotificationType type;
        QString text;
    };
    // A missing file name becomes "PDF", a missing failure text becomes a general one, and an
    // exception's text is shown behind its own prefix.
    const Case cases[] = {
        {"saved", std::nullopt, std::nullopt, VeskoNotificationType::success,
         "Library ID card saved as Vesko_ID_Card_2026lib01.pdf."},
        {"savedWithoutName", FileSaveResult{true, {}, {}, {}}, std::nullopt, VeskoNotificationType::success,
         "Library ID card saved as PDF."},
        {"saveFailed", FileSaveResult::failure("Disk full"), std::nullopt, VeskoNotificationType::error,
         "Disk full"},
        {"saveFailedSilently", FileSaveResult{false, {}, {}, {}}, std::nullopt, VeskoNotificationType::error,
         "Failed to save ID card."},
        {"buildRaised", std::nullopt,
         QStringLiteral("Could not read the card template assets/images/front.png"),
         VeskoNotificationType::error,
         "Error generating ID card: Could not read the card template assets/images/front.png"},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.downloads.answer = c.answer;
        f.downloads.raise = c.raise;
        f.dialog->handleDownload();
        // The download runs up to its pause inside handleDownload, so the busy state can be read
        // without waiting.
        EXPECT_TRUE(f.dialog->isGenerating()) << c.name;
        EXPECT_EQ(f.dialog->downloadButton()->text(), "Generating PDF...") << c.name;
        EXPECT_FALSE(f.dialog->downloadButton()->isEnabled()) << c.name;
        // The call count of 1 below proves that this second request was dropped rather than
        // queued.
        f.dialog->handleDownload(); // one at a time
        runUntil([&] { return !f.notices.isEmpty(); });
        EXPECT_EQ(f.downloads.calls, 1) << c.name;
        EXPECT_FALSE(f.dialog->isGenerating()) << c.name;
        EXPECT_TRUE(f.dialog->downloadButton()->isEnabled()) << c.name;
        EXPECT_EQ(f.notices.front().type, c.type) << c.name;
        EXPECT_EQ(f.notices.front().message, c.text) << c.name;
        // The preview stays open after success and failure alike, so the card can be downloaded
        // again.
        EXPECT_TRUE(f.dialog->isOpen()) << c.name;
    }
}

TEST(CardPreviewDownload, TwiceInARowAndClosedMidway)
{
    Fixture f;
    f.dialog->handleDownload();
    runUntil([&] { return f.notices.size() == 1; });
    f.dialog->handleDownload();
    runUntil([&] { return f.notices.size() == 2; });
    EXPECT_EQ(f.notices[1].message, "Library ID card saved as Vesko_ID_Card_2026lib01_2.pdf.");

    f.dialog->handleDownload();
    // The download is still in its 20 ms pause when the dialog closes, so its result arrives with
    // no dialog left to show it.
    f.dialog->reject();
    runUntil([&] { return f.dialog.isNull(); });
    // Longer than the 20 ms pause, so a late notice would have come by now. It also lets the
    // coroutine finish before the fixture it points into is gone.
    QTest::qWait(60);
    EXPECT_EQ(f.downloads.calls, 3) << "the download runs on";
    EXPECT_EQ(f.notices.size(), 2) << "and shows nothing";
}

TEST(CardPreviewFaces, FrontCarriesTheCodeAndFacesMatchTheDocument)
{
    // The date passed in lies in 2030, yet the expiry is 15 Aug 2028: batch year 2026 plus two,
    // with day and month from createdAt. The passed date must not show through when the profile
    // has its own.
    const LibraryIdCardFaceData data =
        LibraryIdCardPreviewDialog::faceData(member(), QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
    EXPECT_EQ(data.expiryText, "15 Aug 2028");
    EXPECT_EQ(data.roleLabel, "STUDENT");
    EXPECT_EQ(data.qrPayload, R"({"lib_id":"2026lib01"})");
    AppAssets::setPath(QStringLiteral(PAGORA_SOURCE_ASSETS));
    const QImage front = LibraryIdCardView::renderFront(data, 480);
    // The height follows the card's proportions: 480 * 153 / 243 is about 302.
    EXPECT_EQ(front.size(), QSize(480, 302));
    EXPECT_EQ(decodeQr(front), R"({"lib_id":"2026lib01"})");
    EXPECT_TRUE(decodeQr(LibraryIdCardView::renderBack(data, 480)).isEmpty());

    // A grab of the dialog's card at rest decodes too.
    Fixture f;
    // Lets pending layout and paint events run, so the grab shows the card at its final size.
    QApplication::processEvents();
    EXPECT_EQ(decodeQr(f.dialog->cardView()->grab().toImage()), R"({"lib_id":"2026lib01"})");
}

} // namespace
