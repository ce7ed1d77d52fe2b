#pragma once

#include <QWidget>

// The three onboarding pictures, drawn from shapes and icons in the brand greens.
class OnboardingIllustration : public QWidget {
    Q_OBJECT
public:
    enum class Kind { welcome, discover, organize };
    explicit OnboardingIllustration(Kind kind, QWidget *parent = nullptr);
    Kind kind() const { return m_kind; }
    QSize sizeHint() const override { return {260, 220}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Kind m_kind;
};

// Named to match their accessibility labels.
class OnboardingIllustrationWelcome : public OnboardingIllustration {
    Q_OBJECT
public:
    explicit OnboardingIllustrationWelcome(QWidget *parent = nullptr);
};
class OnboardingIllustrationDiscover : public OnboardingIllustration {
    Q_OBJECT
public:
    explicit OnboardingIllustrationDiscover(QWidget *parent = nullptr);
};
class OnboardingIllustrationOrganize : public OnboardingIllustration {
    Q_OBJECT
public:
    explicit OnboardingIllustrationOrganize(QWidget *parent = nullptr);
};
