#pragma once

#include "async/exception.h"

#include <QMap>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <state/state.h>
#include <vector>

namespace shots {

// One named screen, drawn in a container of its own. The container is created before the page
// and destroyed after it, so the page's subscriptions end while its holders still exist.
struct Shot {
    QSize size{1280, 720};
    std::vector<pagora::state::Override> overrides; // the holders this shot fixes
    std::function<QWidget *(pagora::state::Container &)> build;
    std::function<void(QWidget *)> prepare = {}; // runs once the page is shown
};

using Shots = QMap<QString, Shot>;

// An area's shots join the tool through one static ShotGroup in the area's file:
//   const shots::ShotGroup group([](shots::Shots &m) { m["name"] = {...}; });
class ShotGroup {
public:
    explicit ShotGroup(void (*add)(Shots &));
};

// Every group's shots, collected on first use.
const Shots &all();

// The page the program's route table builds at `location`, inside its shell route's frame
// when the route has one; wired to the holders of `c` as in the program.
QWidget *routePage(pagora::state::Container &c, const QString &location);

// Adds `<name>_loading`, `<name>_error`, `<name>_empty` and `<name>_data` for a screen that
// shows one asynchronous holder: `base` with the holder fixed in each of those states.
template <typename Holder, typename T>
void addAsyncStates(Shots &m, const QString &name, const Holder &holder, const Shot &base, T empty, T data,
                    const QString &errorText = QStringLiteral("Could not reach the library server."))
{
    using Value = pagora::state::AsyncValue<T>;
    const auto fixed = [&holder](Value v) {
        if constexpr (requires { holder.overrideWithValue(v); })
            return holder.overrideWithValue(std::move(v));
        else
            return holder.overrideWithState(std::move(v));
    };
    const std::pair<const char *, Value> states[] = {
        {"loading", Value::loading()},
        {"error", Value::error(std::make_exception_ptr(pagora::Exception(errorText)))},
        {"empty", Value::data(std::move(empty))},
        {"data", Value::data(std::move(data))},
    };
    for (const auto &[suffix, value] : states) {
        Shot s = base;
        s.overrides.push_back(fixed(value));
        m[name + QLatin1Char('_') + QLatin1String(suffix)] = std::move(s);
    }
}

} // namespace shots
