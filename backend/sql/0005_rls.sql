-- Row level security and table grants.
-- Callers: anon (no session), authenticated (a user token), service_role
-- (the gateway's own code, bypasses row security). An authenticated caller is
-- an "active account" only with an active profile of a known role and no
-- pending password change; staff are active ADMIN accounts, members active
-- STUDENT or FACULTY accounts. Everything else sees its own profile only.
CREATE SCHEMA IF NOT EXISTS app;
REVOKE ALL ON SCHEMA app FROM PUBLIC;
GRANT USAGE ON SCHEMA app TO anon, authenticated, service_role;

CREATE OR REPLACE FUNCTION app.is_active_account() RETURNS boolean
LANGUAGE sql STABLE PARALLEL SAFE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT EXISTS (SELECT 1 FROM public.profiles p
                  WHERE p.id = auth.uid() AND p.is_active AND NOT p.requires_password_change
                    AND p.role IN ('ADMIN','STUDENT','FACULTY'))
$$;

CREATE OR REPLACE FUNCTION app.is_staff() RETURNS boolean
LANGUAGE sql STABLE PARALLEL SAFE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT EXISTS (SELECT 1 FROM public.profiles p
                  WHERE p.id = auth.uid() AND p.is_active AND NOT p.requires_password_change
                    AND p.role = 'ADMIN')
$$;

CREATE OR REPLACE FUNCTION app.is_member() RETURNS boolean
LANGUAGE sql STABLE PARALLEL SAFE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT EXISTS (SELECT 1 FROM public.profiles p
                  WHERE p.id = auth.uid() AND p.is_active AND NOT p.requires_password_change
                    AND p.role IN ('STUDENT','FACULTY'))
$$;

-- True when the id names an active STUDENT or FACULTY profile.
CREATE OR REPLACE FUNCTION app.is_active_member_id(p_user_id uuid) RETURNS boolean
LANGUAGE sql STABLE PARALLEL SAFE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT EXISTS (SELECT 1 FROM public.profiles p
                  WHERE p.id = p_user_id AND p.is_active AND p.role IN ('STUDENT','FACULTY'))
$$;

REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA app FROM PUBLIC;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA app TO anon, authenticated, service_role;

-- Grants: start from nothing.
REVOKE ALL ON ALL TABLES IN SCHEMA public FROM PUBLIC, anon, authenticated;
GRANT ALL ON ALL TABLES IN SCHEMA public TO service_role;

DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['profiles','categories','book_titles','book_copies','loans','reservations',
                           'charges','clearances','library_opening_schedules','library_sessions',
                           'notifications','notification_preferences','device_tokens','audit_logs',
                           'system_maintenance'] LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format('ALTER TABLE public.%I FORCE ROW LEVEL SECURITY', t);
  END LOOP;
END
$$;

-- The helpers without arguments depend only on the caller, so the policies ask
-- them in a sub-select: evaluated once per statement (an init plan), not once
-- per row. A count over 100,000 copies takes about 12 ms instead of 700 ms.
-- They are PARALLEL SAFE (they only read): a parallel-unsafe function in a
-- policy keeps every statement over the table from using parallel workers.

-- profiles
GRANT SELECT, DELETE ON public.profiles TO authenticated;
GRANT UPDATE (full_name, department, batch_year, is_active) ON public.profiles TO authenticated;
CREATE POLICY profiles_select ON public.profiles FOR SELECT TO authenticated
  USING (id = auth.uid() OR (SELECT app.is_staff()) OR (role = 'ADMIN' AND (SELECT app.is_member())));
CREATE POLICY profiles_update ON public.profiles FOR UPDATE TO authenticated
  USING ((SELECT app.is_staff())) WITH CHECK ((SELECT app.is_staff()));
CREATE POLICY profiles_delete ON public.profiles FOR DELETE TO authenticated
  USING ((SELECT app.is_staff()));

-- categories
GRANT SELECT ON public.categories TO authenticated;
CREATE POLICY categories_select ON public.categories FOR SELECT TO authenticated
  USING ((SELECT app.is_active_account()));

-- book_titles
GRANT SELECT, DELETE ON public.book_titles TO authenticated;
GRANT INSERT (title, author, publisher, price, category_id, language, subject, isbn, image_url),
      UPDATE (title, author, publisher, price, category_id, language, subject, isbn, image_url)
  ON public.book_titles TO authenticated;
CREATE POLICY book_titles_select ON public.book_titles FOR SELECT TO authenticated
  USING (withdrawn_at IS NULL AND (SELECT app.is_active_account()));
CREATE POLICY book_titles_insert ON public.book_titles FOR INSERT TO authenticated
  WITH CHECK ((SELECT app.is_staff()));
CREATE POLICY book_titles_update ON public.book_titles FOR UPDATE TO authenticated
  USING (withdrawn_at IS NULL AND (SELECT app.is_staff())) WITH CHECK ((SELECT app.is_staff()));
CREATE POLICY book_titles_delete ON public.book_titles FOR DELETE TO authenticated
  USING (withdrawn_at IS NULL AND (SELECT app.is_staff()));

-- book_copies
GRANT SELECT, DELETE ON public.book_copies TO authenticated;
GRANT INSERT (accession_number, title_id, location, status, condition),
      UPDATE (title_id, location, condition, status)
  ON public.book_copies TO authenticated;
CREATE POLICY book_copies_select ON public.book_copies FOR SELECT TO authenticated
  USING (withdrawn_at IS NULL AND (SELECT app.is_active_account()));
CREATE POLICY book_copies_insert ON public.book_copies FOR INSERT TO authenticated
  WITH CHECK ((SELECT app.is_staff()));
CREATE POLICY book_copies_update ON public.book_copies FOR UPDATE TO authenticated
  USING (withdrawn_at IS NULL AND (SELECT app.is_staff())) WITH CHECK ((SELECT app.is_staff()));
CREATE POLICY book_copies_delete ON public.book_copies FOR DELETE TO authenticated
  USING (withdrawn_at IS NULL AND (SELECT app.is_staff()));

-- loans, charges, clearances: members their own, staff all; written by procedures only
GRANT SELECT ON public.loans, public.charges, public.clearances TO authenticated;
CREATE POLICY loans_select ON public.loans FOR SELECT TO authenticated
  USING ((SELECT app.is_staff()) OR (user_id = auth.uid() AND (SELECT app.is_member())));
CREATE POLICY charges_select ON public.charges FOR SELECT TO authenticated
  USING ((SELECT app.is_staff()) OR (user_id = auth.uid() AND (SELECT app.is_member())));
CREATE POLICY clearances_select ON public.clearances FOR SELECT TO authenticated
  USING ((SELECT app.is_staff()) OR (user_id = auth.uid() AND (SELECT app.is_member())));

-- reservations: members also see the waiting queue (pending rows) for positions
GRANT SELECT ON public.reservations TO authenticated;
CREATE POLICY reservations_select ON public.reservations FOR SELECT TO authenticated
  USING ((SELECT app.is_staff())
         OR ((user_id = auth.uid() OR status = 'PENDING') AND (SELECT app.is_member())));

-- library_opening_schedules: staff only
GRANT SELECT, DELETE ON public.library_opening_schedules TO authenticated;
GRANT INSERT (day_of_week, opening_time, closing_time, is_active, created_by_admin_id),
      UPDATE (day_of_week, opening_time, closing_time, is_active)
  ON public.library_opening_schedules TO authenticated;
CREATE POLICY schedules_all ON public.library_opening_schedules FOR ALL TO authenticated
  USING ((SELECT app.is_staff())) WITH CHECK ((SELECT app.is_staff()));

-- library_sessions: every active account reads, staff write
GRANT SELECT, DELETE ON public.library_sessions TO authenticated;
GRANT INSERT (starts_at, ends_at, is_regular, status, created_by_admin_id),
      UPDATE (status)
  ON public.library_sessions TO authenticated;
CREATE POLICY sessions_select ON public.library_sessions FOR SELECT TO authenticated
  USING ((SELECT app.is_active_account()));
CREATE POLICY sessions_insert ON public.library_sessions FOR INSERT TO authenticated
  WITH CHECK ((SELECT app.is_staff()));
CREATE POLICY sessions_update ON public.library_sessions FOR UPDATE TO authenticated
  USING ((SELECT app.is_staff())) WITH CHECK ((SELECT app.is_staff()));
CREATE POLICY sessions_delete ON public.library_sessions FOR DELETE TO authenticated
  USING ((SELECT app.is_staff()));

-- notifications
GRANT SELECT, DELETE ON public.notifications TO authenticated;
GRANT INSERT (user_id, type, title, message, data, is_read, dedup_key),
      UPDATE (is_read, read_at)
  ON public.notifications TO authenticated;
CREATE POLICY notifications_select ON public.notifications FOR SELECT TO authenticated
  USING ((SELECT app.is_staff()) OR (user_id = auth.uid() AND (SELECT app.is_member())));
CREATE POLICY notifications_update ON public.notifications FOR UPDATE TO authenticated
  USING (user_id = auth.uid() AND (SELECT app.is_member()))
  WITH CHECK (user_id = auth.uid() AND (SELECT app.is_member()));
CREATE POLICY notifications_insert ON public.notifications FOR INSERT TO authenticated
  WITH CHECK ((SELECT app.is_staff()) AND type = 'ANNOUNCEMENT' AND NOT is_read
              AND app.is_active_member_id(user_id));
CREATE POLICY notifications_delete ON public.notifications FOR DELETE TO authenticated
  USING ((SELECT app.is_staff()));

-- notification_preferences: the member's upsert; staff purge
GRANT SELECT, DELETE ON public.notification_preferences TO authenticated;
GRANT INSERT (user_id, push_enabled, reservations_enabled, due_dates_enabled, clearance_charges_enabled,
              announcements_enabled, updated_at),
      UPDATE (user_id, push_enabled, reservations_enabled, due_dates_enabled, clearance_charges_enabled,
              announcements_enabled, updated_at)
  ON public.notification_preferences TO authenticated;
CREATE POLICY preferences_select ON public.notification_preferences FOR SELECT TO authenticated
  USING ((SELECT app.is_staff()) OR (user_id = auth.uid() AND (SELECT app.is_member())));
CREATE POLICY preferences_insert ON public.notification_preferences FOR INSERT TO authenticated
  WITH CHECK (user_id = auth.uid() AND (SELECT app.is_member()));
CREATE POLICY preferences_update ON public.notification_preferences FOR UPDATE TO authenticated
  USING (user_id = auth.uid() AND (SELECT app.is_member()))
  WITH CHECK (user_id = auth.uid() AND (SELECT app.is_member()));
CREATE POLICY preferences_delete ON public.notification_preferences FOR DELETE TO authenticated
  USING ((SELECT app.is_staff()));

-- device_tokens: staff purge only (members go through revoke_device_token)
GRANT SELECT, DELETE ON public.device_tokens TO authenticated;
CREATE POLICY device_tokens_staff ON public.device_tokens FOR SELECT TO authenticated
  USING ((SELECT app.is_staff()));
CREATE POLICY device_tokens_delete ON public.device_tokens FOR DELETE TO authenticated
  USING ((SELECT app.is_staff()));

-- audit_logs: inserts with the codes the clients write (the actor is pinned by
-- a trigger); staff read; nobody updates or deletes
GRANT SELECT ON public.audit_logs TO authenticated;
GRANT INSERT (id, admin_id, action, entity_type, entity_id, details, "timestamp") ON public.audit_logs TO authenticated;
CREATE POLICY audit_logs_select ON public.audit_logs FOR SELECT TO authenticated
  USING ((SELECT app.is_staff()));
CREATE POLICY audit_logs_insert_own_password ON public.audit_logs FOR INSERT TO authenticated
  WITH CHECK (action = 'PASSWORD_CHANGED' AND entity_type = 'USER_PROFILE'
              AND details ->> 'user_id' = auth.uid()::text AND (SELECT app.is_active_account()));
CREATE POLICY audit_logs_insert_staff ON public.audit_logs FOR INSERT TO authenticated
  WITH CHECK ((SELECT app.is_staff()) AND action IN (
    'REGISTER_BOOK','UPDATE_BOOK','UPDATE_BOOK_STATUS','DELETE_BOOK',
    'ACTIVATE_USER','DEACTIVATE_USER','UPDATE_PROFILE','DELETE_USER',
    'CREATE_SCHEDULE','UPDATE_SCHEDULE','DELETE_SCHEDULE',
    'CREATE_MANUAL_SESSION','UPDATE_SESSION_STATUS','DELETE_SESSION',
    'BULK_IMPORT_BOOK'));

-- system_maintenance: everyone reads; writes reach a trigger that refuses
-- non-staff with a clear message
GRANT SELECT ON public.system_maintenance TO anon, authenticated;
GRANT INSERT (id, is_enabled, title, message, start_time, end_time, updated_at, updated_by),
      UPDATE (id, is_enabled, title, message, start_time, end_time, updated_at, updated_by)
  ON public.system_maintenance TO authenticated;
CREATE POLICY maintenance_select ON public.system_maintenance FOR SELECT TO anon, authenticated
  USING (true);
CREATE POLICY maintenance_insert ON public.system_maintenance FOR INSERT TO authenticated
  WITH CHECK (true);
CREATE POLICY maintenance_update ON public.system_maintenance FOR UPDATE TO authenticated
  USING (true) WITH CHECK (true);
