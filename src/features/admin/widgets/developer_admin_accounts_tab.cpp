/*
 * Lists the administrator accounts and asks for a password change through a signal, without
 * changing anything itself. refresh shows a loading line and starts the fetch in a detached
 * coroutine, whose answer reaches show only if the tab still exists and no newer refresh has
 * begun. show then replaces the whole list with an error, an empty notice or one row per account.
 * The generation counter is what keeps overlapping reads apart.
 */
#include "features/admin/widgets/developer_admin_accounts_tab.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *label(const QString &t, int size, QFont::Weight w = QFont::Normal, const QColor &c = AppColors::ink)
{
    return makeLabel(t, AppTheme::inter(size, w), c, nullptr, Qt::AlignLeft | Qt::AlignVCenter, true);
}

// Takes its arguments by value because the coroutine outlives the call that starts it: the
// callbacks must stay alive in its own frame across the wait. A failed fetch is passed on as
// display text with an empty list.
QCoro::Task<void> load(QPointer<DeveloperAdminAccountsTab> self, DeveloperAdminAccountsTab::Fetch fetch,
                       int generation,
                       std::function<void(const QList<Profile> &, const std::optional<QString> &)> done)
{
    QList<Profile> rows;
    std::optional<QString> error;
    try {
        rows = co_await fetch();
    } catch (const std::exception &e) {
        error = pagora::displayErrorText(e);
    }
    // The tab may have been destroyed during the wait, and then nothing is reported.
    if (self)
        done(rows, error);
    (void)generation;
}

} // namespace

// Builds the frame only. The list stays empty until refresh or showResult is called.
DeveloperAdminAccountsTab::DeveloperAdminAccountsTab(Fetch fetch, QWidget *parent)
    : QWidget(parent), m_fetch(std::move(fetch))
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *card = new RoundedPanel;
    card->setFill(AppColors::surface);
    card->setBorder(AppColors::hairline, 1);
    card->setRadius(14);
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(20, 18, 20, 18);
    auto *head = new QHBoxLayout;
    head->addWidget(new IconView(QStringLiteral("admin_panel_settings"), 26, AppColors::adminAccent), 0,
                    Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(label(QStringLiteral("Administrator Accounts"), 17, QFont::Bold));
    titles->addWidget(
        label(QStringLiteral("View all system administrators and securely update or reset their "
                             "passwords."),
              12, QFont::Normal, AppColors::greyText));
    head->addLayout(titles, 1);
    auto *refreshButton = new QToolButton;
    refreshButton->setObjectName(QStringLiteral("admin_dev_refresh_admins"));
    refreshButton->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), AppColors::slateGrey, 20));
    refreshButton->setToolTip(QStringLiteral("Refresh Admin Accounts"));
    refreshButton->setAutoRaise(true);
    head->addWidget(refreshButton, 0, Qt::AlignTop);
    l->addLayout(head);
    auto *body = new QWidget;
    // The rows get a layout of their own, so emptying it leaves the heading and the refresh button
    // untouched.
    m_list = new QVBoxLayout(body);
    m_list->setContentsMargins(0, 8, 0, 0);
    l->addWidget(body);
    root->addWidget(card);
    root->addStretch();
    connect(refreshButton, &QToolButton::clicked, this, &DeveloperAdminAccountsTab::refresh);
}

void DeveloperAdminAccountsTab::refresh()
{
    // Numbers this read. If reads 1 and 2 overlap, the answer to 1 finds the counter at 2 and is
    // dropped, even if it arrives last.
    const int generation = ++m_generation;
    // takeAt hands the item over to the caller, and deleting a layout item does not delete its
    // widget, so both are released separately.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_list->addWidget(label(QStringLiteral("Loading..."), 13, QFont::Normal, AppColors::greyText));
    QPointer<DeveloperAdminAccountsTab> self(this);
    pagora::detach(load(self, m_fetch, generation,
                        [self, generation](const QList<Profile> &rows, const std::optional<QString> &error) {
                            // `self` is tested before the counter is read, since the counter lives
                            // in the tab.
                            if (self && generation == self->m_generation)
                                self->show(rows, error);
                        }));
}

// Replaces whatever the list holds, be it the loading line or earlier rows. An error takes
// precedence over rows.
void DeveloperAdminAccountsTab::show(const QList<Profile> &rows, const std::optional<QString> &error)
{
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (error) {
        QLabel *e = label(QStringLiteral("Failed to load administrator accounts: ") + *error, 13,
                          QFont::Medium, AppColors::bannerErrorText);
        e->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 10px; }")
                             .arg(AppColors::bannerErrorFill.name()));
        m_list->addWidget(e);
        return;
    }
    if (rows.isEmpty()) {
        m_list->addWidget(label(QStringLiteral("No administrator accounts found."), 13, QFont::Normal,
                                AppColors::greyText));
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        // A copy, because the button's handler below keeps the profile long after `rows` has gone.
        const Profile p = rows[i];
        if (i > 0) {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::divider.name()));
            m_list->addWidget(line);
        }
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("admin_dev_admin_row"));
        auto *r = new QHBoxLayout(row);
        r->setContentsMargins(0, 8, 0, 8);
        const QString name = p.fullName.trimmed();
        // The initial comes from the trimmed name, so "  maria" gives "M"; a blank name gives "A".
        auto *avatar = new QLabel(name.isEmpty() ? QStringLiteral("A") : name.left(1).toUpper());
        // Half of 40 is the radius of 20 in the style sheet, which makes the square label a
        // circle.
        avatar->setFixedSize(40, 40);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setFont(AppTheme::inter(16, QFont::Bold));
        avatar->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 20px; }")
                                  .arg(AppColors::adminAccent.name()));
        r->addWidget(avatar);
        auto *col = new QVBoxLayout;
        auto *top = new QHBoxLayout;
        top->addWidget(
            label(p.fullName.isEmpty() ? QStringLiteral("Administrator") : p.fullName, 14, QFont::Bold));
        auto *state = new QLabel(p.isActive ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE"));
        state->setFont(AppTheme::inter(10, QFont::Bold));
        state->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 2px 8px; }")
                .arg((p.isActive ? AppColors::activeGreen : AppColors::slateGrey).name(),
                     (p.isActive ? AppColors::activeTint : AppColors::subtleFill).name()));
        top->addWidget(state);
        top->addStretch();
        col->addLayout(top);
        // The department is optional and is read only when present; otherwise a fixed text takes
        // its place.
        col->addWidget(label(QStringLiteral("Library ID: ") + p.libraryId +
                                 QStringLiteral("  •  Department: ") +
                                 (p.department ? *p.department : QStringLiteral("Library Administration")),
                             12, QFont::Normal, AppColors::greyText));
        r->addLayout(col, 1);
        // Ownership changes only the wording; both buttons emit the same signal. It is looked up
        // while the row is built, so the own ids must be set before the rows are shown.
        auto *button =
            new AppButton(isOwn(p) ? QStringLiteral("Change Password") : QStringLiteral("Reset Password"),
                          AppButton::Variant::outlined);
        connect(button, &AppButton::clicked, this, [this, p] { emit passwordRequested(p); });
        r->addWidget(button);
        m_list->addWidget(row);
    }
}
