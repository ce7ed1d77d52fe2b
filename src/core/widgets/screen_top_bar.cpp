/*
 * Builds a fixed-height bar from one row: the back button, a title that takes the spare width, and
 * a nested row for trailing widgets. A click on the button is passed on as backRequested, so the
 * owner decides what going back means.
 */
#include "core/widgets/screen_top_bar.h"

#include "core/theme/app_theme.h"
#include "core/widgets/make_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

constexpr int kCentredBackSize = 40;

} // namespace

ScreenTopBar::ScreenTopBar(const QString &title, const QString &backToolTip, TitleAlignment alignment,
                           QWidget *parent)
    : QWidget(parent), m_back(new QToolButton(this))
{
    setFixedHeight(56);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(8, 0, 8, 0);

    m_back->setIcon(MaterialIcons::icon(QStringLiteral("arrow_back"), AppColors::onSurface, 22));
    m_back->setIconSize(QSize(22, 22));
    m_back->setToolTip(backToolTip);
    m_back->setAccessibleName(backToolTip);
    m_back->setAutoRaise(true);
    m_back->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 8px; border-radius: 18px; }"
                                         "QToolButton:hover { background: %1; }")
                              .arg(AppColors::css(AppColors::withOpacity(Qt::black, 0.06))));
    const bool centred = alignment == TitleAlignment::centred;
    // The fixed size makes the button exactly as wide as the spacer that balances it at the other
    // end.
    if (centred)
        m_back->setFixedSize(kCentredBackSize, kCentredBackSize);
    l->addWidget(m_back);

    m_title = makeLabel(title, AppTheme::inter(15, QFont::DemiBold), AppColors::onSurface, this,
                        centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    l->addWidget(m_title, 1);

    // An empty spacer adds no layout spacing before it, so the title stays where a
    // bare 40 px gap would leave it.
    m_trailing = new QHBoxLayout;
    m_trailing->setSpacing(4);
    if (centred) {
        m_balance = new QSpacerItem(kCentredBackSize, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        m_trailing->addSpacerItem(m_balance);
    }
    l->addLayout(m_trailing);

    connect(m_back, &QToolButton::clicked, this, &ScreenTopBar::backRequested);
}

QString ScreenTopBar::title() const
{
    return m_title->text();
}

void ScreenTopBar::addTrailingAction(QWidget *action)
{
    if (m_balance) {
        // The layout still owns the spacer, so it is shrunk to nothing rather than deleted.
        // Clearing the pointer makes this happen once, and a leading title, which has no spacer,
        // skips it. The addWidget below also invalidates the layout, which a changed spacer size
        // needs to take effect.
        m_balance->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        m_balance = nullptr;
    }
    action->setParent(this);
    m_trailing->addWidget(action);
}
