-- A demo library for trying the program: categories, 240 titles with their
-- copies, students and faculty, loans in every state, reservations, charges,
-- clearances, an opening schedule with sessions, and notifications.
-- Needs an administrator (scripts/db bootstrap-admin) and the settings
-- pagora.demo_password and pagora.mail_domain (set by scripts/db seed-demo).
-- Loads once: a second run changes nothing.
DO $demo$
DECLARE
  v_admin uuid;
  v_hash text;
  v_domain text := coalesce(nullif(current_setting('pagora.mail_domain', true), ''), 'library.pagora.test');
  v_cat record;
  v_title uuid;
  v_n int;
  v_acc text;
  v_user uuid;
  v_copy record;
  i int;
  j int;
  first_names text[] := ARRAY['Asha','Ravi','Meera','Arjun','Kavya','Rohan','Isha','Vikram','Neha','Aditya',
                              'Priya','Karan','Sneha','Rahul','Divya','Nikhil','Ananya','Siddharth','Pooja','Varun'];
  last_names text[] := ARRAY['Rao','Sharma','Iyer','Patel','Menon','Gupta','Nair','Singh','Das','Kulkarni'];
  departments text[] := ARRAY['Physics','Chemistry','Mathematics','Computer Science','History','Economics',
                              'English','Mechanical Engineering'];
  words_a text[] := ARRAY['Introduction to','Principles of','Advanced','Foundations of','A History of',
                          'Essays on','Topics in','Readings in','Elements of','Modern'];
  words_b text[] := ARRAY['Mechanics','Organic Chemistry','Linear Algebra','Algorithms','Indian Art',
                          'Macroeconomics','Poetry','Thermodynamics','Statistics','Databases','Optics',
                          'World History','Number Theory','Microbiology','Philosophy'];
BEGIN
  IF EXISTS (SELECT 1 FROM app_private.settings WHERE key = 'demo_loaded') THEN
    RAISE NOTICE 'demo library already loaded';
    RETURN;
  END IF;
  SELECT id INTO v_admin FROM public.profiles WHERE role = 'ADMIN' AND is_active ORDER BY created_at LIMIT 1;
  IF v_admin IS NULL THEN
    RAISE EXCEPTION 'No administrator yet: run "db bootstrap-admin" first.';
  END IF;
  IF coalesce(length(current_setting('pagora.demo_password', true)), 0) < 8 THEN
    RAISE EXCEPTION 'pagora.demo_password must hold the demo accounts'' password (8 characters or more).';
  END IF;
  PERFORM setseed(0.42);
  v_hash := crypt(current_setting('pagora.demo_password'), gen_salt('bf', 10));

  -- members: 60 students (two inactive, two without department and batch) and 12 faculty
  -- (no department), all told to choose a password
  FOR i IN 1..72 LOOP
    INSERT INTO auth.users (email, encrypted_password, user_metadata, temp_password_set_at)
    VALUES (CASE WHEN i <= 60 THEN format('2025lib%s', lpad(i::text, 2, '0')) ELSE format('fac%s', lpad((i - 60)::text, 2, '0')) END
              || '@' || v_domain,
            v_hash, '{"requires_password_change":true}', now())
    RETURNING id INTO v_user;
    INSERT INTO public.profiles (id, library_id, full_name, role, department, batch_year, is_active,
                                 requires_password_change, email, created_at)
    VALUES (v_user, split_part((SELECT email FROM auth.users WHERE id = v_user), '@', 1),
            first_names[1 + (i * 7) % 20] || ' ' || last_names[1 + (i * 3) % 10],
            CASE WHEN i <= 60 THEN 'STUDENT' ELSE 'FACULTY' END,
            CASE WHEN i <= 60 AND i NOT IN (55, 56) THEN departments[1 + i % 8] END,
            CASE WHEN i <= 60 AND i NOT IN (55, 56) THEN '2025' END, i NOT IN (59, 60), true,
            (SELECT email FROM auth.users WHERE id = v_user), now() - make_interval(days => 200 - i));
  END LOOP;

  -- a second administrator (demo password, to be changed at first sign-in), so that one
  -- administrator can reset another's password
  INSERT INTO auth.users (email, encrypted_password, user_metadata, temp_password_set_at)
  VALUES ('admin02@' || v_domain, v_hash, '{"requires_password_change":true}', now())
  RETURNING id INTO v_user;
  INSERT INTO public.profiles (id, library_id, full_name, role, department, is_active, requires_password_change,
                               email)
  VALUES (v_user, 'admin02', 'Lakshmi Menon', 'ADMIN', 'Library Administration', true, true,
          'admin02@' || v_domain);
  INSERT INTO app_private.library_id_high_water VALUES ('2025lib', 60), ('fac', 12)
  ON CONFLICT (prefix) DO UPDATE SET last_number = greatest(library_id_high_water.last_number, EXCLUDED.last_number);

  -- catalogue: 8 categories, 30 titles each, 1 to 3 copies per title
  INSERT INTO public.categories (code, name) VALUES
    ('GEN','General'), ('SCI','Science'), ('ENG','Engineering'), ('MAT','Mathematics'),
    ('HIS','History'), ('LIT','Literature'), ('CSE','Computer Science'), ('ECO','Economics')
  ON CONFLICT (code) DO NOTHING;
  FOR v_cat IN SELECT * FROM public.categories WHERE code IN ('GEN','SCI','ENG','MAT','HIS','LIT','CSE','ECO') LOOP
    v_n := v_cat.current_sequence;
    FOR i IN 1..30 LOOP
      INSERT INTO public.book_titles (title, author, publisher, price, category_id, language, subject, isbn, created_at)
      VALUES (words_a[1 + (i + length(v_cat.code)) % 10] || ' ' || words_b[1 + (i * 7 + ascii(v_cat.code)) % 15]
                || CASE WHEN i > 15 THEN ' (Vol. ' || (i - 14) || ')' ELSE '' END,
              first_names[1 + (i * 3) % 20] || ' ' || last_names[1 + i % 10],
              (ARRAY['Campus Press','Lotus Books','Northfield','Orient House'])[1 + i % 4],
              (150 + (i * 37) % 1050)::numeric, v_cat.id, CASE WHEN i % 6 = 0 THEN 'Hindi' ELSE 'English' END,
              v_cat.name, '978' || lpad(((ascii(v_cat.code) * 1000 + i) * 7919 % 1000000000)::text, 10, '0'),
              now() - make_interval(days => (i * 11) % 300))
      RETURNING id INTO v_title;
      FOR j IN 1..(1 + i % 3) LOOP
        v_n := v_n + 1;
        INSERT INTO public.book_copies (accession_number, title_id, location, condition, created_at)
        VALUES (app_private.accession_text(v_cat.code, v_n), v_title,
                'Shelf ' || v_cat.code || '-' || (1 + i % 6), (ARRAY['NEW','GOOD','GOOD','FAIR'])[1 + (i + j) % 4],
                now() - make_interval(days => (i * 11) % 300));
      END LOOP;
    END LOOP;
    UPDATE public.categories SET current_sequence = v_n WHERE id = v_cat.id;
  END LOOP;

  -- returned loans: two per active student, spread over the past months
  i := 0;
  FOR v_copy IN SELECT c.accession_number FROM public.book_copies c
                 WHERE c.accession_number ~ '^(SCI|MAT|LIT|CSE)-' ORDER BY c.accession_number LIMIT 116 LOOP
    i := i + 1;
    SELECT id INTO v_user FROM public.profiles WHERE library_id = format('2025lib%s', lpad((1 + i % 58)::text, 2, '0'));
    INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, returned_to_admin_id, issue_date,
                              due_date, return_date, status)
    VALUES (v_copy.accession_number, v_user, v_admin, v_admin, now() - make_interval(days => 30 + i),
            now() - make_interval(days => 16 + i), now() - make_interval(days => 18 + i - i % 5), 'RETURNED');
  END LOOP;

  -- active loans: students 1-30 one book each (students 1-10 overdue), students 1-5 a second; faculty two each
  i := 0;
  FOR v_copy IN SELECT c.accession_number FROM public.book_copies c
                 WHERE c.accession_number ~ '^(GEN|ENG|HIS|ECO)-' AND c.accession_number ~ '[13579]$'
                 ORDER BY c.accession_number LIMIT 59 LOOP
    i := i + 1;
    IF i <= 35 THEN
      SELECT id INTO v_user FROM public.profiles
       WHERE library_id = format('2025lib%s', lpad((CASE WHEN i <= 30 THEN i ELSE i - 30 END)::text, 2, '0'));
    ELSE
      SELECT id INTO v_user FROM public.profiles WHERE library_id = format('fac%s', lpad((1 + (i - 36) / 2)::text, 2, '0'));
    END IF;
    INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, issue_date, due_date, status)
    SELECT v_copy.accession_number, v_user, v_admin,
           now() - make_interval(days => CASE WHEN i <= 10 THEN 20 ELSE i % 12 END),
           CASE WHEN p.role = 'STUDENT' THEN now() - make_interval(days => CASE WHEN i <= 10 THEN 20 ELSE i % 12 END)
                                            + interval '14 days' END,
           'ACTIVE'
      FROM public.profiles p WHERE p.id = v_user;
    UPDATE public.book_copies SET status = 'ISSUED' WHERE accession_number = v_copy.accession_number;
  END LOOP;

  -- lost loans with their replacement charges; damaged copies with paid charges
  i := 0;
  FOR v_copy IN SELECT c.accession_number, t.price FROM public.book_copies c JOIN public.book_titles t ON t.id = c.title_id
                 WHERE c.accession_number ~ '^GEN-' AND c.status = 'AVAILABLE' ORDER BY c.accession_number LIMIT 4 LOOP
    i := i + 1;
    SELECT id INTO v_user FROM public.profiles WHERE library_id = format('2025lib%s', 40 + i);
    INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, issue_date, due_date, status)
    VALUES (v_copy.accession_number, v_user, v_admin, now() - interval '60 days', now() - interval '46 days', 'LOST');
    UPDATE public.book_copies SET status = 'LOST' WHERE accession_number = v_copy.accession_number;
    INSERT INTO public.charges (user_id, accession_number, recorded_by_admin_id, amount, reason, admin_notes, date,
                                status, settled_at, settled_by_admin_id)
    VALUES (v_user, v_copy.accession_number, v_admin, v_copy.price, 'Lost Book Replacement',
            'Charged at the title''s recorded price.', now() - interval '40 days',
            CASE WHEN i <= 2 THEN 'UNPAID' ELSE 'PAID' END, CASE WHEN i > 2 THEN now() - interval '10 days' END,
            CASE WHEN i > 2 THEN v_admin END);
  END LOOP;
  FOR v_copy IN SELECT accession_number FROM public.book_copies
                 WHERE accession_number ~ '^ENG-' AND status = 'AVAILABLE' ORDER BY accession_number DESC LIMIT 2 LOOP
    UPDATE public.book_copies SET status = 'DAMAGED', condition = 'POOR' WHERE accession_number = v_copy.accession_number;
    INSERT INTO public.charges (user_id, accession_number, recorded_by_admin_id, amount, reason, date, status,
                                settled_at, settled_by_admin_id, admin_notes)
    SELECT id, v_copy.accession_number, v_admin, 120, 'Damaged Book: water damage', now() - interval '25 days', 'PAID',
           now() - interval '20 days', v_admin, 'Settled at library desk'
      FROM public.profiles WHERE library_id = '2025lib45';
  END LOOP;
  INSERT INTO public.charges (user_id, recorded_by_admin_id, amount, reason, admin_notes, date)
  SELECT id, v_admin, 50, 'Late return of reference material', 'Reading room rules', now() - interval '3 days'
    FROM public.profiles WHERE library_id IN ('2025lib12', '2025lib13');

  -- reservations: waiting members on issued titles, ready holds, and finished ones
  i := 0;
  FOR v_copy IN SELECT DISTINCT c.title_id FROM public.book_copies c
                 WHERE c.status = 'ISSUED' AND c.accession_number ~ '^(ECO|ENG)-'
                 ORDER BY c.title_id LIMIT 8 LOOP
    i := i + 1;
    -- the rest of the title's copies are out with faculty, so the queue waits
    INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, issue_date, status)
    SELECT c.accession_number, (SELECT id FROM public.profiles WHERE library_id = 'fac12'), v_admin,
           now() - interval '5 days', 'ACTIVE'
      FROM public.book_copies c WHERE c.title_id = v_copy.title_id AND c.status = 'AVAILABLE';
    UPDATE public.book_copies SET status = 'ISSUED' WHERE title_id = v_copy.title_id AND status = 'AVAILABLE';
    INSERT INTO public.reservations (title_id, user_id, request_date)
    SELECT v_copy.title_id, p.id, now() - make_interval(hours => 48 - k)
      FROM generate_series(1, 1 + i % 3) AS k
      JOIN public.profiles p ON p.library_id = format('2025lib%s', 30 + i + k)
     WHERE NOT EXISTS (SELECT 1 FROM public.loans l JOIN public.book_copies c2 USING (accession_number)
                        WHERE l.user_id = p.id AND l.status = 'ACTIVE' AND c2.title_id = v_copy.title_id);
  END LOOP;
  i := 0;
  FOR v_copy IN SELECT DISTINCT ON (c.title_id) c.accession_number, c.title_id FROM public.book_copies c
                 WHERE c.status = 'AVAILABLE' AND c.accession_number ~ '^(LIT|CSE)-'
                 ORDER BY c.title_id, c.accession_number LIMIT 5 LOOP
    i := i + 1;
    SELECT id INTO v_user FROM public.profiles WHERE library_id = format('2025lib%s', 50 + i);
    INSERT INTO public.reservations (title_id, user_id, request_date, status, assigned_copy, expires_at)
    VALUES (v_copy.title_id, v_user, now() - interval '1 day', 'READY', v_copy.accession_number,
            CASE WHEN i = 5 THEN now() - interval '2 hours' ELSE now() + interval '20 hours' END);
    UPDATE public.book_copies SET status = 'RESERVED' WHERE accession_number = v_copy.accession_number;
    PERFORM app_private.notify_ready((SELECT id FROM public.reservations WHERE assigned_copy = v_copy.accession_number
                                        AND status = 'READY'));
  END LOOP;
  INSERT INTO public.reservations (title_id, user_id, request_date, status, updated_at)
  SELECT t.id, p.id, now() - interval '30 days', s.status, now() - interval '25 days'
    FROM (SELECT id, row_number() OVER (ORDER BY id) AS n FROM public.book_titles LIMIT 9) t
    JOIN public.profiles p ON p.library_id = format('2025lib%s', lpad((10 + t.n)::text, 2, '0'))
    JOIN (VALUES (0, 'EXPIRED'), (1, 'CANCELLED'), (2, 'FULFILLED')) AS s(k, status) ON s.k = t.n % 3;

  -- clearances: final-year students who are done, one rejected, a few waiting
  INSERT INTO public.clearances (user_id, status, started_at, completed_at, approved_by_admin_id, notes)
  SELECT p.id, s.status, now() - interval '10 days',
         CASE WHEN s.status <> 'PENDING' THEN now() - interval '8 days' END,
         CASE WHEN s.status <> 'PENDING' THEN v_admin END,
         CASE WHEN s.status = 'REJECTED' THEN 'Library card not returned' END
    FROM (VALUES ('2025lib56', 'APPROVED'), ('2025lib57', 'APPROVED'), ('2025lib58', 'REJECTED'),
                 ('2025lib41', 'PENDING'), ('2025lib20', 'PENDING')) AS s(library_id, status)
    JOIN public.profiles p USING (library_id);
  -- approved clearances of the members in 2025lib32-55 who hold nothing and owe nothing
  INSERT INTO public.clearances (user_id, status, started_at, completed_at, approved_by_admin_id)
  SELECT p.id, 'APPROVED', now() - make_interval(days => (6 + n % 4)::int), now() - make_interval(days => (5 - n % 4)::int),
         v_admin
    FROM (SELECT id, is_active, row_number() OVER (ORDER BY library_id) AS n FROM public.profiles
           WHERE role = 'STUDENT' AND library_id BETWEEN '2025lib32' AND '2025lib55') p
   WHERE p.is_active
     AND NOT EXISTS (SELECT 1 FROM public.loans l WHERE l.user_id = p.id AND l.status = 'ACTIVE')
     AND NOT EXISTS (SELECT 1 FROM public.charges c WHERE c.user_id = p.id AND c.status = 'UNPAID')
     AND NOT EXISTS (SELECT 1 FROM public.clearances k WHERE k.user_id = p.id);
  -- an unpaid damage charge and a settled manual one
  INSERT INTO public.charges (user_id, recorded_by_admin_id, amount, reason, admin_notes, date)
  SELECT id, v_admin, 80, 'Damaged Book: torn cover', 'Cover torn at the spine', now() - interval '2 days'
    FROM public.profiles WHERE library_id = '2025lib14';
  INSERT INTO public.charges (user_id, recorded_by_admin_id, amount, reason, admin_notes, date, status, settled_at,
                              settled_by_admin_id)
  SELECT id, v_admin, 30, 'Document Printing / Binding Fee', 'Thesis binding, 2 copies', now() - interval '9 days',
         'PAID', now() - interval '8 days', v_admin
    FROM public.profiles WHERE library_id = '2025lib15';

  -- opening hours Monday to Saturday, past sessions completed, the coming 60 days planned
  INSERT INTO public.library_opening_schedules (day_of_week, opening_time, closing_time, created_by_admin_id)
  SELECT d, '09:00', CASE WHEN d = 6 THEN '13:00'::time ELSE '18:00'::time END, v_admin FROM generate_series(1, 6) AS d;
  INSERT INTO public.library_sessions (starts_at, ends_at, is_regular, status, created_by_admin_id)
  SELECT (day::date + s.opening_time) AT TIME ZONE app_private.library_tz(),
         (day::date + s.closing_time) AT TIME ZONE app_private.library_tz(), true,
         CASE WHEN (day::date + s.closing_time) AT TIME ZONE app_private.library_tz() < now() THEN 'COMPLETED'
              WHEN (day::date + s.opening_time) AT TIME ZONE app_private.library_tz() <= now() THEN 'ACTIVE'
              ELSE 'PLANNED' END,
         v_admin
    FROM generate_series((now() AT TIME ZONE app_private.library_tz())::date - 7,
                         (now() AT TIME ZONE app_private.library_tz())::date + 60, interval '1 day') AS g(day)
    JOIN public.library_opening_schedules s ON s.day_of_week = extract(isodow FROM g.day)::int
  ON CONFLICT DO NOTHING;

  -- a member with a settled charge beside the unpaid ones
  INSERT INTO public.charges (user_id, recorded_by_admin_id, amount, reason, admin_notes, date, status, settled_at,
                              settled_by_admin_id)
  SELECT id, v_admin, 25, 'Library ID card replacement', 'Paid at the desk', now() - interval '20 days',
         'PAID', now() - interval '19 days', v_admin
    FROM public.profiles WHERE library_id = '2025lib12';

  -- notifications of the usual kinds, some read; the due-date ones as the
  -- reminder job writes them (its key holds the due date in UTC)
  PERFORM set_config('TimeZone', 'UTC', true);
  INSERT INTO public.notifications (user_id, type, title, message, data, dedup_key, is_read, created_at)
  SELECT l.user_id, CASE WHEN l.due_date < now() THEN 'OVERDUE' ELSE 'DUE_SOON' END,
         CASE WHEN l.due_date < now() THEN 'Book Overdue' ELSE 'Book Due Soon' END,
         CASE WHEN l.due_date < now()
              THEN format('"%s" was due on %s. Please return it to the library.', t.title, app_private.local_text(l.due_date))
              ELSE format('"%s" is due on %s.', t.title, app_private.local_text(l.due_date)) END,
         jsonb_build_object('loan_id', l.id),
         format('%s:%s:%s', CASE WHEN l.due_date < now() THEN 'OVERDUE' ELSE 'DUE_SOON' END, l.id, l.due_date),
         false, now() - interval '6 hours'
    FROM public.loans l JOIN public.book_copies c USING (accession_number) JOIN public.book_titles t ON t.id = c.title_id
   WHERE l.status = 'ACTIVE' AND l.due_date < now() + interval '3 days';
  INSERT INTO public.notifications (user_id, type, title, message, data, dedup_key, is_read, created_at)
  SELECT c.user_id, 'CHARGE_ADDED', 'New Charge Added',
         format('A charge of ₹%s was added to your account: %s', app_private.money(c.amount), c.reason),
         jsonb_build_object('charge_id', c.id), 'CHARGE_ADDED:' || c.id, c.status = 'PAID', c.date
    FROM public.charges c;
  INSERT INTO public.notifications (user_id, type, title, message, data, dedup_key, is_read, created_at)
  SELECT p.id, 'ANNOUNCEMENT', 'Extended hours during examinations',
         'The reading room stays open until 21:00 from Monday to Friday during the examination weeks.',
         '{"announcement_key":"demo-exam-hours","channel":"IN_APP"}', 'demo-exam-hours:' || p.id,
         p.library_id < '2025lib20', now() - interval '2 days'
    FROM public.profiles p WHERE p.role IN ('STUDENT', 'FACULTY') AND p.is_active;

  -- reservation, renewal and clearance notices of the other kinds
  INSERT INTO public.notifications (user_id, type, title, message, data, dedup_key, is_read, created_at)
  SELECT r.user_id, 'RESERVATION_PENDING', 'Reservation Placed',
         format('You are in the queue for "%s". We will tell you when a copy is ready.', t.title),
         jsonb_build_object('reservation_id', r.id), 'RESERVATION_PENDING:' || r.id, false, r.request_date
    FROM public.reservations r JOIN public.book_titles t ON t.id = r.title_id
   WHERE r.status = 'PENDING';
  INSERT INTO public.notifications (user_id, type, title, message, data, dedup_key, is_read, created_at)
  SELECT r.user_id, 'RESERVATION_CANCELLED', 'Reservation Cancelled',
         format('Your reservation for "%s" was cancelled.', t.title),
         jsonb_build_object('reservation_id', r.id), 'RESERVATION_CANCELLED:' || r.id, true, r.updated_at
    FROM public.reservations r JOIN public.book_titles t ON t.id = r.title_id
   WHERE r.status = 'CANCELLED';
  INSERT INTO public.notifications (user_id, type, title, message, data, dedup_key, is_read, created_at)
  SELECT l.user_id, 'LOAN_RENEWED', 'Loan Renewed',
         format('"%s" was renewed; it is now due on %s.', t.title, app_private.local_text(l.due_date)),
         jsonb_build_object('loan_id', l.id), 'LOAN_RENEWED:' || l.id, false, now() - interval '1 day'
    FROM public.loans l JOIN public.book_copies c USING (accession_number) JOIN public.book_titles t ON t.id = c.title_id
    JOIN public.profiles p ON p.id = l.user_id
   WHERE l.status = 'ACTIVE' AND l.due_date IS NOT NULL AND p.library_id IN ('2025lib10', '2025lib11', '2025lib12');
  INSERT INTO public.notifications (user_id, type, title, message, data, dedup_key, is_read, created_at)
  SELECT k.user_id, 'CLEARANCE_APPROVED', 'Clearance Approved',
         'Your no-dues clearance was approved. The certificate is ready to download from your profile.',
         jsonb_build_object('clearance_id', k.id), 'CLEARANCE_APPROVED:' || k.id, false, k.completed_at
    FROM public.clearances k WHERE k.status = 'APPROVED';
  -- audit rows of every code over the last 52 days (ten of them today) with the detail keys
  -- their writers use; the insert trigger stamps now(), so each row's time is set after it
  DECLARE
    v_codes text[] := ARRAY['ISSUE_BOOK','RETURN_BOOK','RENEW_BOOK','CREATE_RESERVATION','CANCEL_RESERVATION',
                            'EXPIRE_RESERVATION','MARK_LOST','MARK_DAMAGED','CREATE_CHARGE','SETTLE_CHARGE',
                            'APPROVE_CLEARANCE','REJECT_CLEARANCE','REGISTER_USER','ACTIVATE_USER','DEACTIVATE_USER',
                            'UPDATE_ROLE','GENERATE_ACCESSION','CREATE_SCHEDULE','UPDATE_SCHEDULE','DELETE_SCHEDULE',
                            'CREATE_MANUAL_SESSION','UPDATE_SESSION_STATUS','DELETE_SESSION','GENERATE_SESSIONS',
                            'PASSWORD_CHANGED','UPDATE_PROFILE','DELETE_USER','REGISTER_BOOK','UPDATE_BOOK',
                            'DELETE_BOOK','UPDATE_BOOK_STATUS','BULK_IMPORT_BOOK'];
    v_code text;
    v_type text;
    v_entity text;
    v_details jsonb;
    v_row uuid;
    v_p record;
    v_b record;
  BEGIN
    FOR i IN 0..159 LOOP
      v_code := v_codes[1 + i % array_length(v_codes, 1)];
      SELECT id, full_name, library_id, role INTO v_p FROM public.profiles
       WHERE role IN ('STUDENT', 'FACULTY') ORDER BY library_id OFFSET (i * 7) % 70 LIMIT 1;
      SELECT c.accession_number AS acc, t.id AS title_id, t.title, t.author INTO v_b
        FROM public.book_copies c JOIN public.book_titles t ON t.id = c.title_id
       ORDER BY c.accession_number OFFSET (i * 13) % 200 LIMIT 1;
      v_type := CASE
        WHEN v_code IN ('ISSUE_BOOK','RETURN_BOOK','MARK_LOST','MARK_DAMAGED','GENERATE_ACCESSION','REGISTER_BOOK',
                        'UPDATE_BOOK','DELETE_BOOK','UPDATE_BOOK_STATUS') THEN 'BOOK_COPY'
        WHEN v_code = 'RENEW_BOOK' THEN 'LOAN'
        WHEN v_code LIKE '%RESERVATION' THEN 'RESERVATION'
        WHEN v_code LIKE '%CHARGE' THEN 'CHARGE'
        WHEN v_code LIKE '%CLEARANCE' THEN 'CLEARANCE'
        WHEN v_code LIKE '%SCHEDULE' THEN 'OPENING_SCHEDULE'
        WHEN v_code LIKE '%SESSION%' THEN 'LIBRARY_SESSION'
        WHEN v_code = 'BULK_IMPORT_BOOK' THEN 'BOOK_TITLE'
        ELSE 'USER_PROFILE' END;
      v_entity := CASE
        WHEN v_type = 'BOOK_COPY' THEN v_b.acc
        WHEN v_code = 'CREATE_SCHEDULE' THEN 'DAY_' || (1 + i % 6)
        WHEN v_code = 'CREATE_MANUAL_SESSION' THEN 'MANUAL'
        WHEN v_code = 'GENERATE_SESSIONS' THEN 'REGULAR'
        WHEN v_code = 'PASSWORD_CHANGED' THEN v_p.library_id
        WHEN v_code = 'BULK_IMPORT_BOOK' THEN v_b.title_id::text
        WHEN v_type = 'USER_PROFILE' THEN v_p.id::text
        ELSE gen_random_uuid()::text END;
      v_details := CASE v_code
        WHEN 'ISSUE_BOOK' THEN jsonb_build_object('loan_id', gen_random_uuid(), 'target_user', v_p.id,
             'target_user_name', v_p.full_name, 'title_name', v_b.title, 'due_date', now() + interval '14 days')
        WHEN 'RETURN_BOOK' THEN jsonb_build_object('loan_id', gen_random_uuid(), 'returned_by', v_p.id,
             'returned_by_name', v_p.full_name)
        WHEN 'RENEW_BOOK' THEN jsonb_build_object('accession_number', v_b.acc, 'role', v_p.role,
             'new_due_date', now() + interval '7 days', 'user_id', v_p.id)
        WHEN 'CREATE_RESERVATION' THEN jsonb_build_object('title_id', v_b.title_id, 'title_name', v_b.title,
             'user_id', v_p.id, 'status', 'PENDING')
        WHEN 'CANCEL_RESERVATION' THEN jsonb_build_object('title_id', v_b.title_id, 'user_id', v_p.id,
             'previous_status', 'PENDING', 'cancelled_by', v_p.id)
        WHEN 'EXPIRE_RESERVATION' THEN jsonb_build_object('assigned_copy', CASE WHEN i % 2 = 0 THEN v_b.acc END,
             'title_id', v_b.title_id, 'user_id', v_p.id)
        WHEN 'MARK_LOST' THEN jsonb_build_object('price_charged', '450.00', 'charged_user_id', v_p.id)
        WHEN 'MARK_DAMAGED' THEN jsonb_build_object('reason', 'Water damage to the cover', 'charge_amount', '150.00',
             'charged_user_id', v_p.id)
        WHEN 'CREATE_CHARGE' THEN jsonb_build_object('amount', '75.00', 'reason', 'Lost ID card replacement',
             'user_id', v_p.id, 'full_name', v_p.full_name, 'library_id', v_p.library_id)
        WHEN 'SETTLE_CHARGE' THEN jsonb_build_object('amount', '75.00', 'user_id', v_p.id, 'full_name', v_p.full_name,
             'library_id', v_p.library_id, 'notes', 'Paid at the desk')
        WHEN 'APPROVE_CLEARANCE' THEN jsonb_build_object('full_name', v_p.full_name, 'library_id', v_p.library_id,
             'user_id', v_p.id)
        WHEN 'REJECT_CLEARANCE' THEN jsonb_build_object('full_name', v_p.full_name, 'library_id', v_p.library_id,
             'user_id', v_p.id, 'reason', 'Unreturned book on record')
        WHEN 'REGISTER_USER' THEN jsonb_build_object('role', v_p.role, 'full_name', v_p.full_name,
             'library_id', v_p.library_id)
        WHEN 'ACTIVATE_USER' THEN jsonb_build_object('new_status', true)
        WHEN 'DEACTIVATE_USER' THEN jsonb_build_object('new_status', false)
        WHEN 'UPDATE_ROLE' THEN jsonb_build_object('new_role', 'FACULTY', 'full_name', v_p.full_name,
             'library_id', v_p.library_id)
        WHEN 'GENERATE_ACCESSION' THEN jsonb_build_object('generated_number', v_b.acc, 'resulting_sequence', 100 + i)
        WHEN 'CREATE_SCHEDULE' THEN jsonb_build_object('day_of_week', 1 + i % 6, 'opening_time', '09:00',
             'closing_time', '17:00', 'is_active', true)
        WHEN 'UPDATE_SCHEDULE' THEN jsonb_build_object('day_of_week', 1 + i % 6, 'opening_time', '08:30',
             'closing_time', '18:00', 'is_active', true)
        WHEN 'DELETE_SCHEDULE' THEN jsonb_build_object('deleted_id', v_entity)
        WHEN 'CREATE_MANUAL_SESSION' THEN jsonb_build_object('starts_at', now() + interval '1 day',
             'ends_at', now() + interval '1 day 3 hours', 'status', 'PLANNED')
        WHEN 'UPDATE_SESSION_STATUS' THEN jsonb_build_object('new_status', 'CANCELLED')
        WHEN 'DELETE_SESSION' THEN jsonb_build_object('deleted_id', v_entity)
        WHEN 'GENERATE_SESSIONS' THEN jsonb_build_object('sessions_created', 12, 'days_ahead', 14)
        WHEN 'PASSWORD_CHANGED' THEN jsonb_build_object('user_id', v_p.id, 'role', v_p.role,
             'context', 'MEMBER_PROFILE')
        WHEN 'UPDATE_PROFILE' THEN jsonb_build_object('full_name', v_p.full_name, 'department', 'Physics',
             'batch_year', '2025')
        WHEN 'DELETE_USER' THEN jsonb_build_object('user_id', v_p.id, 'source', 'DIRECT_PURGE_FALLBACK')
        WHEN 'REGISTER_BOOK' THEN jsonb_build_object('title', v_b.title, 'author', v_b.author,
             'accession_number', v_b.acc, 'price', 450, 'location', 'Shelf A2', 'condition', 'GOOD')
        WHEN 'UPDATE_BOOK' THEN jsonb_build_object('title', v_b.title, 'author', v_b.author, 'price', 500,
             'location', 'Shelf B1', 'condition', 'FAIR')
        WHEN 'DELETE_BOOK' THEN jsonb_build_object('title', v_b.title, 'accession_number', v_b.acc)
        WHEN 'UPDATE_BOOK_STATUS' THEN jsonb_build_object('new_status', 'DAMAGED')
        ELSE jsonb_build_object('job_id', 'demo-import-' || (i / 32), 'title', v_b.title, 'author', v_b.author,
             'category_code', 'GEN', 'copies_created', 2, 'accession_numbers', jsonb_build_array(v_b.acc))
        END;
      INSERT INTO public.audit_logs (admin_id, action, entity_type, entity_id, details)
      VALUES (CASE WHEN v_code = 'PASSWORD_CHANGED' THEN NULL ELSE v_admin END, v_code, v_type, v_entity,
              jsonb_strip_nulls(v_details))
      RETURNING id INTO v_row;
      UPDATE public.audit_logs
         SET "timestamp" = now() - CASE WHEN i < 10 THEN make_interval(mins => 3 + i * 11)
                                        ELSE make_interval(secs => (i - 9) * 30000 + (i * 977) % 3600) END
       WHERE id = v_row;
    END LOOP;
  END;

  INSERT INTO app_private.settings (key, value) VALUES ('demo_loaded', now()::text);
END
$demo$;
