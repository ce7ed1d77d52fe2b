-- A small library schema with the shapes the REST layer must handle: named
-- foreign keys (two from loans to profiles), row level security, procedures.
CREATE ROLE anon NOLOGIN;
CREATE ROLE authenticated NOLOGIN;
CREATE ROLE service_role NOLOGIN BYPASSRLS;
GRANT USAGE ON SCHEMA public TO anon, authenticated, service_role;

CREATE SCHEMA auth;
GRANT USAGE ON SCHEMA auth TO anon, authenticated, service_role;
CREATE FUNCTION auth.uid() RETURNS uuid LANGUAGE sql STABLE AS
$$ SELECT nullif(current_setting('request.jwt.claims', true)::json->>'sub', '')::uuid $$;

CREATE TABLE categories (
  id uuid PRIMARY KEY,
  code text NOT NULL UNIQUE,
  name text NOT NULL);
CREATE TABLE book_titles (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  title text NOT NULL,
  author text,
  price numeric(12,2),
  category_id uuid CONSTRAINT book_titles_category_id_fkey REFERENCES categories (id));
CREATE TABLE book_copies (
  accession_number text PRIMARY KEY,
  title_id uuid NOT NULL CONSTRAINT book_copies_title_id_fkey REFERENCES book_titles (id),
  status text CHECK (status IN ('AVAILABLE', 'ISSUED', 'LOST')),
  location text);
CREATE TABLE profiles (
  id uuid PRIMARY KEY,
  full_name text NOT NULL,
  library_id text UNIQUE,
  role text NOT NULL);
CREATE TABLE loans (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  accession_number text NOT NULL CONSTRAINT loans_accession_number_fkey REFERENCES book_copies,
  user_id uuid NOT NULL CONSTRAINT loans_user_id_fkey REFERENCES profiles,
  issued_by_admin_id uuid CONSTRAINT loans_issued_by_admin_id_fkey REFERENCES profiles,
  issue_date timestamptz NOT NULL,
  return_date timestamptz);
CREATE TABLE notifications (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid CONSTRAINT notifications_user_id_fkey REFERENCES profiles,
  title text NOT NULL,
  is_read boolean NOT NULL DEFAULT false);
CREATE TABLE notification_preferences (
  user_id uuid PRIMARY KEY CONSTRAINT notification_preferences_user_id_fkey REFERENCES profiles,
  email_enabled boolean NOT NULL DEFAULT true,
  push_enabled boolean NOT NULL DEFAULT true);
CREATE TABLE system_maintenance (
  id text PRIMARY KEY,
  enabled boolean NOT NULL DEFAULT false,
  message text);
CREATE TABLE audit_logs (
  id integer PRIMARY KEY,
  action text NOT NULL,
  admin_id uuid CONSTRAINT audit_logs_admin_id_fkey REFERENCES profiles);
-- Paging over a two-column key and over a table without one.
CREATE TABLE shelf_marks (
  shelf text,
  slot integer,
  note text,
  PRIMARY KEY (shelf, slot));
CREATE TABLE reading_log (
  reader text,
  pages integer);

CREATE FUNCTION auth.is_staff() RETURNS boolean LANGUAGE sql STABLE SECURITY DEFINER AS
$$ SELECT EXISTS (SELECT 1 FROM public.profiles WHERE id = auth.uid() AND role = 'ADMIN') $$;

GRANT SELECT ON categories, book_titles, book_copies, shelf_marks, reading_log TO anon;
GRANT SELECT ON ALL TABLES IN SCHEMA public TO authenticated;
GRANT INSERT, UPDATE, DELETE ON book_titles, book_copies, loans, notifications, notification_preferences,
  system_maintenance TO authenticated;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO service_role;

ALTER TABLE profiles ENABLE ROW LEVEL SECURITY;
CREATE POLICY profiles_read ON profiles FOR SELECT USING (id = auth.uid() OR auth.is_staff());
ALTER TABLE loans ENABLE ROW LEVEL SECURITY;
CREATE POLICY loans_all ON loans USING (user_id = auth.uid() OR auth.is_staff());
ALTER TABLE notifications ENABLE ROW LEVEL SECURITY;
CREATE POLICY notifications_all ON notifications USING (user_id = auth.uid() OR auth.is_staff());
ALTER TABLE notification_preferences ENABLE ROW LEVEL SECURITY;
CREATE POLICY prefs_own ON notification_preferences USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());

CREATE FUNCTION add_numbers(a integer, b integer DEFAULT 10) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$ SELECT a + b $$;
CREATE FUNCTION mark_all_read() RETURNS void LANGUAGE sql AS
$$ UPDATE notifications SET is_read = true WHERE user_id = auth.uid() $$;
CREATE FUNCTION titles_by_category(p_category_id uuid) RETURNS SETOF book_titles
  LANGUAGE sql STABLE AS $$ SELECT * FROM book_titles WHERE category_id = p_category_id ORDER BY title $$;
CREATE FUNCTION copy_summary(p_accession_number text) RETURNS jsonb LANGUAGE sql STABLE AS
$$ SELECT jsonb_build_object('accession_number', accession_number, 'status', status)
   FROM book_copies WHERE accession_number = p_accession_number $$;
CREATE FUNCTION category_code(p_category_id uuid) RETURNS text LANGUAGE sql STABLE AS
$$ SELECT code FROM categories WHERE id = p_category_id $$;
CREATE FUNCTION refuse(p_reason text) RETURNS void LANGUAGE plpgsql AS
$$ BEGIN RAISE EXCEPTION 'Refused: %', p_reason USING DETAIL = 'the detail', HINT = 'the hint'; END $$;
CREATE FUNCTION pay_first() RETURNS void LANGUAGE plpgsql AS
$$ BEGIN RAISE SQLSTATE 'PT402' USING MESSAGE = 'Payment required'; END $$;
CREATE FUNCTION teapot() RETURNS void LANGUAGE plpgsql AS
$$ BEGIN RAISE SQLSTATE 'PGRST' USING
     MESSAGE = '{"code":"T1","message":"Short and stout","details":"d","hint":null}',
     DETAIL = '{"status":418,"headers":{"X-Kind":"teapot"}}'; END $$;
CREATE FUNCTION broken_raise() RETURNS void LANGUAGE plpgsql AS
$$ BEGIN RAISE SQLSTATE 'PGRST' USING MESSAGE = 'not json', DETAIL = '{}'; END $$;
CREATE FUNCTION staff_only() RETURNS void LANGUAGE plpgsql AS
$$ BEGIN RAISE EXCEPTION 'Unauthorized: staff only' USING ERRCODE = '42501'; END $$;

INSERT INTO categories VALUES
  ('c1000000-0000-0000-0000-000000000001', 'GEN', 'General'),
  ('c2000000-0000-0000-0000-000000000002', 'SCI', 'Science');
INSERT INTO profiles VALUES
  ('a0000000-0000-0000-0000-000000000001', 'Ada Admin', 'admin01', 'ADMIN'),
  ('b1000000-0000-0000-0000-000000000001', 'Mia Member', '2026LIB01', 'STUDENT'),
  ('b2000000-0000-0000-0000-000000000002', 'Max Member', '2026LIB02', 'STUDENT');
INSERT INTO book_titles VALUES
  ('d1000000-0000-0000-0000-000000000001', 'Alpha', 'Ann', 10.00, 'c1000000-0000-0000-0000-000000000001'),
  ('d2000000-0000-0000-0000-000000000002', 'Beta, Gamma (2nd) ed', 'O"Brien', 12.50, 'c2000000-0000-0000-0000-000000000002'),
  ('d3000000-0000-0000-0000-000000000003', '50%_x', NULL, NULL, 'c1000000-0000-0000-0000-000000000001'),
  ('d4000000-0000-0000-0000-000000000004', '50ab', NULL, NULL, 'c1000000-0000-0000-0000-000000000001'),
  ('d5000000-0000-0000-0000-000000000005', 'No copies', NULL, NULL, NULL);
INSERT INTO book_copies VALUES
  ('A-1', 'd1000000-0000-0000-0000-000000000001', 'AVAILABLE', 'Shelf 1'),
  ('A-2', 'd1000000-0000-0000-0000-000000000001', 'ISSUED', 'Shelf 1'),
  ('B-1', 'd2000000-0000-0000-0000-000000000002', 'ISSUED', NULL),
  ('C-1', 'd3000000-0000-0000-0000-000000000003', NULL, NULL),
  ('D-1', 'd4000000-0000-0000-0000-000000000004', 'LOST', NULL);
INSERT INTO loans VALUES
  ('e1000000-0000-0000-0000-000000000001', 'A-2', 'b1000000-0000-0000-0000-000000000001',
   'a0000000-0000-0000-0000-000000000001', '2025-03-01T10:00:00Z', NULL),
  ('e2000000-0000-0000-0000-000000000002', 'B-1', 'b2000000-0000-0000-0000-000000000002',
   'a0000000-0000-0000-0000-000000000001', '2025-02-20T10:00:00Z', '2025-03-05T03:30:00Z');
INSERT INTO notifications VALUES
  ('f1000000-0000-0000-0000-000000000001', 'b1000000-0000-0000-0000-000000000001', 'Due soon', false),
  ('f2000000-0000-0000-0000-000000000002', 'b2000000-0000-0000-0000-000000000002', 'Overdue', false),
  ('f3000000-0000-0000-0000-000000000003', NULL, 'Announcement', false);
INSERT INTO notification_preferences VALUES ('b2000000-0000-0000-0000-000000000002', true, true);
INSERT INTO system_maintenance VALUES ('global', false, NULL);
INSERT INTO audit_logs SELECT n, 'ACTION_' || n, 'a0000000-0000-0000-0000-000000000001' FROM generate_series(1, 45) n;
INSERT INTO shelf_marks VALUES ('A', 2, 'a2'), ('A', 1, 'a1'), ('B', 1, 'b1'), ('A', 3, 'a3');
INSERT INTO reading_log VALUES ('ann', 30), ('bob', 10), ('cy', 20);
