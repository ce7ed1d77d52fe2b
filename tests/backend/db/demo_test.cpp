// The first administrator and the demo library, loaded through the cluster
// script as the run command does, keep every rule of the lending desk.
#include "db_cluster.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace dbtest;

TEST(Demo, BootstrapThenDemoLibrary)
{
    Cluster::instance();
    setenv("PAGORA_ADMIN_LIBRARY_ID", "Chief01", 1);
    unsetenv("PAGORA_ADMIN_PASSWORD");
    const std::string first = dbScript("bootstrap-admin");
    EXPECT_NE(first.find("Library ID: CHIEF01"), std::string::npos) << first;
    EXPECT_NE(first.find("One-time password: "), std::string::npos) << first;
    EXPECT_NE(dbScript("bootstrap-admin").find("already exists"), std::string::npos);

    Session s(false);
    EXPECT_EQ(s.must("SELECT p.email || ' ' || p.requires_password_change || ' ' || (u.temp_password_set_at "
                     "IS NOT NULL) "
                     "FROM profiles p JOIN auth.users u USING (id) WHERE p.role = 'ADMIN'")
                  .value(),
              "chief01@library.pagora.test true true");

    setenv("PAGORA_DEMO_PASSWORD", "DemoPass123", 1);
    setenv("PGTZ", "America/New_York", 1); // a client zone other than the cluster's and the library's
    dbScript("seed-demo");
    unsetenv("PGTZ");
    EXPECT_NE(dbScript("seed-demo").find("already loaded"), std::string::npos);
    const Result counts =
        s.must("SELECT (SELECT count(*) FROM book_titles) >= 200, (SELECT count(*) FROM book_copies) >= 300,"
               "       (SELECT count(DISTINCT status) FROM loans), (SELECT count(DISTINCT status) FROM "
               "reservations),"
               "       (SELECT count(DISTINCT status) FROM clearances), (SELECT count(DISTINCT status) FROM "
               "charges),"
               "       (SELECT count(*) > 0 FROM library_sessions WHERE starts_at > now()),"
               "       (SELECT count(*) > 0 FROM notifications)");
    EXPECT_EQ(counts.rows[0],
              (std::vector<std::optional<std::string>>{"t", "t", "3", "5", "3", "2", "t", "t"}));
    // audit rows of every code over the last weeks, some of them today
    EXPECT_EQ(s.must("SELECT (SELECT count(DISTINCT action) FROM audit_logs) || ' ' || (SELECT count(*) >= 5 "
                     "FROM audit_logs WHERE \"timestamp\" > now() - interval '2 hours') || ' ' || (SELECT "
                     "count(*) FROM audit_logs WHERE \"timestamp\" < now() - interval '60 days')")
                  .value(),
              "32 true 0");
    // the sessions open at the schedule's times in the library's zone, whatever the client's
    EXPECT_EQ(
        s.must("SELECT count(*) FROM library_sessions v JOIN library_opening_schedules h ON h.day_of_week = "
               "extract(isodow FROM v.starts_at AT TIME ZONE app_private.library_tz())::int "
               "WHERE (v.starts_at AT TIME ZONE app_private.library_tz())::time <> h.opening_time")
            .value(),
        "0");
    // faculty carry no department or batch; two students carry neither
    EXPECT_EQ(
        s.must("SELECT (SELECT count(*) FROM profiles WHERE role = 'FACULTY' AND (department IS NOT NULL "
               "OR batch_year IS NOT NULL)) || ' ' || (SELECT count(*) FROM profiles WHERE role = 'STUDENT' "
               "AND department IS NULL AND batch_year IS NULL)")
            .value(),
        "0 2");
    // the desk's rules hold in the demo data
    const Result broken = s.must(
        "SELECT (SELECT count(*) FROM (SELECT user_id FROM loans l JOIN profiles p ON p.id = l.user_id "
        "         WHERE l.status = 'ACTIVE' AND p.role = 'STUDENT' GROUP BY user_id HAVING count(*) > 2) x),"
        "       (SELECT count(*) FROM reservations r WHERE r.status = 'PENDING' AND EXISTS (SELECT 1 FROM "
        "book_copies c "
        "         WHERE c.title_id = r.title_id AND c.status = 'AVAILABLE')),"
        "       (SELECT count(*) FROM book_copies c WHERE (c.status = 'ISSUED') <> EXISTS (SELECT 1 FROM "
        "loans l "
        "         WHERE l.accession_number = c.accession_number AND l.status = 'ACTIVE')),"
        "       (SELECT count(*) FROM book_copies c WHERE (c.status = 'RESERVED') <> EXISTS (SELECT 1 FROM "
        "reservations r "
        "         WHERE r.assigned_copy = c.accession_number AND r.status = 'READY')),"
        "       (SELECT count(*) FROM categories c WHERE EXISTS (SELECT 1 FROM book_copies b WHERE "
        "b.accession_number = "
        "         app_private.accession_text(c.code, c.current_sequence + 1)))");
    EXPECT_EQ(broken.rows[0], (std::vector<std::optional<std::string>>{"0", "0", "0", "0", "0"}));
    // members whose newest clearance is approved are clear; the ledger has every kind of charge in both
    // states
    EXPECT_EQ(
        s.must(
             "SELECT (SELECT count(*) >= 20 FROM clearances WHERE status = 'APPROVED') || ' ' || "
             "(SELECT count(*) FROM (SELECT DISTINCT ON (user_id) user_id, status FROM clearances "
             "ORDER BY user_id, started_at DESC) k JOIN profiles p ON p.id = k.user_id "
             "WHERE k.status = 'APPROVED' AND (NOT p.is_active OR EXISTS (SELECT 1 FROM loans l WHERE "
             "l.user_id = p.id AND l.status = 'ACTIVE') OR EXISTS (SELECT 1 FROM charges c WHERE "
             "c.user_id = p.id AND c.status = 'UNPAID'))) || ' ' || "
             "(SELECT string_agg(DISTINCT CASE WHEN reason ILIKE '%damage%' THEN 'damage' "
             "WHEN reason ILIKE '%lost%' THEN 'lost' ELSE 'manual' END || ':' || status, ',') FROM charges)")
            .value(),
        "true 0 damage:PAID,damage:UNPAID,lost:PAID,lost:UNPAID,manual:PAID,manual:UNPAID");
    // a clear member left for the desk to approve
    EXPECT_EQ(s.must("SELECT count(*) FROM clearances k JOIN profiles p ON p.id = k.user_id "
                     "WHERE p.library_id = '2025lib31'")
                  .value(),
              "0");
    // the demo's due-date notices are the ones the hourly job would write: it adds none
    EXPECT_EQ(s.run(Actor::service(), "SELECT app_private.generate_due_notices()").value(), "0");
    EXPECT_EQ(s.must("SELECT count(*) FROM notifications n JOIN loans l ON l.id::text = n.data ->> 'loan_id' "
                     "JOIN book_copies c USING (accession_number) JOIN book_titles t ON t.id = c.title_id "
                     "WHERE n.type IN ('DUE_SOON', 'OVERDUE') AND n.message <> format(CASE n.type "
                     "WHEN 'OVERDUE' THEN '\"%s\" was due on %s. Please return it to the library.' "
                     "ELSE '\"%s\" is due on %s.' END, t.title, app_private.local_text(l.due_date))")
                  .value(),
              "0");
    // the demo's overdue hold can be processed, and a demo member can sign in
    // a second active administrator, pending its first password change like the demo members
    EXPECT_EQ(
        s.must("SELECT string_agg(p.library_id || ' ' || p.is_active || ' ' || p.requires_password_change || "
               "' ' || (u.encrypted_password = crypt('DemoPass123', u.encrypted_password)), ',' ORDER BY "
               "p.library_id) FROM profiles p JOIN auth.users u USING (id) WHERE p.role = 'ADMIN'")
            .value(),
        "admin02 true true true,chief01 true true false");
    const std::string admin = s.must("SELECT id FROM profiles WHERE library_id = 'chief01'").value();
    // pending its first password change, the administrator may not work the desk
    EXPECT_EQ(s.run(Actor::user(admin), "SELECT expire_reservations()").sqlstate, "42501");
    s.must("SELECT auth.set_password($1, 'MyOwnPass42')", {admin});
    ASSERT_TRUE(s.run(Actor::user(admin), "SELECT complete_password_change()").ok);
    Result expiry = s.run(Actor::user(admin), "SELECT expire_reservations()->>'expired_count'");
    EXPECT_TRUE(expiry.ok) << expiry.message;
    EXPECT_EQ(expiry.value(), "1");
    EXPECT_EQ(
        s.must("SELECT status FROM auth.sign_in('2025lib01@library.pagora.test', 'DemoPass123')").value(),
        "ok");
}
