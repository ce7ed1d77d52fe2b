/*
 * Builds the card of a form dialog and sizes it by hand from its window. The constructor stacks
 * head, divider, scroll area and actions; the error banner and the form share the scroll area, so
 * they scroll together. Whatever changes the content's height shows up through layoutPanel(),
 * which measures each part and gives the scroll area what is left. The full title stays in
 * m_titleText while the label holds only the part that fits.
 */
#include "core/widgets/form_dialog_frame.h"

#include "core/theme/app_theme.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "core/widgets/wrap_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

FormDialogFrame::FormDialogFrame(QWidget *anchor, const QString &iconName, const QString &title,
                                 const QColor &iconColor, const QColor &tileColor)
    : ModalOverlay(anchor), m_card(new RoundedPanel(this)), m_titleText(title)
{
    setObjectName(QStringLiteral("FormDialogFrame"));
    setClosesOnOutsideClick(false);
    m_card->setRadius(18);
    m_card->setShadowMargin(16);
    m_card->setShadows({ShadowSpec{AppColors::softShadow, QPointF(0, 10), 28, -4}});
    setPanel(m_card);

    auto *layout = new QVBoxLayout(m_card);
    // These margins match the shadow margin above, which keeps the content on the visible card.
    // layoutPanel() counts them as 32 in both directions, so the three places have to change
    // together.
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);

    m_head = new QWidget(m_card);
    auto *head = new QHBoxLayout(m_head);
    head->setContentsMargins(20, 16, 12, 14);
    head->setSpacing(12);
    auto *icon = new IconView(iconName, 22, iconColor, m_card);
    icon->setBackdrop(tileColor, 10, 40);
    head->addWidget(icon);
    m_title = makeLabel(title, AppTheme::inter(17, QFont::Bold), AppColors::ink, m_card);
    // With no minimum width and an ignored size hint, a long title cannot push the card wider; the
    // label takes the width left in the row and elideTitle() shortens the text to it.
    m_title->setMinimumWidth(0);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->installEventFilter(this);
    head->addWidget(m_title, 1);
    m_close = new QToolButton(m_card);
    m_close->setObjectName(QStringLiteral("dialogClose"));
    m_close->setAutoRaise(true);
    m_close->setIcon(QIcon(MaterialIcons::pixmap(QStringLiteral("close"), 20, AppColors::slateGrey, 2.0)));
    m_close->setIconSize(QSize(20, 20));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setCursor(Qt::PointingHandCursor);
    // reject() is done(Rejected), which is refused while busy.
    connect(m_close, &QToolButton::clicked, this, [this] { reject(); });
    head->addWidget(m_close);
    layout->addWidget(m_head);

    auto *divider = new QWidget(m_card);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::hairline)));
    layout->addWidget(divider);

    auto *inner = new QWidget;
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(20, 16, 20, 4);
    innerLayout->setSpacing(14);
    m_banner = new RoundedPanel(inner);
    m_banner->setRadius(10);
    m_banner->setFill(AppColors::bannerErrorFill);
    m_banner->setBorder(AppColors::bannerErrorBorder, 1);
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    bannerRow->setSpacing(10);
    bannerRow->addWidget(
        new IconView(QStringLiteral("error_outline"), 20, AppColors::bannerErrorText, m_banner), 0,
        Qt::AlignTop);
    m_bannerText = makeLabel(QString(), AppTheme::inter(13, QFont::Medium), AppColors::bannerErrorText,
                             m_banner, Qt::AlignLeft | Qt::AlignVCenter, true);
    m_bannerText->setObjectName(QStringLiteral("dialogError"));
    bannerRow->addWidget(m_bannerText, 1);
    m_banner->hide();
    innerLayout->addWidget(m_banner);

    m_scroll = new QScrollArea(m_card);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of `inner`, and setForm() and layoutPanel() reach its layout
    // through m_scroll->widget().
    m_scroll->setWidget(inner);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }"));
    layout->addWidget(m_scroll, 1);

    auto *actionsHost = new QWidget(m_card);
    m_actions = new WrapLayout(actionsHost, 10, Qt::AlignRight);
    m_actions->setContentsMargins(20, 14, 20, 16);
    layout->addWidget(actionsHost);
}

void FormDialogFrame::setForm(QWidget *form)
{
    // The cast holds because the constructor gives this widget a QVBoxLayout. The form goes in
    // after the banner, so an error shows above it.
    auto *innerLayout = static_cast<QVBoxLayout *>(m_scroll->widget()->layout());
    delete m_form;
    m_form = form;
    innerLayout->addWidget(form);
    // A form set during busy work starts disabled; applyBusy() enables it when the work ends.
    form->setEnabled(!isBusy());
}

void FormDialogFrame::addAction(QWidget *action)
{
    action->setParent(m_actions->parentWidget());
    action->setEnabled(!isBusy());
    // applyBusy() walks this list of plain pointers, so an action has to live as long as the
    // dialog.
    m_actionWidgets << action;
    m_actions->addWidget(action);
}

void FormDialogFrame::setError(const std::optional<QString> &text)
{
    m_error = text;
    m_bannerText->setText(text.value_or(QString()));
    m_banner->setVisible(text.has_value());
    // Showing or hiding the banner changes the content's height, so an open card is measured
    // again; a hidden one is placed on open.
    if (isVisible())
        layoutPanel();
}

void FormDialogFrame::layoutPanel()
{
    // The card's own margins (16 a side) hold its shadow.
    const int cardWidth = qMax(0, qMin(m_maxCardWidth + 32, width()));
    m_card->setFixedWidth(cardWidth);
    const int inside = qMax(0, cardWidth - 32);
    QLayout *innerLayout = m_scroll->widget()->layout();
    // Wrapped text makes the height depend on the width, so the layout is asked for its height at
    // the inner width where it supports that.
    const int form = innerLayout->hasHeightForWidth() ? innerLayout->totalHeightForWidth(inside)
                                                      : innerLayout->totalSizeHint().height();
    const int actions = m_actions->totalHeightForWidth(inside);
    const int head = m_head->sizeHint().height();
    const int natural = 32 + head + 1 + form + actions + 2;
    const int cardHeight = qMin(height(), natural);
    // The scroll area absorbs any shortage. With head 70, form 700 and actions 64 the natural
    // height is 869; in a window 600 high the card gets 600 and the scroll area 600 - 167 = 433.
    // When everything fits, it gets the form's height plus 2.
    m_scroll->setFixedHeight(qMax(0, cardHeight - (32 + head + 1 + actions)));
    m_card->setFixedHeight(cardHeight);
    m_card->move((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
}

void FormDialogFrame::applyBusy(bool busy)
{
    m_close->setEnabled(!busy);
    if (m_form)
        m_form->setEnabled(!busy);
    for (QWidget *action : std::as_const(m_actionWidgets))
        action->setEnabled(!busy);
}

bool FormDialogFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_title && event->type() == QEvent::Resize)
        elideTitle();
    return ModalOverlay::eventFilter(watched, event);
}

void FormDialogFrame::elideTitle()
{
    // Elides from the full title and not from the label's text, so that the title grows back when
    // the card widens.
    const QString shown = m_title->fontMetrics().elidedText(m_titleText, Qt::ElideRight, m_title->width());
    if (shown != m_title->text())
        m_title->setText(shown);
}
