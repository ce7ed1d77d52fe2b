-- Due-date reminders computed for a given moment (the gateway's job passes
-- its clock, so tests can set it). Same rules as generate_due_notices(); the
-- due date in the dedup key is written in UTC whatever the session's zone.
CREATE OR REPLACE FUNCTION app_private.generate_due_notices(p_now timestamptz) RETURNS integer
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp SET TimeZone = 'UTC'
AS $$
DECLARE v_count integer;
BEGIN
  IF p_now IS NULL THEN
    RAISE EXCEPTION 'p_now is required' USING ERRCODE = '22004';
  END IF;
  WITH due AS (
    SELECT l.id, l.user_id, l.due_date, t.title,
           CASE WHEN l.due_date <= p_now THEN 'OVERDUE' ELSE 'DUE_SOON' END AS kind
      FROM public.loans l
      JOIN public.book_copies c ON c.accession_number = l.accession_number
      JOIN public.book_titles t ON t.id = c.title_id
      JOIN public.profiles p ON p.id = l.user_id AND p.is_active
     WHERE l.status = 'ACTIVE' AND l.due_date IS NOT NULL AND l.due_date <= p_now + interval '24 hours'
  ), ins AS (
    INSERT INTO public.notifications (user_id, type, title, message, data, dedup_key)
    SELECT user_id, kind, CASE kind WHEN 'OVERDUE' THEN 'Book Overdue' ELSE 'Book Due Soon' END,
           CASE kind WHEN 'OVERDUE' THEN format('"%s" was due on %s. Please return it to the library.',
                                                title, app_private.local_text(due_date))
                     ELSE format('"%s" is due on %s.', title, app_private.local_text(due_date)) END,
           jsonb_build_object('loan_id', id), format('%s:%s:%s', kind, id, due_date)
      FROM due
    ON CONFLICT (user_id, dedup_key) DO NOTHING
    RETURNING 1
  )
  SELECT count(*) INTO v_count FROM ins;
  RETURN v_count;
END
$$;
REVOKE EXECUTE ON FUNCTION app_private.generate_due_notices(timestamptz) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app_private.generate_due_notices(timestamptz) TO service_role;
