#pragma once

#include "features/auth/models/auth_state.h"

#include <QWidget>
#include <optional>

class QLineEdit;
class QLabel;
class QVariantAnimation;
class AppButton;
class RoundedPanel;
class BottomSheet;
class BusyFocus;

// The page on which staff and members sign in with Library ID and password.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);

    void setAuthState(const AuthState &state);
    bool isBusy() const { return m_busy; }

    // The banner's text: the local message first, then the one of the state.
    static std::optional<QString> bannerMessage(const std::optional<QString> &localError,
                                                const AuthState &state);
    std::optional<QString> shownBanner() const;

    QLineEdit *libraryIdField() const { return m_id; }
    QLineEdit *passwordField() const { return m_password; }
    AppButton *signInButton() const { return m_signIn; }
    AppButton *forgotButton() const { return m_forgot; }
    bool passwordHidden() const;
    void togglePasswordHidden();

    void submit();
    BottomSheet *openForgotPasswordSheet();
    qreal headerPhase() const { return m_phase; }
    static int headerHeightFor(int windowHeight);

signals:
    // Trimmed Library ID and the password as typed; the credentials are remembered.
    void signInRequested(const QString &libraryId, const QString &password);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void refreshBanner();
    void applyBusy();
    QWidget *buildHeader();
    QWidget *field(const QString &caption, QLineEdit *edit, const QString &icon);

    AuthState m_state;
    std::optional<QString> m_localError;
    bool m_busy = false;
    qreal m_phase = 0;

    QWidget *m_header = nullptr;
    QVariantAnimation *m_wave = nullptr;
    BusyFocus *m_busyFocus = nullptr;
    RoundedPanel *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QLineEdit *m_id = nullptr;
    QLineEdit *m_password = nullptr;
    QAction *m_eye = nullptr;
    AppButton *m_forgot = nullptr;
    AppButton *m_signIn = nullptr;
};
