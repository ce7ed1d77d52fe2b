#pragma once

#include "features/admin/models/charge_models.h"

#include <QCoroTask>
#include <QList>
#include <memory>

namespace pagora::backend {
class SupabaseClient;
}
class AppCacheService;

class ChargesRepository {
public:
    virtual ~ChargesRepository() = default;
    // Newest first, at most 100; empty on any failure.
    virtual QCoro::Task<QList<ChargeItem>> fetchCharges(ChargeFilter filter) = 0;
    // The whole ledger; all figures 0 on any failure.
    virtual QCoro::Task<ChargesSummary> fetchChargesSummary() = 0;
    // The procedure's result as text ("" for none). Raises pagora::Exception with the text to show.
    virtual QCoro::Task<QString> createManualCharge(QString userId, double amount, QString reason,
                                                    QString notes,
                                                    std::optional<QString> accessionNumber) = 0;
    // Raises pagora::Exception with the text to show.
    virtual QCoro::Task<void> settleCharge(QString chargeId, QString notes) = 0;
};

class SupabaseChargesRepository : public ChargesRepository {
public:
    static inline const QString selectColumns = QStringLiteral(
        "id,user_id,accession_number,recorded_by_admin_id,amount,reason,admin_notes,date,status,"
        "profiles!charges_user_id_fkey(id,library_id,full_name,role,department,batch_year),"
        "recorder:profiles!charges_recorded_by_admin_id_fkey(id,full_name),"
        "book_copies!charges_accession_number_fkey(accession_number,book_titles(title))");

    SupabaseChargesRepository(pagora::backend::SupabaseClient *client, AppCacheService &cache);

    QCoro::Task<QList<ChargeItem>> fetchCharges(ChargeFilter filter) override;
    QCoro::Task<ChargesSummary> fetchChargesSummary() override;
    QCoro::Task<QString> createManualCharge(QString userId, double amount, QString reason, QString notes,
                                            std::optional<QString> accessionNumber) override;
    QCoro::Task<void> settleCharge(QString chargeId, QString notes) override;

    // The search step of fetchCharges, on rows already read.
    static QList<ChargeItem> applySearch(const QList<ChargeItem> &items, const QString &searchQuery);

private:
    // Drops the keys in order; a failure goes to the diagnostic log, since the write is done.
    QCoro::Task<void> dropCacheKeys(QString exactKey, QString prefixKey, QString operation);

    pagora::backend::SupabaseClient *m_client;
    AppCacheService &m_cache;
};
