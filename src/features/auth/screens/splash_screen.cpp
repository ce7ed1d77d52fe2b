/*
 * Paints and lays out the start-up page: logo tile, product name and a status area that holds
 * either a moving bar or an error card. setAuthState picks the status page by its index in a
 * stacked layout, and showsError reads that same index back. The two buttons of the card do no
 * work themselves; their clicks are passed on as the screen's own signals. The bar runs on its
 * own, with a looping animation that writes its phase and so triggers each repaint.
 */
#include "features/auth/screens/splash_screen.h"

#include "core/config/app_assets.h"
#include "core/config/motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

namespace {

// White tile with a soft green shadow holding the logo image or a book icon.
class LogoTile : public QWidget {
public:
    // The image is looked up once here, not on each paint. A null pixmap is allowed and leads to
    // the book icon.
    explicit LogoTile(QWidget *parent)
        : QWidget(parent), m_logo(AppAssets::image(QStringLiteral("assets/images/windows_icon.PNG")))
    {
        // The tile is 100 px and the margin leaves room for the shadow around it, so the widget is
        // 100 + 2 * 24 = 148 px square.
        setFixedSize(100 + 2 * kMargin, 100 + 2 * kMargin);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF tile(kMargin, kMargin, 100, 100);
        // The shadow goes first, so that the white tile covers the part of it that lies
        // underneath.
        paintShadow(p, tile, 24,
                    ShadowSpec{AppColors::withOpacity(AppColors::brandGreen, 0.12), QPointF(0, 8), 20, 0});
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(tile, 24, 24);
        if (!m_logo.isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(tile, 24, 24);
            p.setClipPath(clip);
            // The logo fits into 76 x 76, the tile less 12 px on each side, and keeps its
            // proportions. A 256 x 128 image becomes 76 x 38 and, centred on (74, 74), covers x 36
            // to 112 and y 55 to 93.
            const QSizeF s = QSizeF(m_logo.size()).scaled(tile.size() - QSizeF(24, 24), Qt::KeepAspectRatio);
            p.drawPixmap(QRectF(tile.center().x() - s.width() / 2, tile.center().y() - s.height() / 2,
                                s.width(), s.height()),
                         m_logo, QRectF(m_logo.rect()));
        } else {
            MaterialIcons::paint(p, QRectF(tile.center().x() - 27, tile.center().y() - 27, 54, 54),
                                 QStringLiteral("menu_book"), AppColors::brandGreen);
        }
    }

private:
    static constexpr int kMargin = 24;
    QPixmap m_logo;
};

} // namespace

IndeterminateBar::IndeterminateBar(QWidget *parent) : QWidget(parent)
{
    setFixedSize(200, 4);
    // The animation finds the property by its name "phase", so the string must match the
    // Q_PROPERTY. Each step calls setPhase, which asks for a repaint. As a child of the bar it is
    // deleted with it.
    auto *anim = new QPropertyAnimation(this, "phase", this);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(1600);
    // -1 loops without end. The jump from 1 back to 0 does not show, because the segment lies
    // outside the track at both ends.
    anim->setLoopCount(-1);
    Motion::start(anim);
    if (Motion::reduceMotion())
        setPhase(0.5); // a still segment in the middle
}

void IndeterminateBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::hairline);
    p.drawRoundedRect(QRectF(rect()), 2, 2);
    // A segment that sweeps across and grows in the middle of its run.
    const qreal w = width();
    // The right end of the segment runs from -0.3 to 1.3 widths. With w = 200 and phase 0.75, head
    // is -60 + 240 = 180 and len about 99.5, so the segment covers roughly 80.5 to 180.
    const qreal head = -0.3 * w + m_phase * 1.6 * w;
    const qreal len = w * (0.25 + 0.35 * std::sin(m_phase * 3.14159));
    QRectF bar(head - len, 0, len, height());
    // Cuts off what sticks out of the track. With no overlap, as at phase 0 where the segment
    // spans -110 to -60, the result is empty and only the track is drawn.
    bar = bar.intersected(QRectF(rect()));
    if (bar.width() > 0) {
        p.setBrush(AppColors::brandGreen);
        p.drawRoundedRect(bar, 2, 2);
    }
}

SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent)
{
    build();
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::build()
{
    setObjectName(QStringLiteral("SplashScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 24, 32, 24);
    outer->addStretch(1);

    auto *logoRow = new QHBoxLayout;
    logoRow->addStretch();
    logoRow->addWidget(new LogoTile(this));
    logoRow->addStretch();
    outer->addLayout(logoRow);
    outer->addSpacing(-4);

    outer->addWidget(makeLabel(QStringLiteral("Pagora"), AppTheme::inter(32, QFont::ExtraBold, -0.6),
                               AppColors::ink, this, Qt::AlignCenter));
    outer->addSpacing(4);
    outer->addWidget(makeLabel(QStringLiteral("College Library Management"),
                               AppTheme::inter(14, QFont::Medium), AppColors::greyText, this,
                               Qt::AlignCenter));
    outer->addSpacing(36);

    auto *statusHost = new QWidget(this);
    // The order of the addWidget calls below fixes the page numbers that setAuthState and
    // showsError rely on: 0 is progress, 1 is the error card. The first page added becomes the
    // current one, so the screen starts with progress.
    m_statusStack = new QStackedLayout(statusHost);

    // Progress variant.
    auto *progress = new QWidget(statusHost);
    auto *pl = new QVBoxLayout(progress);
    pl->setContentsMargins(0, 0, 0, 0);
    auto *barRow = new QHBoxLayout;
    barRow->addStretch();
    barRow->addWidget(new IndeterminateBar(progress));
    barRow->addStretch();
    pl->addLayout(barRow);
    pl->addSpacing(14);
    pl->addWidget(makeLabel(QStringLiteral("Getting your library ready..."), AppTheme::inter(13.5),
                            AppColors::greyText, progress, Qt::AlignCenter));
    pl->addStretch();
    m_statusStack->addWidget(progress);

    // Error variant: a card of at most 360 px.
    auto *errorPage = new QWidget(statusHost);
    auto *el = new QHBoxLayout(errorPage);
    el->setContentsMargins(0, 0, 0, 0);
    auto *card = new RoundedPanel(errorPage);
    card->setRadius(16);
    card->setBorder(AppColors::withOpacity(AppColors::errorBorder, 0.3), 1);
    card->setMaximumWidth(360);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(20, 20, 20, 20);
    cl->setSpacing(12);
    auto *iconRow = new QHBoxLayout;
    iconRow->addStretch();
    iconRow->addWidget(new IconView(QStringLiteral("wifi_off"), 32, AppColors::errorRed, card));
    iconRow->addStretch();
    cl->addLayout(iconRow);
    m_errorLabel =
        makeLabel(QString(), AppTheme::inter(13.5), AppColors::errorRed, card, Qt::AlignCenter, true);
    cl->addWidget(m_errorLabel);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_login = new AppButton(QStringLiteral("Login"), AppButton::Variant::outlined, card);
    m_login->setIconName(QStringLiteral("arrow_back"));
    m_login->setRadius(12);
    m_retry = new AppButton(QStringLiteral("Retry"), AppButton::Variant::filled, card);
    m_retry->setIconName(QStringLiteral("refresh"));
    m_retry->setColors(AppColors::brandGreen, Qt::white);
    m_retry->setRadius(12);
    for (AppButton *b : {m_login, m_retry}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFixedHeight(42);
        buttons->addWidget(b);
    }
    cl->addLayout(buttons);
    // The outer stretches have factor 0 and the card 1, so the card takes the width first. Once it
    // reaches its maximum, the two stretches share the rest and keep it centred.
    el->addStretch();
    el->addWidget(card, 1);
    el->addStretch();
    m_statusStack->addWidget(errorPage);

    outer->addWidget(statusHost);
    outer->addStretch(1);

    connect(m_login, &AppButton::clicked, this, &SplashScreen::loginRequested);
    connect(m_retry, &AppButton::clicked, this, &SplashScreen::retryRequested);
}

void SplashScreen::setAuthState(const AuthState &state)
{
    // Only the error status switches to the card; every other status shows the progress page.
    if (state.status == AuthStatus::error) {
        const QString message = state.errorMessage.value_or(QString());
        // A missing message and an empty one both get the default text, so the card is never
        // blank.
        m_errorLabel->setText(message.isEmpty() ? QStringLiteral("Failed to connect to the library system.")
                                                : message);
        m_statusStack->setCurrentIndex(1);
    } else {
        m_statusStack->setCurrentIndex(0);
    }
}

bool SplashScreen::showsError() const
{
    return m_statusStack->currentIndex() == 1;
}

QString SplashScreen::errorText() const
{
    // Going back to progress does not clear the label, so this can still return the last error.
    // Ask showsError() whether it is on display.
    return m_errorLabel->text();
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::splashBackground);
}
