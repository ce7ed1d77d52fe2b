/*
 * Shows a message as a direct child of the anchor's window, sized to the window's foot. show()
 * retires the bar already there, creates the new one and starts its timer. An event filter on the
 * window keeps the bar in place on resize and on top when children are added.
 */
#include "core/widgets/transient_bar.h"

#include "core/theme/app_theme.h"
#include "core/widgets/make_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace {
const char *const barName = "TransientBar";
}

TransientBar::TransientBar(QWidget *window, const QString &text, const QColor &background)
    : QWidget(window), m_background(background)
{
    setObjectName(QLatin1String(barName));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 14, 24, 14);
    m_label = makeLabel(text, AppTheme::inter(14, QFont::Medium), Qt::white, this,
                        Qt::AlignLeft | Qt::AlignVCenter, true);
    layout->addWidget(m_label);
    window->installEventFilter(this);
}

TransientBar *TransientBar::current(QWidget *widget)
{
    if (!widget)
        return nullptr;
    // deleteLater leaves a retired bar among the window's children until the event loop runs, so
    // the "leaving" mark is what keeps it from being returned here.
    for (auto *bar :
         widget->window()->findChildren<TransientBar *>(QLatin1String(barName), Qt::FindDirectChildrenOnly))
        if (!bar->property("leaving").toBool())
            return bar;
    return nullptr;
}

TransientBar *TransientBar::show(QWidget *anchor, const QString &text, const QColor &background,
                                 std::chrono::milliseconds duration)
{
    QWidget *window = anchor->window();
    if (TransientBar *old = current(window)) {
        old->setProperty("leaving", true);
        old->hide();
        old->deleteLater();
    }
    auto *bar = new TransientBar(window, text, background);
    bar->place();
    // The static show() hides the inherited one, hence the qualified call.
    bar->QWidget::show();
    bar->raise();
    // The bar is the timer's context object: if a newer message or the closing window deletes it
    // first, the callback does not run.
    QTimer::singleShot(duration, bar, [bar] {
        bar->setProperty("leaving", true);
        bar->hide();
        bar->deleteLater();
    });
    return bar;
}

QString TransientBar::text() const
{
    return m_label->text();
}

void TransientBar::place()
{
    QWidget *window = parentWidget();
    const int width = window->width();
    // The wrapped label makes the height depend on the width; without such a height the size hint
    // serves. A 48 px bar in a window 600 px high sits at y 552.
    const int height =
        qMin(heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height(), window->height());
    setGeometry(0, window->height() - height, width, height);
}

void TransientBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
}

bool TransientBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // Stay above overlays opened after the bar.
    if (watched == parentWidget() && event->type() == QEvent::ChildAdded)
        QTimer::singleShot(0, this, [this] { raise(); });
    return QWidget::eventFilter(watched, event);
}
