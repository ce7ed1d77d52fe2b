#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QVariantAnimation;
class AppButton;
class OnboardingPager;
class PageIndicator;

// Three-page introduction shown to a signed-out user on a new workstation.
class OnboardingScreen : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingScreen(QWidget *parent = nullptr);

    int currentPage() const { return m_page; }
    bool skipVisible() const;
    QString primaryButtonText() const;
    QString indicatorLabel() const;
    // Page changes without fade and slide (the indicator still animates).
    static void setReduceMotion(bool reduce);
    static bool reduceMotion();

    // Next: slides on, or completes from the last page.
    void goToNextPage();
    void onPageChanged(int index);
    void completeAndGoToLogin();

signals:
    // Skip or Next on the last page; the binding completes onboarding and goes to login.
    void completed();

protected:
    void keyPressEvent(QKeyEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void refresh();

    int m_page = 0;
    OnboardingPager *m_pager;
    PageIndicator *m_indicator;
    AppButton *m_skip;
    QWidget *m_skipSpacer;
    AppButton *m_next;
    QVariantAnimation *m_entrance;
};

// Pages side by side, slid with an animation or dragged with the mouse.
class OnboardingPager : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingPager(QWidget *parent = nullptr);
    void addPage(QWidget *page);
    int count() const { return int(m_pages.size()); }
    int current() const { return m_current; }
    QWidget *page(int i) const { return m_pages.value(i); }
    // Slides to the page over 400 ms (ease-in-out cubic).
    void animateTo(int index);
    void jumpTo(int index);

signals:
    void pageChanged(int index);

protected:
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    void layoutPages();
    QList<QWidget *> m_pages;
    int m_current = 0;
    qreal m_offset = 0; // in pages
    QVariantAnimation *m_slide;
    std::optional<QPointF> m_dragStart;
    qreal m_dragBase = 0;
};

// Three bars; the current one is wide and green. Changes animate over 300 ms.
class PageIndicator : public QWidget {
    Q_OBJECT
public:
    explicit PageIndicator(int count, QWidget *parent = nullptr);
    void setCurrent(int index);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_count;
    int m_current = 0;
    int m_previous = 0;
    qreal m_t = 1;
    QVariantAnimation *m_anim;
};
