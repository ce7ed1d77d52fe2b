#pragma once

namespace pagora::state {

// How long a holder's value stays in its container.
enum class Lifetime {
    KeepAlive,   // created on first read, kept until the container ends
    AutoDispose, // dropped once nothing watches or listens to it
};
} // namespace pagora::state
