/*
 * Builds the settings page as five cards in a scroll area and fills them through setters. The
 * constructor creates the cards first, since setProfile, setMode and setHours work on labels,
 * tiles and a layout that the build methods store in members. arrange() moves the same card
 * widgets between one and two columns when the page's width crosses twoColumnWidth; the cards are
 * not rebuilt. Choices go out as signals: a tapped ModeTile leads to modeChosen, and the highlight
 * moves only through setMode. The borrowing rules are fixed text, while profile and hours come
 * from outside.
 */
#include "features/admin/screens/admin_settings_screen.h"

#include "core/config/motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

QLabel *label(const QString &t, int size, QFont::Weight w = QFont::Normal, const QColor &c = AppColors::ink,
              bool wrap = true)
{
    return makeLabel(t, AppTheme::inter(size, w), c, nullptr, Qt::AlignLeft | Qt::AlignVCenter, wrap);
}

// Returns a card without a parent; it gets one when arrange() puts it into a layout. *body
// receives the layout below the heading lines, so body must not be null. An empty title or line
// adds no label, which the account card uses for its line.
RoundedPanel *settingsCard(const QString &title, const QString &line, QVBoxLayout **body)
{
    auto *panel = new RoundedPanel;
    panel->setFill(AppColors::surface);
    panel->setBorder(AppColors::hairline, 1);
    panel->setRadius(16);
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(22, 20, 22, 20);
    l->setSpacing(10);
    if (!title.isEmpty())
        l->addWidget(label(title, 17, QFont::Bold));
    if (!line.isEmpty())
        l->addWidget(label(line, 13, QFont::Normal, AppColors::greyText));
    *body = l;
    return panel;
}

QLabel *pill(const QString &t, const QColor &fg, const QColor &bg)
{
    auto *l = new QLabel(t);
    l->setFont(AppTheme::inter(11, QFont::Bold));
    l->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 3px 10px; }")
            .arg(fg.name(), bg.name()));
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return l;
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::hairline.name()));
    return line;
}

// One selectable tile. Its changing look derives from m_t, which runs from 0 (unselected) to 1
// (selected) and is written by apply(). A tap calls m_onTap and leaves the look alone;
// setSelected() changes it. onTap must hold a callable, as an empty std::function throws when
// invoked.
class ModeTile : public RoundedPanel {
public:
    ModeTile(AdminWorkspaceMode mode, std::function<void()> onTap) : m_mode(mode), m_onTap(std::move(onTap))
    {
        setObjectName(mode == AdminWorkspaceMode::admin ? QStringLiteral("settings_mode_admin")
                                                        : QStringLiteral("settings_mode_librarian"));
        setCursor(Qt::PointingHandCursor);
        setRadius(12);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(14, 12, 14, 12);
        auto *top = new QHBoxLayout;
        top->addWidget(label(mode == AdminWorkspaceMode::admin ? QStringLiteral("Admin View")
                                                               : QStringLiteral("Librarian View"),
                             14, QFont::Bold, AppColors::ink, false),
                       1);
        m_check = new IconView(QStringLiteral("check_circle"), 20, AppColors::brandGreen);
        top->addWidget(m_check);
        l->addLayout(top);
        l->addWidget(label(mode == AdminWorkspaceMode::admin
                               ? QStringLiteral("Overall library stats, member lists & settings")
                               : QStringLiteral("Circulation desk, book checkouts & active sessions"),
                           12, QFont::Normal, AppColors::greyText));
        m_anim = new QVariantAnimation(this);
        m_anim->setDuration(200);
        m_anim->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_anim, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &v) { apply(v.toReal()); });
        apply(0);
    }
    // The look follows the choice over 200 ms (at once with reduced motion).
    void setSelected(bool selected)
    {
        const qreal target = selected ? 1.0 : 0.0;
        // A resting tile that is already at its target has nothing to do. While the animation
        // runs, m_t alone proves nothing: just after a start from 0 towards 1 it is still 0, and a
        // call with false must then stop that run instead of returning.
        if (m_anim->state() != QAbstractAnimation::Running && m_t == target)
            return;
        m_anim->stop();
        // Starting from m_t rather than from 0 or 1 avoids a jump when the choice flips midway: a
        // tile deselected at 0.4 goes from 0.4 back to 0.
        m_anim->setStartValue(m_t);
        m_anim->setEndValue(target);
        Motion::start(m_anim);
    }
    AdminWorkspaceMode mode() const { return m_mode; }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The release counts only inside the tile, so a press can be cancelled by dragging off
        // before letting go.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_onTap();
    }

private:
    // Linear mix of each channel, alpha included: t 0 gives a, t 1 gives b, and red going from 0.2
    // to 0.6 is 0.3 at t 0.25. The result stays between both colours only for t from 0 to 1, a
    // range the OutCubic curve does not leave.
    static QColor mix(const QColor &a, const QColor &b, qreal t)
    {
        return QColor::fromRgbF(
            a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    }
    void apply(qreal t)
    {
        m_t = t;
        // The border width and the check mark switch at the midpoint, while the colours blend all
        // the way.
        setBorder(mix(AppColors::hairline, AppColors::brandGreen, t), t >= 0.5 ? 2 : 1);
        setFill(mix(AppColors::surface, AppColors::mint, t));
        m_check->setVisible(t >= 0.5);
    }

    AdminWorkspaceMode m_mode;
    std::function<void()> m_onTap;
    IconView *m_check;
    QVariantAnimation *m_anim;
    qreal m_t = 0;
};

} // namespace

// left(5) drops the seconds: 08:00:00 and 17:30:00 give 08:00 – 17:30. Shorter strings pass
// unchanged, and the times of an inactive row are ignored.
QString AdminSettingsScreen::hoursText(const LibraryOpeningSchedule &row)
{
    if (!row.isActive)
        return QStringLiteral("Closed");
    return row.openingTime.left(5) + QStringLiteral(" – ") + row.closingTime.left(5);
}

AdminSettingsScreen::AdminSettingsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AdminSettingsScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    // Makes the content follow the viewport's width, so the cards stretch and their labels wrap;
    // otherwise the content would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    root->addWidget(scroll);
    auto *content = new QWidget;
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(24, 20, 24, 24);
    l->setSpacing(18);
    auto *head = new QHBoxLayout;
    auto *icon = new IconView(QStringLiteral("settings"), 26, AppColors::brandGreen);
    icon->setBackdrop(AppColors::mint, 10, 44);
    icon->setFixedSize(44, 44);
    head->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->addWidget(label(QStringLiteral("Settings"), 22, QFont::Bold));
    titles->addWidget(
        label(QStringLiteral("Manage your account, workspace view, borrowing rules, and library hours."), 13,
              QFont::Normal, AppColors::greyText));
    head->addLayout(titles, 1);
    l->addLayout(head);
    auto *grid = new QWidget;
    m_grid = new QGridLayout(grid);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(18);
    l->addWidget(grid);
    l->addStretch();
    scroll->setWidget(content);
    // The order matters: arrange() picks cards by index, 0 to 2 for the left column and 3 to 4 for
    // the right. Building them also sets the members that setProfile() and setHours() below write
    // to.
    m_cards = {buildProfileCard(), buildModeCard(), buildSecurityCard(), buildPoliciesCard(),
               buildHoursCard()};
    arrange(false);
    setProfile(std::nullopt);
    setHours({});
}

void AdminSettingsScreen::arrange(bool twoColumns)
{
    // Each resize calls this, so an unchanged choice returns early. m_arranged lets the first call
    // through although m_twoColumn is already false. The one-column branch relies on this check
    // too: it deletes whatever widget the grid holds, which is right only because those are column
    // holders by then.
    if (m_arranged && twoColumns == m_twoColumn)
        return;
    m_arranged = true;
    m_twoColumn = twoColumns;
    if (twoColumns) {
        auto place = [this](QList<QWidget *> column, int col) {
            auto *holder = new QWidget;
            auto *v = new QVBoxLayout(holder);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(18);
            for (QWidget *w : column) {
                v->addWidget(w);
                // Changing the parent hides a widget, so the card has to be shown again.
                w->show();
            }
            // Takes up the spare height, so the cards of the shorter column stay at the top
            // instead of stretching.
            v->addStretch();
            m_grid->addWidget(holder, 0, col);
        };
        // Old column holders go; the cards are moved into new ones.
        while (QLayoutItem *item = m_grid->takeAt(0)) {
            // Coming from one column, the grid items are the cards themselves, which must survive.
            // Deleting a layout item does not delete its widget, so the cards live on until
            // place() gives them a new parent.
            if (item->widget() && !m_cards.contains(item->widget()))
                item->widget()->deleteLater();
            delete item;
        }
        place({m_cards[0], m_cards[1], m_cards[2]}, 0);
        place({m_cards[3], m_cards[4]}, 1);
        m_grid->setColumnStretch(0, 1);
        m_grid->setColumnStretch(1, 1);
    } else {
        // The cards are children of the column holders when two columns were shown. Detaching them
        // first keeps them from being deleted along with the holders.
        for (QWidget *card : m_cards)
            card->setParent(nullptr);
        while (QLayoutItem *item = m_grid->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        for (int i = 0; i < m_cards.size(); ++i) {
            m_grid->addWidget(m_cards[i], i, 0);
            m_cards[i]->show();
        }
        m_grid->setColumnStretch(0, 1);
        // Column stretches outlast the items, so column 1 is reset; with its old stretch of 1 it
        // would still claim width while empty.
        m_grid->setColumnStretch(1, 0);
    }
}

void AdminSettingsScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    arrange(e->size().width() >= twoColumnWidth);
}

QWidget *AdminSettingsScreen::buildProfileCard()
{
    QVBoxLayout *l = nullptr;
    RoundedPanel *card = settingsCard(QStringLiteral("Account Information"), {}, &l);
    card->setObjectName(QStringLiteral("settings_profile_card"));
    auto *row = new QHBoxLayout;
    m_avatar = new QLabel;
    m_avatar->setFixedSize(56, 56);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setFont(AppTheme::inter(22, QFont::Bold));
    m_avatar->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 28px; }")
                                .arg(AppColors::brandGreen.name()));
    row->addWidget(m_avatar);
    auto *col = new QVBoxLayout;
    m_name = label({}, 17, QFont::Bold);
    m_idLine = label({}, 13, QFont::Normal, AppColors::greyText);
    col->addWidget(m_name);
    col->addWidget(m_idLine);
    row->addLayout(col, 1);
    row->addWidget(pill(QStringLiteral("ADMINISTRATOR"), AppColors::adminAccent, AppColors::adminAccentTint),
                   0, Qt::AlignTop);
    l->addLayout(row);
    l->addWidget(divider());
    auto *note = new QHBoxLayout;
    note->addWidget(new IconView(QStringLiteral("verified_user"), 18, AppColors::brandGreen));
    note->addWidget(
        label(QStringLiteral("Your account has full access to manage books, users, and library settings."),
              12, QFont::Normal, AppColors::greyText),
        1);
    l->addLayout(note);
    return card;
}

// Without a profile the page shows the initial A, the name Administrator and the id admin. With
// one, the avatar takes the first letter in upper case, so a name starting with m shows M. A
// missing or empty department falls back to Library Staff, so the id line does not end in a bare
// separator.
void AdminSettingsScreen::setProfile(const std::optional<Profile> &profile)
{
    const QString name = profile ? profile->fullName : QString();
    m_avatar->setText(name.isEmpty() ? QStringLiteral("A") : name.left(1).toUpper());
    m_name->setText(profile ? profile->fullName : QStringLiteral("Administrator"));
    const QString id = profile ? profile->libraryId : QStringLiteral("admin");
    const QString dept = profile && profile->department && !profile->department->isEmpty()
                             ? *profile->department
                             : QStringLiteral("Library Staff");
    m_idLine->setText(QStringLiteral("Library ID: ") + id + QStringLiteral(" • ") + dept);
}

QWidget *AdminSettingsScreen::buildModeCard()
{
    QVBoxLayout *l = nullptr;
    RoundedPanel *card =
        settingsCard(QStringLiteral("Default Starting View"),
                     QStringLiteral("Choose which page opens automatically whenever you start the "
                                    "Vesko app."),
                     &l);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    for (AdminWorkspaceMode mode : {AdminWorkspaceMode::admin, AdminWorkspaceMode::librarian}) {
        // The lambda copies mode, as the loop variable is gone by the time the tile is tapped. A
        // tap reports even the mode that is already chosen.
        auto *tile = new ModeTile(mode, [this, mode] { emit modeChosen(mode); });
        m_modeTiles << tile;
        row->addWidget(tile, 1);
    }
    l->addLayout(row);
    renderModes();
    return card;
}

void AdminSettingsScreen::setMode(AdminWorkspaceMode mode)
{
    m_mode = mode;
    renderModes();
}

void AdminSettingsScreen::renderModes()
{
    for (QWidget *w : m_modeTiles) {
        // The list holds plain QWidget pointers, since ModeTile is local to this source. The
        // unchecked cast is valid because buildModeCard() fills the list with ModeTile objects
        // only; adding another widget type would break it.
        auto *tile = static_cast<ModeTile *>(w);
        tile->setSelected(tile->mode() == m_mode);
    }
}

QWidget *AdminSettingsScreen::buildSecurityCard()
{
    QVBoxLayout *l = nullptr;
    RoundedPanel *card =
        settingsCard(QStringLiteral("Password & Security"),
                     QStringLiteral("Keep your account safe. You will need to enter your current "
                                    "password before creating a new one."),
                     &l);
    auto *row = new QHBoxLayout;
    row->addWidget(new IconView(QStringLiteral("password"), 22, AppColors::brandGreen));
    auto *col = new QVBoxLayout;
    col->addWidget(label(QStringLiteral("Account Password"), 14, QFont::Bold));
    col->addWidget(label(QStringLiteral("Protected with end-to-end encryption"), 12, QFont::Normal,
                         AppColors::greyText));
    row->addLayout(col, 1);
    auto *change = new AppButton(QStringLiteral("Change Password"), AppButton::Variant::outlined);
    change->setObjectName(QStringLiteral("settings_change_password"));
    connect(change, &AppButton::clicked, this, &AdminSettingsScreen::changePasswordRequested);
    row->addWidget(change);
    l->addLayout(row);
    return card;
}

QWidget *AdminSettingsScreen::buildPoliciesCard()
{
    QVBoxLayout *l = nullptr;
    RoundedPanel *card =
        settingsCard(QStringLiteral("Book Borrowing Rules"),
                     QStringLiteral("Current library lending limits, loan durations, and reservation "
                                    "rules."),
                     &l);
    // Each row is title, value, explanation. These are literals, not read from a setting, so a
    // changed lending rule has to be edited here by hand.
    const char *rows[][3] = {
        {"Student Loan Period", "14 Days", "Standard lending period for students"},
        {"Student Book Limit", "2 Books at a time", "Maximum active loans allowed per student"},
        {"Faculty Loan Period", "Semester / Term", "Flexible return time for teachers and staff"},
        {"Faculty Book Limit", "No Limit", "Unlimited borrowing for teachers and staff"},
        {"Reservation Order", "First Come, First Served",
         "Books are given to the first person who requested them"},
        {"Hold Duration", "Until End of Library Session",
         "Holds remain ready for pickup during the open session"},
        {"Activity History", "Permanent & Secure", "Every checkout and return is recorded for safety"},
    };
    // The bound must equal the number of rows: a longer table would lose its last entries, and a
    // shorter one would be read past its end.
    for (int i = 0; i < 7; ++i) {
        if (i > 0)
            l->addWidget(divider());
        auto *row = new QHBoxLayout;
        auto *col = new QVBoxLayout;
        col->setSpacing(1);
        col->addWidget(label(QString::fromUtf8(rows[i][0]), 13, QFont::Bold));
        col->addWidget(label(QString::fromUtf8(rows[i][2]), 12, QFont::Normal, AppColors::greyText));
        row->addLayout(col, 1);
        row->addWidget(pill(QString::fromUtf8(rows[i][1]), AppColors::brandGreen, AppColors::mint));
        l->addLayout(row);
    }
    return card;
}

QWidget *AdminSettingsScreen::buildHoursCard()
{
    QVBoxLayout *l = nullptr;
    RoundedPanel *card =
        settingsCard(QStringLiteral("Weekly Library Hours"),
                     QStringLiteral("Regular opening and closing times set for each day of the week."), &l);
    auto *body = new QWidget;
    m_hours = new QVBoxLayout(body);
    m_hours->setContentsMargins(0, 0, 0, 0);
    m_hours->setSpacing(8);
    l->addWidget(body);
    return card;
}

void AdminSettingsScreen::setHours(const SettingsHours &hours)
{
    // takeAt() only removes the item from the layout, hence the separate deleteLater() for its
    // widget. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = m_hours->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The order of these tests decides. loading is true by default, so error comes first, or a
    // state with just its error set would show the loading text. Rows given along with either are
    // ignored.
    if (hours.error) {
        m_hours->addWidget(label(QStringLiteral("Failed to load schedules: ") + *hours.error, 13,
                                 QFont::Normal, AppColors::errorRed));
        return;
    }
    if (hours.loading) {
        m_hours->addWidget(label(QStringLiteral("Loading..."), 13, QFont::Normal, AppColors::greyText));
        return;
    }
    if (hours.rows.isEmpty()) {
        m_hours->addWidget(label(QStringLiteral("No regular weekly hours have been added yet."), 13,
                                 QFont::Normal, AppColors::greyText));
        return;
    }
    // Rows appear in the order given, without sorting or merging by day.
    for (const LibraryOpeningSchedule &row : hours.rows) {
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("settings_hours_row"));
        auto *r = new QHBoxLayout(line);
        r->setContentsMargins(0, 0, 0, 0);
        auto *dot = new QLabel;
        dot->setFixedSize(10, 10);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;")
                               .arg((row.isActive ? AppColors::activeGreen : AppColors::idleSlate).name()));
        r->addWidget(dot);
        r->addWidget(label(LibraryOpeningSchedule::dayName(row.dayOfWeek), 13, QFont::DemiBold), 1);
        r->addWidget(row.isActive ? pill(hoursText(row), AppColors::brandGreen, AppColors::mint)
                                  : pill(hoursText(row), AppColors::slateGrey, AppColors::subtleFill));
        m_hours->addWidget(line);
    }
}
