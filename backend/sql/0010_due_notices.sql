-- Due-date reminders, for a periodic job of the gateway (service_role):
-- DUE_SOON for an active loan due within 24 hours of p_now, OVERDUE once it is
-- past due. Each loan and due date is reminded once per kind; the due date in
-- the dedup key is written in UTC whatever the caller's time zone. Returns the
-- rows written.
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

-- The same at the transaction's time (the hourly job without a set clock).
CREATE OR REPLACE FUNCTION app_private.generate_due_notices() RETURNS integer
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = public, app_private, pg_temp
AS $$ SELECT app_private.generate_due_notices(now()) $$;
REVOKE EXECUTE ON FUNCTION app_private.generate_due_notices() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app_private.generate_due_notices() TO service_role;
