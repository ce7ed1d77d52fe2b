#pragma once
// What the figure tools share: their command line, waiting for a task on a local event loop,
// and percentiles.
#include <QCoroTask>
#include <QEventLoop>

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// The value after `name` on the command line, else `fallback`.
inline std::string arg(int argc, char **argv, const char *name, const char *fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return fallback;
}

// Runs an event loop until `task` ends; gives back its value or raises its error.
template <class T> T wait(QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr error;
    QEventLoop loop;
    auto driver = [](QCoro::Task<T> t, std::optional<T> &out, std::exception_ptr &err,
                     QEventLoop &l) -> QCoro::Task<> {
        try {
            out.emplace(co_await t);
        } catch (...) {
            err = std::current_exception();
        }
        l.quit();
    }(std::move(task), value, error, loop);
    if (!value && !error)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

// The nearest-rank percentile `p` (0..1) of `v`.
inline double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

} // namespace bench
