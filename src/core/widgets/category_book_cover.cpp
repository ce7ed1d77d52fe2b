/*
 * Paints a book cover from a downloaded image, or a category gradient with an icon and a name
 * until there is one. The constructor starts at most one request; its finished handler stores the
 * image, emits the outcome and repaints. paintEvent() looks only at m_image, so a missing address,
 * a running request and a failed one all show the same placeholder.
 */
#include "core/widgets/category_book_cover.h"

#include "core/theme/app_theme.h"
#include "core/widgets/category_gradient_resolver.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

namespace {

// Runs clockwise from the top edge, bending each corner with a quadratic curve whose control point
// is the corner itself. A radius of 0 leaves that corner square.
QPainterPath roundedPath(const QRectF &r, const CornerRadii &c)
{
    QPainterPath path;
    path.moveTo(r.left() + c.topLeft, r.top());
    path.lineTo(r.right() - c.topRight, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + c.topRight));
    path.lineTo(r.right(), r.bottom() - c.bottomRight);
    path.quadTo(r.bottomRight(), QPointF(r.right() - c.bottomRight, r.bottom()));
    path.lineTo(r.left() + c.bottomLeft, r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - c.bottomLeft));
    path.lineTo(r.left(), r.top() + c.topLeft);
    path.quadTo(r.topLeft(), QPointF(r.left() + c.topLeft, r.top()));
    path.closeSubpath();
    return path;
}

} // namespace

QNetworkAccessManager *CategoryBookCover::network()
{
    // Created without a parent and shared by all covers, so no single cover's destruction ends it.
    static QNetworkAccessManager *nam = new QNetworkAccessManager();
    return nam;
}

CategoryBookCover::CategoryBookCover(Options options, QWidget *parent)
    : QWidget(parent), m_opt(std::move(options))
{
    if (m_opt.width)
        setFixedWidth(*m_opt.width);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(m_opt.height);

    const QString url = m_opt.imageUrl.value_or(QString()).trimmed();
    if (url.isEmpty())
        return;
    const QUrl address(url);
    // Anything but a valid http or https address keeps the placeholder without a request, and
    // neither signal is emitted.
    if (!address.isValid() ||
        (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        return;
    QNetworkRequest req(address);
    req.setTransferTimeout(15000);
    m_reply = network()->get(req);
    // With this as the context object, the handler does not run once the cover has been destroyed.
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        QNetworkReply *reply = m_reply;
        // Cleared before the signals go out, so isLoading() is already false in their handlers.
        m_reply = nullptr;
        reply->deleteLater();
        QImage img;
        if (reply->error() == QNetworkReply::NoError)
            img.loadFromData(reply->readAll());
        // Covers both a network error and data that does not decode as an image.
        if (img.isNull()) {
            emit imageFailed();
        } else {
            m_image = img;
            emit imageLoaded();
        }
        update();
    });
}

CategoryBookCover::SizeClass CategoryBookCover::sizeClassFor(qreal width, qreal height)
{
    // Tiny is tested first and either dimension is enough: 50 x 200 is tiny, 60 x 100 is small and
    // 100 x 120 is regular.
    if (height <= 68 || width <= 50)
        return SizeClass::tiny;
    if (height <= 110)
        return SizeClass::small;
    return SizeClass::regular;
}

void CategoryBookCover::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(rect());
    // The clip is set before either branch, so image and placeholder get the same corners.
    p.setClipPath(roundedPath(r, m_opt.radius));
    if (!m_image.isNull()) {
        // Cover: scale to fill, crop the overflow.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        // A 200 x 300 image on a 100 x 120 cover scales to 100 x 150; the target then starts at y
        // = -15 and 15 px are cropped at the top and at the bottom.
        const QRectF target(r.center().x() - scaled.width() / 2, r.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        p.drawImage(target, m_image);
        return;
    }
    const CategoryGradient g =
        CategoryGradientResolver::resolve(m_opt.categoryCode, m_opt.categoryId, m_opt.categoryName);
    p.fillRect(r, g.linearGradient(r));

    struct Metrics {
        qreal stripe, margin, icon, gap, label, spacing;
    };
    Metrics m{2.5, 8, 32, 4, 10.5, 1.2};
    switch (sizeClassFor(r.width(), r.height())) {
    case SizeClass::tiny:
        m = {1.8, 4, 18, 2, 7.5, 0.8};
        break;
    case SizeClass::small:
        m = {2.5, 8, 22, 4, 8.5, 1.2};
        break;
    case SizeClass::regular:
        break;
    }
    p.fillRect(QRectF(0, 0, m.stripe, r.height()), AppColors::withOpacity(Qt::white, 0.15));

    QFont label = AppTheme::inter(m.label, QFont::ExtraBold, m.spacing);
    const QFontMetricsF fm(label);
    const QString name = QStringLiteral("Pagora");
    const qreal contentW = qMax(m.icon, fm.horizontalAdvance(name));
    const qreal contentH = m.icon + m.gap + fm.height();
    const QRectF inner = r.adjusted(m.margin, m.margin, -m.margin, -m.margin);
    // The block is only ever shrunk: content 60 wide in an inner width of 30 is drawn at 0.5,
    // while content that fits stays at 1.0.
    const qreal scale = qMin(1.0, qMin(inner.width() / contentW, inner.height() / contentH));
    // Moving the origin to the centre before scaling keeps the block centred at any scale; the
    // rectangles below are therefore measured from the middle of the cover.
    p.translate(r.center());
    p.scale(scale, scale);
    MaterialIcons::paint(p, QRectF(-m.icon / 2, -contentH / 2, m.icon, m.icon), QStringLiteral("menu_book"),
                         AppColors::withOpacity(Qt::white, 0.92));
    p.setFont(label);
    p.setPen(AppColors::withOpacity(Qt::white, 0.95));
    p.drawText(QRectF(-contentW / 2 - 4, -contentH / 2 + m.icon + m.gap, contentW + 8, fm.height()),
               Qt::AlignCenter, name);
}
