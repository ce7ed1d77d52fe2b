/*
 * Lays out a fixed-height bar with a title and a sign-out button. The bar does not sign anyone out
 * itself: a click is passed on as signOutRequested, and the owner acts on it. The title is empty
 * until setTitle() is called.
 */
#include "features/admin/widgets/shell_top_bar.h"

#include "core/theme/app_theme.h"
#include "core/widgets/make_label.h"
#include "features/admin/widgets/shell_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

ShellTopBar::ShellTopBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shellTopBar"));
    setFixedHeight(56);
    auto *tl = new QHBoxLayout(this);
    tl->setContentsMargins(16, 0, 8, 0);
    m_title = makeLabel(QString(), AppTheme::inter(15, QFont::DemiBold), AppColors::onSurface, this);
    tl->addWidget(m_title, 1);
    auto *out =
        makeShellIconButton(QStringLiteral("logout"), AppColors::onSurface, QStringLiteral("Sign Out"), this);
    // Gives this button a name of its own, since the shared factory sets none.
    out->setObjectName(QStringLiteral("topBarSignOut"));
    connect(out, &QToolButton::clicked, this, &ShellTopBar::signOutRequested);
    tl->addWidget(out);
}

void ShellTopBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString ShellTopBar::title() const
{
    return m_title->text();
}
