#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

// The member portal's page stack: full pages over a base (the gated shell). Only the top one is
// shown; its back control, Escape or Alt+Left closes it, and a closed page is deleted.
class MemberPageStack : public QWidget {
    Q_OBJECT
public:
    explicit MemberPageStack(QWidget *base, QWidget *parent = nullptr);
    ~MemberPageStack() override;

    // Shows `page` on top (taking ownership); onClosed runs once it has been closed, while the
    // stack still exists.
    void push(QWidget *page, std::function<void()> onClosed = {});
    // Closes the top page; false when only the base is shown.
    bool closeTop();
    // Closes `page` and every page above it.
    void close(QWidget *page);
    // Closes every page, back to the base.
    void closeAll();

    QWidget *base() const { return m_base; }
    QWidget *top() const;
    int depth() const { return int(m_pages.size()); }

    // The stack `w` is shown in, or none.
    static MemberPageStack *of(const QWidget *w);

signals:
    void depthChanged(int depth);

protected:
    void resizeEvent(QResizeEvent *) override;
    // Escape and Alt+Left that no page used close the top page.
    void keyPressEvent(QKeyEvent *e) override;

private:
    struct Entry {
        QPointer<QWidget> page;
        std::function<void()> onClosed;
    };
    void showTop();

    QPointer<QWidget> m_base;
    std::vector<Entry> m_pages;
};
