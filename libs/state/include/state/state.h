#pragma once

// Reactive state container: one header for all of it.
//
// Holders are global definitions (providers) whose values live in a Container:
//
//   inline const auto counterProvider = pagora::state::Provider<int>([](const Ref &) { return 0; });
//   inline const auto booksProvider = pagora::state::FutureProvider<QList<Book>>(
//       [](const Ref &ref) -> QCoro::Task<QList<Book>> { co_return co_await ref.watch(repoProvider)->fetch();
//       });
//   inline const auto authProvider = pagora::state::NotifierProvider<AuthNotifier>();
//
// A holder is created on first read and computed by its build function (which
// may watch other holders: a change of those rebuilds it). Every new value is
// stored; watchers hear of it only when it is a real change (operator== when
// the type has one, otherwise every new value counts). Everything runs on one
// thread (the GUI thread).
//
//   state/provider.h      Provider, FutureProvider; brings state/ref.h (Ref) and state/lifetime.h
//   state/notifier.h      Notifier, AsyncNotifier, NotifierProvider, AsyncNotifierProvider
//   state/family.h        ProviderFamily, FutureProviderFamily, NotifierProviderFamily
//   state/async_value.h   AsyncValue
//   state/container.h     Container
//   state/subscription.h  Subscription
//   state/override.h      Override (test replacements)
//   state/detail/         internals

#include "state/async_value.h"
#include "state/container.h"
#include "state/family.h"
#include "state/lifetime.h"
#include "state/notifier.h"
#include "state/override.h"
#include "state/provider.h"
#include "state/ref.h"
#include "state/subscription.h"
