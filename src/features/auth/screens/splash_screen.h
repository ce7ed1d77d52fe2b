#pragma once

#include "features/auth/models/auth_state.h"

#include <QWidget>

class QLabel;
class QStackedLayout;
class AppButton;

// First page of every run: the product while the sign-in state settles, or the
// start-up error with Login and Retry.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    // The view alone, driven by setAuthState.
    explicit SplashScreen(QWidget *parent = nullptr);
    ~SplashScreen() override;

    void setAuthState(const AuthState &state);
    bool showsError() const;
    QString errorText() const;

signals:
    void loginRequested();
    void retryRequested();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void build();

    QStackedLayout *m_statusStack = nullptr;
    QLabel *m_errorLabel = nullptr;
    AppButton *m_login = nullptr;
    AppButton *m_retry = nullptr;
    struct Glue;
    Glue *m_glue = nullptr;
};

// The indeterminate bar under the splash logo.
class IndeterminateBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal phase READ phase WRITE setPhase)
public:
    explicit IndeterminateBar(QWidget *parent = nullptr);
    qreal phase() const { return m_phase; }
    void setPhase(qreal p)
    {
        m_phase = p;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_phase = 0;
};
