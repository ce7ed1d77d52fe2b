-- The procedures the clients call (schema public) and their shared routines
-- (schema app_private). All run as the table owner, check their caller
-- themselves and lock what they change. Refusals are P0001 (privilege
-- refusals 42501) with fixed sentences that never echo the caller's input.

-- ---------------------------------------------------------------- internals
CREATE OR REPLACE FUNCTION app_private.setting(p_key text) RETURNS text
LANGUAGE sql STABLE SET search_path = public, app_private, pg_temp
AS $$ SELECT value FROM app_private.settings WHERE key = p_key $$;

CREATE OR REPLACE FUNCTION app_private.library_tz() RETURNS text
LANGUAGE sql STABLE SET search_path = public, app_private, pg_temp
AS $$ SELECT coalesce(app_private.setting('library_time_zone'), 'UTC') $$;

CREATE OR REPLACE FUNCTION app_private.fail(p_message text, p_code text DEFAULT 'P0001') RETURNS void
LANGUAGE plpgsql
AS $$ BEGIN RAISE EXCEPTION USING MESSAGE = p_message, ERRCODE = p_code; END $$;

-- The caller's profile when it is an active account (else all fields null).
CREATE OR REPLACE FUNCTION app_private.caller() RETURNS public.profiles
LANGUAGE sql STABLE SET search_path = public, app_private, pg_temp
AS $$
  SELECT p.* FROM public.profiles p
   WHERE p.id = auth.uid() AND p.is_active AND NOT p.requires_password_change
     AND p.role IN ('ADMIN','STUDENT','FACULTY')
$$;

CREATE OR REPLACE FUNCTION app_private.require_staff(
    p_message text DEFAULT 'Unauthorized: Administrator privileges are required.') RETURNS uuid
LANGUAGE plpgsql STABLE SET search_path = public, app_private, pg_temp
AS $$
DECLARE v public.profiles := app_private.caller();
BEGIN
  IF v.id IS NULL OR v.role <> 'ADMIN' THEN
    PERFORM app_private.fail(p_message, '42501');
  END IF;
  RETURN v.id;
END
$$;

CREATE OR REPLACE FUNCTION app_private.require_desk_staff() RETURNS uuid
LANGUAGE sql STABLE SET search_path = public, app_private, pg_temp
AS $$ SELECT app_private.require_staff('Unauthorized: Administrator privileges are required to perform circulation operations.') $$;

-- The caller's active profile; refuses anyone else.
CREATE OR REPLACE FUNCTION app_private.require_member() RETURNS public.profiles
LANGUAGE plpgsql STABLE SET search_path = public, app_private, pg_temp
AS $$
DECLARE v public.profiles := app_private.caller();
BEGIN
  IF v.id IS NULL THEN
    PERFORM app_private.fail('Unauthorized: this account is not active.', '42501');
  END IF;
  RETURN v;
END
$$;

-- Refusals for the member a desk action names (b as looked up, all null when
-- absent); an administrator is refused with p_admin_refusal.
CREATE OR REPLACE FUNCTION app_private.check_target(b public.profiles, p_admin_refusal text) RETURNS void
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  IF b.id IS NULL THEN
    PERFORM app_private.fail('Target user not found or inactive.');
  END IF;
  IF b.role = 'ADMIN' THEN
    PERFORM app_private.fail(p_admin_refusal);
  END IF;
END
$$;

-- As check_target, and the account must be active (checked before the role).
CREATE OR REPLACE FUNCTION app_private.check_borrower(b public.profiles, p_admin_refusal text) RETURNS void
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  IF b.id IS NOT NULL AND NOT b.is_active THEN
    PERFORM app_private.fail('Borrower account is inactive.');
  END IF;
  PERFORM app_private.check_target(b, p_admin_refusal);
END
$$;

CREATE OR REPLACE FUNCTION app_private.money(p numeric) RETURNS text
LANGUAGE sql IMMUTABLE
AS $$ SELECT to_char(coalesce(p, 0), 'FM999999999990.00') $$;

-- One lock for every change that can move a copy or a reservation queue,
-- always taken before any row lock: by the procedures first thing, and by
-- statement-level triggers before a client's INSERT, UPDATE or DELETE of
-- copies, a title's deletion, and a profile's (de)activation or deletion
-- touches a row. Row-level triggers then run with the lock already held, so no
-- two paths can wait on each other's rows. A library's desks are few; the
-- serialisation costs nothing noticeable.
CREATE OR REPLACE FUNCTION app_private.lock_circulation() RETURNS void
LANGUAGE sql VOLATILE
AS $$ SELECT pg_advisory_xact_lock(hashtextextended('pagora.circulation', 0)) $$;

-- An audit row naming the administrator who acted (null: the system).
CREATE OR REPLACE FUNCTION app_private.audit_as(p_admin uuid, p_action text, p_entity_type text, p_entity_id text,
                                                p_details jsonb) RETURNS void
LANGUAGE sql VOLATILE SET search_path = public, app_private, pg_temp
AS $$
  INSERT INTO public.audit_logs (admin_id, action, entity_type, entity_id, details)
  VALUES (p_admin, p_action, p_entity_type, coalesce(p_entity_id, ''), jsonb_strip_nulls(coalesce(p_details, '{}')))
$$;

-- An audit row naming the signed-in caller.
CREATE OR REPLACE FUNCTION app_private.audit(p_action text, p_entity_type text, p_entity_id text, p_details jsonb)
RETURNS void
LANGUAGE sql VOLATILE SET search_path = public, app_private, pg_temp
AS $$
  SELECT app_private.audit_as((SELECT id FROM public.profiles WHERE id = auth.uid()), p_action, p_entity_type,
                              p_entity_id, p_details)
$$;

CREATE OR REPLACE FUNCTION app_private.notify(p_user_id uuid, p_type text, p_title text, p_message text,
                                              p_data jsonb, p_dedup_key text) RETURNS void
LANGUAGE sql VOLATILE SET search_path = public, app_private, pg_temp
AS $$
  INSERT INTO public.notifications (user_id, type, title, message, data, dedup_key)
  VALUES (p_user_id, p_type, p_title, p_message, jsonb_strip_nulls(coalesce(p_data, '{}')), p_dedup_key)
  ON CONFLICT (user_id, dedup_key) DO NOTHING
$$;

CREATE OR REPLACE FUNCTION app_private.title_name(p_title_id uuid) RETURNS text
LANGUAGE sql STABLE SET search_path = public, app_private, pg_temp
AS $$ SELECT title FROM public.book_titles WHERE id = p_title_id $$;

CREATE OR REPLACE FUNCTION app_private.local_text(p_at timestamptz) RETURNS text
LANGUAGE sql STABLE SET search_path = public, app_private, pg_temp
AS $$ SELECT to_char(p_at AT TIME ZONE app_private.library_tz(), 'DD Mon YYYY, HH24:MI') $$;

-- Pickup deadline for a hold made at p_at: the end of the running session,
-- else the end of the next session within 7 days, else the fall-back hours.
CREATE OR REPLACE FUNCTION app_private.hold_deadline(p_at timestamptz) RETURNS timestamptz
LANGUAGE sql STABLE SET search_path = public, app_private, pg_temp
AS $$
  SELECT coalesce(
    (SELECT s.ends_at FROM public.library_sessions s
      WHERE s.status <> 'COMPLETED' AND s.starts_at <= p_at AND p_at < s.ends_at
      ORDER BY s.starts_at, s.id LIMIT 1),
    (SELECT s.ends_at FROM public.library_sessions s
      WHERE s.status <> 'COMPLETED' AND p_at < s.starts_at AND s.starts_at < p_at + interval '7 days'
      ORDER BY s.starts_at, s.id LIMIT 1),
    p_at + make_interval(hours => coalesce(app_private.setting('hold_fallback_hours')::int, 24)))
$$;

CREATE OR REPLACE FUNCTION app_private.notify_ready(p_reservation_id uuid) RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = public, app_private, pg_temp
AS $$
DECLARE r public.reservations;
BEGIN
  SELECT * INTO r FROM public.reservations WHERE id = p_reservation_id;
  PERFORM app_private.notify(r.user_id, 'RESERVATION_READY', 'Reservation Ready for Pickup',
    format('"%s" is ready for pickup at the library desk until %s.',
           app_private.title_name(r.title_id), app_private.local_text(r.expires_at)),
    jsonb_build_object('reservation_id', r.id, 'title_id', r.title_id),
    format('RESERVATION_READY:%s:%s:%s', r.id, r.assigned_copy, r.expires_at));
END
$$;

-- Puts a copy aside for a reservation until the pickup deadline and tells the member.
CREATE OR REPLACE FUNCTION app_private.hold_copy(p_reservation_id uuid, p_accession text) RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = public, app_private, pg_temp
AS $$
BEGIN
  UPDATE public.reservations
     SET status = 'READY', assigned_copy = p_accession, expires_at = app_private.hold_deadline(now()),
         updated_at = now()
   WHERE id = p_reservation_id;
  UPDATE public.book_copies SET status = 'RESERVED' WHERE accession_number = p_accession;
  PERFORM app_private.notify_ready(p_reservation_id);
END
$$;

-- Hands a copy to the oldest waiting active member of its title, or puts it
-- on the shelf. Lost, damaged and withdrawn copies stay where they are.
-- Returns the reservation that received the copy.
CREATE OR REPLACE FUNCTION app_private.offer_copy(p_accession text) RETURNS uuid
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  c public.book_copies;
  v_res uuid;
BEGIN
  SELECT * INTO c FROM public.book_copies WHERE accession_number = p_accession;
  IF NOT FOUND THEN RETURN NULL; END IF;
  PERFORM app_private.lock_circulation();
  SELECT * INTO c FROM public.book_copies WHERE accession_number = p_accession FOR UPDATE;
  IF c.status IN ('LOST','DAMAGED') OR c.withdrawn_at IS NOT NULL THEN
    RETURN NULL;
  END IF;
  SELECT r.id INTO v_res
    FROM public.reservations r JOIN public.profiles p ON p.id = r.user_id
   WHERE r.title_id = c.title_id AND r.status = 'PENDING' AND p.is_active
   ORDER BY r.request_date, r.id
   LIMIT 1
   FOR UPDATE OF r;
  IF v_res IS NOT NULL THEN
    PERFORM app_private.hold_copy(v_res, p_accession);
  ELSE
    UPDATE public.book_copies SET status = 'AVAILABLE'
     WHERE accession_number = p_accession AND status <> 'AVAILABLE';
  END IF;
  RETURN v_res;
END
$$;

-- A READY reservation whose copy was lost, damaged, withdrawn or moved to
-- another title: another copy on the shelf, else back to the front of the queue.
CREATE OR REPLACE FUNCTION app_private.requeue_ready(p_reservation_id uuid) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  r public.reservations;
  v_copy text;
BEGIN
  SELECT * INTO r FROM public.reservations WHERE id = p_reservation_id;
  IF NOT FOUND OR r.status <> 'READY' THEN RETURN; END IF;
  PERFORM app_private.lock_circulation();
  SELECT * INTO r FROM public.reservations WHERE id = p_reservation_id FOR UPDATE;
  SELECT accession_number INTO v_copy FROM public.book_copies
   WHERE title_id = r.title_id AND status = 'AVAILABLE' AND withdrawn_at IS NULL
     AND accession_number <> r.assigned_copy
   ORDER BY accession_number LIMIT 1 FOR UPDATE;
  IF v_copy IS NOT NULL THEN
    PERFORM app_private.hold_copy(r.id, v_copy);
  ELSE
    UPDATE public.reservations
       SET status = 'PENDING', assigned_copy = NULL, expires_at = NULL, updated_at = now()
     WHERE id = r.id;
    PERFORM app_private.notify(r.user_id, 'RESERVATION_PENDING', 'Reservation Placed',
      format('The copy held for you of "%s" is no longer available. You are back at the front of the queue.',
             app_private.title_name(r.title_id)),
      jsonb_build_object('reservation_id', r.id, 'title_id', r.title_id),
      format('RESERVATION_PENDING:%s:requeue:%s', r.id, r.assigned_copy));
  END IF;
END
$$;

-- The READY reservation holding a copy, if any.
CREATE OR REPLACE FUNCTION app_private.hold_of(p_accession text) RETURNS uuid
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$ SELECT id FROM public.reservations WHERE assigned_copy = p_accession AND status = 'READY' $$;

-- A copy that can no longer serve its hold: the hold moves on (requeue_ready).
CREATE OR REPLACE FUNCTION app_private.requeue_hold_of(p_accession text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE v_hold uuid := app_private.hold_of(p_accession);
BEGIN
  IF v_hold IS NOT NULL THEN
    PERFORM app_private.requeue_ready(v_hold);
  END IF;
END
$$;

-- Tells the member that a reservation ended without a loan.
CREATE OR REPLACE FUNCTION app_private.notify_cancelled(r public.reservations, p_title text, p_message text)
RETURNS void
LANGUAGE sql VOLATILE SET search_path = public, app_private, pg_temp
AS $$
  SELECT app_private.notify(r.user_id, 'RESERVATION_CANCELLED', p_title, p_message,
                            jsonb_build_object('reservation_id', r.id, 'title_id', r.title_id),
                            'RESERVATION_CANCELLED:' || r.id)
$$;

CREATE OR REPLACE FUNCTION app_private.charge(p_user_id uuid, p_amount numeric, p_reason text, p_notes text,
                                              p_accession text, p_recorder uuid) RETURNS uuid
LANGUAGE plpgsql VOLATILE SET search_path = public, app_private, pg_temp
AS $$
DECLARE v_id uuid;
BEGIN
  INSERT INTO public.charges (user_id, amount, reason, admin_notes, accession_number, recorded_by_admin_id)
  VALUES (p_user_id, p_amount, p_reason, p_notes, p_accession, p_recorder)
  RETURNING id INTO v_id;
  PERFORM app_private.notify(p_user_id, 'CHARGE_ADDED', 'New Charge Added',
    format('A charge of ₹%s was added to your account: %s', app_private.money(p_amount), p_reason),
    jsonb_build_object('charge_id', v_id), 'CHARGE_ADDED:' || v_id);
  RETURN v_id;
END
$$;

-- ------------------------------------------------------ sign-in, maintenance
CREATE OR REPLACE FUNCTION public.complete_password_change() RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  p public.profiles;
  u auth.users;
BEGIN
  SELECT * INTO p FROM public.profiles WHERE id = auth.uid() FOR UPDATE;
  IF NOT FOUND OR NOT p.is_active OR p.role NOT IN ('ADMIN','STUDENT','FACULTY') THEN
    PERFORM app_private.fail('Unauthorized: this account is not active.', '42501');
  END IF;
  IF NOT p.requires_password_change THEN
    RETURN;
  END IF;
  SELECT * INTO u FROM auth.users WHERE id = p.id;
  IF u.password_changed_at IS NULL
     OR (u.temp_password_set_at IS NOT NULL AND u.password_changed_at <= u.temp_password_set_at) THEN
    PERFORM app_private.fail('Password has not been changed since the temporary password was set.');
  END IF;
  UPDATE public.profiles SET requires_password_change = false WHERE id = p.id;
  UPDATE auth.users SET user_metadata = user_metadata || '{"requires_password_change":false}', updated_at = now()
   WHERE id = p.id;
END
$$;

CREATE OR REPLACE FUNCTION public.get_effective_maintenance_status() RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  m public.system_maintenance;
  v_state text;
  v_now timestamptz := now();
BEGIN
  SELECT * INTO m FROM public.system_maintenance WHERE id = 'global';
  IF NOT FOUND OR NOT m.is_enabled THEN
    v_state := 'inactive';
  ELSIF m.start_time IS NOT NULL AND v_now < m.start_time THEN
    v_state := 'scheduled';
  ELSIF m.end_time IS NOT NULL AND v_now >= m.end_time THEN
    v_state := 'ended';
  ELSE
    v_state := 'active';
  END IF;
  RETURN jsonb_build_object(
    'is_maintenance_active', v_state = 'active',
    'title', coalesce(m.title, 'We''ll Be Back Soon'),
    'message', coalesce(m.message, 'We''re making improvements to Vesko to provide you with a better library experience. Please check back soon.'),
    'start_time', m.start_time, 'end_time', m.end_time, 'server_time', v_now,
    'state', v_state, 'is_enabled', coalesce(m.is_enabled, false));
END
$$;

-- ---------------------------------------------------------------- catalogue
CREATE OR REPLACE FUNCTION app_private.accession_text(p_code text, p_n integer) RETURNS text
LANGUAGE sql IMMUTABLE
AS $$ SELECT p_code || '-' || CASE WHEN p_n < 10 THEN '0' || p_n ELSE p_n::text END $$;

CREATE OR REPLACE FUNCTION public.preview_next_accession_number(p_category_id uuid) RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  c public.categories;
  n integer;
BEGIN
  PERFORM app_private.require_staff();
  SELECT * INTO c FROM public.categories WHERE id = p_category_id;
  IF NOT FOUND THEN RETURN NULL; END IF;
  n := c.current_sequence + 1;
  WHILE EXISTS (SELECT 1 FROM public.book_copies WHERE accession_number = app_private.accession_text(c.code, n)) LOOP
    n := n + 1;
  END LOOP;
  RETURN app_private.accession_text(c.code, n);
END
$$;

CREATE OR REPLACE FUNCTION public.generate_accession_number(p_category_id uuid) RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  c public.categories;
  v_number text;
BEGIN
  PERFORM app_private.require_staff();
  LOOP
    UPDATE public.categories SET current_sequence = current_sequence + 1
     WHERE id = p_category_id RETURNING * INTO c;
    IF NOT FOUND THEN
      PERFORM app_private.fail('Category not found.');
    END IF;
    v_number := app_private.accession_text(c.code, c.current_sequence);
    EXIT WHEN NOT EXISTS (SELECT 1 FROM public.book_copies WHERE accession_number = v_number);
  END LOOP;
  PERFORM app_private.audit('GENERATE_ACCESSION', 'BOOK_COPY', v_number,
    jsonb_build_object('generated_number', v_number, 'resulting_sequence', c.current_sequence,
                       'category_id', c.id, 'category_code', c.code));
  RETURN v_number;
END
$$;

-- --------------------------------------------------------------- circulation
-- The live copy a desk action works on, locked under the circulation lock.
CREATE OR REPLACE FUNCTION app_private.desk_copy(p_accession text) RETURNS public.book_copies
LANGUAGE plpgsql VOLATILE SET search_path = public, app_private, pg_temp
AS $$
DECLARE c public.book_copies;
BEGIN
  SELECT * INTO c FROM public.book_copies WHERE accession_number = p_accession AND withdrawn_at IS NULL;
  IF NOT FOUND THEN
    PERFORM app_private.fail('Book copy not found.');
  END IF;
  PERFORM app_private.lock_circulation();
  SELECT * INTO c FROM public.book_copies WHERE accession_number = p_accession FOR UPDATE;
  RETURN c;
END
$$;

CREATE OR REPLACE FUNCTION public.issue_book(p_accession_number text, p_target_user_id uuid) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  v_staff uuid;
  v_acc text := trim(p_accession_number);
  c public.book_copies;
  b public.profiles;
  v_hold public.reservations;
  v_own public.reservations;
  v_loan uuid;
  v_due timestamptz;
BEGIN
  v_staff := app_private.require_desk_staff();
  SELECT * INTO c FROM public.book_copies WHERE accession_number = v_acc AND withdrawn_at IS NULL;
  IF NOT FOUND THEN
    PERFORM app_private.fail('Book copy not found.');
  END IF;
  PERFORM app_private.lock_circulation();
  SELECT * INTO b FROM public.profiles WHERE id = p_target_user_id FOR NO KEY UPDATE;
  SELECT * INTO c FROM public.book_copies WHERE accession_number = v_acc FOR UPDATE;
  PERFORM app_private.check_borrower(b, 'Administrators cannot borrow books.');
  IF c.status IN ('ISSUED','LOST','DAMAGED') THEN
    PERFORM app_private.fail('Book is not available for issue.');
  END IF;
  IF c.status = 'RESERVED' THEN
    SELECT * INTO v_hold FROM public.reservations WHERE assigned_copy = v_acc AND status = 'READY' FOR UPDATE;
    IF v_hold.id IS NOT NULL AND v_hold.user_id <> b.id THEN
      PERFORM app_private.fail('Book is reserved by another user.');
    END IF;
  END IF;
  IF b.role = 'STUDENT' AND (SELECT count(*) FROM public.loans WHERE user_id = b.id AND status = 'ACTIVE')
       >= coalesce(app_private.setting('student_loan_limit')::int, 2) THEN
    PERFORM app_private.fail(format('Student has reached maximum borrowing limit (%s active loans).',
                                    coalesce(app_private.setting('student_loan_limit')::int, 2)));
  END IF;
  IF b.role = 'STUDENT' THEN
    v_due := now() + make_interval(days => coalesce(app_private.setting('student_loan_days')::int, 14));
  END IF;
  INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, due_date)
  VALUES (v_acc, b.id, v_staff, v_due) RETURNING id INTO v_loan;
  UPDATE public.book_copies SET status = 'ISSUED' WHERE accession_number = v_acc;
  SELECT * INTO v_own FROM public.reservations
   WHERE title_id = c.title_id AND user_id = b.id AND status IN ('PENDING','READY') FOR UPDATE;
  IF v_own.id IS NOT NULL THEN
    UPDATE public.reservations SET status = 'FULFILLED', updated_at = now() WHERE id = v_own.id;
    IF v_own.status = 'READY' AND v_own.assigned_copy IS DISTINCT FROM v_acc THEN
      PERFORM app_private.offer_copy(v_own.assigned_copy);
    END IF;
  END IF;
  PERFORM app_private.audit('ISSUE_BOOK', 'BOOK_COPY', v_acc,
    jsonb_build_object('loan_id', v_loan, 'target_user', b.id, 'target_user_name', b.full_name,
                       'title_name', app_private.title_name(c.title_id), 'due_date', v_due));
  RETURN jsonb_build_object('loan_id', v_loan, 'due_date', v_due);
END
$$;

CREATE OR REPLACE FUNCTION public.return_book(p_accession_number text) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  v_staff uuid;
  v_acc text := trim(p_accession_number);
  c public.book_copies;
  l public.loans;
  v_res uuid;
BEGIN
  v_staff := app_private.require_desk_staff();
  c := app_private.desk_copy(v_acc);
  SELECT * INTO l FROM public.loans WHERE accession_number = v_acc AND status = 'ACTIVE' FOR UPDATE;
  IF NOT FOUND THEN
    PERFORM app_private.fail('No active loan found for this book.');
  END IF;
  UPDATE public.loans SET status = 'RETURNED', return_date = now(), returned_to_admin_id = v_staff
   WHERE id = l.id;
  IF c.status = 'ISSUED' THEN
    v_res := app_private.offer_copy(v_acc);
  END IF;
  PERFORM app_private.audit('RETURN_BOOK', 'BOOK_COPY', v_acc,
    jsonb_build_object('loan_id', l.id, 'returned_by', l.user_id,
                       'returned_by_name', (SELECT full_name FROM public.profiles WHERE id = l.user_id),
                       'handed_to_reservation_id', v_res));
  RETURN jsonb_build_object('loan_id', l.id, 'reservation_id', v_res);
END
$$;

CREATE OR REPLACE FUNCTION public.renew_book(p_loan_id uuid) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  me public.profiles := app_private.require_member();
  l public.loans;
  v_title uuid;
  v_role text;
  v_due timestamptz;
BEGIN
  SELECT * INTO l FROM public.loans WHERE id = p_loan_id;
  IF NOT FOUND THEN
    PERFORM app_private.fail('Loan not found.');
  END IF;
  IF me.role <> 'ADMIN' AND l.user_id <> me.id THEN
    PERFORM app_private.fail('Unauthorized: you can only renew your own loans.', '42501');
  END IF;
  IF me.role = 'FACULTY' THEN
    PERFORM app_private.fail('Faculty loans are managed by the librarian.');
  END IF;
  SELECT title_id INTO v_title FROM public.book_copies WHERE accession_number = l.accession_number;
  PERFORM app_private.lock_circulation();
  SELECT * INTO l FROM public.loans WHERE id = p_loan_id FOR UPDATE;
  IF l.status <> 'ACTIVE' THEN
    PERFORM app_private.fail('Only active loans can be renewed.');
  END IF;
  IF EXISTS (SELECT 1 FROM public.reservations
              WHERE title_id = v_title AND status = 'PENDING' AND user_id <> l.user_id) THEN
    PERFORM app_private.fail('Cannot renew: another borrower has a pending reservation for this title.');
  END IF;
  SELECT role INTO v_role FROM public.profiles WHERE id = l.user_id;
  IF v_role = 'FACULTY' THEN
    v_due := l.due_date;
  ELSE
    v_due := greatest(coalesce(l.due_date, now()), now())
             + make_interval(days => coalesce(app_private.setting('renewal_days')::int, 14));
  END IF;
  UPDATE public.loans SET due_date = v_due, renewal_count = renewal_count + 1, last_renewed_at = now()
   WHERE id = l.id RETURNING * INTO l;
  PERFORM app_private.audit('RENEW_BOOK', 'LOAN', l.id::text,
    jsonb_build_object('accession_number', l.accession_number, 'role', v_role, 'new_due_date', v_due,
                       'user_id', l.user_id));
  PERFORM app_private.notify(l.user_id, 'LOAN_RENEWED', 'Loan Renewed',
    CASE WHEN v_due IS NULL THEN format('Your loan of "%s" was renewed.', app_private.title_name(v_title))
         ELSE format('Your loan of "%s" is now due on %s.', app_private.title_name(v_title), app_private.local_text(v_due)) END,
    jsonb_build_object('loan_id', l.id), format('LOAN_RENEWED:%s:%s', l.id, l.renewal_count));
  RETURN jsonb_build_object('due_date', v_due, 'role', v_role);
END
$$;

CREATE OR REPLACE FUNCTION public.create_reservation(p_title_id uuid, p_target_user_id uuid) RETURNS uuid
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  me public.profiles := app_private.require_member();
  t public.book_titles;
  b public.profiles;
  v_copy text;
  v_id uuid;
  v_status text;
  v_pos bigint;
BEGIN
  IF me.role <> 'ADMIN' AND p_target_user_id IS DISTINCT FROM me.id THEN
    PERFORM app_private.fail('Unauthorized: members can only reserve books for themselves.', '42501');
  END IF;
  SELECT * INTO t FROM public.book_titles WHERE id = p_title_id AND withdrawn_at IS NULL;
  IF NOT FOUND THEN
    PERFORM app_private.fail('Book title not found.');
  END IF;
  PERFORM app_private.lock_circulation();
  SELECT * INTO b FROM public.profiles WHERE id = p_target_user_id;
  PERFORM app_private.check_borrower(b, 'Administrators cannot reserve books.');
  IF EXISTS (SELECT 1 FROM public.reservations
              WHERE title_id = t.id AND user_id = b.id AND status IN ('PENDING','READY')) THEN
    PERFORM app_private.fail('Borrower already has an active or ready reservation for this title.');
  END IF;
  IF EXISTS (SELECT 1 FROM public.loans l JOIN public.book_copies c ON c.accession_number = l.accession_number
              WHERE l.user_id = b.id AND l.status = 'ACTIVE' AND c.title_id = t.id) THEN
    PERFORM app_private.fail('Borrower already has this title on loan.');
  END IF;
  SELECT accession_number INTO v_copy FROM public.book_copies
   WHERE title_id = t.id AND status = 'AVAILABLE' AND withdrawn_at IS NULL
   ORDER BY accession_number LIMIT 1 FOR UPDATE;
  IF v_copy IS NOT NULL THEN
    v_status := 'READY';
    INSERT INTO public.reservations (title_id, user_id, status, assigned_copy, expires_at)
    VALUES (t.id, b.id, 'READY', v_copy, app_private.hold_deadline(now())) RETURNING id INTO v_id;
    UPDATE public.book_copies SET status = 'RESERVED' WHERE accession_number = v_copy;
    PERFORM app_private.notify_ready(v_id);
  ELSE
    v_status := 'PENDING';
    INSERT INTO public.reservations (title_id, user_id) VALUES (t.id, b.id) RETURNING id INTO v_id;
    SELECT count(*) INTO v_pos FROM public.reservations WHERE title_id = t.id AND status = 'PENDING';
    PERFORM app_private.notify(b.id, 'RESERVATION_PENDING', 'Reservation Placed',
      format('You are #%s in the queue for "%s".', v_pos, t.title),
      jsonb_build_object('reservation_id', v_id, 'title_id', t.id),
      format('RESERVATION_PENDING:%s:%s', v_id, v_pos));
  END IF;
  PERFORM app_private.audit('CREATE_RESERVATION', 'RESERVATION', v_id::text,
    jsonb_build_object('title_id', t.id, 'title_name', t.title, 'user_id', b.id, 'status', v_status));
  RETURN v_id;
END
$$;

CREATE OR REPLACE FUNCTION public.cancel_reservation(p_reservation_id uuid) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  me public.profiles := app_private.require_member();
  r public.reservations;
  v_released text;
BEGIN
  SELECT * INTO r FROM public.reservations WHERE id = p_reservation_id;
  IF NOT FOUND THEN
    PERFORM app_private.fail('Reservation not found.');
  END IF;
  IF me.role <> 'ADMIN' AND r.user_id <> me.id THEN
    PERFORM app_private.fail('Unauthorized: you can only cancel your own reservations.', '42501');
  END IF;
  PERFORM app_private.lock_circulation();
  SELECT * INTO r FROM public.reservations WHERE id = p_reservation_id FOR UPDATE;
  IF r.status NOT IN ('PENDING','READY') THEN
    PERFORM app_private.fail('Only pending or ready reservations can be cancelled.');
  END IF;
  UPDATE public.reservations SET status = 'CANCELLED', updated_at = now() WHERE id = r.id;
  IF r.status = 'READY' AND EXISTS (SELECT 1 FROM public.book_copies
                                     WHERE accession_number = r.assigned_copy AND status = 'RESERVED') THEN
    v_released := r.assigned_copy;
    PERFORM app_private.offer_copy(r.assigned_copy);
  END IF;
  PERFORM app_private.audit('CANCEL_RESERVATION', 'RESERVATION', r.id::text,
    jsonb_build_object('title_id', r.title_id, 'user_id', r.user_id, 'previous_status', r.status,
                       'released_copy', v_released, 'cancelled_by', me.id));
  IF me.role = 'ADMIN' THEN
    PERFORM app_private.notify_cancelled(r, 'Reservation Cancelled',
      format('Your reservation of "%s" was cancelled by the library.', app_private.title_name(r.title_id)));
  END IF;
END
$$;

CREATE OR REPLACE FUNCTION public.expire_reservations() RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  v_id uuid;
  r public.reservations;
  v_next uuid;
  v_expired integer := 0;
  v_reassigned integer := 0;
BEGIN
  PERFORM app_private.require_desk_staff();
  -- lock order by title, so concurrent runs and desk actions cannot deadlock
  FOR v_id IN SELECT id FROM public.reservations
               WHERE status = 'READY' AND expires_at < now()
               ORDER BY title_id, expires_at, id LOOP
    SELECT * INTO r FROM public.reservations WHERE id = v_id;
    PERFORM app_private.lock_circulation();
    SELECT * INTO r FROM public.reservations WHERE id = v_id FOR UPDATE;
    CONTINUE WHEN r.status <> 'READY' OR r.expires_at >= now();
    UPDATE public.reservations SET status = 'EXPIRED', updated_at = now() WHERE id = r.id;
    v_expired := v_expired + 1;
    v_next := NULL;
    IF EXISTS (SELECT 1 FROM public.book_copies WHERE accession_number = r.assigned_copy AND status = 'RESERVED') THEN
      v_next := app_private.offer_copy(r.assigned_copy);
    END IF;
    IF v_next IS NOT NULL THEN v_reassigned := v_reassigned + 1; END IF;
    PERFORM app_private.audit('EXPIRE_RESERVATION', 'RESERVATION', r.id::text,
      jsonb_build_object('assigned_copy', r.assigned_copy, 'title_id', r.title_id, 'user_id', r.user_id,
                         'next_reservation_id', v_next));
    PERFORM app_private.notify_cancelled(r, 'Reservation Expired',
      format('Your hold on "%s" expired because it was not picked up in time.', app_private.title_name(r.title_id)));
  END LOOP;
  RETURN jsonb_build_object('expired_count', v_expired, 'reassigned_count', v_reassigned);
END
$$;

CREATE OR REPLACE FUNCTION public.mark_copy_lost(p_accession_number text) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  v_staff uuid;
  v_acc text := trim(p_accession_number);
  c public.book_copies;
  l public.loans;
  v_price numeric;
  v_charge uuid;
BEGIN
  v_staff := app_private.require_desk_staff();
  c := app_private.desk_copy(v_acc);
  IF c.status = 'LOST' THEN
    PERFORM app_private.fail('Book copy is already recorded as lost.');
  END IF;
  SELECT * INTO l FROM public.loans WHERE accession_number = v_acc AND status = 'ACTIVE' FOR UPDATE;
  IF l.id IS NOT NULL THEN
    UPDATE public.loans SET status = 'LOST' WHERE id = l.id;
    SELECT price INTO v_price FROM public.book_titles WHERE id = c.title_id;
    IF v_price > 0 THEN
      v_charge := app_private.charge(l.user_id, v_price, 'Lost Book Replacement',
                                     'Charged at the title''s recorded price.', v_acc, v_staff);
    END IF;
  END IF;
  UPDATE public.book_copies SET status = 'LOST' WHERE accession_number = v_acc;
  PERFORM app_private.requeue_hold_of(v_acc);
  PERFORM app_private.audit('MARK_LOST', 'BOOK_COPY', v_acc,
    jsonb_build_object('price_charged', CASE WHEN v_charge IS NOT NULL THEN app_private.money(v_price) END,
                       'charged_user_id', CASE WHEN v_charge IS NOT NULL THEN l.user_id END,
                       'loan_id', l.id));
  RETURN jsonb_build_object('charge_id', v_charge,
                            'amount', CASE WHEN v_charge IS NOT NULL THEN app_private.money(v_price) END);
END
$$;

CREATE OR REPLACE FUNCTION public.mark_copy_damaged(p_accession_number text, p_amount numeric, p_reason text,
                                                    p_target_user_id uuid) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  v_staff uuid;
  v_acc text := trim(p_accession_number);
  c public.book_copies;
  l public.loans;
  v_user uuid;
  v_reason text := coalesce(nullif(trim(p_reason), ''), 'Damaged Book');
  v_charge uuid;
BEGIN
  v_staff := app_private.require_desk_staff();
  c := app_private.desk_copy(v_acc);
  IF p_amount < 0 THEN
    PERFORM app_private.fail('Damage charge amount cannot be negative.');
  END IF;
  IF c.status = 'DAMAGED' THEN
    PERFORM app_private.fail('Book copy is already recorded as damaged.');
  END IF;
  SELECT * INTO l FROM public.loans WHERE accession_number = v_acc AND status = 'ACTIVE' FOR UPDATE;
  IF l.id IS NOT NULL THEN
    IF p_target_user_id IS NOT NULL AND p_target_user_id <> l.user_id THEN
      PERFORM app_private.fail('Target user does not hold the active loan of this copy.');
    END IF;
    v_user := l.user_id;
  ELSIF p_target_user_id IS NOT NULL THEN
    IF NOT EXISTS (SELECT 1 FROM public.profiles WHERE id = p_target_user_id) THEN
      PERFORM app_private.fail('Target user not found or inactive.');
    END IF;
    v_user := p_target_user_id;
  END IF;
  IF l.id IS NOT NULL THEN
    UPDATE public.loans SET status = 'RETURNED', return_date = now(), returned_to_admin_id = v_staff
     WHERE id = l.id;
  END IF;
  IF coalesce(p_amount, 0) > 0 AND v_user IS NOT NULL THEN
    v_charge := app_private.charge(v_user, p_amount,
      CASE WHEN v_reason ILIKE '%damage%' THEN v_reason ELSE 'Damaged Book: ' || v_reason END,
      NULL, v_acc, v_staff);
  END IF;
  UPDATE public.book_copies SET status = 'DAMAGED' WHERE accession_number = v_acc;
  PERFORM app_private.requeue_hold_of(v_acc);
  PERFORM app_private.audit('MARK_DAMAGED', 'BOOK_COPY', v_acc,
    jsonb_build_object('reason', v_reason,
                       'charge_amount', app_private.money(CASE WHEN v_charge IS NOT NULL THEN p_amount ELSE 0 END),
                       'charged_user_id', CASE WHEN v_charge IS NOT NULL THEN v_user END, 'loan_id', l.id));
  RETURN jsonb_build_object('charge_id', v_charge,
                            'amount', app_private.money(CASE WHEN v_charge IS NOT NULL THEN p_amount ELSE 0 END));
END
$$;

-- --------------------------------------------------------- charges, clearance
CREATE OR REPLACE FUNCTION public.create_manual_charge(p_target_user_id uuid, p_amount numeric, p_reason text,
                                                       p_notes text, p_accession_number text) RETURNS uuid
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  v_staff uuid;
  b public.profiles;
  v_acc text := nullif(trim(p_accession_number), '');
  v_id uuid;
BEGIN
  v_staff := app_private.require_staff();
  SELECT * INTO b FROM public.profiles WHERE id = p_target_user_id;
  PERFORM app_private.check_target(b, 'Administrators cannot be charged.');
  IF p_amount IS NULL OR p_amount <= 0 THEN
    PERFORM app_private.fail('Charge amount must be greater than zero.');
  END IF;
  IF nullif(trim(p_reason), '') IS NULL THEN
    PERFORM app_private.fail('Charge reason is required.');
  END IF;
  IF v_acc IS NOT NULL AND NOT EXISTS (SELECT 1 FROM public.book_copies
                                        WHERE accession_number = v_acc AND withdrawn_at IS NULL) THEN
    PERFORM app_private.fail('Book copy not found.');
  END IF;
  v_id := app_private.charge(b.id, p_amount, trim(p_reason), nullif(trim(p_notes), ''), v_acc, v_staff);
  PERFORM app_private.audit('CREATE_CHARGE', 'CHARGE', v_id::text,
    jsonb_build_object('amount', app_private.money(p_amount), 'reason', trim(p_reason), 'user_id', b.id,
                       'full_name', b.full_name, 'library_id', b.library_id, 'accession_number', v_acc));
  RETURN v_id;
END
$$;

CREATE OR REPLACE FUNCTION public.settle_charge(p_charge_id uuid, p_admin_notes text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  v_staff uuid;
  ch public.charges;
  b public.profiles;
BEGIN
  v_staff := app_private.require_staff();
  SELECT * INTO ch FROM public.charges WHERE id = p_charge_id FOR UPDATE;
  IF NOT FOUND THEN
    PERFORM app_private.fail('Charge not found.');
  END IF;
  IF ch.status = 'PAID' THEN
    PERFORM app_private.fail('Charge is already settled.');
  END IF;
  UPDATE public.charges
     SET status = 'PAID', settled_at = now(), settled_by_admin_id = v_staff,
         admin_notes = CASE WHEN admin_notes IS NULL THEN p_admin_notes
                            WHEN p_admin_notes IS NULL THEN admin_notes
                            ELSE admin_notes || ' | Settled: ' || p_admin_notes END
   WHERE id = ch.id;
  SELECT * INTO b FROM public.profiles WHERE id = ch.user_id;
  PERFORM app_private.audit('SETTLE_CHARGE', 'CHARGE', ch.id::text,
    jsonb_build_object('amount', app_private.money(ch.amount), 'user_id', ch.user_id, 'full_name', b.full_name,
                       'library_id', b.library_id, 'notes', p_admin_notes));
END
$$;

CREATE OR REPLACE FUNCTION public.approve_clearance(p_target_user_id uuid) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  v_staff uuid;
  b public.profiles;
  v_latest text;
  v_id uuid;
BEGIN
  v_staff := app_private.require_staff('Unauthorized: Administrator privileges are required to process clearance.');
  SELECT * INTO b FROM public.profiles WHERE id = p_target_user_id FOR NO KEY UPDATE;
  PERFORM app_private.check_target(b, 'Administrators do not need library clearance.');
  IF NOT b.is_active THEN
    PERFORM app_private.fail('Borrower account is inactive.');
  END IF;
  IF EXISTS (SELECT 1 FROM public.loans WHERE user_id = b.id AND status = 'ACTIVE') THEN
    PERFORM app_private.fail('User has active loans that must be returned before clearance.');
  END IF;
  IF EXISTS (SELECT 1 FROM public.charges WHERE user_id = b.id AND status = 'UNPAID') THEN
    PERFORM app_private.fail('User has unpaid charges that must be settled before clearance.');
  END IF;
  SELECT status INTO v_latest FROM public.clearances WHERE user_id = b.id ORDER BY started_at DESC, id DESC LIMIT 1;
  IF v_latest = 'APPROVED' THEN
    PERFORM app_private.fail('Clearance is already approved for this user.');
  END IF;
  UPDATE public.clearances SET status = 'APPROVED', completed_at = now(), approved_by_admin_id = v_staff
   WHERE user_id = b.id AND status = 'PENDING' RETURNING id INTO v_id;
  IF v_id IS NULL THEN
    INSERT INTO public.clearances (user_id, status, completed_at, approved_by_admin_id)
    VALUES (b.id, 'APPROVED', now(), v_staff) RETURNING id INTO v_id;
  END IF;
  PERFORM app_private.audit('APPROVE_CLEARANCE', 'CLEARANCE', v_id::text,
    jsonb_build_object('full_name', b.full_name, 'library_id', b.library_id, 'user_id', b.id));
  PERFORM app_private.notify(b.id, 'CLEARANCE_APPROVED', 'Clearance Approved',
    'Your library clearance has been approved. You can now download your certificate.',
    jsonb_build_object('clearance_id', v_id), 'CLEARANCE_APPROVED:' || v_id);
  RETURN jsonb_build_object('clearance_id', v_id, 'status', 'APPROVED');
END
$$;

CREATE OR REPLACE FUNCTION public.reject_clearance(p_target_user_id uuid, p_reason text) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  v_staff uuid;
  b public.profiles;
  v_reason text := nullif(trim(p_reason), '');
  v_id uuid;
BEGIN
  v_staff := app_private.require_staff('Unauthorized: Administrator privileges are required to process clearance.');
  SELECT * INTO b FROM public.profiles WHERE id = p_target_user_id FOR NO KEY UPDATE;
  PERFORM app_private.check_target(b, 'Administrators do not need library clearance.');
  IF v_reason IS NULL THEN
    PERFORM app_private.fail('Rejection reason is required.');
  END IF;
  UPDATE public.clearances SET status = 'REJECTED', notes = v_reason, completed_at = now(),
         approved_by_admin_id = v_staff
   WHERE user_id = b.id AND status = 'PENDING' RETURNING id INTO v_id;
  IF v_id IS NULL THEN
    INSERT INTO public.clearances (user_id, status, notes, completed_at, approved_by_admin_id)
    VALUES (b.id, 'REJECTED', v_reason, now(), v_staff) RETURNING id INTO v_id;
  END IF;
  PERFORM app_private.audit('REJECT_CLEARANCE', 'CLEARANCE', v_id::text,
    jsonb_build_object('full_name', b.full_name, 'library_id', b.library_id, 'user_id', b.id, 'reason', v_reason));
  RETURN jsonb_build_object('clearance_id', v_id, 'status', 'REJECTED');
END
$$;

-- ------------------------------------------------------------------ accounts
-- Deletion rules, shared by the eligibility check and the DELETE action.
CREATE OR REPLACE FUNCTION app_private.deletion_eligibility(p_caller uuid, p_target uuid) RETURNS jsonb
LANGUAGE plpgsql STABLE SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  b public.profiles;
  v_loans bigint := 0;
  v_unpaid bigint := 0;
  v_res bigint := 0;
  v_history boolean := false;
  v_reason text;
BEGIN
  SELECT * INTO b FROM public.profiles WHERE id = p_target;
  IF FOUND THEN
    SELECT count(*) INTO v_loans FROM public.loans WHERE user_id = b.id AND status = 'ACTIVE';
    SELECT count(*) INTO v_unpaid FROM public.charges WHERE user_id = b.id AND status = 'UNPAID';
    SELECT count(*) INTO v_res FROM public.reservations WHERE user_id = b.id AND status IN ('PENDING','READY');
    v_history := EXISTS (SELECT 1 FROM public.loans WHERE user_id = b.id OR issued_by_admin_id = b.id
                                                        OR returned_to_admin_id = b.id)
              OR EXISTS (SELECT 1 FROM public.charges WHERE user_id = b.id OR recorded_by_admin_id = b.id
                                                          OR settled_by_admin_id = b.id)
              OR EXISTS (SELECT 1 FROM public.clearances WHERE user_id = b.id OR approved_by_admin_id = b.id)
              OR EXISTS (SELECT 1 FROM public.reservations WHERE user_id = b.id)
              OR EXISTS (SELECT 1 FROM public.library_sessions WHERE created_by_admin_id = b.id)
              OR EXISTS (SELECT 1 FROM public.library_opening_schedules WHERE created_by_admin_id = b.id);
  END IF;
  v_reason := CASE
    WHEN b.id IS NULL THEN 'Target user profile not found.'
    WHEN b.id = p_caller THEN 'You cannot delete your own active administrator account.'
    WHEN b.role = 'ADMIN' AND b.is_active
         AND (SELECT count(*) FROM public.profiles WHERE role = 'ADMIN' AND is_active) <= 1
      THEN 'Cannot delete the last active Administrator account.'
    WHEN v_loans > 0 THEN format('User has %s active book loan(s) that must be returned first.', v_loans)
    WHEN v_unpaid > 0 THEN format('User has %s unpaid charge(s) that must be settled or waived first.', v_unpaid)
    WHEN v_res > 0 THEN format('User has %s active reservation(s) that must be cancelled first.', v_res)
    WHEN v_history THEN 'User has library history that must be kept. Deactivate the account instead.'
  END;
  RETURN jsonb_build_object('can_delete', v_reason IS NULL, 'reason', v_reason, 'active_loans', v_loans,
                            'unpaid_charges', v_unpaid, 'active_reservations', v_res, 'has_history', v_history);
END
$$;

CREATE OR REPLACE FUNCTION public.check_user_deletion_eligibility(p_target_user_id uuid) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE v_staff uuid;
BEGIN
  v_staff := app_private.require_staff();
  RETURN app_private.deletion_eligibility(v_staff, p_target_user_id);
END
$$;

CREATE OR REPLACE FUNCTION app_private.library_id_prefix(p_id text) RETURNS text
LANGUAGE sql IMMUTABLE
AS $$
  SELECT CASE WHEN lower(p_id) ~ '^fac[0-9]+$' THEN 'fac'
              WHEN lower(p_id) ~ '^[0-9]{4}lib[0-9]+$' THEN substr(lower(p_id), 1, 7) END
$$;

CREATE OR REPLACE FUNCTION public.generate_next_library_id(p_role text, p_year text) RETURNS text
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  v_prefix text;
  v_max bigint;
  v_n bigint;
BEGIN
  PERFORM app_private.require_staff();
  IF p_role = 'FACULTY' THEN
    v_prefix := 'fac';
  ELSIF p_role = 'STUDENT' THEN
    IF p_year IS NULL OR p_year !~ '^[0-9]{4}$' THEN
      PERFORM app_private.fail('Year must be four digits.');
    END IF;
    v_prefix := p_year || 'lib';
  ELSE
    PERFORM app_private.fail('Role must be STUDENT or FACULTY.');
  END IF;
  SELECT max(substr(library_id, length(v_prefix) + 1)::bigint) INTO v_max
    FROM public.profiles
   WHERE library_id ~ ('^' || v_prefix || '[0-9]+$') AND length(library_id) - length(v_prefix) <= 18;
  v_n := greatest(coalesce(v_max, 0),
                  coalesce((SELECT last_number FROM app_private.library_id_high_water WHERE prefix = v_prefix), 0)) + 1;
  RETURN upper(v_prefix) || CASE WHEN v_n < 10 THEN '0' || v_n ELSE v_n::text END;
END
$$;

-- -------------------------------------------------------------------- sessions
CREATE OR REPLACE FUNCTION public.generate_upcoming_library_sessions(p_days_ahead integer) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  v_staff uuid;
  v_tz text := app_private.library_tz();
  v_today date;
  v_created integer;
BEGIN
  v_staff := app_private.require_staff();
  IF p_days_ahead IS NULL OR p_days_ahead < 1 OR p_days_ahead > 90 THEN
    PERFORM app_private.fail('Days ahead must be between 1 and 90.');
  END IF;
  v_today := (now() AT TIME ZONE v_tz)::date;
  WITH slots AS (
    SELECT DISTINCT ((d::date + s.opening_time) AT TIME ZONE v_tz) AS starts_at,
                    ((d::date + s.closing_time) AT TIME ZONE v_tz) AS ends_at
      FROM generate_series(v_today, v_today + (p_days_ahead - 1), interval '1 day') AS d
      JOIN public.library_opening_schedules s
        ON s.is_active AND s.day_of_week = extract(isodow FROM d)::int
  ), ins AS (
    INSERT INTO public.library_sessions (starts_at, ends_at, is_regular, status, created_by_admin_id)
    SELECT starts_at, ends_at, true, 'PLANNED', v_staff FROM slots WHERE ends_at > now()
    ON CONFLICT (starts_at, ends_at) WHERE is_regular DO NOTHING
    RETURNING 1
  )
  SELECT count(*) INTO v_created FROM ins;
  PERFORM app_private.audit('GENERATE_SESSIONS', 'LIBRARY_SESSION', 'REGULAR',
    jsonb_build_object('sessions_created', v_created, 'days_ahead', p_days_ahead));
  RETURN jsonb_build_object('sessions_created', v_created);
END
$$;

-- ------------------------------------------------------------- member portal
CREATE OR REPLACE FUNCTION public.get_most_borrowed_titles(p_limit integer)
RETURNS TABLE (title_id uuid, borrow_count bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
BEGIN
  PERFORM app_private.require_member();
  RETURN QUERY
    SELECT c.title_id, count(*)::bigint
      FROM public.loans l
      JOIN public.book_copies c ON c.accession_number = l.accession_number
      JOIN public.book_titles t ON t.id = c.title_id AND t.withdrawn_at IS NULL
     GROUP BY c.title_id
     ORDER BY count(*) DESC, max(l.issue_date) DESC, c.title_id
     LIMIT greatest(1, least(coalesce(p_limit, 5), 50));
END
$$;

CREATE OR REPLACE FUNCTION public.revoke_device_token(p_fcm_token text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
BEGIN
  PERFORM app_private.require_member();
  DELETE FROM public.device_tokens WHERE token = p_fcm_token AND user_id = auth.uid();
END
$$;

-- ------------------------------------------------------ staff notification feed
CREATE OR REPLACE FUNCTION public.get_admin_notifications_feed(p_type_filter text, p_search_query text,
    p_role_filter text, p_is_read_filter boolean, p_limit integer, p_offset integer)
RETURNS TABLE (id uuid, user_id uuid, recipient_name text, recipient_role text, recipient_library_id text,
               type text, title text, message text, is_read boolean, read_at timestamptz, data jsonb,
               dedup_key text, delivery_status text, created_at timestamptz, total_count bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  v_pattern text;
  v_total bigint;
BEGIN
  PERFORM app_private.require_staff();
  IF nullif(p_search_query, '') IS NOT NULL THEN
    v_pattern := '%' || replace(replace(replace(p_search_query, '\', '\\'), '%', '\%'), '_', '\_') || '%';
  END IF;
  IF v_pattern IS NULL THEN
    -- The total is counted apart: a window count would carry every matching row, text and data
    -- included, only to return twenty of them.
    SELECT count(*) INTO v_total
      FROM public.notifications n
      JOIN public.profiles p ON p.id = n.user_id
     WHERE (p_type_filter IS NULL OR n.type = p_type_filter)
       AND (p_role_filter IS NULL OR p.role = p_role_filter)
       AND (p_is_read_filter IS NULL OR n.is_read = p_is_read_filter);
    RETURN QUERY
      SELECT n.id, n.user_id, p.full_name, p.role, p.library_id, n.type, n.title, n.message, n.is_read,
             n.read_at, n.data, n.dedup_key, n.delivery_status, n.created_at, v_total
        FROM public.notifications n
        JOIN public.profiles p ON p.id = n.user_id
       WHERE (p_type_filter IS NULL OR n.type = p_type_filter)
         AND (p_role_filter IS NULL OR p.role = p_role_filter)
         AND (p_is_read_filter IS NULL OR n.is_read = p_is_read_filter)
       ORDER BY n.created_at DESC, n.id DESC
       LIMIT greatest(1, least(coalesce(p_limit, 20), 100)) OFFSET greatest(coalesce(p_offset, 0), 0);
    RETURN;
  END IF;
  -- A search: the text matches through the trigram indexes and the recipient matches through the
  -- member's rows, gathered once, then counted and paged.
  RETURN QUERY
    WITH hits AS MATERIALIZED (
      SELECT n.id FROM public.notifications n WHERE n.title ILIKE v_pattern OR n.message ILIKE v_pattern
      UNION
      SELECT n.id FROM public.profiles p JOIN public.notifications n ON n.user_id = p.id
       WHERE p.full_name ILIKE v_pattern OR p.library_id ILIKE v_pattern
    ), matching AS MATERIALIZED (
      SELECT n.id, n.created_at
        FROM hits h
        JOIN public.notifications n ON n.id = h.id
        JOIN public.profiles p ON p.id = n.user_id
       WHERE (p_type_filter IS NULL OR n.type = p_type_filter)
         AND (p_role_filter IS NULL OR p.role = p_role_filter)
         AND (p_is_read_filter IS NULL OR n.is_read = p_is_read_filter)
    ), page AS (
      SELECT m.id, m.created_at FROM matching m
       ORDER BY m.created_at DESC, m.id DESC
       LIMIT greatest(1, least(coalesce(p_limit, 20), 100)) OFFSET greatest(coalesce(p_offset, 0), 0)
    )
    SELECT n.id, n.user_id, p.full_name, p.role, p.library_id, n.type, n.title, n.message, n.is_read,
           n.read_at, n.data, n.dedup_key, n.delivery_status, n.created_at, (SELECT count(*) FROM matching)
      FROM page g
      JOIN public.notifications n ON n.id = g.id
      JOIN public.profiles p ON p.id = n.user_id
     ORDER BY g.created_at DESC, g.id DESC;
END
$$;

CREATE OR REPLACE FUNCTION public.get_admin_notification_metrics() RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  v_midnight timestamptz := date_trunc('day', now() AT TIME ZONE app_private.library_tz())
                            AT TIME ZONE app_private.library_tz();
BEGIN
  PERFORM app_private.require_staff();
  RETURN (SELECT jsonb_build_object(
            'total_notifications', count(*),
            'today_notifications', count(*) FILTER (WHERE created_at >= v_midnight),
            'unread_notifications', count(*) FILTER (WHERE NOT is_read),
            'total_announcements', count(*) FILTER (WHERE type = 'ANNOUNCEMENT'),
            'push_sent', 0, 'push_failed', 0)
            FROM public.notifications);
END
$$;

CREATE OR REPLACE FUNCTION public.delete_admin_notification(p_notification_id uuid) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
BEGIN
  PERFORM app_private.require_staff();
  DELETE FROM public.notifications WHERE id = p_notification_id;
  IF NOT FOUND THEN
    PERFORM app_private.fail('Notification not found.');
  END IF;
END
$$;

CREATE OR REPLACE FUNCTION public.send_admin_announcement(p_title text, p_message text, p_target_audience text,
    p_delivery_channel text, p_single_user_id uuid, p_idempotency_key text) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  v_title text := nullif(trim(p_title), '');
  v_message text := nullif(trim(p_message), '');
  v_key text := coalesce(nullif(trim(p_idempotency_key), ''), gen_random_uuid()::text);
  v_recipients uuid[];
  v_created integer;
BEGIN
  PERFORM app_private.require_staff();
  IF v_title IS NULL OR v_message IS NULL THEN
    PERFORM app_private.fail('Announcement title and message are required.');
  END IF;
  IF p_target_audience IS NULL OR p_target_audience NOT IN ('ALL_STUDENTS','ALL_FACULTY','ALL_MEMBERS','SINGLE_USER') THEN
    PERFORM app_private.fail('Unknown announcement audience.');
  END IF;
  IF p_delivery_channel IS NULL OR p_delivery_channel NOT IN ('IN_APP','PUSH','BOTH') THEN
    PERFORM app_private.fail('Unknown delivery channel.');
  END IF;
  IF p_target_audience = 'SINGLE_USER' AND NOT app.is_active_member_id(p_single_user_id) THEN
    PERFORM app_private.fail('Recipient not found or inactive.');
  END IF;
  SELECT array_agg(p.id) INTO v_recipients FROM public.profiles p
   WHERE p.is_active AND CASE p_target_audience
           WHEN 'ALL_STUDENTS' THEN p.role = 'STUDENT'
           WHEN 'ALL_FACULTY' THEN p.role = 'FACULTY'
           WHEN 'ALL_MEMBERS' THEN p.role IN ('STUDENT','FACULTY')
           ELSE p.id = p_single_user_id END;
  WITH ins AS (
    INSERT INTO public.notifications (user_id, type, title, message, data, dedup_key)
    SELECT u, 'ANNOUNCEMENT', v_title, v_message,
           jsonb_build_object('announcement_key', v_key, 'channel', p_delivery_channel), v_key || ':' || u
      FROM unnest(coalesce(v_recipients, '{}')) AS u
    ON CONFLICT (user_id, dedup_key) DO NOTHING
    RETURNING 1
  )
  SELECT count(*) INTO v_created FROM ins;
  RETURN jsonb_build_object('success', true, 'created_count', v_created,
                            'skipped_count', coalesce(cardinality(v_recipients), 0) - v_created,
                            'channel', p_delivery_channel);
END
$$;

-- ----------------------------------------------------------------- grants
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA public FROM PUBLIC;
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA app_private FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.get_effective_maintenance_status() TO anon;
GRANT EXECUTE ON FUNCTION
  public.complete_password_change(), public.get_effective_maintenance_status(),
  public.preview_next_accession_number(uuid), public.generate_accession_number(uuid),
  public.issue_book(text, uuid), public.return_book(text), public.renew_book(uuid),
  public.create_reservation(uuid, uuid), public.cancel_reservation(uuid), public.expire_reservations(),
  public.mark_copy_lost(text), public.mark_copy_damaged(text, numeric, text, uuid),
  public.create_manual_charge(uuid, numeric, text, text, text), public.settle_charge(uuid, text),
  public.approve_clearance(uuid), public.reject_clearance(uuid, text),
  public.check_user_deletion_eligibility(uuid), public.generate_next_library_id(text, text),
  public.generate_upcoming_library_sessions(integer), public.get_most_borrowed_titles(integer),
  public.revoke_device_token(text),
  public.get_admin_notifications_feed(text, text, text, boolean, integer, integer),
  public.get_admin_notification_metrics(), public.delete_admin_notification(uuid),
  public.send_admin_announcement(text, text, text, text, uuid, text)
TO authenticated;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA public TO service_role;
