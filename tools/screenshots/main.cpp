// Renders the main screens offscreen, one PNG per screen name.
#include "app/offline_status_tag.h"
#include "app/vesko_notification_host.h"
#include "core/config/app_assets.h"
#include "core/theme/app_theme.h"
#include "features/about/about_vesko_screen.h"
#include "features/admin/screens/admin_shell.h"
#include "features/admin/screens/placeholder_page.h"
#include "features/auth/screens/change_password_screen.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/screens/member_change_password_screen.h"
#include "features/auth/screens/splash_screen.h"
#include "features/onboarding/onboarding_screen.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMap>
#include <QPainter>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

Profile sampleAdmin()
{
    Profile p;
    p.id = QStringLiteral("u1");
    p.libraryId = QStringLiteral("admin01");
    p.fullName = QStringLiteral("Amara Okafor");
    p.role = UserRole::admin;
    p.isActive = true;
    return p;
}

struct Shot {
    QSize size;
    std::function<QWidget *()> build;
    std::function<void(QWidget *)> prepare = {};
};

QMap<QString, Shot> shots()
{
    QMap<QString, Shot> m;
    m["splash"] = {{1280, 720}, [] { return new SplashScreen; }};
    m["splash_error"] = {
        {1280, 720}, [] {
            auto *s = new SplashScreen;
            AuthState st;
            st.status = AuthStatus::error;
            st.errorMessage = QStringLiteral(
                "Library backend service is not initialized. Please check network/configuration and retry.");
            s->setAuthState(st);
            return s;
        }};
    for (int i = 0; i < 3; ++i) {
        m[QStringLiteral("onboarding_%1").arg(i + 1)] = {{1280, 720}, [i] {
                                                             auto *o = new OnboardingScreen;
                                                             for (int k = 0; k < i; ++k)
                                                                 o->goToNextPage();
                                                             return o;
                                                         }};
    }
    m["login"] = {{1280, 720}, [] { return new LoginScreen; }};
    m["login_error"] = {{1280, 720}, [] {
                            auto *l = new LoginScreen;
                            AuthState st;
                            st.status = AuthStatus::inactive;
                            l->setAuthState(st);
                            return l;
                        }};
    m["login_forgot_sheet"] = {{1280, 720},
                               [] { return new LoginScreen; },
                               [](QWidget *w) { static_cast<LoginScreen *>(w)->openForgotPasswordSheet(); }};
    m["change_password"] = {{1280, 720}, [] {
                                auto *c = new ChangePasswordScreen;
                                c->setProfile(sampleAdmin());
                                return c;
                            }};
    m["member_change_password"] = {{1280, 720}, [] { return new MemberChangePasswordScreen; }};
    m["admin_shell_wide"] = {
        {1280, 720}, [] {
            return new AdminShell(new PlaceholderPage(QStringLiteral("AdminUsersScreen")),
                                  QStringLiteral("/admin/users"), AdminWorkspaceMode::admin, sampleAdmin());
        }};
    m["admin_shell_librarian"] = {{1280, 720}, [] {
                                      return new AdminShell(
                                          new PlaceholderPage(QStringLiteral("AdminBooksScreen")),
                                          QStringLiteral("/admin/books"), AdminWorkspaceMode::librarian,
                                          std::nullopt);
                                  }};
    m["admin_shell_narrow"] = {{760, 720}, [] {
                                   return new AdminShell(
                                       new PlaceholderPage(QStringLiteral("AdminCirculationScreen")),
                                       QStringLiteral("/admin/circulation"), AdminWorkspaceMode::librarian,
                                       sampleAdmin());
                               }};
    m["admin_shell_signout"] = {{1280, 720},
                                [] {
                                    return new AdminShell(
                                        new PlaceholderPage(QStringLiteral("AdminDashboardScreen")),
                                        QStringLiteral("/admin"), AdminWorkspaceMode::admin, sampleAdmin());
                                },
                                [](QWidget *w) { static_cast<AdminShell *>(w)->confirmLogout(); }};
    m["about"] = {{1280, 900}, [] { return new AboutVeskoScreen; }};
    // The notice cards and the offline pill, each on a light page.
    m["notices"] = {
        {520, 400}, [] {
            auto *page = new QWidget;
            page->setStyleSheet(
                QStringLiteral("background: %1;").arg(AppColors::css(AppColors::pageBackground)));
            const struct {
                VeskoNotificationType type;
                const char *text;
            } items[] = {
                {VeskoNotificationType::success, "Book issued to Ada Obi (2024LIB07)."},
                {VeskoNotificationType::error, "Failed to cancel reservation: Exception: the reservation is "
                                               "no longer pending and cannot be cancelled by the desk."},
                {VeskoNotificationType::warning, "Copy is reserved for another member."},
                {VeskoNotificationType::info, "Switched to Librarian Mode"},
            };
            int y = 0;
            for (const auto &i : items) {
                auto *card = new FloatingNotificationCard(
                    {QStringLiteral("notif"), QString::fromUtf8(i.text), i.type, std::chrono::seconds(3)},
                    page);
                card->setCardWidth(420);
                card->move(12, y);
                y += card->height() - 20;
            }
            auto *tag = new OfflineStatusTag(page);
            tag->move((520 - tag->width()) / 2, y + 10);
            tag->setOffline(true);
            return page;
        }};
    return m;
}

// The program's logo: an open book in mint on a forest-green rounded tile.
QImage drawLogo(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, AppColors::brandGreen);
    g.setColorAt(1, AppColors::forestGreen);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
    MaterialIcons::paint(p, QRectF(size * 0.18, size * 0.16, size * 0.64, size * 0.64),
                         QStringLiteral("auto_stories"), AppColors::mint);
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString out = QStringLiteral("build/screenshots");
    QStringList names;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            out = args[++i];
        else if (args[i] == QLatin1String("--logos") && i + 1 < args.size()) {
            // Writes the logo images of the assets folder.
            AppTheme::loadFonts(QStringLiteral(PAGORA_SOURCE_ASSETS));
            const QString dir = args[++i];
            QDir().mkpath(dir);
            const bool ok = drawLogo(512).save(QDir(dir).filePath(QStringLiteral("app_icon.png"))) &&
                            drawLogo(256).save(QDir(dir).filePath(QStringLiteral("windows_icon.PNG")), "PNG");
            return ok ? 0 : 1;
        } else if (args[i] == QLatin1String("--list")) {
            for (const QString &n : shots().keys())
                std::printf("%s\n", qPrintable(n));
            return 0;
        } else
            names << args[i];
    }
    if (AppAssets::path().isEmpty())
        AppAssets::setPath(QStringLiteral(PAGORA_SOURCE_ASSETS));
    AppTheme::loadFonts(AppAssets::path());
    AppTheme::apply(app);
    OnboardingScreen::setReduceMotion(true);

    const auto all = shots();
    if (names.isEmpty())
        names = all.keys();
    QDir().mkpath(out);
    int failures = 0;
    for (const QString &name : names) {
        if (!all.contains(name)) {
            std::fprintf(stderr, "unknown screen: %s\n", qPrintable(name));
            ++failures;
            continue;
        }
        const Shot &shot = all[name];
        QWidget window;
        window.resize(shot.size);
        auto *page = shot.build();
        page->setParent(&window);
        page->setGeometry(QRect(QPoint(0, 0), shot.size));
        window.show();
        settle(50);
        if (shot.prepare)
            shot.prepare(page);
        settle(900);
        const QString file = QDir(out).filePath(name + QStringLiteral(".png"));
        if (!window.grab().save(file)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(file));
        }
    }
    return failures == 0 ? 0 : 1;
}
