/*
 * Shows a pill-shaped offline notice that slides and fades in, pulses its dot and slides out
 * again. setOffline starts the slide, whose progress m_t (0 hidden, 1 in place) sets the position,
 * the opacity and, where needed, the window mask. A top-level tag on a screen without translucency
 * is painted opaque and cut to shape by that mask, so the mask and the painting must use the same
 * geometry.
 */
#include "app/offline_status_tag.h"

#include "core/config/motion.h"
#include "core/theme/app_theme.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#if QT_CONFIG(xcb) && __has_include(<xcb/xcb.h>)
#include <QtGui/qguiapplication_platform.h>
#include <dlfcn.h>
#include <xcb/xcb.h>
#define PAGORA_ASK_XCB 1
#endif

namespace {
const QString kLabel = QStringLiteral("No Internet Connection");

// Empty means that the platform is asked.
std::optional<bool> g_translucentOverride;

#ifdef PAGORA_ASK_XCB
// The X screen of the display name "host:display.screen".
int x11ScreenNumber()
{
    const QByteArray name = qgetenv("DISPLAY");
    const qsizetype colon = name.lastIndexOf(':');
    // The search starts after the colon, so dots in a host name do not count. ":0.1" gives screen
    // 1; ":0" has no screen part and gives 0.
    const qsizetype dot = name.indexOf('.', colon + 1);
    return colon >= 0 && dot > colon ? name.mid(dot + 1).toInt() : 0;
}

// A compositing manager owns the selection _NET_WM_CM_S<screen>. The program does not
// link libxcb itself: the calls come from the copy the platform plug-in has loaded.
bool x11CompositorRunning()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *conn = x11 ? x11->connection() : nullptr;
    // This and each later failure answers false, which leads to the opaque, masked pill: that one
    // needs no compositor.
    if (!conn)
        return false;
    // RTLD_NOLOAD yields a handle only if the library is already in the process, but still takes a
    // reference, which dlclose gives back.
    void *lib = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib)
        return false;
    using InternAtom = xcb_intern_atom_cookie_t (*)(xcb_connection_t *, uint8_t, uint16_t, const char *);
    using InternAtomReply =
        xcb_intern_atom_reply_t *(*)(xcb_connection_t *, xcb_intern_atom_cookie_t, xcb_generic_error_t **);
    using GetOwner = xcb_get_selection_owner_cookie_t (*)(xcb_connection_t *, xcb_atom_t);
    using GetOwnerReply =
        xcb_get_selection_owner_reply_t *(*)(xcb_connection_t *, xcb_get_selection_owner_cookie_t,
                                             xcb_generic_error_t **);
    const auto internAtom = reinterpret_cast<InternAtom>(dlsym(lib, "xcb_intern_atom"));
    const auto internAtomReply = reinterpret_cast<InternAtomReply>(dlsym(lib, "xcb_intern_atom_reply"));
    const auto getOwner = reinterpret_cast<GetOwner>(dlsym(lib, "xcb_get_selection_owner"));
    const auto getOwnerReply = reinterpret_cast<GetOwnerReply>(dlsym(lib, "xcb_get_selection_owner_reply"));
    bool running = false;
    if (internAtom && internAtomReply && getOwner && getOwnerReply) {
        const QByteArray atomName = "_NET_WM_CM_S" + QByteArray::number(x11ScreenNumber());
        // Only if it exists: no manager has ever claimed it otherwise.
        xcb_intern_atom_reply_t *atom = internAtomReply(
            conn, internAtom(conn, 1, uint16_t(atomName.size()), atomName.constData()), nullptr);
        if (atom && atom->atom != XCB_ATOM_NONE) {
            // Each reply call waits for the X server. Replies are heap blocks owned by the caller
            // and may be null, which free accepts.
            xcb_get_selection_owner_reply_t *owner = getOwnerReply(conn, getOwner(conn, atom->atom), nullptr);
            running = owner && owner->owner != XCB_WINDOW_NONE;
            free(owner);
        }
        free(atom);
    }
    dlclose(lib);
    return running;
}
#endif

} // namespace

// The test override comes first; only the xcb platform is then questioned, and others count as
// translucent.
bool NoticeWindows::translucent()
{
    if (g_translucentOverride)
        return *g_translucentOverride;
#ifdef PAGORA_ASK_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return x11CompositorRunning();
#endif
    return true;
}

void NoticeWindows::setTranslucentForTesting(std::optional<bool> translucent)
{
    g_translucentOverride = translucent;
}

OfflineStatusTag::OfflineStatusTag(QWidget *parent)
    : QWidget(parent), m_show(new QVariantAnimation(this)), m_pulse(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(kLabel);
    setFixedSize(sizeHint());
    connect(m_show, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = v.toReal();
        // The mask has to follow the pill at each step of the slide, or it would cut off the
        // moving pill.
        updateShape();
        update();
    });
    // One animation serves both directions, so its end means hiding only after a slide-out. The
    // pulse runs until then, which keeps the dot alive while the pill leaves.
    connect(m_show, &QVariantAnimation::finished, this, [this] {
        if (!m_offline) {
            m_pulse->stop();
            hide();
        }
    });
    // 0.5 -> 1 -> 0.5, 1400 ms each way.
    m_pulse->setDuration(2800);
    m_pulse->setKeyValueAt(0, 0.5);
    m_pulse->setKeyValueAt(0.5, 1.0);
    m_pulse->setKeyValueAt(1, 0.5);
    m_pulse->setEasingCurve(QEasingCurve::InOutSine);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_dot = v.toReal();
        update();
    });
    hide();
}

QSize OfflineStatusTag::sizeHint() const
{
    const QFontMetrics fm(AppTheme::inter(12.5, QFont::Bold));
    // The terms are left padding, dot, gap, icon, gap, text and right padding. paintEvent walks
    // the same steps (14, then 14, then 22, so the text starts 50 from the pill's left edge);
    // change both together.
    return {14 + 8 + 6 + 16 + 6 + fm.horizontalAdvance(kLabel) + 16 + 2 * kMargin, 32 + 2 * kMargin};
}

bool OfflineStatusTag::isPulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

// Repeated calls with the same state return early and do not restart the slide.
void OfflineStatusTag::setOffline(bool offline)
{
    if (offline == m_offline)
        return;
    m_offline = offline;
    m_show->stop();
    // Starts from the current position, so a change of state in mid-slide turns round without a
    // jump: at 0.4 it runs from 0.4 to 0.
    m_show->setStartValue(m_t);
    m_show->setEndValue(offline ? 1.0 : 0.0);
    m_show->setDuration(offline ? 320 : 260);
    m_show->setEasingCurve(offline ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    if (offline) {
        // Asked at each appearance, since a compositor can start or stop while the program runs. A
        // child widget never needs the mask.
        m_opaque = isWindow() && !NoticeWindows::translucent();
        // Before show, so that the first frame already has the right mask, or none.
        updateShape();
        show();
        Motion::start(m_pulse);
    }
    Motion::start(m_show);
}

// The pill where it stands at the current point of the slide.
QRectF OfflineStatusTag::pillRect() const
{
    const QRectF pill = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // The pill is 32 high, so it starts 19.2 above its place at m_t 0, is 9.6 above at 0.5 and
    // arrives at 1.
    return pill.translated(0, -0.6 * pill.height() * (1 - m_t));
}

void OfflineStatusTag::updateShape()
{
    // A mask left from an earlier opaque appearance would still clip the pill, so it is removed.
    if (!m_opaque) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    QPainterPath outline;
    outline.addRoundedRect(pillRect(), 30, 30);
    // A region consists of whole pixels, so this outline has no smooth edge.
    const QRegion region(outline.toFillPolygon().toPolygon());
    // An empty mask would mean no mask at all: keep one pixel while fully slid away.
    setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
}

void OfflineStatusTag::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (m_opaque) {
        // Every pixel inside the mask is shown as painted: no fade, no see-through edge.
        p.fillRect(rect(), AppColors::offlineFill);
    } else {
        // Fades in step with the slide.
        p.setOpacity(m_t);
    }
    // The same shift as in pillRect, so the drawing stays within the mask.
    p.translate(0, -0.6 * pill.height() * (1 - m_t));
    p.setPen(QPen(AppColors::offlineBorder, 1.2));
    p.setBrush(AppColors::offlineFill);
    // Inset by half the 1.2 pen width, so the border's outer edge falls on the pill's edge and is
    // not cut off.
    p.drawRoundedRect(pill.adjusted(0.6, 0.6, -0.6, -0.6), 30, 30);
    qreal x = pill.left() + 14;
    const qreal cy = pill.center().y();
    QColor dot = AppColors::offlineAccent;
    // Only the dot's alpha pulses, between 0.5 and 1.
    dot.setAlphaF(float(m_dot));
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    p.drawEllipse(QPointF(x + 4, cy), 4, 4);
    x += 14;
    MaterialIcons::paint(p, QRectF(x, cy - 8, 16, 16), QStringLiteral("wifi_off"), AppColors::offlineAccent);
    x += 22;
    p.setFont(AppTheme::inter(12.5, QFont::Bold));
    p.setPen(AppColors::offlineText);
    p.drawText(QRectF(x, pill.top(), pill.right() - x, pill.height()), Qt::AlignLeft | Qt::AlignVCenter,
               kLabel);
}
