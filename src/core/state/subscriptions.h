#pragma once

#include <QObject>
#include <state/state.h>
#include <utility>
#include <vector>

// Keeps a page's subscriptions for as long as the page lives: a child object of the page,
// closed when the page is destroyed.
class Subscriptions : public QObject {
public:
    explicit Subscriptions(QObject *owner) : QObject(owner) {}

    // A new holder owned by `page`.
    static Subscriptions &of(QObject *page) { return *new Subscriptions(page); }

    void add(pagora::state::Subscription s) { m_subs.push_back(std::move(s)); }

private:
    std::vector<pagora::state::Subscription> m_subs;
};
