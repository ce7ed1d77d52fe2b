/*
 * Keeps a list of pages over a base widget and shows the last one, or the base when the list is
 * empty. Pushing and closing change the list first, then call showTop() to bring visibility and
 * geometry in line, then emit depthChanged. Entries hold QPointers, so a page destroyed from
 * outside turns null and the handler connected in push() removes its entry.
 */
#include "features/member/widgets/member_page_stack.h"

#include <QKeyEvent>

MemberPageStack::MemberPageStack(QWidget *base, QWidget *parent) : QWidget(parent), m_base(base)
{
    setObjectName(QStringLiteral("MemberPageStack"));
    m_base->setParent(this);
    m_base->show();
}

MemberPageStack::~MemberPageStack()
{
    // The pages go with the widget, after the list: they must not reach it then.
    for (const Entry &e : m_pages)
        if (e.page)
            disconnect(e.page, nullptr, this, nullptr);
    m_pages.clear();
}

void MemberPageStack::keyPressEvent(QKeyEvent *e)
{
    const bool back = (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) ||
                      (e->key() == Qt::Key_Left && e->modifiers() == Qt::AltModifier);
    if (back && closeTop()) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void MemberPageStack::push(QWidget *page, std::function<void()> onClosed)
{
    page->setParent(this);
    page->setGeometry(rect());
    m_pages.push_back({page, std::move(onClosed)});
    // A page deleted by others leaves the stack too.
    connect(page, &QObject::destroyed, this, [this] {
        // After closeTop() the entry is already gone, so the sizes match and depthChanged isn't
        // sent a second time.
        const auto before = m_pages.size();
        std::erase_if(m_pages, [](const Entry &e) { return e.page.isNull(); });
        if (m_pages.size() != before) {
            showTop();
            emit depthChanged(depth());
        }
    });
    showTop();
    page->setFocus();
    emit depthChanged(depth());
}

QWidget *MemberPageStack::top() const
{
    return m_pages.empty() ? m_base.data() : m_pages.back().page.data();
}

bool MemberPageStack::closeTop()
{
    if (m_pages.empty())
        return false;
    // Popped before anything is announced, so slots and onClosed see the new depth. onClosed runs
    // last, from a local entry, because it may delete the stack.
    Entry e = std::move(m_pages.back());
    m_pages.pop_back();
    if (e.page) {
        e.page->hide();
        // Deferred because the call may come from a control on this page, whose handler still has
        // to return.
        e.page->deleteLater();
    }
    showTop();
    emit depthChanged(depth());
    if (e.onClosed)
        e.onClosed();
    return true;
}

void MemberPageStack::close(QWidget *page)
{
    const auto it =
        std::find_if(m_pages.begin(), m_pages.end(), [page](const Entry &e) { return e.page == page; });
    if (it == m_pages.end())
        return;
    // Counted up front, since closing invalidates `it`. With pages A, B, C, close(B) counts 2 and
    // removes C, then B.
    const auto count = m_pages.end() - it;
    QPointer<MemberPageStack> self(this);
    for (auto i = 0; i < count && self; ++i)
        closeTop();
}

void MemberPageStack::closeAll()
{
    QPointer<MemberPageStack> self(this);
    while (self && closeTop()) {
    }
}

MemberPageStack *MemberPageStack::of(const QWidget *w)
{
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *stack = qobject_cast<MemberPageStack *>(p))
            return stack;
    return nullptr;
}

void MemberPageStack::showTop()
{
    QWidget *shown = top();
    if (m_base)
        m_base->setVisible(shown == m_base);
    for (const Entry &e : m_pages)
        if (e.page)
            e.page->setVisible(e.page == shown);
    if (shown) {
        shown->setGeometry(rect());
        shown->raise();
    }
}

void MemberPageStack::resizeEvent(QResizeEvent *)
{
    if (m_base)
        m_base->setGeometry(rect());
    for (const Entry &e : m_pages)
        if (e.page)
            e.page->setGeometry(rect());
}
