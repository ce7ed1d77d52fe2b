/*
 * Exercises the shared widgets and helpers one at a time, without a backend or a router: gradient
 * slots, cover sizes and loading, buttons, the top bar, obscured text, skeleton animation,
 * external links and theme blending. The table-driven tests set inputs beside expected results and
 * print the failing row's input or name. Notices and link opening go through process-wide state,
 * so the link test resets the notification service for each row and clears its replacement opener
 * at the end.
 */
#include "async/testing.h"
#include "core/services/vesko_notification.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/category_book_cover.h"
#include "core/widgets/category_gradient_resolver.h"
#include "core/widgets/legal_url_launcher.h"

#include "core/widgets/screen_top_bar.h"
#include "core/widgets/skeleton_box.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using Opt = std::optional<QString>;

// An empty optional means that the text is absent, which is a different input from a blank text;
// the table has rows for both.
struct GradientCase {
    const char *name;
    Opt code, id, categoryName;
    int slot;
};

TEST(CategoryGradientResolver, ResolvesSlots)
{
    // Slot of "computer" through the hash, worked out independently of the code under test.
    const auto hashSlot = [](const char *text) {
        // This is 32-bit FNV-1a, started from its offset basis and multiplied by its prime. The
        // unsigned type provides the wrap-around modulo 2^32 that the hash relies on.
        quint32 h = 2166136261u;
        for (const char *p = text; *p; ++p) {
            // Plain char may be signed; without the cast a byte above 127 would be sign-extended
            // and disturb the upper bits of the hash.
            h ^= quint32(static_cast<unsigned char>(*p));
            h *= 16777619u;
        }
        // The hash is read as a signed number and its absolute value taken in 64 bits, where
        // negating the smallest 32-bit value cannot overflow. For "abc" the hash is 440920331,
        // which leaves 11 modulo 12. A hash of 4294967295 would read as -1 and give slot 1, while
        // an unsigned remainder would give 3.
        const qint64 v = qint32(h);
        return int((v < 0 ? -v : v) % 12);
    };
    // Together the rows fix the order of decision: a keyword in the name, then one in the code,
    // then a hash in which the code comes before the id, and slot 10 when no text is left. Texts
    // are trimmed and lower-cased first, so "XYZ" hashes as "xyz".
    const GradientCase cases[] = {
        {"keyword name with spaces", {}, {}, QStringLiteral(" Poetry "), 4},
        {"two-word keyword", {}, {}, QStringLiteral("Computer Science"), 3},
        {"no keyword hashes", {}, {}, QStringLiteral("Computer"), hashSlot("computer")},
        {"nothing at all", {}, {}, {}, 10},
        {"blank texts read as none", QStringLiteral("  "), QStringLiteral(""), QStringLiteral(" "), 10},
        {"abc hashes to 11", {}, {}, QStringLiteral("abc"), 11},
        {"code keyword decides", QStringLiteral("cs"), {}, QStringLiteral("Computer"), 3},
        {"name keyword wins over code", QStringLiteral("cs"), {}, QStringLiteral("History"), 2},
        {"id is never a keyword", {}, QStringLiteral("fiction"), {}, hashSlot("fiction")},
        {"code hashes before id", QStringLiteral("XYZ"), QStringLiteral("abc"), {}, hashSlot("xyz")},
    };
    for (const GradientCase &c : cases)
        EXPECT_EQ(CategoryGradientResolver::slotFor(c.code, c.id, c.categoryName), c.slot) << c.name;
    EXPECT_EQ(CategoryGradientResolver::resolve({}, {}, {}).start, QColor(0x192A32));
}

TEST(CategoryBookCover, SizeClasses)
{
    using S = CategoryBookCover::SizeClass;
    // The rows sit on the boundaries. A height of 68 or a width of 50 is enough on its own for
    // tiny, 51 by 69 is just past both, and a height of 110 is still small while 111 is regular.
    const struct {
        qreal w, h;
        S expected;
    } cases[] = {
        {120, 68, S::tiny},  {50, 200, S::tiny},    {51, 69, S::small},
        {51, 110, S::small}, {51, 111, S::regular},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CategoryBookCover::sizeClassFor(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(CategoryBookCover, BlankOrFailingAddressShowsPlaceholder)
{
    // An address made only of spaces counts as no address, so no load starts and the placeholder
    // is there from the beginning.
    CategoryBookCover blank({.imageUrl = QStringLiteral("   "), .height = 120});
    EXPECT_FALSE(blank.isLoading());
    EXPECT_TRUE(blank.showsPlaceholder());

    // Nothing listens on port 9 of the loopback: the load fails.
    CategoryBookCover failing({.imageUrl = QStringLiteral("http://127.0.0.1:9/cover.png"), .height = 120});
    // The load has already started in the constructor, but its failure arrives through the event
    // loop, so a spy attached now still catches it.
    QSignalSpy failed(&failing, &CategoryBookCover::imageFailed);
    EXPECT_TRUE(failing.isLoading());
    pagora::testing::runUntil([&] { return !failed.isEmpty(); });
    EXPECT_TRUE(failing.showsPlaceholder());
}

TEST(AppButton, LoadingIgnoresPresses)
{
    AppButton button(QStringLiteral("Save"));
    QSignalSpy clicked(&button, &AppButton::clicked);
    button.resize(200, 48);
    button.show();
    button.setLoading(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
    button.setLoading(false);
    // The same click now gets through, which shows that the earlier count of 0 came from the
    // loading state and not from a click that missed the button.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(ScreenTopBar, BackPressAsksToGoBackAndActionsEndTheBar)
{
    for (const auto alignment :
         {ScreenTopBar::TitleAlignment::leading, ScreenTopBar::TitleAlignment::centred}) {
        ScreenTopBar bar(QStringLiteral("About"), QStringLiteral("Back to Profile"), alignment);
        QSignalSpy back(&bar, &ScreenTopBar::backRequested);
        // Created without a parent; the bar adopts it, as the parentWidget check below confirms,
        // and so deletes it as its child.
        auto *action = new QToolButton;
        bar.addTrailingAction(action);
        bar.resize(400, 56);
        bar.show();
        QTest::mouseClick(bar.backButton(), Qt::LeftButton);
        EXPECT_EQ(back.count(), 1);
        EXPECT_EQ(bar.title(), QStringLiteral("About"));
        const QLabel *title = bar.findChild<QLabel *>();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(action->parentWidget(), &bar);
        EXPECT_GE(action->geometry().left(), title->geometry().right());
        // The bar is 400 wide, so the action's right edge may lie at 392 at most.
        EXPECT_LE(action->geometry().right(), bar.width() - 8);
    }
}

TEST(AppTextField, ObscuredShowsBullets)
{
    AppTextField field(QStringLiteral("Password"), true);
    EXPECT_EQ(field.echoMode(), QLineEdit::Password);
    field.setText(QStringLiteral("secret1"));
    // One bullet for each of the seven characters. QLineEdit takes its password character from the
    // style, so this also pins which character is shown.
    EXPECT_EQ(field.displayText(), QString(7, QChar(0x2022)));
    field.setObscured(false);
    EXPECT_EQ(field.displayText(), QStringLiteral("secret1"));
}

TEST(SkeletonBox, AnimatesOnlyWhileShown)
{
    SkeletonBox box(std::nullopt, 16, 8);
    EXPECT_FALSE(box.isAnimating());
    box.show();
    EXPECT_TRUE(box.isAnimating());
    box.hide();
    EXPECT_FALSE(box.isAnimating());
}

// Collects the notices raised while it lives.
struct NoticeRecorder {
    // The service is a single shared instance. Resetting it before connecting means that nothing
    // raised up to that point is recorded here.
    NoticeRecorder()
    {
        VeskoNotificationService::instance().resetForTesting();
        connection =
            QObject::connect(&VeskoNotificationService::instance(), &VeskoNotificationService::itemEmitted,
                             [this](const VeskoNotificationItem &i) { items << i; });
    }
    // The lambda captures this and the connection has no receiver object to end it, so without the
    // disconnect the service would go on calling into a destroyed recorder.
    ~NoticeRecorder() { QObject::disconnect(connection); }
    // Turns the event loop before reading, so that notices emitted only after the triggering call
    // has returned are included.
    QStringList messages()
    {
        pagora::testing::runUntil([] { return true; });
        QCoreApplication::processEvents();
        QStringList out;
        for (const auto &i : items)
            out << i.message;
        return out;
    }
    QList<VeskoNotificationItem> items;
    QMetaObject::Connection connection;
};

TEST(LegalUrlLauncher, OpensOnlyWebAddresses)
{
    struct Case {
        const char *url;
        std::function<bool(const QUrl &)> opener;
        bool answer;
        const char *notice; // nullptr: none
        int opened;
    };
    int opened = 0;
    auto ok = [&](const QUrl &) {
        ++opened;
        return true;
    };
    auto refuse = [&](const QUrl &) {
        ++opened;
        return false;
    };
    // An exception from the opener must not leave openUrl: it becomes a false answer with a notice
    // of its own, different from the one for a plain refusal.
    auto fail = [&](const QUrl &) -> bool {
        ++opened;
        throw std::runtime_error("no browser");
    };
    // The opened column separates two kinds of failure. An address that is not http or https is
    // turned away before the opener is called, giving 0, while an opener that refuses or throws
    // was called once, giving 1.
    const Case cases[] = {
        {"https://pagora.example.org/privacy-policy.html", ok, true, nullptr, 1},
        {"http://pagora.example.org/terms-of-service/", ok, true, nullptr, 1},
        {"ftp://pagora.example.org/file", ok, false, "Unable to open the requested link.", 0},
        {"javascript:alert(1)", ok, false, "Unable to open the requested link.", 0},
        {"file:///etc/passwd", ok, false, "Unable to open the requested link.", 0},
        {"not a url", ok, false, "Unable to open the requested link.", 0},
        {"", ok, false, "Unable to open the requested link.", 0},
        {"https://pagora.example.org/x", refuse, false,
         "Could not open browser. Please visit: https://pagora.example.org/x", 1},
        {"https://pagora.example.org/y", fail, false,
         "Unable to open link. Please check your network or browser settings.", 1},
    };
    for (const Case &c : cases) {
        NoticeRecorder notices;
        // The three openers share this counter by reference, so it starts again for each row.
        opened = 0;
        LegalUrlLauncher::setOpenerForTesting(c.opener);
        EXPECT_EQ(LegalUrlLauncher::openUrl(QString::fromLatin1(c.url)), c.answer) << c.url;
        EXPECT_EQ(opened, c.opened) << c.url;
        const QStringList shown = notices.messages();
        if (c.notice)
            EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.notice)}) << c.url;
        else
            EXPECT_TRUE(shown.isEmpty()) << c.url;
    }
    LegalUrlLauncher::setOpenerForTesting({});
}

TEST(AppButton, ReadsAsAButtonThatCanBePressed)
{
    AppButton link(QStringLiteral("Privacy Policy"), AppButton::Variant::text);
    QSignalSpy clicked(&link, &AppButton::clicked);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&link);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Privacy Policy"));
    ASSERT_NE(a->actionInterface(), nullptr);
    // Presses through the accessibility interface, the way assistive technology does, and must end
    // in the same clicked signal as a mouse press.
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 1);
    link.setLoading(true); // a loading button ignores presses
    link.click();
    EXPECT_EQ(clicked.count(), 1);
}

TEST(GlowThemeData, LerpBlendsOnlyTheGradient)
{
    GlowThemeData from = AppTheme::lightTheme().glow;
    GlowThemeData to;
    to.gradientTop = QColor(0, 0, 0);
    to.gradientBottom = QColor(0, 0, 0);
    // Halfway to black a red of about 0.5 means that the light theme's top colour starts near 1.0.
    // The shadow colour is compared with the one in from, because shadows are carried over and not
    // mixed.
    const GlowThemeData mid = from.lerp(to, 0.5);
    EXPECT_NEAR(mid.gradientTop.redF(), 0.5, 0.01);
    EXPECT_EQ(mid.shadows.size(), 4);
    EXPECT_EQ(mid.shadows[1][0].color, from.shadows[1][0].color);
    EXPECT_EQ(mid.shadows[1][0].blur, 24);
}

} // namespace
