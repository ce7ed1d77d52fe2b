/*
 * Builds a panel with an avatar initial, name, ID and sign-out button from an optional profile.
 * The profile is read once in the constructor, so a changed account needs a new card. The same
 * three strings go to the labels and to texts(), and a click on the button is passed on as a
 * signal for the owner to handle.
 */
#include "features/admin/widgets/sidebar_account_card.h"

#include "core/theme/app_theme.h"
#include "core/widgets/make_label.h"
#include "features/admin/widgets/elided_label.h"
#include "features/admin/widgets/shell_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

// Without a profile the card shows "A", "Admin User" and "ID: ADMIN".
SidebarAccountCard::SidebarAccountCard(const std::optional<Profile> &profile, QWidget *parent)
    : RoundedPanel(parent)
{
    const QString name = profile ? profile->fullName : QStringLiteral("Admin User");
    const QString trimmed = profile ? profile->fullName.trimmed() : QString();
    // Trimming keeps a leading blank from becoming the initial: "  dana" gives "D". A name that is
    // empty or blank gives "A", though the name line still shows the profile's own text.
    const QString initial = trimmed.isEmpty() ? QStringLiteral("A") : trimmed.left(1).toUpper();
    const QString id =
        QStringLiteral("ID: ") + (profile ? profile->libraryId.toUpper() : QStringLiteral("ADMIN"));
    m_texts = {initial, name, id};

    setFill(AppColors::withOpacity(Qt::white, 0.06));
    setBorder(AppColors::withOpacity(Qt::white, 0.08), 1);
    setRadius(14);
    auto *cl = new QHBoxLayout(this);
    cl->setContentsMargins(10, 10, 6, 10);
    cl->setSpacing(10);
    auto *avatar = new RoundedPanel(this);
    avatar->setFill(AppColors::mint);
    // Half of the 36 px side, which turns the square panel into a circle; change both together.
    avatar->setRadius(18);
    avatar->setFixedSize(36, 36);
    auto *al = new QHBoxLayout(avatar);
    al->setContentsMargins(0, 0, 0, 0);
    al->addWidget(makeLabel(initial, AppTheme::inter(15, QFont::ExtraBold), AppColors::forestGreen, avatar,
                            Qt::AlignCenter));
    cl->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *nameLabel = new ElidedLabel(name, AppTheme::inter(13, QFont::Bold), Qt::white, this);
    nameLabel->setObjectName(QStringLiteral("accountName"));
    texts->addWidget(nameLabel);
    auto *idLabel =
        new ElidedLabel(id, AppTheme::inter(11, QFont::Medium), AppColors::withOpacity(Qt::white, 0.6), this);
    idLabel->setObjectName(QStringLiteral("accountId"));
    texts->addWidget(idLabel);
    cl->addLayout(texts, 1);
    auto *out = makeShellIconButton(QStringLiteral("logout"), AppColors::withOpacity(Qt::white, 0.85),
                                    QStringLiteral("Sign Out"), this);
    out->setObjectName(QStringLiteral("sidebarSignOut"));
    connect(out, &QToolButton::clicked, this, &SidebarAccountCard::signOutRequested);
    cl->addWidget(out);
}
