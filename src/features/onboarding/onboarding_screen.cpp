/*
 * Shows a three-page introduction that is paged by button, arrow key or mouse drag. The pager
 * holds the position as a fraction of pages and emits pageChanged when it settles on another page.
 * The screen takes its page number only from that signal, then updates its buttons and indicator
 * and replays the entrance fade. Skip, or Next on the last page, just emits completed; storing the
 * flag and navigating are left to whoever listens.
 */
#include "features/onboarding/onboarding_screen.h"

#include "core/config/app_assets.h"
#include "core/config/motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/make_label.h"
#include "features/onboarding/onboarding_illustrations.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

struct PageText {
    const char *title;
    const char *text;
    OnboardingIllustration::Kind kind;
};

// Array order is page order. The number of pages is repeated elsewhere: the indicator is built
// with 3, its first label says "of 3", and goToNextPage() and refresh() treat index 2 as the last
// page. Adding or removing an entry means changing those too.
const PageText kPages[] = {
    {"Your library, a little closer.",
     "Meet Pagora, your college library companion. Your library journey starts here.",
     OnboardingIllustration::Kind::welcome},
    {"Find your next good read.", "Explore available books and discover what you want to read.",
     OnboardingIllustration::Kind::discover},
    {"Your books. Your schedule.", "Keep track of borrowed books, due dates, and reservations in one place.",
     OnboardingIllustration::Kind::organize},
};

OnboardingIllustration *illustrationFor(OnboardingIllustration::Kind kind, QWidget *parent)
{
    switch (kind) {
    case OnboardingIllustration::Kind::welcome:
        return new OnboardingIllustrationWelcome(parent);
    case OnboardingIllustration::Kind::discover:
        return new OnboardingIllustrationDiscover(parent);
    case OnboardingIllustration::Kind::organize:
        return new OnboardingIllustrationOrganize(parent);
    }
    return nullptr;
}

// Logo: the image asset at 32 px with 8 px corners, or a forest tile with a library icon.
class SmallLogo : public QWidget {
public:
    explicit SmallLogo(QWidget *parent)
        : QWidget(parent), m_logo(AppAssets::image(QStringLiteral("assets/images/windows_icon.PNG")))
    {
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        // The clip is set before either branch draws, so the image and the fallback tile both get
        // the rounded corners.
        p.setClipPath(clip);
        if (!m_logo.isNull()) {
            p.drawPixmap(QRectF(rect()), m_logo, QRectF(m_logo.rect()));
            return;
        }
        p.fillRect(rect(), AppColors::forestGreen);
        // A 20 px icon centred in the 32 px tile: (32 - 20) / 2 = 6 on each side.
        MaterialIcons::paint(p, QRectF(6, 6, 20, 20), QStringLiteral("local_library"), AppColors::mint);
    }

private:
    QPixmap m_logo;
};

// A word-wrapped label with a line height.
QLabel *spacedLabel(const QString &text, const QFont &font, const QColor &color, qreal lineHeight,
                    qreal spacing = 0)
{
    // Created without a parent; the layout it is added to gives it one. Rich text is used because
    // a plain QLabel has no line height setting.
    auto *l = new QLabel;
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setFont(font);
    const QString rgba = QStringLiteral("rgba(%1,%2,%3,%4)")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue())
                             .arg(color.alphaF());
    // A line height of 1.55 becomes 155%. The colour and the text go into the same arg() call, so
    // a percent sign followed by a digit in the text is not taken for a placeholder, and escaping
    // keeps characters such as & and < literal.
    l->setText(QStringLiteral("<div style=\"line-height:%1%; letter-spacing:%2px; color:%3;\">%4</div>")
                   .arg(qRound(lineHeight * 100))
                   .arg(spacing)
                   .arg(rgba, text.toHtmlEscaped()));
    l->setStyleSheet(QStringLiteral("background: transparent;"));
    return l;
}

} // namespace

// ---------------------------------------------------------------- pager

OnboardingPager::OnboardingPager(QWidget *parent) : QWidget(parent), m_slide(new QVariantAnimation(this))
{
    m_slide->setDuration(400);
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_offset = v.toReal();
        layoutPages();
    });
    // An animation stopped midway does not emit finished, so an interrupted slide leaves m_current
    // unchanged until a later slide reaches its end. Landing on the page it started from emits
    // nothing, so the entrance is not replayed after a drag that springs back.
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        const int landed = qRound(m_offset);
        if (landed != m_current) {
            m_current = landed;
            emit pageChanged(landed);
        }
    });
}

void OnboardingPager::addPage(QWidget *page)
{
    // The pager becomes the parent and so the owner of the page. Reparenting also hides a widget;
    // layoutPages() shows it again if it is in view.
    page->setParent(this);
    m_pages << page;
    layoutPages();
}

void OnboardingPager::animateTo(int index)
{
    // Needs at least one page, since the upper bound would otherwise lie below the lower one.
    // Targets past either end slide back to the nearest page.
    index = qBound(0, index, count() - 1);
    m_slide->stop();
    // The slide starts from where the pages stand now, not from a whole page, so taking over from
    // a drag or a running slide causes no jump.
    m_slide->setStartValue(m_offset);
    m_slide->setEndValue(qreal(index));
    Motion::start(m_slide);
}

void OnboardingPager::jumpTo(int index)
{
    // No slide runs here, so finished will not report the change and the signal is emitted
    // directly.
    m_slide->stop();
    m_offset = qBound(0, index, count() - 1);
    layoutPages();
    if (index != m_current) {
        m_current = index;
        emit pageChanged(index);
    }
}

void OnboardingPager::layoutPages()
{
    for (int i = 0; i < m_pages.size(); ++i) {
        // With a width of 400 and an offset of 0.25, page 0 lies at -100, page 1 at 300 and page 2
        // at 700. The last is wholly outside and gets hidden; at rest the neighbours sit exactly
        // one width away and are hidden too.
        const int x = qRound((i - m_offset) * width());
        m_pages[i]->setGeometry(x, 0, width(), height());
        m_pages[i]->setVisible(x > -width() && x < width());
    }
}

void OnboardingPager::resizeEvent(QResizeEvent *)
{
    // The offset is counted in pages, so the same page stays in view at a new width and only the
    // pixel positions need redoing.
    layoutPages();
}

void OnboardingPager::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // A press catches a running slide where it is, and the drag continues from that offset. An
    // engaged m_dragStart is what marks a drag as active for the move and release handlers.
    m_slide->stop();
    m_dragStart = e->position();
    m_dragBase = m_offset;
}

void OnboardingPager::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_dragStart || width() == 0)
        return;
    const qreal dx = e->position().x() - m_dragStart->x();
    // Moving left gives a negative dx and raises the offset: 100 px left at a width of 400 adds
    // 0.25. The bounds let the pages be pulled 15 % past either end, so with three pages the range
    // is -0.15 to 2.15.
    m_offset = qBound<qreal>(-0.15, m_dragBase - dx / width(), count() - 0.85);
    layoutPages();
}

void OnboardingPager::mouseReleaseEvent(QMouseEvent *e)
{
    if (!m_dragStart)
        return;
    const qreal dx = e->position().x() - m_dragStart->x();
    m_dragStart.reset();
    // The target is counted from the offset at the press, so one drag turns at most one page
    // however far it goes. From page 1, a dx of -80 leads to page 2, while -40 slides back to 1. A
    // plain click that caught a slide at 0.6 rounds to 1 and finishes it.
    int target = qRound(m_dragBase);
    if (dx < -60)
        target += 1;
    else if (dx > 60)
        target -= 1;
    animateTo(target);
}

// ---------------------------------------------------------------- indicator

PageIndicator::PageIndicator(int count, QWidget *parent)
    : QWidget(parent), m_count(count), m_anim(new QVariantAnimation(this))
{
    // One wide bar of 24, the others 8, with gaps of 4: three bars need 24 + 16 + 8 = 48. The
    // total holds during the animation, because one bar grows by what the other loses.
    setFixedSize(24 + (count - 1) * 8 + (count - 1) * 4, 8);
    m_anim->setDuration(300);
    m_anim->setEasingCurve(QEasingCurve::InOutQuad);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = v.toReal();
        update();
    });
}

void PageIndicator::setCurrent(int index)
{
    if (index == m_current)
        return;
    m_previous = m_current;
    m_current = index;
    // Reset before the start, so a repaint before the first step still shows the old selection.
    m_t = 0;
    m_anim->stop();
    Motion::start(m_anim);
    setAccessibleName(QStringLiteral("Step %1 of %2").arg(index + 1).arg(m_count));
}

void PageIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor off = AppColors::withOpacity(AppColors::mint, 0.8);
    qreal x = 0;
    for (int i = 0; i < m_count; ++i) {
        // sel runs from 0 (small, mint) to 1 (wide, green). At m_t = 0.25 the new bar is 8 + 4 =
        // 12 wide and the old one 8 + 12 = 20; the colour and its opacity blend by the same share.
        qreal sel = i == m_current ? m_t : (i == m_previous ? 1 - m_t : 0);
        // The two are equal only until the first change; the bar is then drawn fully selected
        // whatever m_t says.
        if (m_current == m_previous)
            sel = i == m_current ? 1 : 0;
        const qreal w = 8 + 16 * sel;
        const QColor c =
            QColor::fromRgbF(float(off.redF() + (AppColors::brandGreen.redF() - off.redF()) * sel),
                             float(off.greenF() + (AppColors::brandGreen.greenF() - off.greenF()) * sel),
                             float(off.blueF() + (AppColors::brandGreen.blueF() - off.blueF()) * sel),
                             float(off.alphaF() + (1 - off.alphaF()) * sel));
        p.setBrush(c);
        p.drawRoundedRect(QRectF(x, 0, w, 8), 4, 4);
        x += w + 4;
    }
}

// ---------------------------------------------------------------- screen

void OnboardingScreen::setReduceMotion(bool reduce)
{
    Motion::setReduceMotionForTesting(reduce);
}

bool OnboardingScreen::reduceMotion()
{
    return Motion::reduceMotion();
}

OnboardingScreen::OnboardingScreen(QWidget *parent) : QWidget(parent), m_entrance(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("OnboardingScreen"));
    // Lets the screen itself take keyboard focus, so the arrow keys reach keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 0, 20, 24);
    root->setSpacing(0);

    // Top bar, 56 px.
    auto *bar = new QWidget(this);
    bar->setFixedHeight(56);
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(4, 0, 0, 0);
    bl->setSpacing(10);
    bl->addWidget(new SmallLogo(bar));
    bl->addWidget(makeLabel(QStringLiteral("PAGORA"), AppTheme::inter(15, QFont::ExtraBold, 1.2),
                            AppColors::forestGreen, bar));
    bl->addStretch();
    m_skip = new AppButton(QStringLiteral("Skip"), AppButton::Variant::text, bar);
    m_skip->setColors(Qt::transparent, AppColors::brandGreen);
    m_skip->setFixedSize(64, 36);
    // A layout gives a hidden widget no room, so this blank of the same size stands in for Skip on
    // the last page.
    m_skipSpacer = new QWidget(bar);
    m_skipSpacer->setFixedSize(64, 36);
    bl->addWidget(m_skip);
    bl->addWidget(m_skipSpacer);
    root->addWidget(bar);

    // Pager.
    m_pager = new OnboardingPager(this);
    for (const PageText &t : kPages) {
        auto *scroll = new QScrollArea;
        // The content grows with the viewport, which lets the two stretches centre it vertically;
        // when the window is too short, the page scrolls instead.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setStyleSheet(
            QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        auto *content = new QWidget;
        auto *cl = new QVBoxLayout(content);
        cl->setContentsMargins(12, 0, 12, 0);
        cl->setSpacing(0);
        cl->addStretch();
        auto *illus = illustrationFor(t.kind, content);
        cl->addWidget(illus, 0, Qt::AlignHCenter);
        cl->addSpacing(36);
        auto *title = spacedLabel(QString::fromUtf8(t.title), AppTheme::inter(28, QFont::ExtraBold),
                                  AppColors::forestGreen, 1.2, -0.6);
        title->setObjectName(QStringLiteral("title"));
        cl->addWidget(title);
        cl->addSpacing(16);
        auto *text = spacedLabel(QString::fromUtf8(t.text), AppTheme::inter(15, QFont::Medium),
                                 AppColors::withOpacity(AppColors::ink, 0.85), 1.55);
        text->setFixedWidth(320);
        // The layout does not ask rich text for its wrapped height: reserve it.
        text->setMinimumHeight(text->heightForWidth(320));
        cl->addWidget(text, 0, Qt::AlignHCenter);
        cl->addStretch();
        // The entrance handler casts this effect and the scroll area without checking their types,
        // so each page must be built this way. It starts opaque so that a page shows while it is
        // being slid or dragged in.
        auto *effect = new QGraphicsOpacityEffect(content);
        effect->setOpacity(1.0);
        content->setGraphicsEffect(effect);
        scroll->setWidget(content);
        m_pager->addPage(scroll);
    }
    root->addWidget(m_pager, 1);
    root->addSpacing(16);

    m_indicator = new PageIndicator(3, this);
    // Set here because the first setCurrent(0) finds the index unchanged and returns before it
    // would write the label.
    m_indicator->setAccessibleName(QStringLiteral("Step 1 of 3"));
    root->addWidget(m_indicator, 0, Qt::AlignHCenter);
    root->addSpacing(24);

    m_next = new AppButton(QStringLiteral("Next"), AppButton::Variant::filled, this);
    m_next->setColors(AppColors::forestGreen, AppColors::cream);
    m_next->setRadius(16);
    m_next->setFont(AppTheme::inter(16, QFont::Bold));
    m_next->setFixedHeight(54);
    m_next->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    root->addWidget(m_next);

    // Entrance: fade in and rise from 12 % of the page's height, 600 ms ease-out cubic.
    m_entrance->setDuration(600);
    m_entrance->setEasingCurve(QEasingCurve::OutCubic);
    m_entrance->setStartValue(0.0);
    m_entrance->setEndValue(1.0);
    connect(m_entrance, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        auto *scroll = static_cast<QScrollArea *>(m_pager->page(m_page));
        QWidget *content = scroll ? scroll->widget() : nullptr;
        if (!content)
            return;
        const qreal t = v.toReal();
        static_cast<QGraphicsOpacityEffect *>(content->graphicsEffect())->setOpacity(t);
        // The top margin shrinks as the opacity grows: for a scroll area 500 px high it is 60 at
        // the start, 30 at t = 0.5 and 0 at the end. Only the page at m_page is touched.
        content->layout()->setContentsMargins(12, qRound(0.12 * scroll->height() * (1 - t)), 12, 0);
    });

    connect(m_skip, &AppButton::clicked, this, &OnboardingScreen::completeAndGoToLogin);
    connect(m_next, &AppButton::clicked, this, &OnboardingScreen::goToNextPage);
    connect(m_pager, &OnboardingPager::pageChanged, this, &OnboardingScreen::onPageChanged);
    // No pageChanged arrives for the first page, so its button texts and entrance are started by
    // hand.
    refresh();
    Motion::start(m_entrance);
}

void OnboardingScreen::goToNextPage()
{
    // m_page moves on only when the pager reports a landing, so pressing Next twice during a slide
    // from page 0 aims at page 1 both times and skips nothing.
    if (m_page > 1) {
        completeAndGoToLogin();
        return;
    }
    if (Motion::reduceMotion())
        m_pager->jumpTo(m_page + 1);
    else
        m_pager->animateTo(m_page + 1);
}

void OnboardingScreen::onPageChanged(int index)
{
    // Must come first: refresh() and the entrance handler both read m_page to find the page they
    // act on.
    m_page = index;
    refresh();
    m_entrance->stop();
    Motion::start(m_entrance);
}

void OnboardingScreen::completeAndGoToLogin()
{
    emit completed();
}

void OnboardingScreen::refresh()
{
    const bool last = m_page >= 2;
    m_skip->setVisible(!last);
    m_skipSpacer->setVisible(last);
    m_next->setText(last ? QStringLiteral("Continue to Login") : QStringLiteral("Next"));
    m_next->setIconName(last ? QStringLiteral("login") : QStringLiteral("arrow_forward"), true);
    m_indicator->setCurrent(m_page);
}

bool OnboardingScreen::skipVisible() const
{
    // isHidden() reflects the explicit setting from refresh(); isVisible() would also be false
    // while the window itself is not shown.
    return !m_skip->isHidden();
}

QString OnboardingScreen::primaryButtonText() const
{
    return m_next->text();
}

QString OnboardingScreen::indicatorLabel() const
{
    return m_indicator->accessibleName();
}

void OnboardingScreen::keyPressEvent(QKeyEvent *e)
{
    // Right on the last page completes the introduction, just as the button does. Left on the
    // first page falls through to the base class.
    if (e->key() == Qt::Key_Right)
        goToNextPage();
    else if (e->key() == Qt::Key_Left && m_page > 0)
        Motion::reduceMotion() ? m_pager->jumpTo(m_page - 1) : m_pager->animateTo(m_page - 1);
    else
        QWidget::keyPressEvent(e);
}

void OnboardingScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}
