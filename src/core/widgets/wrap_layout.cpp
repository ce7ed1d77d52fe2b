/*
 * Breaks items into rows by their preferred widths and places them row by row. arrange() does both
 * the measuring and the placing: heightForWidth runs it without touching the items, setGeometry
 * runs it to move them, so both agree on where rows break.
 */
#include "core/widgets/wrap_layout.h"

#include <QWidget>

WrapLayout::WrapLayout(QWidget *parent, int spacing, Qt::Alignment align)
    : QLayout(parent), m_gap(spacing), m_align(align)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    // The layout owns its items, and takeAt hands that ownership to the caller, so they are
    // deleted here.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *WrapLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

void WrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize WrapLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? m_gap : 0) + item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize WrapLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int WrapLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Rows of items that fit the width, each at least one item.
    QList<QList<QLayoutItem *>> rows;
    int used = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const int w = item->sizeHint().width();
        // With a gap of 8 and 140 px, two items of 60 use 128; a third would need 196 and starts a
        // new row. An item wider than the area still gets a row, since a row with nothing used is
        // never broken.
        if (rows.isEmpty() || (used > 0 && used + m_gap + w > area.width())) {
            rows.append(QList<QLayoutItem *>());
            used = 0;
        }
        used += (used > 0 ? m_gap : 0) + w;
        rows.last().append(item);
    }
    // A negative row gap means none was set.
    const int rowGap = m_rowGap >= 0 ? m_rowGap : m_gap;
    int y = area.top();
    for (const auto &row : rows) {
        int rowWidth = 0;
        int rowHeight = 0;
        for (const QLayoutItem *item : row) {
            rowWidth += (rowWidth > 0 ? m_gap : 0) + item->sizeHint().width();
            rowHeight = qMax(rowHeight, item->sizeHint().height());
        }
        // QRect::right() is one less than left plus width, hence the + 1. The qMin keeps an
        // overlong row from starting left of the area.
        int x = (m_align & Qt::AlignRight) ? area.right() + 1 - qMin(rowWidth, area.width()) : area.left();
        for (QLayoutItem *item : row) {
            const QSize hint = item->sizeHint();
            const int w = qMin(hint.width(), area.width());
            // Lower items are centred in the row's height.
            if (apply)
                item->setGeometry(QRect(x, y + (rowHeight - hint.height()) / 2, w, hint.height()));
            x += w + m_gap;
        }
        y += rowHeight + rowGap;
    }
    const QMargins m = contentsMargins();
    // y has already moved past a gap below the last row, which is taken off again: two rows of 20
    // with a gap of 8 give 56 - 8 = 48, plus the margins.
    return rows.isEmpty() ? m.top() + m.bottom() : y - rowGap - area.top() + m.top() + m.bottom();
}
