/*
 * Lays out a fixed-height strip with the page title on the left and the mode switcher on the
 * right. The title starts empty and is kept in the label itself, so title() returns what
 * setTitle() last stored.
 */
#include "features/admin/widgets/shell_header.h"

#include "core/theme/app_theme.h"
#include "core/widgets/make_label.h"
#include "features/admin/widgets/header_mode_switcher.h"

#include <QHBoxLayout>
#include <QLabel>

ShellHeader::ShellHeader(AdminWorkspaceMode mode, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shellHeader"));
    setFixedHeight(64);
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The object name selector keeps the background and bottom border off the child widgets.
    setStyleSheet(QStringLiteral("#shellHeader { background: white; border-bottom: 1px solid %1; }")
                      .arg(AppColors::css(AppColors::divider)));
    auto *hl = new QHBoxLayout(this);
    hl->setContentsMargins(28, 0, 24, 0);
    m_title = makeLabel(QString(), AppTheme::inter(22, QFont::DemiBold), AppColors::onSurface, this);
    // Stretch 1 gives the title the spare width and pushes the switcher to the right edge.
    hl->addWidget(m_title, 1);
    m_switcher = new HeaderModeSwitcher(mode, this);
    hl->addWidget(m_switcher);
}

void ShellHeader::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString ShellHeader::title() const
{
    return m_title->text();
}
