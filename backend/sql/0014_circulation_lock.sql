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
GRANT EXECUTE ON FUNCTION app_private.lock_circulation() TO anon, authenticated, service_role;

-- The title-scoped lock of the procedures becomes the library-wide one.
CREATE OR REPLACE FUNCTION app_private.lock_title(p_title_id uuid) RETURNS void
LANGUAGE sql VOLATILE
AS $$ SELECT app_private.lock_circulation() $$;

CREATE OR REPLACE FUNCTION app_private.circulation_statement() RETURNS trigger
LANGUAGE plpgsql
AS $$ BEGIN PERFORM app_private.lock_circulation(); RETURN NULL; END $$;
GRANT EXECUTE ON FUNCTION app_private.circulation_statement() TO anon, authenticated, service_role;

CREATE TRIGGER book_copies_circulation_lock BEFORE INSERT OR UPDATE OR DELETE ON public.book_copies
  FOR EACH STATEMENT EXECUTE FUNCTION app_private.circulation_statement();
CREATE TRIGGER book_titles_circulation_lock BEFORE DELETE ON public.book_titles
  FOR EACH STATEMENT EXECUTE FUNCTION app_private.circulation_statement();
CREATE TRIGGER profiles_circulation_lock BEFORE UPDATE OF is_active OR DELETE ON public.profiles
  FOR EACH STATEMENT EXECUTE FUNCTION app_private.circulation_statement();

-- The two procedures that took a row lock before the lock above.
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
  v_staff := app_private.require_staff('Unauthorized: Administrator privileges are required to perform circulation operations.');
  SELECT * INTO c FROM public.book_copies WHERE accession_number = v_acc AND withdrawn_at IS NULL;
  IF NOT FOUND THEN
    PERFORM app_private.fail('Book copy not found.');
  END IF;
  PERFORM app_private.lock_circulation();
  SELECT * INTO b FROM public.profiles WHERE id = p_target_user_id FOR NO KEY UPDATE;
  SELECT * INTO c FROM public.book_copies WHERE accession_number = v_acc FOR UPDATE;
  IF b.id IS NULL THEN
    PERFORM app_private.fail('Target user not found or inactive.');
  END IF;
  IF NOT b.is_active THEN
    PERFORM app_private.fail('Borrower account is inactive.');
  END IF;
  IF b.role = 'ADMIN' THEN
    PERFORM app_private.fail('Administrators cannot borrow books.');
  END IF;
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

CREATE OR REPLACE FUNCTION app_private.delete_account(p_caller uuid, p_target uuid) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$
DECLARE
  p public.profiles;
  v_check jsonb;
BEGIN
  PERFORM app_private.require_staff_id(p_caller);
  PERFORM app_private.lock_circulation();
  SELECT * INTO p FROM public.profiles WHERE id = p_target FOR UPDATE;
  IF NOT FOUND THEN
    PERFORM app_private.fail('Target user profile not found.', 'P0002');
  END IF;
  PERFORM pg_advisory_xact_lock(hashtextextended('pagora.active_admins', 0));
  v_check := app_private.deletion_eligibility(p_caller, p_target);
  IF NOT (v_check ->> 'can_delete')::boolean THEN
    PERFORM app_private.fail(v_check ->> 'reason');
  END IF;
  DELETE FROM public.notification_preferences WHERE user_id = p.id;
  DELETE FROM public.device_tokens WHERE user_id = p.id;
  DELETE FROM public.notifications WHERE user_id = p.id;
  DELETE FROM public.profiles WHERE id = p.id;
  DELETE FROM auth.users WHERE id = p.id;
  INSERT INTO public.audit_logs (admin_id, action, entity_type, entity_id, details)
  VALUES (p_caller, 'DELETE_USER', 'USER_PROFILE', p.id::text,
          jsonb_build_object('user_id', p.id, 'full_name', p.full_name, 'library_id', p.library_id,
                             'source', 'ACCOUNT_ACTION_FUNCTION'));
  RETURN jsonb_build_object('message', 'User account permanently deleted.');
END
$$;
