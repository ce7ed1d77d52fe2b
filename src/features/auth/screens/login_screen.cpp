/*
 * Builds the sign-in page and keeps it in step with the authentication state it is given. Input
 * leaves through submit(), which checks the two fields and emits signInRequested; the outcome
 * comes back through setAuthState(), which derives the busy flag, locks or unlocks the form and
 * recomputes the banner. Messages from the local check and from the state are stored apart and
 * merged only when the banner is refreshed. Independently of this, a looping animation writes
 * m_phase, which the header reads whenever it paints.
 */
#include "features/auth/screens/login_screen.h"

#include "core/config/app_assets.h"
#include "core/config/motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/busy_focus.h"
#include "core/widgets/icon_view.h"
#include "core/widgets/legal_url_launcher.h"
#include "core/widgets/make_label.h"
#include "core/widgets/rounded_panel.h"
#include "features/auth/screens/geometric_line_wave_painter.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// The colours fill %1 to %6 by position, so a new placeholder needs its argument at the matching
// place. One arg() call with several strings replaces them all in a single pass.
QString fieldStyle()
{
    using namespace AppColors;
    return QStringLiteral(
               "QLineEdit { background: %1; border: 1px solid %2; border-radius: 12px; padding: 12px 10px;"
               " font-size: 14px; color: %3; }"
               "QLineEdit:focus { border: 1.5px solid %4; background: white; }"
               "QLineEdit:disabled { color: %5; background: %6; }")
        .arg(css(fieldFill), css(fieldBorder), css(onSurface), css(brandGreen), css(disabledGrey),
             css(subtleFill));
}

// The header band: animated waves under rounded lower corners, the logo and names.
class LoginHeader : public QWidget {
public:
    // The screen is kept as its own typed pointer because the header fetches the phase from it on
    // each paint. The stretches at the top and bottom keep the logo and names centred when the
    // header's height changes.
    LoginHeader(LoginScreen *screen, QWidget *parent) : QWidget(parent), m_screen(screen)
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(16, 18, 16, 22);
        l->setSpacing(6);
        l->addStretch();
        auto *logo = new LogoCircle(this);
        l->addWidget(logo, 0, Qt::AlignHCenter);
        l->addSpacing(6);
        l->addWidget(makeLabel(QStringLiteral("Pagora"), AppTheme::inter(26, QFont::ExtraBold, -0.4),
                               Qt::white, this, Qt::AlignCenter));
        l->addWidget(makeLabel(QStringLiteral("Orvianta Campus Central Library"),
                               AppTheme::inter(13, QFont::Medium),
                               AppColors::withOpacity(AppColors::mint, 0.9), this, Qt::AlignCenter));
        l->addStretch();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        const QRectF r(rect());
        // The rounded shape starts 40 px above the widget, which puts its upper corners, with
        // their radius of 32, out of sight. The clip has to be set before the waves are painted,
        // since they fill the full rectangle.
        clip.addRoundedRect(r.adjusted(0, -40, 0, 0), 32, 32);
        p.setClipPath(clip);
        GeometricLineWavePainter(m_screen->headerPhase()).paint(p, r.size());
    }

private:
    class LogoCircle : public QWidget {
    public:
        explicit LogoCircle(QWidget *parent)
            : QWidget(parent), m_logo(AppAssets::image(QStringLiteral("assets/images/app_icon.png")))
        {
            setFixedSize(68, 68);
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // The insets count from the fixed 68 px: the white disc is 64 px across, the picture
            // 52 and the icon drawn when no picture could be loaded 32.
            const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
            paintShadow(p, r, r.width() / 2, ShadowSpec{AppColors::softShadow, QPointF(0, 4), 10, 0});
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(r);
            if (!m_logo.isNull()) {
                QPainterPath clip;
                clip.addEllipse(r.adjusted(6, 6, -6, -6));
                p.setClipPath(clip);
                p.drawPixmap(r.adjusted(6, 6, -6, -6), m_logo, QRectF(m_logo.rect()));
            } else {
                MaterialIcons::paint(p, r.adjusted(16, 16, -16, -16), QStringLiteral("menu_book"),
                                     AppColors::brandGreen);
            }
        }

    private:
        QPixmap m_logo;
    };

    LoginScreen *m_screen;
};

// Submits or moves the focus on Return, unless the screen is busy.
class KeyRelay : public QObject {
public:
    // As a child of the screen the relay is deleted with it; installing it as an event filter does
    // not pass ownership to the watched field.
    KeyRelay(LoginScreen *screen, std::function<void()> action)
        : QObject(screen), m_screen(screen), m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (!m_screen->isBusy())
                    m_action();
                // The key counts as handled even while busy, so the line edit does not see it and
                // does not emit returnPressed for it.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    LoginScreen *m_screen;
    std::function<void()> m_action;
};

} // namespace

// Takes 31 percent of the height, kept within 205 to 260 px: 720 gives 223, 600 would give 186 and
// is raised to 205, 900 would give 279 and is cut to 260.
int LoginScreen::headerHeightFor(int windowHeight)
{
    return qBound(205, qRound(windowHeight * 0.31), 260);
}

LoginScreen::LoginScreen(QWidget *parent) : QWidget(parent), m_wave(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("LoginScreen"));
    m_busyFocus = new BusyFocus(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_header = new LoginHeader(this, this);
    // A starting value for an assumed height of 720 px; resizeEvent() replaces it with one taken
    // from the real height.
    m_header->setFixedHeight(headerHeightFor(720));
    root->addWidget(m_header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area and its content have to be transparent, or they would cover the background
    // that paintEvent() fills.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > "
                                         "QWidget { background: transparent; }"));
    auto *outer = new QWidget;
    auto *ol = new QHBoxLayout(outer);
    ol->setContentsMargins(20, 22, 20, 18);
    auto *column = new QWidget(outer);
    // The column grows with the window up to 420 px; beyond that the stretches on both sides take
    // the remaining width and keep it centred.
    column->setMaximumWidth(420);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ol->addStretch();
    ol->addWidget(column, 1);
    ol->addStretch();
    auto *cl = new QVBoxLayout(column);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);

    // Title, line and badge.
    auto *titleRow = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(makeLabel(QStringLiteral("Member Login"), AppTheme::inter(22, QFont::ExtraBold, -0.3),
                                AppColors::ink, column));
    titles->addWidget(makeLabel(QStringLiteral("Access your student or faculty account"), AppTheme::inter(13),
                                AppColors::greyText, column));
    titleRow->addLayout(titles, 1);
    auto *badge = new RoundedPanel(column);
    badge->setFill(AppColors::mint);
    badge->setRadius(10);
    auto *bl = new QHBoxLayout(badge);
    bl->setContentsMargins(10, 4, 10, 4);
    bl->addWidget(makeLabel(QStringLiteral("Portal"), AppTheme::inter(11, QFont::Bold, 0.4),
                            AppColors::brandGreen, badge));
    titleRow->addWidget(badge, 0, Qt::AlignTop);
    cl->addLayout(titleRow);
    cl->addSpacing(18);

    // Error banner.
    m_banner = new RoundedPanel(column);
    m_banner->setFill(AppColors::errorFill);
    m_banner->setBorder(AppColors::withOpacity(AppColors::errorBorder, 0.35), 1);
    m_banner->setRadius(12);
    auto *bnl = new QHBoxLayout(m_banner);
    bnl->setContentsMargins(12, 10, 12, 10);
    bnl->setSpacing(10);
    bnl->addWidget(new IconView(QStringLiteral("error_outline"), 20, AppColors::errorRed, m_banner), 0,
                   Qt::AlignTop);
    m_bannerText = makeLabel(QString(), AppTheme::inter(13, QFont::Medium), AppColors::errorRed, m_banner,
                             Qt::AlignLeft | Qt::AlignVCenter, true);
    bnl->addWidget(m_bannerText, 1);
    // A hidden widget takes no room in the layout, so the fields move down when refreshBanner()
    // shows the banner.
    m_banner->hide();
    cl->addWidget(m_banner);
    cl->addSpacing(4);

    // Fields.
    m_id = new QLineEdit(column);
    m_id->setPlaceholderText(QStringLiteral("e.g. STD-2024, FAC-102"));
    m_password = new QLineEdit(column);
    m_password->setPlaceholderText(QStringLiteral("Enter your password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_eye = m_password->addAction(MaterialIcons::icon(QStringLiteral("visibility"), AppColors::slateGrey, 20),
                                  QLineEdit::TrailingPosition);
    m_eye->setToolTip(QStringLiteral("Show password"));
    connect(m_eye, &QAction::triggered, this, &LoginScreen::togglePasswordHidden);
    cl->addWidget(field(QStringLiteral("LIBRARY ID"), m_id, QStringLiteral("badge")));
    cl->addSpacing(14);
    cl->addWidget(field(QStringLiteral("PASSWORD"), m_password, QStringLiteral("lock")));

    // Upper case as it is typed.
    connect(m_id, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText() moves the cursor to the end, so the position is put back for edits in the
            // middle of an ID. It does not emit textEdited, so this handler does not trigger
            // itself.
            const int pos = m_id->cursorPosition();
            m_id->setText(upper);
            m_id->setCursorPosition(pos);
        }
    });
    m_id->installEventFilter(new KeyRelay(this, [this] { m_password->setFocus(); }));
    m_password->installEventFilter(new KeyRelay(this, [this] { submit(); }));

    auto *forgotRow = new QHBoxLayout;
    forgotRow->addStretch();
    m_forgot = new AppButton(QStringLiteral("Forgot password?"), AppButton::Variant::text, column);
    m_forgot->setFont(AppTheme::inter(13, QFont::DemiBold));
    m_forgot->setColors(Qt::transparent, AppColors::brandGreen);
    forgotRow->addWidget(m_forgot);
    cl->addSpacing(6);
    cl->addLayout(forgotRow);
    cl->addSpacing(10);

    m_signIn = new AppButton(QStringLiteral("Sign In"), AppButton::Variant::filled, column);
    m_signIn->setColors(AppColors::brandGreen, Qt::white);
    m_signIn->setFont(AppTheme::inter(15, QFont::Bold));
    m_signIn->setFixedHeight(52);
    m_signIn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cl->addWidget(m_signIn);
    cl->addSpacing(18);

    // Legal links.
    auto *legal = new QHBoxLayout;
    legal->addStretch();
    auto *privacy = new AppButton(QStringLiteral("Privacy Policy"), AppButton::Variant::text, column);
    auto *terms = new AppButton(QStringLiteral("Terms of Service"), AppButton::Variant::text, column);
    for (AppButton *b : {privacy, terms}) {
        b->setFont(AppTheme::inter(12, QFont::DemiBold));
        b->setColors(Qt::transparent, AppColors::slateGrey);
    }
    privacy->setObjectName(QStringLiteral("privacyLink"));
    terms->setObjectName(QStringLiteral("termsLink"));
    legal->addWidget(privacy);
    legal->addWidget(
        makeLabel(QStringLiteral("\u00B7"), AppTheme::inter(14, QFont::Bold), AppColors::slateGrey, column));
    legal->addWidget(terms);
    legal->addStretch();
    cl->addLayout(legal);
    cl->addSpacing(12);
    cl->addWidget(makeLabel(QStringLiteral("Orvianta Campus Library System"),
                            AppTheme::inter(11.5, QFont::DemiBold), AppColors::slateGrey, column,
                            Qt::AlignCenter));
    cl->addWidget(makeLabel(QStringLiteral("Official institutional access only"), AppTheme::inter(11),
                            AppColors::withOpacity(AppColors::slateGrey, 0.8), column, Qt::AlignCenter));
    cl->addStretch();
    scroll->setWidget(outer);
    root->addWidget(scroll, 1);

    connect(m_signIn, &AppButton::clicked, this, &LoginScreen::submit);
    connect(m_forgot, &AppButton::clicked, this, [this] { openForgotPasswordSheet(); });
    connect(privacy, &AppButton::clicked, this, [] {
        LegalUrlLauncher::openUrl(LegalUrlLauncher::productPage(LegalUrlLauncher::privacyPolicyPath));
    });
    connect(terms, &AppButton::clicked, this, [] {
        LegalUrlLauncher::openUrl(LegalUrlLauncher::productPage(LegalUrlLauncher::termsOfServicePath));
    });

    // Header animation: 8 s per turn, for the life of the page.
    m_wave->setStartValue(0.0);
    m_wave->setEndValue(1.0);
    m_wave->setDuration(8000);
    m_wave->setLoopCount(-1);
    // The phase is stored before the repaint is requested; update() only schedules a paint event,
    // in which the header picks the value up through headerPhase(). Two seconds into a turn
    // m_phase is 0.25.
    connect(m_wave, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_phase = v.toReal();
        m_header->update();
    });
    Motion::start(m_wave); // still with reduced motion
}

// Wraps an existing line edit in a box with a caption above it. The box is created under the
// edit's old parent before the edit moves into the box, so these two steps cannot be swapped. The
// edit keeps actions added earlier, such as the eye of the password field.
QWidget *LoginScreen::field(const QString &caption, QLineEdit *edit, const QString &icon)
{
    auto *box = new QWidget(edit->parentWidget());
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    l->addWidget(makeLabel(caption, AppTheme::inter(11, QFont::Bold, 0.9), AppColors::slateGrey, box));
    edit->setParent(box);
    edit->setStyleSheet(fieldStyle());
    edit->setFont(AppTheme::inter(14));
    edit->setMinimumHeight(48);
    edit->addAction(MaterialIcons::icon(icon, AppColors::slateGrey, 20), QLineEdit::LeadingPosition);
    l->addWidget(edit);
    return box;
}

bool LoginScreen::passwordHidden() const
{
    return m_password->echoMode() == QLineEdit::Password;
}

// The echo mode itself is the stored state, read back by passwordHidden(), so there is no separate
// flag to keep in step. The tooltip names what the next click does: "Hide password" while the text
// is readable.
void LoginScreen::togglePasswordHidden()
{
    const bool hide = !passwordHidden();
    m_password->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
    m_eye->setIcon(MaterialIcons::icon(hide ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                                       AppColors::slateGrey, 20));
    m_eye->setToolTip(hide ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
}

// Uses nothing but its arguments, so it gives the same answer whatever the widgets show. An error
// status without text, like a status not listed here, yields no message, and the banner then stays
// hidden instead of appearing empty.
std::optional<QString> LoginScreen::bannerMessage(const std::optional<QString> &localError,
                                                  const AuthState &state)
{
    if (localError)
        return localError;
    switch (state.status) {
    case AuthStatus::error:
        if (state.errorMessage && !state.errorMessage->isEmpty())
            return state.errorMessage;
        return std::nullopt;
    case AuthStatus::inactive:
        return QStringLiteral("Your library account is inactive. Please contact the library administrator.");
    case AuthStatus::profileMissing:
        return QStringLiteral("Your library account is not fully set up. Please contact the administrator.");
    case AuthStatus::unknownRole:
        return QStringLiteral("Your account has an unrecognized role. Please contact the administrator.");
    default:
        return std::nullopt;
    }
}

std::optional<QString> LoginScreen::shownBanner() const
{
    // isHidden() reflects the banner's own setting, whereas isVisible() would also be false while
    // the page is not on screen. A hidden banner may still hold its previous text, so the label is
    // read only after this test.
    if (m_banner->isHidden())
        return std::nullopt;
    return m_bannerText->text();
}

// The members are stored first because applyBusy() and refreshBanner() read them. m_localError is
// left alone, so a message about missing input stays in front of the state's message until a
// submit with both fields filled clears it.
void LoginScreen::setAuthState(const AuthState &state)
{
    m_state = state;
    m_busy = state.status == AuthStatus::authenticating;
    applyBusy();
    refreshBanner();
}

// The widget changes sit in the callback given to m_busyFocus and read m_busy, which must
// therefore hold its new value before this call. The legal links are not part of the lock.
void LoginScreen::applyBusy()
{
    m_busyFocus->setBusy(m_busy, [this] {
        m_id->setEnabled(!m_busy);
        m_password->setEnabled(!m_busy);
        m_forgot->setEnabled(!m_busy);
        m_signIn->setEnabled(!m_busy);
        m_signIn->setLoading(m_busy);
    });
}

// Has to be called after each change of m_localError or m_state. The label is written only when
// there is a message; otherwise hiding the banner is enough.
void LoginScreen::refreshBanner()
{
    const auto message = bannerMessage(m_localError, m_state);
    m_banner->setVisible(message.has_value());
    if (message)
        m_bannerText->setText(*message);
}

// Only the ID is trimmed: " STD-2024 " goes out as "STD-2024", while spaces in the password are
// kept and count as input. m_busy is not set here; the form locks when the receiver of the signal
// reports the authenticating status through setAuthState().
void LoginScreen::submit()
{
    if (m_busy)
        return;
    const QString id = m_id->text().trimmed();
    const QString password = m_password->text();
    if (!id.isEmpty() && !password.isEmpty()) {
        // Dropping the local error lets the state's message through again, so the text of an
        // earlier failed attempt can show until a new state arrives.
        m_localError.reset();
        refreshBanner();
        emit signInRequested(id, password);
        return;
    }
    m_localError = QStringLiteral("Please enter both Library ID and password.");
    refreshBanner();
}

// Builds a new sheet on each call, with the page as its parent, and returns it already opened.
// While a sign-in is running the result is null, so a caller has to test it before use.
BottomSheet *LoginScreen::openForgotPasswordSheet()
{
    if (m_busy)
        return nullptr;
    auto *sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("ForgotPasswordSheet"));
    QWidget *c = sheet->contentWidget();
    auto *l = new QVBoxLayout(c);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    auto *icon = new IconView(QStringLiteral("support_agent"), 30, AppColors::brandGreen, c);
    icon->setBackdrop(AppColors::mint, 28, 56);
    l->addWidget(icon, 0, Qt::AlignHCenter);
    l->addWidget(makeLabel(QStringLiteral("Need to Reset Your Password?"),
                           AppTheme::inter(19, QFont::ExtraBold), AppColors::ink, c, Qt::AlignCenter));
    l->addWidget(makeLabel(
        QStringLiteral(
            "Please visit the library help desk and connect with a librarian to reset your password.\n\n"
            "Our team will gladly verify your Library ID in person and help you regain access right away."),
        AppTheme::inter(14), AppColors::greyText, c, Qt::AlignCenter, true));
    auto *note = new RoundedPanel(c);
    note->setFill(AppColors::withOpacity(AppColors::mint, 0.55));
    note->setRadius(12);
    auto *nl = new QHBoxLayout(note);
    nl->setContentsMargins(12, 10, 12, 10);
    nl->addWidget(new IconView(QStringLiteral("badge"), 20, AppColors::brandGreen, note));
    nl->addWidget(
        makeLabel(QStringLiteral("Remember to bring your physical Library ID Card or campus badge."),
                  AppTheme::inter(13, QFont::Medium), AppColors::forestGreen, note,
                  Qt::AlignLeft | Qt::AlignVCenter, true),
        1);
    l->addWidget(note);
    auto *ok = new AppButton(QStringLiteral("Got It"), AppButton::Variant::filled, c);
    ok->setColors(AppColors::brandGreen, Qt::white);
    ok->setFixedHeight(50);
    ok->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    l->addWidget(ok);
    connect(ok, &AppButton::clicked, sheet, &BottomSheet::dismiss);
    sheet->open();
    return sheet;
}

// The header depends on the page's height alone; its fixed height leaves the rest of the page to
// the scroll area below.
void LoginScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    m_header->setFixedHeight(headerHeightFor(height()));
}

void LoginScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::splashBackground);
}
