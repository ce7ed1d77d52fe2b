/*
 * Prepares an audit test in its constructor: the application object, a new staff account, a client
 * signed in as that account and, last, an empty audit table. Tests then add rows with row(), which
 * returns the ID of the new row, and call clear() to start again. The backend is a shared
 * instance, while the client belongs to the object.
 */
#pragma once
// A signed-in staff client on the test's local backend and a writer of audit rows at chosen
// times (the insert trigger stamps now(); the owner may move the time afterwards).
#include "async/testing.h"
#include "backend_client/supabase.h"
#include "local_backend.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <memory>

namespace audit_backend {

// Adds eight hexadecimal digits of a fresh UUID, as in staff1a2b3c4d, so repeated setups on the
// shared backend do not ask for the same user name.
inline std::string unique(const char *prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(8).toStdString();
}

class AuditBackend {
public:
    AuditBackend()
    {
        pagora::testing::ensureApplication();
        backend = &pagora::test::LocalBackend::instance();
        admin = backend->createUser(unique("staff"), "ADMIN");
        backend->sql("UPDATE public.profiles SET full_name = 'Desk Officer' WHERE id = $1", {admin.id});
        pagora::backend::ClientOptions options;
        options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
        options.autoRefreshToken = false;
        client = std::make_unique<pagora::backend::SupabaseClient>(
            QString::fromStdString(backend->url()), QString::fromStdString(backend->anonKey()), options);
        pagora::testing::runTask(client->start());
        pagora::testing::runTask(client->auth().signInWithPassword(QString::fromStdString(admin.email),
                                                                   QString::fromStdString(admin.password)));
        // Comes last so that audit rows caused by the setup above cannot show up in a test.
        clear();
    }

    void clear() { backend->sql("DELETE FROM public.audit_logs"); }

    // One row at `at`; an empty actor writes none. Returns its id.
    std::string row(const std::string &action, const std::string &entityType, const std::string &entityId,
                    const std::string &details, const std::string &actor, const QDateTime &at)
    {
        // nullif turns an empty actor into NULL before the cast, since an empty string is not a
        // valid uuid and would fail the insert.
        const std::string id =
            backend
                ->sql("INSERT INTO public.audit_logs (admin_id, action, entity_type, entity_id, details) "
                      "VALUES (nullif($1, '')::uuid, $2, $3, $4, $5::jsonb) RETURNING id",
                      {actor, action, entityType, entityId, details})
                .at(0);
        // Sent in UTC with a zone mark, so the database session's time zone cannot shift it.
        // QDateTime carries milliseconds, so finer times are not set here.
        backend->sql("UPDATE public.audit_logs SET \"timestamp\" = $2::timestamptz WHERE id = $1",
                     {id, at.toUTC().toString(Qt::ISODateWithMs).toStdString()});
        return id;
    }

    pagora::test::LocalBackend *backend = nullptr;
    pagora::test::LocalBackend::User admin;
    std::unique_ptr<pagora::backend::SupabaseClient> client;
};

} // namespace audit_backend
