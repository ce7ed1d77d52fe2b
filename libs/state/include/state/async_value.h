#pragma once

#include "async/exception.h"

#include <QString>

#include <concepts>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace pagora::state {

// Whether `when` shows the previous value or error while a computation runs.
struct WhenOptions {
    bool skipLoadingOnRefresh = true; // after invalidate/refresh: keep showing the previous result
    bool skipLoadingOnReload = false; // after a watched holder changed: show loading
};

// State of an asynchronous holder: loading, data or error. While a new computation
// runs the previous data or error is kept (hasValue()/hasError() stay true) and
// isLoading() is true; isRefreshing() tells an invalidation/refresh, isReloading()
// a change of a watched holder.
template <class T> class AsyncValue {
public:
    using ValueType = T;

    AsyncValue() = default; // loading, nothing kept

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_loading = false;
        v.m_value = std::move(value);
        return v;
    }
    static AsyncValue error(std::exception_ptr error)
    {
        AsyncValue v;
        v.m_loading = false;
        v.m_error = std::move(error);
        v.m_errorText = textOf(v.m_error);
        return v;
    }
    template <class E>
    requires std::derived_from<E, std::exception>
    static AsyncValue error(const E &e) { return error(std::make_exception_ptr(e)); }

    bool isLoading() const { return m_loading; }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return static_cast<bool>(m_error); }
    bool isRefreshing() const { return m_loading && m_refresh && (hasValue() || hasError()); }
    bool isReloading() const { return m_loading && !m_refresh && (hasValue() || hasError()); }

    // The value; throws pagora::Exception when there is none.
    const T &value() const
    {
        if (!m_value)
            throw Exception(QStringLiteral("AsyncValue holds no value"));
        return *m_value;
    }
    const T *valueOrNull() const { return m_value ? &*m_value : nullptr; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }

    std::exception_ptr error() const { return m_error; }
    // Display text of the error ("Exception: ..." for pagora::Exception); empty without error.
    const QString &errorText() const { return m_errorText; }
    void rethrow() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

    // A loading state that keeps the result of `previous` (refresh: after invalidate).
    AsyncValue asLoadingFrom(const AsyncValue &previous, bool refresh) const
    {
        AsyncValue v;
        v.m_loading = true;
        v.m_refresh = refresh;
        v.m_value = previous.m_value;
        v.m_error = previous.m_error;
        v.m_errorText = previous.m_errorText;
        return v;
    }

    // Pick one of three branches; by default a refresh keeps showing the previous
    // data or error and a reload shows loading.
    template <class D, class E, class L>
    auto when(D &&onData, E &&onError, L &&onLoading, WhenOptions options = {}) const
    {
        const bool skip = m_loading && ((isRefreshing() && options.skipLoadingOnRefresh) ||
                                        (isReloading() && options.skipLoadingOnReload));
        if (m_loading && !skip)
            return onLoading();
        if (m_error)
            return onError(m_errorText, m_error);
        if (m_value)
            return onData(*m_value);
        return onLoading();
    }

    friend bool operator==(const AsyncValue &a, const AsyncValue &b)
    {
        if (a.m_loading != b.m_loading || a.m_refresh != b.m_refresh || a.m_error != b.m_error ||
            a.m_value.has_value() != b.m_value.has_value())
            return false;
        if (!a.m_value)
            return true;
        if constexpr (std::equality_comparable<T>)
            return *a.m_value == *b.m_value;
        else
            return false; // no value equality: every new value is a change
    }

private:
    static QString textOf(const std::exception_ptr &e)
    {
        if (!e)
            return {};
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &ex) {
            return pagora::errorText(ex);
        } catch (...) {
            return QStringLiteral("Unknown error");
        }
    }

    bool m_loading = true;
    bool m_refresh = false;
    std::optional<T> m_value;
    std::exception_ptr m_error;
    QString m_errorText;
};

} // namespace pagora::state
