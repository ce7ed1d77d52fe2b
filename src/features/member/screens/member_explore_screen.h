#pragma once

#include "features/member/models/member_explore_models.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <state/async_value.h>

class QScrollArea;
class QVBoxLayout;

// The explore tab's vertical category rail: fixed 120 px entries, labels turned a quarter,
// snapping to whole entries after a drag, a wheel notch or Up/Down.
class CategoryRailWidget : public QWidget {
    Q_OBJECT
public:
    explicit CategoryRailWidget(QWidget *parent = nullptr);

    void setItems(QList<CategoryRailItem> items);
    void setPhase(bool loading, bool failed);
    const QList<CategoryRailItem> &items() const { return m_items; }
    double offset() const { return m_offset; }
    double maxOffset() const;
    // Jumps (no motion).
    void setOffset(double offset);
    // Springs from the current offset to the target with the given velocity (px/s).
    void snapFrom(double velocity);
    void animateTo(double target, double velocity = 0);

signals:
    void offsetChanged(double offset);

protected:
    void paintEvent(QPaintEvent *) override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void step();

    QList<CategoryRailItem> m_items;
    bool m_loading = true;
    bool m_failed = false;
    double m_offset = 0;
    // Spring state.
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_target = 0;
    double m_velocity = 0;
    // Drag state.
    bool m_dragging = false;
    double m_lastY = 0;
    double m_dragVelocity = 0;
    QElapsedTimer m_dragClock;
};

// The Explore tab: the rail and the endless list of the selected category's titles. Passive.
class MemberExploreScreen : public QWidget {
    Q_OBJECT
public:
    explicit MemberExploreScreen(QWidget *parent = nullptr);

    void setCategories(const pagora::state::AsyncValue<QList<Category>> &categories);
    void setFilter(const MemberExploreFilter &filter);
    void setBooks(const MemberExploreBooksState &state);
    CategoryRailWidget *rail() const { return m_rail; }
    int selectedRailIndex() const { return m_selectedRailIndex; }
    // What the footer shows: "progress", "retry", "blank", "end".
    static QString footerKind(const MemberExploreBooksState &state);

signals:
    void categorySelected(const std::optional<QString> &categoryId);
    void nextPageRequested();
    void retryRequested();   // forced first page
    void refreshRequested(); // header refresh and F5
    void titleRequested(const BookTitle &title);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void railMoved(double offset);
    void rebuildRail();
    void rebuildList();
    void checkThreshold();

    CategoryRailWidget *m_rail = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_list = nullptr;
    std::optional<QList<Category>> m_categories;
    MemberExploreFilter m_filter;
    MemberExploreBooksState m_state;
    int m_selectedRailIndex = 0;
};
