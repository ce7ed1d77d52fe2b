/*
 * Gives the account tests one Qt application, one shared local backend and ready Supabase clients.
 * A test normally enters through signedIn, which calls backend, which in turn makes sure the
 * application exists and exports the backend's password and mail domain to the environment.
 * clientFor takes any URL and does none of this. Sessions are kept in memory, so clients do not
 * share a sign-in.
 */
#pragma once
// A signed-in administrator's client against the test's local backend.

#include "async/testing.h"
#include "backend_client/supabase.h"
#include "features/admin/repositories/users_repository.h"
#include "local_backend.h"

#include <QCoreApplication>
#include <memory>
#include <string>

namespace accounts_test {

inline void ensureApp()
{
    // Static because QCoreApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "accounts_test";
    static char *argv[] = {name, nullptr};
    // Qt allows one application object per process, so an existing one is reused.
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

inline pagora::test::LocalBackend &backend()
{
    ensureApp();
    auto &b = pagora::test::LocalBackend::instance();
    qputenv("PAGORA_TEMPORARY_PASSWORD", b.temporaryPassword().c_str());
    qputenv("PAGORA_MAIL_DOMAIN", b.mailDomain().c_str());
    return b;
}

inline std::unique_ptr<pagora::backend::SupabaseClient> clientFor(const std::string &url)
{
    pagora::backend::ClientOptions options;
    options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
    options.persistSession = false;
    options.autoRefreshToken = false;
    return std::make_unique<pagora::backend::SupabaseClient>(QString::fromStdString(url),
                                                             QStringLiteral("anon"), options);
}

inline std::unique_ptr<pagora::backend::SupabaseClient> signedIn(const pagora::test::LocalBackend::User &user)
{
    auto &b = backend();
    pagora::backend::ClientOptions options;
    options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
    options.persistSession = false;
    options.autoRefreshToken = false;
    auto client = std::make_unique<pagora::backend::SupabaseClient>(
        QString::fromStdString(b.url()), QString::fromStdString(b.anonKey()), options);
    // Run to its end before returning, so the caller gets a client whose sign-in has finished.
    pagora::testing::runTask(client->auth().signInWithPassword(QString::fromStdString(user.email),
                                                               QString::fromStdString(user.password)));
    return client;
}

// Gives a task limits of 30 and 5 seconds in place of runTask's defaults.
template <class T> T run(QCoro::Task<T> task)
{
    return pagora::testing::runTask(std::move(task), {std::chrono::seconds(30), std::chrono::seconds(5)});
}

} // namespace accounts_test
