/*
 * Defines an abstract repository for member accounts, its Supabase implementation and the provider
 * that hands it out through the interface type. The operations are coroutines that take their
 * arguments by value, so a suspended call keeps its own copies after the caller's variables are
 * gone. Failure is reported in different ways: some calls raise, some return a fallback value and
 * some describe the outcome in a result object, so callers must check the rule of each call before
 * they rely on it.
 */
#pragma once

#include "core/services/backend_client_provider.h"
#include "features/admin/models/user_management_models.h"

#include <QCoroTask>
#include <memory>
#include <optional>
#include <state/state.h>

namespace pagora::backend {
class SupabaseClient;
}

// Member accounts: the directory, counters, creation, edits, status, resets and deletion.
class UsersRepository {
public:
    // Virtual so that destroying an implementation through a pointer to this interface runs the
    // destructor of the derived class.
    virtual ~UsersRepository() = default;

    // Raises when the page query fails; a failed count gives total 0.
    virtual QCoro::Task<UserDirectoryResult> fetchUsers(UsersFilter filter) = 0;
    // Never raises: all zero on failure.
    virtual QCoro::Task<UserSummaryCounts> fetchUserSummary() = 0;
    // Never raises: the first number of the form on failure.
    virtual QCoro::Task<QString> getNextLibraryId(UserRole role, std::optional<QString> batchYear) = 0;
    // Raises only when the duplicate check fails.
    virtual QCoro::Task<UserCreationResult> createAccount(QString libraryId, QString fullName, UserRole role,
                                                          std::optional<QString> department,
                                                          std::optional<QString> batchYear,
                                                          QString initialPassword) = 0;
    // The task carries no value, so the returned task itself has no field that tells the caller of
    // a problem. The optional arguments let a caller pass no department or batch year.
    virtual QCoro::Task<void> updateUserProfile(QString userId, QString fullName,
                                                std::optional<QString> department,
                                                std::optional<QString> batchYear) = 0;
    virtual QCoro::Task<void> updateUserStatus(QString userId, bool isActive) = 0;
    virtual QCoro::Task<AccountActionResult> resetPassword(QString userId) = 0;
    virtual QCoro::Task<AccountActionResult> deleteUser(QString userId) = 0;
    virtual QCoro::Task<DeletionEligibilityResult> checkDeletionEligibility(QString userId) = 0;
};

class SupabaseUsersRepository : public UsersRepository {
public:
    // Public and static, so callers can compare or show the text without an instance. Being
    // inline, it has one definition however many sources include this header.
    static inline const QString lastAdminMessage =
        QStringLiteral("Cannot modify or deactivate the last active Administrator account.");
    static inline const QString profileNotFoundMessage = QStringLiteral("User profile not found.");

    explicit SupabaseUsersRepository(pagora::backend::SupabaseClient *client);

    QCoro::Task<UserDirectoryResult> fetchUsers(UsersFilter filter) override;
    QCoro::Task<UserSummaryCounts> fetchUserSummary() override;
    QCoro::Task<QString> getNextLibraryId(UserRole role, std::optional<QString> batchYear) override;
    QCoro::Task<UserCreationResult> createAccount(QString libraryId, QString fullName, UserRole role,
                                                  std::optional<QString> department,
                                                  std::optional<QString> batchYear,
                                                  QString initialPassword) override;
    QCoro::Task<void> updateUserProfile(QString userId, QString fullName, std::optional<QString> department,
                                        std::optional<QString> batchYear) override;
    QCoro::Task<void> updateUserStatus(QString userId, bool isActive) override;
    QCoro::Task<AccountActionResult> resetPassword(QString userId) override;
    QCoro::Task<AccountActionResult> deleteUser(QString userId) override;
    QCoro::Task<DeletionEligibilityResult> checkDeletionEligibility(QString userId) override;

    // Raises lastAdminMessage when the user is the only active administrator; backend failures raise.
    QCoro::Task<void> assertNotLastActiveAdmin(QString userId);

private:
    std::optional<QString> actingUserId() const;
    QCoro::Task<void> insertAudit(QString action, QString userId, QJsonObject details);
    QCoro::Task<DeletionEligibilityResult> workstationEligibility(QString userId);

    // A raw pointer with no destructor here to free it. The client must outlive this object, and
    // this object must outlive its unfinished coroutines, which reach the client through it.
    pagora::backend::SupabaseClient *m_client;
};

// The lambda spells out its return type so that the concrete pointer is converted to the interface
// pointer.
inline const auto usersRepositoryProvider = pagora::state::Provider<std::shared_ptr<UsersRepository>>(
    [](const pagora::state::Ref &ref) -> std::shared_ptr<UsersRepository> {
        return std::make_shared<SupabaseUsersRepository>(ref.watch(supabaseClientProvider));
    });
