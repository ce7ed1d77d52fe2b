-- issue_book takes the borrower's row lock before the title lock, the order
-- that a reactivation (profile row, then the titles it offers) uses as well.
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
  -- the borrower before the title: a reactivation holds the profile and then
  -- offers copies under the title lock, so this order cannot deadlock with it
  SELECT * INTO b FROM public.profiles WHERE id = p_target_user_id FOR NO KEY UPDATE;
  PERFORM app_private.lock_title(c.title_id);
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
