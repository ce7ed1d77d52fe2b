-- Every table of the library, with columns, defaults, allowed values, keys and
-- the named foreign keys that REST embeds use as hints. Also the private
-- tables: tunables, the Library ID high-water marks and the realtime outbox.
CREATE SCHEMA IF NOT EXISTS app_private;
REVOKE ALL ON SCHEMA app_private FROM PUBLIC;

CREATE TABLE IF NOT EXISTS app_private.settings (
  key   text PRIMARY KEY,
  value text NOT NULL
);
INSERT INTO app_private.settings (key, value) VALUES
  ('student_loan_days', '14'),
  ('student_loan_limit', '2'),
  ('renewal_days', '14'),
  ('hold_fallback_hours', '24'),
  ('library_time_zone', 'Asia/Kolkata')
ON CONFLICT (key) DO NOTHING;

CREATE TABLE IF NOT EXISTS app_private.library_id_high_water (
  prefix      text PRIMARY KEY,
  last_number integer NOT NULL CHECK (last_number >= 0)
);

CREATE SCHEMA IF NOT EXISTS realtime;
REVOKE ALL ON SCHEMA realtime FROM PUBLIC;
CREATE TABLE IF NOT EXISTS realtime.outbox (
  id               bigserial PRIMARY KEY,
  schema_name      text NOT NULL,
  table_name       text NOT NULL,
  type             text NOT NULL CHECK (type IN ('INSERT','UPDATE','DELETE')),
  record           jsonb NOT NULL DEFAULT '{}',
  old_record       jsonb NOT NULL DEFAULT '{}',
  commit_timestamp timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS public.profiles (
  id                       uuid PRIMARY KEY,
  library_id               text NOT NULL,
  full_name                text NOT NULL DEFAULT '',
  role                     text NOT NULL,
  department               text,
  batch_year               text,
  is_active                boolean NOT NULL DEFAULT true,
  requires_password_change boolean NOT NULL DEFAULT true,
  email                    text,
  phone                    text,
  created_at               timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT profiles_id_fkey FOREIGN KEY (id) REFERENCES auth.users (id) ON DELETE CASCADE,
  CONSTRAINT profiles_library_id_key UNIQUE (library_id),
  CONSTRAINT profiles_library_id_lower CHECK (library_id = lower(library_id)),
  CONSTRAINT profiles_role_check CHECK (role IN ('ADMIN','STUDENT','FACULTY'))
);

CREATE TABLE IF NOT EXISTS public.categories (
  id               uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  code             text NOT NULL,
  name             text NOT NULL,
  current_sequence integer NOT NULL DEFAULT 0,
  CONSTRAINT categories_code_key UNIQUE (code),
  CONSTRAINT categories_code_upper CHECK (code = upper(code)),
  CONSTRAINT categories_current_sequence_check CHECK (current_sequence >= 0)
);

CREATE TABLE IF NOT EXISTS public.book_titles (
  id             uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  title          text NOT NULL,
  author         text NOT NULL,
  publisher      text,
  price          numeric(12,2) NOT NULL DEFAULT 0,
  category_id    uuid NOT NULL,
  language       text,
  subject        text,
  isbn           text,
  image_url      text,
  cover_url      text,
  shelf_location text,
  description    text,
  pages          integer,
  created_at     timestamptz NOT NULL DEFAULT now(),
  withdrawn_at   timestamptz,
  CONSTRAINT book_titles_price_check CHECK (price >= 0),
  CONSTRAINT book_titles_category_id_fkey FOREIGN KEY (category_id) REFERENCES public.categories (id) ON DELETE RESTRICT
);

CREATE TABLE IF NOT EXISTS public.book_copies (
  accession_number text PRIMARY KEY,
  title_id         uuid NOT NULL,
  location         text,
  status           text NOT NULL DEFAULT 'AVAILABLE',
  condition        text,
  created_at       timestamptz NOT NULL DEFAULT now(),
  withdrawn_at     timestamptz,
  CONSTRAINT book_copies_status_check CHECK (status IN ('AVAILABLE','ISSUED','RESERVED','LOST','DAMAGED')),
  CONSTRAINT book_copies_condition_check CHECK (condition IN ('NEW','GOOD','FAIR','POOR')),
  CONSTRAINT book_copies_title_id_fkey FOREIGN KEY (title_id) REFERENCES public.book_titles (id) ON DELETE RESTRICT
)
-- Row security keeps the catalogue search's ILIKE tests off the trigram indexes (they
-- are not leakproof), so its exact count scans every copy: two workers share that scan
-- from the first copies on, where the table's size alone would give none or one.
WITH (parallel_workers = 2);

CREATE TABLE IF NOT EXISTS public.loans (
  id                   uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  accession_number     text NOT NULL,
  user_id              uuid NOT NULL,
  issued_by_admin_id   uuid NOT NULL,
  returned_to_admin_id uuid,
  issue_date           timestamptz NOT NULL DEFAULT now(),
  due_date             timestamptz,
  return_date          timestamptz,
  status               text NOT NULL DEFAULT 'ACTIVE',
  renewal_count        integer NOT NULL DEFAULT 0,
  last_renewed_at      timestamptz,
  CONSTRAINT loans_status_check CHECK (status IN ('ACTIVE','RETURNED','LOST')),
  CONSTRAINT loans_accession_number_fkey FOREIGN KEY (accession_number) REFERENCES public.book_copies (accession_number) ON DELETE RESTRICT,
  CONSTRAINT loans_user_id_fkey FOREIGN KEY (user_id) REFERENCES public.profiles (id) ON DELETE RESTRICT,
  CONSTRAINT loans_issued_by_admin_id_fkey FOREIGN KEY (issued_by_admin_id) REFERENCES public.profiles (id) ON DELETE RESTRICT,
  CONSTRAINT loans_returned_to_admin_id_fkey FOREIGN KEY (returned_to_admin_id) REFERENCES public.profiles (id) ON DELETE RESTRICT
);
CREATE UNIQUE INDEX IF NOT EXISTS loans_one_active_per_copy ON public.loans (accession_number) WHERE status = 'ACTIVE';

CREATE TABLE IF NOT EXISTS public.reservations (
  id            uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  title_id      uuid NOT NULL,
  user_id       uuid NOT NULL,
  request_date  timestamptz NOT NULL DEFAULT now(),
  status        text NOT NULL DEFAULT 'PENDING',
  assigned_copy text,
  expires_at    timestamptz,
  updated_at    timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT reservations_status_check CHECK (status IN ('PENDING','READY','FULFILLED','EXPIRED','CANCELLED')),
  CONSTRAINT reservations_ready_holds_copy CHECK (status <> 'READY' OR (assigned_copy IS NOT NULL AND expires_at IS NOT NULL)),
  CONSTRAINT reservations_title_id_fkey FOREIGN KEY (title_id) REFERENCES public.book_titles (id) ON DELETE RESTRICT,
  CONSTRAINT reservations_user_id_fkey FOREIGN KEY (user_id) REFERENCES public.profiles (id) ON DELETE RESTRICT
);
CREATE UNIQUE INDEX IF NOT EXISTS reservations_one_open_per_member ON public.reservations (title_id, user_id)
  WHERE status IN ('PENDING','READY');
CREATE UNIQUE INDEX IF NOT EXISTS reservations_one_hold_per_copy ON public.reservations (assigned_copy)
  WHERE status = 'READY';

CREATE TABLE IF NOT EXISTS public.charges (
  id                   uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id              uuid NOT NULL,
  accession_number     text,
  recorded_by_admin_id uuid NOT NULL,
  amount               numeric(12,2) NOT NULL,
  reason               text NOT NULL,
  admin_notes          text,
  date                 timestamptz NOT NULL DEFAULT now(),
  status               text NOT NULL DEFAULT 'UNPAID',
  settled_at           timestamptz,
  settled_by_admin_id  uuid,
  CONSTRAINT charges_amount_check CHECK (amount > 0),
  CONSTRAINT charges_status_check CHECK (status IN ('UNPAID','PAID')),
  CONSTRAINT charges_user_id_fkey FOREIGN KEY (user_id) REFERENCES public.profiles (id) ON DELETE RESTRICT,
  CONSTRAINT charges_accession_number_fkey FOREIGN KEY (accession_number) REFERENCES public.book_copies (accession_number) ON DELETE RESTRICT,
  CONSTRAINT charges_recorded_by_admin_id_fkey FOREIGN KEY (recorded_by_admin_id) REFERENCES public.profiles (id) ON DELETE RESTRICT,
  CONSTRAINT charges_settled_by_admin_id_fkey FOREIGN KEY (settled_by_admin_id) REFERENCES public.profiles (id) ON DELETE RESTRICT
);

CREATE TABLE IF NOT EXISTS public.clearances (
  id                   uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id              uuid NOT NULL,
  status               text NOT NULL DEFAULT 'PENDING',
  started_at           timestamptz NOT NULL DEFAULT now(),
  completed_at         timestamptz,
  approved_by_admin_id uuid,
  notes                text,
  CONSTRAINT clearances_status_check CHECK (status IN ('PENDING','APPROVED','REJECTED')),
  CONSTRAINT clearances_user_id_fkey FOREIGN KEY (user_id) REFERENCES public.profiles (id) ON DELETE RESTRICT,
  CONSTRAINT clearances_approved_by_admin_id_fkey FOREIGN KEY (approved_by_admin_id) REFERENCES public.profiles (id) ON DELETE RESTRICT
);
CREATE UNIQUE INDEX IF NOT EXISTS clearances_one_pending_per_member ON public.clearances (user_id) WHERE status = 'PENDING';

CREATE TABLE IF NOT EXISTS public.library_opening_schedules (
  id                  uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  day_of_week         smallint NOT NULL,
  opening_time        time(0) NOT NULL,
  closing_time        time(0) NOT NULL,
  is_active           boolean NOT NULL DEFAULT true,
  created_by_admin_id uuid NOT NULL,
  created_at          timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT library_opening_schedules_day_check CHECK (day_of_week BETWEEN 1 AND 7),
  CONSTRAINT library_opening_schedules_times_check CHECK (closing_time > opening_time),
  CONSTRAINT library_opening_schedules_created_by_admin_id_fkey FOREIGN KEY (created_by_admin_id) REFERENCES public.profiles (id) ON DELETE RESTRICT
);

CREATE TABLE IF NOT EXISTS public.library_sessions (
  id                  uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  starts_at           timestamptz NOT NULL,
  ends_at             timestamptz NOT NULL,
  is_regular          boolean NOT NULL DEFAULT false,
  status              text NOT NULL DEFAULT 'PLANNED',
  created_by_admin_id uuid NOT NULL,
  created_at          timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT library_sessions_times_check CHECK (ends_at > starts_at),
  CONSTRAINT library_sessions_status_check CHECK (status IN ('PLANNED','ACTIVE','COMPLETED')),
  CONSTRAINT library_sessions_created_by_admin_id_fkey FOREIGN KEY (created_by_admin_id) REFERENCES public.profiles (id) ON DELETE RESTRICT
);
CREATE UNIQUE INDEX IF NOT EXISTS library_sessions_regular_slot ON public.library_sessions (starts_at, ends_at) WHERE is_regular;

CREATE TABLE IF NOT EXISTS public.notifications (
  id              uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id         uuid NOT NULL,
  type            text NOT NULL DEFAULT 'GENERAL',
  title           text NOT NULL DEFAULT 'Library Notification',
  message         text NOT NULL DEFAULT '',
  is_read         boolean NOT NULL DEFAULT false,
  read_at         timestamptz,
  data            jsonb NOT NULL DEFAULT '{}',
  dedup_key       text,
  delivery_status text NOT NULL DEFAULT 'IN_APP_DELIVERED',
  created_at      timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT notifications_type_check CHECK (type IN ('ANNOUNCEMENT','RESERVATION_READY','RESERVATION_PENDING',
    'RESERVATION_CANCELLED','DUE_SOON','OVERDUE','LOAN_RENEWED','CHARGE_ADDED','CLEARANCE_APPROVED','GENERAL')),
  CONSTRAINT notifications_data_object CHECK (jsonb_typeof(data) = 'object'),
  CONSTRAINT notifications_user_dedup_key UNIQUE (user_id, dedup_key),
  CONSTRAINT notifications_user_id_fkey FOREIGN KEY (user_id) REFERENCES public.profiles (id) ON DELETE CASCADE
);
ALTER TABLE public.notifications REPLICA IDENTITY FULL;

CREATE TABLE IF NOT EXISTS public.notification_preferences (
  user_id                   uuid PRIMARY KEY,
  push_enabled              boolean NOT NULL DEFAULT true,
  reservations_enabled      boolean NOT NULL DEFAULT true,
  due_dates_enabled         boolean NOT NULL DEFAULT true,
  clearance_charges_enabled boolean NOT NULL DEFAULT true,
  announcements_enabled     boolean NOT NULL DEFAULT true,
  updated_at                timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT notification_preferences_user_id_fkey FOREIGN KEY (user_id) REFERENCES public.profiles (id) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS public.device_tokens (
  id         uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id    uuid NOT NULL,
  token      text NOT NULL,
  platform   text,
  created_at timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT device_tokens_token_key UNIQUE (token),
  CONSTRAINT device_tokens_user_id_fkey FOREIGN KEY (user_id) REFERENCES public.profiles (id) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS public.audit_logs (
  id          uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  admin_id    uuid,
  action      text NOT NULL,
  entity_type text NOT NULL,
  entity_id   text NOT NULL DEFAULT '',
  details     jsonb NOT NULL DEFAULT '{}',
  "timestamp" timestamptz NOT NULL DEFAULT now(),
  CONSTRAINT audit_logs_action_check CHECK (action ~ '^[A-Z_]+$'),
  CONSTRAINT audit_logs_details_object CHECK (jsonb_typeof(details) = 'object'),
  CONSTRAINT audit_logs_admin_id_fkey FOREIGN KEY (admin_id) REFERENCES public.profiles (id) ON DELETE SET NULL
);

CREATE TABLE IF NOT EXISTS public.system_maintenance (
  id         text PRIMARY KEY DEFAULT 'global',
  is_enabled boolean NOT NULL DEFAULT false,
  title      text NOT NULL DEFAULT 'We''ll Be Back Soon',
  message    text NOT NULL DEFAULT 'We''re making improvements to Vesko to provide you with a better library experience. Please check back soon.',
  start_time timestamptz,
  end_time   timestamptz,
  updated_at timestamptz NOT NULL DEFAULT now(),
  updated_by uuid,
  CONSTRAINT system_maintenance_id_check CHECK (id = 'global'),
  CONSTRAINT system_maintenance_window_check CHECK (start_time IS NULL OR end_time IS NULL OR end_time > start_time),
  CONSTRAINT system_maintenance_updated_by_fkey FOREIGN KEY (updated_by) REFERENCES public.profiles (id) ON DELETE SET NULL
);
