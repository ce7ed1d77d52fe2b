/*
 * Replaces the sign-in service and the store of remembered credentials with in-memory versions, so
 * that a test decides when and how each call ends. A backend call waits in pause() on a gate, then
 * raises a queued error or answers from the accounts and profiles the test filled in. The gate
 * opens by itself on the next turn of the event loop, so a loop must be running; with hold set, it
 * waits in a queue until releaseOne() opens it. The current session is shared state: signing in
 * sets it, signing out clears it, and updateUser answers from it.
 */
#pragma once

#include "backend_client/errors.h"
#include "features/auth/services/auth_backend.h"
#include "features/auth/services/remembered_credentials.h"

#include <QCoroSignal>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <memory>

// Opens once; every coroutine waiting on it resumes then.
class Gate : public QObject {
    Q_OBJECT
public:
    // The flag is checked first because the signal is sent once: a coroutine that arrives after
    // the opening would otherwise wait for ever.
    QCoro::Task<void> wait()
    {
        if (!m_open)
            co_await qCoro(this, &Gate::opened);
    }
    void open()
    {
        // Set before the signal, so that code resumed by it which waits on this gate again passes
        // straight through.
        m_open = true;
        emit opened();
    }

signals:
    void opened();

private:
    bool m_open = false;
};

// Answers after one turn of the event loop, or, while `hold` is set, when the test opens the
// call's gate. Exceptions queued in the `fail...` members are raised instead of answering.
class FakeAuthBackend : public AuthBackend {
public:
    static pagora::backend::User user(const QString &id, const QJsonObject &metadata = {},
                                      const QJsonObject &appMetadata = {})
    {
        return pagora::backend::User{QJsonObject{{QStringLiteral("id"), id},
                                                 {QStringLiteral("email"), id + QStringLiteral("@mail.test")},
                                                 {QStringLiteral("user_metadata"), metadata},
                                                 {QStringLiteral("app_metadata"), appMetadata}}};
    }
    static pagora::backend::Session session(const pagora::backend::User &u)
    {
        pagora::backend::Session s;
        s.accessToken = QStringLiteral("access");
        s.user = u;
        return s;
    }

    std::optional<pagora::backend::Session> currentSession() const override { return sessionNow; }
    std::optional<pagora::backend::User> currentUser() const override
    {
        return sessionNow ? std::optional(sessionNow->user) : std::nullopt;
    }

    QCoro::Task<std::optional<pagora::backend::User>> signInWithPassword(QString email,
                                                                         QString password) override
    {
        // Recorded before the pause, so a test can see the attempt while the call is still held,
        // and failed attempts are listed too.
        signIns.append({email, password});
        co_await pause();
        // The exchange empties the queued error as it is raised, so it hits one call and the next
        // one answers normally.
        if (signInError)
            std::rethrow_exception(std::exchange(signInError, nullptr));
        // The check for the key is needed: value() gives an empty password for an unknown e-mail,
        // which an empty password would match.
        if (!accounts.contains(email) || accounts.value(email).second != password)
            throw pagora::backend::AuthException(QStringLiteral("Invalid login credentials"), 400,
                                                 QStringLiteral("invalid_credentials"));
        const auto u = accounts.value(email).first;
        sessionNow = session(u);
        if (emitSignedIn && listener)
            listener(pagora::backend::AuthChangeEvent::signedIn,
                     sessionNow); // before the answer, as a real client may
        std::optional<pagora::backend::User> result = u;
        co_return result;
    }

    QCoro::Task<void> signOut() override
    {
        ++signOuts;
        co_await pause();
        if (signOutError)
            std::rethrow_exception(std::exchange(signOutError, nullptr));
        // Reached only without a queued error, so a failed sign-out leaves the session in place.
        sessionNow.reset();
    }

    QCoro::Task<std::optional<pagora::backend::User>>
    updateUser(pagora::backend::UserAttributes attributes) override
    {
        updates.append(attributes);
        co_await pause();
        if (updateError)
            std::rethrow_exception(std::exchange(updateError, nullptr));
        // The attributes are only recorded and never applied: the user comes back as the session
        // holds it, or empty when nobody is signed in.
        std::optional<pagora::backend::User> result;
        if (sessionNow)
            result = sessionNow->user;
        co_return result;
    }

    std::function<void()> onAuthStateChange(Listener l) override
    {
        // There is room for one listener, and a later one replaces it. The returned function
        // clears whichever is set at that time and uses this object, so it must not be called
        // after the fake is gone.
        listener = std::move(l);
        return [this] { listener = nullptr; };
    }

    QCoro::Task<std::optional<QJsonObject>> fetchProfile(QString userId) override
    {
        ++profileFetches;
        co_await pause();
        if (profileError)
            std::rethrow_exception(std::exchange(profileError, nullptr));
        // An unknown id is an empty answer, not an error. To make the call fail, queue
        // profileError.
        if (!profiles.contains(userId))
            co_return std::nullopt;
        co_return profiles.value(userId);
    }

    QCoro::Task<void> completePasswordChange() override
    {
        // Counts the calls when they start, so one that is held or fails is included.
        ++clearances;
        co_await pause();
        if (clearanceError)
            std::rethrow_exception(std::exchange(clearanceError, nullptr));
    }

    QCoro::Task<void> insertAuditLog(QJsonObject row) override
    {
        co_await pause();
        // Unlike the other records, this one is added after the pause: while the call is held, no
        // audit row is visible.
        audits.append(row);
    }

    // Only passes the event on. The stored session stays as it is, so a test that needs both to
    // agree must set sessionNow itself.
    void fire(pagora::backend::AuthChangeEvent e, const std::optional<pagora::backend::Session> &s)
    {
        if (listener)
            listener(e, s);
    }

    // Opens the oldest held call.
    void releaseOne()
    {
        // Does nothing when no call is held. The gate leaves the queue before it opens, and the
        // pointer taken out keeps it alive until open() returns.
        if (!held.isEmpty())
            held.takeFirst()->open();
    }

    bool hold = false;
    bool emitSignedIn = false;
    std::optional<pagora::backend::Session> sessionNow;
    QHash<QString, QPair<pagora::backend::User, QString>> accounts; // e-mail -> user, password
    QHash<QString, QJsonObject> profiles;
    std::exception_ptr signInError, signOutError, updateError, profileError, clearanceError;
    QList<QPair<QString, QString>> signIns;
    QList<pagora::backend::UserAttributes> updates;
    QList<QJsonObject> audits;
    int signOuts = 0, profileFetches = 0, clearances = 0;
    Listener listener;
    QList<std::shared_ptr<Gate>> held;

private:
    QCoro::Task<void> pause()
    {
        // The waiting coroutine holds its own reference, so the gate lives until the wait is over
        // even after it has left the queue. The gate is also the timer's context object, so the
        // raw pointer in the callback is not used once the gate is destroyed.
        auto gate = std::make_shared<Gate>();
        if (hold)
            held.append(gate);
        else
            QTimer::singleShot(0, gate.get(), [g = gate.get()] { g->open(); });
        co_await gate->wait();
    }
};

class FakeCredentials : public RememberedCredentials {
public:
    QCoro::Task<std::optional<QString>> readLibraryId() override { co_return libraryId; }
    QCoro::Task<std::optional<QString>> readPassword() override
    {
        // The switch affects reading and writing the password. The Library ID and both removals
        // keep working, so a test can have a store that fails halfway.
        if (failPassword)
            throw std::runtime_error("no credential store");
        co_return password;
    }
    QCoro::Task<void> writeLibraryId(QString v) override
    {
        libraryId = v;
        co_return;
    }
    QCoro::Task<void> writePassword(QString v) override
    {
        // Thrown before the assignment, so a failed write keeps the password stored earlier.
        if (failPassword)
            throw std::runtime_error("no credential store");
        password = v;
        co_return;
    }
    QCoro::Task<void> removeLibraryId() override
    {
        libraryId.reset();
        co_return;
    }
    QCoro::Task<void> removePassword() override
    {
        password.reset();
        co_return;
    }

    std::optional<QString> libraryId, password;
    bool failPassword = false;
};
