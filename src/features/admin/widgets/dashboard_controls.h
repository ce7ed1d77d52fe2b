#pragma once

#include "features/admin/widgets/dashboard_tones.h"

#include <QColor>
#include <QLayout>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

// What one area of a dashboard shows: placeholders, an error text or a value.
template <class T> struct DashboardArea {
    enum class Kind { loading, error, data };
    Kind kind = Kind::loading;
    T value{};
    QString error; // the error's full text form

    static DashboardArea loading() { return {}; }
    static DashboardArea failed(QString text) { return {Kind::error, T{}, std::move(text)}; }
    static DashboardArea of(T v) { return {Kind::data, std::move(v), {}}; }
    bool hasData() const { return kind == Kind::data; }
};

class QScrollArea;
class QVBoxLayout;

// The scrolling page of the dashboards and the reports: a frameless vertical scroll area filling
// `owner` (its viewport's events go to `owner`), over a content widget named `contentName` with
// a column of `spacing` inside `margin`; F5 anywhere on the page runs `refresh`.
struct ScrollingPage {
    QScrollArea *scroll = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *column = nullptr;
};
ScrollingPage buildScrollingPage(QWidget *owner, const QString &contentName, int margin, int spacing,
                                 std::function<void()> refresh);
// Grounds the page's content in the tones' page colour.
void setPageGround(QWidget *content, const DashTones &tones);
// Takes `widget` out of `column` and deletes it once the event loop is back; null is left alone.
void dropFromColumn(QVBoxLayout *column, QWidget *widget);

// Runs `work` once the event loop is back, at most one pending at a time (`queued` marks it). A
// page rebuilt inside a scroll area's own layout pass is not re-measured: rebuild after it.
void runAfterLayoutPass(QObject *owner, bool &queued, std::function<void()> work);

namespace dashboard_math {
// value ÷ base held between 0 and 1.
double share(double value, double base);
// share × 100 to the nearest whole number, a half away from zero.
int percent(double share);
// A bar's filled part: the fraction held between 0.04 and 1.
double barFill(double fraction);
// Cards per line and each card's whole-pixel width for `width` with `gap` between cards.
int itemWidth(int width, int perLine, int gap);
// Cards per line by the width of their row; a width at a break point takes the wider form.
int adminMetricsPerLine(int width);     // 4 from 1000, else 2
int quickTilesPerLine(int width);       // 3 from 600, else 2
int librarianMetricsPerLine(int width); // 5 from 1000, 3 from 640, else 2
int reportKpiColumns(int width);        // 4 from 960, 2 from 640, else 1
} // namespace dashboard_math

// A wrapping row of equal cards: the number per line follows the layout's own width, each card
// is itemWidth() wide, lines start at the left and `gap` lies between cards both ways.
class CardGridLayout : public QLayout {
public:
    CardGridLayout(QWidget *parent, int gap, std::function<int(int width)> perLine);
    ~CardGridLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_gap;
    std::function<int(int)> m_perLine;
};

// A widget holding `items` in a CardGridLayout.
QWidget *cardGrid(const QList<QWidget *> &items, int gap, std::function<int(int width)> perLine);

// One metric card of the dashboards.
struct MetricData {
    QString label;
    QString value;
    QString subtitle;
    QString icon;
    QColor accent;
    bool highlighted = false;
};

// A metric card: icon and label, the value in large type and the subtitle beside it (or below it,
// `subtitleBelow`). The highlighted card is brand green with light text, with an optional badge.
class DashboardMetricCard : public QWidget {
    Q_OBJECT
public:
    DashboardMetricCard(const MetricData &data, bool subtitleBelow, bool badge, QWidget *parent = nullptr);
    const MetricData &data() const { return m_data; }
    QSize sizeHint() const override { return {220, m_subtitleBelow ? 116 : 100}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    MetricData m_data;
    bool m_subtitleBelow;
    bool m_badge;
};

// A section heading with a small icon.
QWidget *dashboardSectionTitle(const QString &icon, const QString &text,
                               const DashTones &tones = DashTones::light());

// A card face: the surface colour, rounded, hairline border.
QWidget *dashboardCard(const DashTones &tones = DashTones::light(), QWidget *parent = nullptr);

// A placeholder box in the tones' hairline colour.
QWidget *dashboardSkeleton(const DashTones &tones, std::optional<int> width, int height, qreal radius);

// An icon, a label, a count on the right and a bar below filled to `fraction` (held 0.04..1).
class DashboardBarRow : public QWidget {
    Q_OBJECT
public:
    DashboardBarRow(const QString &icon, const QString &label, const QString &count, double fraction,
                    const QColor &color, QWidget *parent = nullptr);
    double fill() const { return m_fill; }
    QString label() const { return m_label; }
    QString count() const { return m_count; }
    QSize sizeHint() const override { return {300, 44}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon, m_label, m_count;
    double m_fill;
    QColor m_color;
};

// Overlapping filled circles with a percentage (0.26 × diameter) and an optional caption (0.12 ×).
class PercentCircles : public QWidget {
    Q_OBJECT
public:
    struct Circle {
        qreal diameter;
        QString text;
        QString caption;
        QColor color;
    };
    PercentCircles(const QList<Circle> &circles, QSize area, QWidget *parent = nullptr);
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<Circle> m_circles;
};
