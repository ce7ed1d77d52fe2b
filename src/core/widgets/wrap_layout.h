#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in a row, left or right aligned, and wraps them onto further rows when
// the width is short.
class WrapLayout : public QLayout {
public:
    explicit WrapLayout(QWidget *parent = nullptr, int spacing = 8, Qt::Alignment align = Qt::AlignLeft);
    ~WrapLayout() override;
    // Space between rows; the item spacing by default.
    void setRowSpacing(int spacing)
    {
        m_rowGap = spacing;
        invalidate();
    }

    void addItem(QLayoutItem *item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    // Every item on one row.
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_gap;
    int m_rowGap = -1;
    Qt::Alignment m_align;
};
