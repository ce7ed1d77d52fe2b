-- Indexes for the reads the clients make: trigram indexes for the
-- case-insensitive searches, b-tree indexes on filter and ordering columns
-- and on every foreign key column.
CREATE INDEX IF NOT EXISTS profiles_full_name_trgm ON public.profiles USING gin (full_name gin_trgm_ops);
CREATE INDEX IF NOT EXISTS profiles_library_id_trgm ON public.profiles USING gin (library_id gin_trgm_ops);
CREATE INDEX IF NOT EXISTS profiles_role_idx ON public.profiles (role, is_active);

CREATE INDEX IF NOT EXISTS book_titles_title_trgm ON public.book_titles USING gin (title gin_trgm_ops);
CREATE INDEX IF NOT EXISTS book_titles_author_trgm ON public.book_titles USING gin (author gin_trgm_ops);
CREATE INDEX IF NOT EXISTS book_titles_isbn_trgm ON public.book_titles USING gin (isbn gin_trgm_ops);
CREATE INDEX IF NOT EXISTS book_titles_category_idx ON public.book_titles (category_id);
CREATE INDEX IF NOT EXISTS book_titles_title_idx ON public.book_titles (title, id);

CREATE INDEX IF NOT EXISTS book_copies_title_idx ON public.book_copies (title_id, status);
CREATE INDEX IF NOT EXISTS book_copies_accession_trgm ON public.book_copies USING gin (accession_number gin_trgm_ops);
CREATE INDEX IF NOT EXISTS book_copies_location_trgm ON public.book_copies USING gin (location gin_trgm_ops);
CREATE INDEX IF NOT EXISTS book_copies_status_idx ON public.book_copies (status);
-- The catalogue's order over the copies row security lets through. The predicate
-- implies the policy's withdrawn_at test, which then drops out of the scan, so a
-- long OFFSET walk over the keys is an index-only scan of this index.
CREATE INDEX IF NOT EXISTS book_copies_listed_idx ON public.book_copies (accession_number) WHERE withdrawn_at IS NULL;

CREATE INDEX IF NOT EXISTS loans_user_idx ON public.loans (user_id, status);
CREATE INDEX IF NOT EXISTS loans_accession_idx ON public.loans (accession_number);
CREATE INDEX IF NOT EXISTS loans_issue_date_idx ON public.loans (issue_date DESC);
CREATE INDEX IF NOT EXISTS loans_return_date_idx ON public.loans (return_date DESC);
CREATE INDEX IF NOT EXISTS loans_status_due_idx ON public.loans (status, due_date);
CREATE INDEX IF NOT EXISTS loans_issued_by_idx ON public.loans (issued_by_admin_id);
CREATE INDEX IF NOT EXISTS loans_returned_to_idx ON public.loans (returned_to_admin_id);

CREATE INDEX IF NOT EXISTS reservations_title_queue_idx ON public.reservations (title_id, status, request_date, id);
CREATE INDEX IF NOT EXISTS reservations_user_idx ON public.reservations (user_id, status);
CREATE INDEX IF NOT EXISTS reservations_request_date_idx ON public.reservations (request_date);
CREATE INDEX IF NOT EXISTS reservations_ready_expiry_idx ON public.reservations (expires_at) WHERE status = 'READY';

CREATE INDEX IF NOT EXISTS charges_user_idx ON public.charges (user_id, status);
CREATE INDEX IF NOT EXISTS charges_date_idx ON public.charges (date DESC);
CREATE INDEX IF NOT EXISTS charges_accession_idx ON public.charges (accession_number);
CREATE INDEX IF NOT EXISTS charges_reason_trgm ON public.charges USING gin (reason gin_trgm_ops);
CREATE INDEX IF NOT EXISTS charges_recorded_by_idx ON public.charges (recorded_by_admin_id);
CREATE INDEX IF NOT EXISTS charges_settled_by_idx ON public.charges (settled_by_admin_id);

CREATE INDEX IF NOT EXISTS clearances_user_idx ON public.clearances (user_id, started_at DESC);
CREATE INDEX IF NOT EXISTS clearances_started_idx ON public.clearances (started_at DESC);
CREATE INDEX IF NOT EXISTS clearances_approved_by_idx ON public.clearances (approved_by_admin_id);

CREATE INDEX IF NOT EXISTS schedules_day_idx ON public.library_opening_schedules (day_of_week, opening_time);
CREATE INDEX IF NOT EXISTS schedules_created_by_idx ON public.library_opening_schedules (created_by_admin_id);
CREATE INDEX IF NOT EXISTS sessions_starts_idx ON public.library_sessions (starts_at);
CREATE INDEX IF NOT EXISTS sessions_created_by_idx ON public.library_sessions (created_by_admin_id);

CREATE INDEX IF NOT EXISTS notifications_user_created_idx ON public.notifications (user_id, created_at DESC);
CREATE INDEX IF NOT EXISTS notifications_created_idx ON public.notifications (created_at DESC, id DESC);
CREATE INDEX IF NOT EXISTS notifications_title_trgm ON public.notifications USING gin (title gin_trgm_ops);
CREATE INDEX IF NOT EXISTS notifications_message_trgm ON public.notifications USING gin (message gin_trgm_ops);

CREATE INDEX IF NOT EXISTS device_tokens_user_idx ON public.device_tokens (user_id);

CREATE INDEX IF NOT EXISTS audit_logs_timestamp_idx ON public.audit_logs ("timestamp" DESC, id DESC);
CREATE INDEX IF NOT EXISTS audit_logs_admin_idx ON public.audit_logs (admin_id);
-- the explorer's page and count under one action or one actor, newest first
CREATE INDEX IF NOT EXISTS audit_logs_action_time_idx ON public.audit_logs (action, "timestamp" DESC, id DESC);
CREATE INDEX IF NOT EXISTS audit_logs_admin_time_idx ON public.audit_logs (admin_id, "timestamp" DESC, id DESC);
CREATE INDEX IF NOT EXISTS audit_logs_action_trgm ON public.audit_logs USING gin (action gin_trgm_ops);
CREATE INDEX IF NOT EXISTS audit_logs_entity_type_trgm ON public.audit_logs USING gin (entity_type gin_trgm_ops);
CREATE INDEX IF NOT EXISTS audit_logs_entity_id_trgm ON public.audit_logs USING gin (entity_id gin_trgm_ops);
