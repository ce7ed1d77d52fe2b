/*
 * Builds clickable rows and the card that stacks them. A row keeps pointers to its icon and
 * labels, which the setters restyle in place and the getters read back, so the labels themselves
 * hold the text. Mouse release and the activation keys end in the same clicked signal, and hover
 * or keyboard focus tints the background.
 */
#include "features/member/widgets/member_tile.h"

#include "core/theme/app_theme.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

MemberTile::MemberTile(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(16, 12, 14, 12);
    l->setSpacing(14);
    m_icon = new IconView(icon, 22, AppColors::brandGreen);
    m_icon->setBackdrop(AppColors::mint, 12, 42);
    m_icon->setFixedSize(42, 42);
    l->addWidget(m_icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = makeLabel(title, AppTheme::inter(15, QFont::Bold), AppColors::ink);
    m_subtitle = makeLabel(subtitle, AppTheme::inter(12), AppColors::greyText, nullptr, Qt::AlignLeft, true);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The text column takes all spare width, which pushes the badge and the arrow to the right
    // edge.
    l->addLayout(texts, 1);
    m_badge = makeLabel({}, AppTheme::inter(11, QFont::Bold), AppColors::ink);
    m_badge->hide();
    l->addWidget(m_badge);
    l->addWidget(new IconView(QStringLiteral("chevron_right"), 20, AppColors::disabledGrey));
}

void MemberTile::setIconColors(const QColor &icon, const QColor &fill)
{
    m_icon->setColor(icon);
    // Repeats the constructor's 12 and 42, so that only the colours change.
    m_icon->setBackdrop(fill, 12, 42);
}

void MemberTile::setTitleColor(const QColor &c)
{
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(c)));
}

void MemberTile::setSubtitle(const QString &text)
{
    m_subtitle->setText(text);
}

void MemberTile::setBadge(const QString &text, const QColor &fg, const QColor &bg)
{
    m_badge->setText(text);
    // A hidden badge takes no room in the layout.
    m_badge->setVisible(!text.isEmpty());
    m_badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 3px 9px;")
                               .arg(AppColors::css(fg), AppColors::css(bg)));
}

QString MemberTile::title() const
{
    return m_title->text();
}

QString MemberTile::subtitle() const
{
    return m_subtitle->text();
}

QString MemberTile::badge() const
{
    // isHidden() reflects the explicit hide, not whether the window is on screen, so a badge set
    // before the tile is shown is still returned.
    return m_badge->isHidden() ? QString() : m_badge->text();
}

void MemberTile::mouseReleaseEvent(QMouseEvent *e)
{
    // Releasing outside the row cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void MemberTile::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
        emit clicked();
    else
        QWidget::keyPressEvent(e);
}

void MemberTile::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void MemberTile::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

void MemberTile::paintEvent(QPaintEvent *)
{
    // QWidget repaints itself when focus changes, so only hover needs its own update calls.
    if (!m_hover && !hasFocus())
        return;
    QPainter p(this);
    p.fillRect(rect(), AppColors::subtleFill);
}

// The card is returned without a parent for the caller to place. Adding the tiles to its layout
// makes them the card's children, so it deletes them with itself. Three tiles get two dividers; an
// empty list gives an empty card.
QWidget *memberTileGroup(const QList<QWidget *> &tiles)
{
    auto *card = new RoundedPanel;
    card->setFill(AppColors::surface);
    card->setBorder(AppColors::hairline, 1);
    card->setRadius(18);
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(2, 4, 2, 4);
    l->setSpacing(0);
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        if (i > 0) {
            auto *line = new QWidget;
            line->setFixedHeight(1);
            // A plain QWidget paints its palette's Window colour only with this set; without it
            // the divider would not show.
            line->setAutoFillBackground(true);
            QPalette pal = line->palette();
            pal.setColor(QPalette::Window, AppColors::divider);
            line->setPalette(pal);
            l->addWidget(line);
        }
        l->addWidget(tiles[i]);
    }
    return card;
}

QLabel *memberSectionTitle(const QString &text)
{
    // The text is passed on as given, so the caller chooses its case.
    return makeLabel(text, AppTheme::inter(13, QFont::Bold, 0.4), AppColors::slateGrey);
}
