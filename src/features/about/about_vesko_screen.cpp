/*
 * Builds a scrolling page of cards about the app and fills in its version afterwards. The
 * constructor lays out the whole column, with small local helpers for cards, rows and logos, and
 * then starts loadVersion. That coroutine awaits the given lookup, or buildVersion when there is
 * none, and replaces the placeholder text of the version chip. Links open through
 * LegalUrlLauncher, while going back is passed to the owner as a signal.
 */
#include "features/about/about_vesko_screen.h"

#include "core/config/app_assets.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/legal_url_launcher.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/screen_top_bar.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#ifndef PAGORA_VERSION
// Must be a string literal, since it is put into QStringLiteral. The empty default makes
// buildVersion fail, which leads to the fallback texts.
#define PAGORA_VERSION ""
#endif

namespace {

// The fill stays at the panel's default white. There is no shadow, so callers need contents
// margins only for their own padding.
RoundedPanel *card(QWidget *parent)
{
    auto *c = new RoundedPanel(parent);
    c->setRadius(18);
    c->setBorder(AppColors::hairline, 1);
    return c;
}

QWidget *divider(QWidget *parent)
{
    auto *d = new QWidget(parent);
    d->setFixedHeight(1);
    d->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::divider)));
    return d;
}

// A picture in a shape, or a stand-in drawn when the file is missing.
class LogoBox : public QWidget {
public:
    // The picture is loaded once, here. The fallback must be callable, because paintEvent calls it
    // without a check when the picture is null.
    LogoBox(const QString &asset, int size, bool circle,
            std::function<void(QPainter &, const QRectF &)> fallback, QWidget *parent)
        : QWidget(parent), m_pm(AppAssets::image(asset)), m_circle(circle), m_fallback(std::move(fallback))
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF r(rect());
        QPainterPath clip;
        if (m_circle)
            clip.addEllipse(r);
        else
            clip.addRoundedRect(r, 22, 22);
        // Set before either branch, so the fallback can fill the plain square and still come out
        // in the same shape.
        p.setClipPath(clip);
        if (!m_pm.isNull())
            p.drawPixmap(r, m_pm, QRectF(m_pm.rect()));
        else
            m_fallback(p, r);
    }

private:
    QPixmap m_pm;
    bool m_circle;
    std::function<void(QPainter &, const QRectF &)> m_fallback;
};

// A tappable row: tinted icon square, bold title, grey subtitle, chevron.
class LinkTile : public QWidget {
public:
    LinkTile(const QString &icon, const QColor &tint, const QString &title, const QString &subtitle,
             std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        // The visible title belongs to a child label, so the row itself needs the name for
        // assistive tools.
        setAccessibleName(title);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(16, 12, 14, 12);
        l->setSpacing(14);
        auto *iv = new IconView(icon, 20, tint, this);
        iv->setBackdrop(AppColors::withOpacity(tint, 0.12), 10, 40);
        l->addWidget(iv);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(makeLabel(title, AppTheme::inter(14, QFont::Bold), AppColors::ink, this));
        texts->addWidget(
            makeLabel(subtitle, AppTheme::inter(12), AppColors::greyText, this, Qt::AlignLeft, true));
        l->addLayout(texts, 1);
        l->addWidget(new IconView(QStringLiteral("chevron_right"), 20, AppColors::slateGrey, this));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Acts on release, so pressing the row and letting go outside it does nothing. The
        // position is relative to this row, as is rect().
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// Laid out like LinkTile but without the chevron and the tap handling, for rows that lead nowhere.
QWidget *highlightRow(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(14);
    auto *iv = new IconView(icon, 20, AppColors::brandGreen, w);
    iv->setBackdrop(AppColors::withOpacity(AppColors::mint, 0.8), 10, 40);
    l->addWidget(iv);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeLabel(title, AppTheme::inter(14, QFont::Bold), AppColors::ink, w));
    texts->addWidget(makeLabel(subtitle, AppTheme::inter(12), AppColors::greyText, w, Qt::AlignLeft, true));
    l->addLayout(texts, 1);
    return w;
}

} // namespace

QCoro::Task<AboutVeskoScreen::AppInfo> AboutVeskoScreen::buildVersion()
{
    const QString full = QStringLiteral(PAGORA_VERSION);
    // Inside a coroutine the exception is kept in the task and thrown again where the task is
    // awaited, so loadVersion catches it there.
    if (full.isEmpty())
        throw std::runtime_error("no version");
    const qsizetype plus = full.indexOf(QLatin1Char('+'));
    // Splits at the first plus: "1.4.2+57" gives version "1.4.2" and build "57". Without a plus
    // the whole text is the version and the build stays empty, which loadVersion replaces with its
    // fallback.
    co_return AppInfo{plus < 0 ? full : full.left(plus), plus < 0 ? QString() : full.mid(plus + 1)};
}

AboutVeskoScreen::AboutVeskoScreen(VersionLookup lookup, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AboutVeskoScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *bar = new ScreenTopBar(QStringLiteral("About Pagora"), QStringLiteral("Back to Profile"),
                                 ScreenTopBar::TitleAlignment::centred, this);
    root->addWidget(bar);
    connect(bar, &ScreenTopBar::backRequested, this, &AboutVeskoScreen::closeRequested);

    auto *scroll = new QScrollArea(this);
    // The content follows the viewport's width, which lets the wrapped texts reflow instead of
    // scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area and its content must not paint a background, or they would cover the one
    // drawn in paintEvent.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Created without a parent because setWidget below takes ownership.
    auto *outer = new QWidget;
    auto *ol = new QHBoxLayout(outer);
    ol->setContentsMargins(20, 8, 20, 28);
    auto *column = new QWidget(outer);
    column->setMaximumWidth(600);
    // The column takes the width first, up to its 600 px, and the empty stretches share what is
    // left. In a viewport of 1000 px the margins leave 960, so 180 px fall on each side and the
    // column is centred.
    ol->addStretch();
    ol->addWidget(column, 1);
    ol->addStretch();
    scroll->setWidget(outer);
    root->addWidget(scroll, 1);
    auto *cl = new QVBoxLayout(column);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(16);

    // Logo card, name, version chip.
    auto *logoCard = new RoundedPanel(column);
    // The 96 px face plus 12 px of shadow margin on each side. The contents margins of 22 cover
    // that shadow and 10 px of padding, which leaves 120 - 44 = 76, the size of the logo. Change
    // these numbers together.
    logoCard->setFixedSize(96 + 24, 96 + 24);
    logoCard->setShadowMargin(12);
    logoCard->setRadius(24);
    logoCard->setShadows(AppShadows::level1());
    auto *lcl = new QHBoxLayout(logoCard);
    lcl->setContentsMargins(22, 22, 22, 22);
    lcl->addWidget(new LogoBox(
        QStringLiteral("assets/images/app_icon.png"), 76, false,
        [](QPainter &p, const QRectF &r) {
            p.fillRect(r, AppColors::forestGreen);
            p.setPen(AppColors::mint);
            p.setFont(AppTheme::inter(40, QFont::ExtraBold));
            p.drawText(r, Qt::AlignCenter, QStringLiteral("P"));
        },
        logoCard));
    cl->addSpacing(8);
    cl->addWidget(logoCard, 0, Qt::AlignHCenter);
    cl->addWidget(makeLabel(QStringLiteral("Pagora"), AppTheme::inter(30, QFont::Black, -0.5), AppColors::ink,
                            column, Qt::AlignCenter));
    auto *chip = new RoundedPanel(column);
    chip->setFill(AppColors::withOpacity(AppColors::mint, 0.8));
    chip->setRadius(14);
    auto *chl = new QHBoxLayout(chip);
    chl->setContentsMargins(14, 6, 14, 6);
    // This text stays until loadVersion finishes. The label must exist before that call, which can
    // write to it at once.
    m_versionChip = makeLabel(QStringLiteral("Checking version..."), AppTheme::inter(12.5, QFont::DemiBold),
                              AppColors::brandGreen, chip, Qt::AlignCenter);
    chl->addWidget(m_versionChip);
    cl->addWidget(chip, 0, Qt::AlignHCenter);

    // Purpose.
    auto *purpose = card(column);
    auto *pl = new QVBoxLayout(purpose);
    pl->setContentsMargins(20, 18, 20, 20);
    pl->setSpacing(10);
    auto *ph = new QHBoxLayout;
    ph->setSpacing(10);
    ph->addWidget(new IconView(QStringLiteral("auto_stories"), 22, AppColors::brandGreen, purpose));
    ph->addWidget(makeLabel(QStringLiteral("Institutional Purpose"), AppTheme::inter(15, QFont::Bold),
                            AppColors::ink, purpose),
                  1);
    pl->addLayout(ph);
    pl->addWidget(makeLabel(
        QStringLiteral("Pagora is the digital library management system designed specifically for Orvianta "
                       "Campus Central Library. It provides students, faculty members, and library "
                       "administration with streamlined catalogue discovery, digital library passes, "
                       "circulation ledgers, reservation workflows, and authenticated clearance processing."),
        AppTheme::inter(13.5), AppColors::greyText, purpose, Qt::AlignLeft, true));
    cl->addWidget(purpose);

    // Highlights.
    auto *highlights = card(column);
    auto *hl = new QVBoxLayout(highlights);
    hl->setContentsMargins(0, 4, 0, 4);
    hl->setSpacing(0);
    hl->addWidget(highlightRow(QStringLiteral("school"), QStringLiteral("Campus Central Library"),
                               QStringLiteral("Orvianta Campus Official Repository"), highlights));
    // Dividers sit between rows, and with the layout's spacing at 0 they touch both neighbours.
    hl->addWidget(divider(highlights));
    hl->addWidget(highlightRow(QStringLiteral("verified_user"), QStringLiteral("Role-Based Access"),
                               QStringLiteral("Isolated privileges for Students, Faculty & Administrators"),
                               highlights));
    hl->addWidget(divider(highlights));
    hl->addWidget(highlightRow(QStringLiteral("qr_code_2"), QStringLiteral("Fast Circulation Pass"),
                               QStringLiteral("Scannable Member ID payload for desk transactions"),
                               highlights));
    cl->addWidget(highlights);

    // Maker.
    auto *maker = card(column);
    auto *ml = new QVBoxLayout(maker);
    ml->setContentsMargins(20, 18, 20, 20);
    ml->setSpacing(14);
    auto *mh = new QHBoxLayout;
    mh->setSpacing(14);
    mh->addWidget(new LogoBox(
        QStringLiteral("assets/images/kovralogo.webp"), 48, true,
        [](QPainter &p, const QRectF &r) {
            p.fillRect(r, Qt::black);
            // The icon keeps 12 px clear on each side, so in the 48 px circle it gets 24 px.
            MaterialIcons::paint(p, r.adjusted(12, 12, -12, -12), QStringLiteral("code"),
                                 AppColors::makerBlue);
        },
        maker));
    auto *mt = new QVBoxLayout;
    mt->setSpacing(2);
    mt->addWidget(makeLabel(QStringLiteral("KOVRA"), AppTheme::inter(16, QFont::ExtraBold, 1.0),
                            AppColors::ink, maker));
    mt->addWidget(makeLabel(QStringLiteral("Designed and developed by KOVRA"), AppTheme::inter(12.5),
                            AppColors::greyText, maker));
    mh->addLayout(mt, 1);
    ml->addLayout(mh);
    auto *visit = new AppButton(QStringLiteral("Visit KOVRA"), AppButton::Variant::filled, maker);
    visit->setObjectName(QStringLiteral("kovra_website_button"));
    visit->setColors(AppColors::makerBlue, Qt::white);
    visit->setIconName(QStringLiteral("open_in_new"), true);
    visit->setRadius(14);
    visit->setFixedHeight(46);
    visit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(visit, &AppButton::clicked, this,
            [] { LegalUrlLauncher::openUrl(LegalUrlLauncher::makerSite()); });
    ml->addWidget(visit);
    cl->addWidget(maker);

    // Legal tiles.
    auto *legal = card(column);
    auto *lgl = new QVBoxLayout(legal);
    lgl->setContentsMargins(0, 4, 0, 4);
    lgl->setSpacing(0);
    struct Tile {
        // These texts are read as Latin-1, one byte per character, so they have to stay plain
        // ASCII in a UTF-8 source.
        const char *icon;
        QColor tint;
        const char *title;
        const char *subtitle;
        QString path;
        const char *name;
    };
    const Tile tiles[] = {
        {"privacy_tip", AppColors::privacyTint, "Privacy Policy",
         "Member data handling and security governance", LegalUrlLauncher::privacyPolicyPath, "privacyTile"},
        {"description", AppColors::termsTint, "Terms of Service",
         "Circulation rules, borrowing terms, and member duties", LegalUrlLauncher::termsOfServicePath,
         "termsTile"},
        {"person_remove", AppColors::accountDeletionTint, "Account Deletion",
         "Official institutional account deletion and data removal", LegalUrlLauncher::accountDeletionPath,
         "deletionTile"},
    };
    // The bound is the length of the table above; a new entry needs it raised too.
    for (int i = 0; i < 3; ++i) {
        const Tile &t = tiles[i];
        // The table is gone once the constructor returns, while the tap handler lives as long as
        // its tile, so the handler captures its own copy of the path.
        const QString path = t.path;
        auto *tile = new LinkTile(
            QString::fromLatin1(t.icon), t.tint, QString::fromLatin1(t.title),
            QString::fromLatin1(t.subtitle),
            [path] { LegalUrlLauncher::openUrl(LegalUrlLauncher::productPage(path)); }, legal);
        tile->setObjectName(QString::fromLatin1(t.name));
        // Placed before each tile but the first, so three tiles get two lines.
        if (i > 0)
            lgl->addWidget(divider(legal));
        lgl->addWidget(tile);
    }
    cl->addWidget(legal);

    cl->addSpacing(6);
    cl->addWidget(makeLabel(QStringLiteral("ORVIANTA CAMPUS CENTRAL LIBRARY"),
                            AppTheme::inter(11, QFont::Bold, 1.6), AppColors::slateGrey, column,
                            Qt::AlignCenter));
    // The year is read when the screen is built and does not change while it stays open.
    cl->addWidget(makeLabel(
        QStringLiteral("\u00A9 %1 Pagora by KOVRA. All rights reserved.").arg(QDate::currentDate().year()),
        AppTheme::inter(11), AppColors::withOpacity(AppColors::slateGrey, 0.8), column, Qt::AlignCenter));

    // Comes last because the coroutine starts running inside this call. The returned task is
    // dropped; the coroutine carries on by itself, which is why it handles its own errors and
    // checks that the screen still exists.
    loadVersion(lookup ? std::move(lookup) : VersionLookup(&AboutVeskoScreen::buildVersion));
}

// The lookup is taken by value so that it lives in the coroutine's frame. A reference would dangle
// once the constructor returns, while a lookup with captured state may still be waiting.
QCoro::Task<void> AboutVeskoScreen::loadVersion(VersionLookup lookup)
{
    QPointer<AboutVeskoScreen> self(this);
    std::optional<AppInfo> info;
    try {
        // The call is inside the try as well, so a lookup that throws before returning a task is
        // treated like one whose task fails.
        auto task = lookup();
        info = co_await task;
    } catch (...) {
        info.reset();
    }
    // The screen may have been closed during the wait. No member may be touched before this check,
    // and the guarded pointer is null once the widget is destroyed.
    if (!self)
        co_return;
    // Stays empty after a failure, so the stored result still tells a failed lookup from a real
    // one although the chip shows a version either way.
    self->m_info = info;
    self->m_loading = false;
    // Version and build fall back separately: a lookup that gives a version but an empty build
    // shows that version with the fallback build.
    const QString version = info && !info->version.isEmpty() ? info->version : fallbackVersion;
    const QString build = info && !info->buildNumber.isEmpty() ? info->buildNumber : fallbackBuild;
    self->m_versionChip->setText(QStringLiteral("Version %1 (Build %2)").arg(version, build));
}

QString AboutVeskoScreen::versionText() const
{
    // Read from the label itself, so while the lookup is pending this is the placeholder text.
    return m_versionChip->text();
}

void AboutVeskoScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Painted here rather than by a style sheet, which child widgets would inherit.
    p.fillRect(rect(), AppColors::splashBackground);
}
